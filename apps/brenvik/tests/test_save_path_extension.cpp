// The name a save prompt's answer is written under: a name without extension
// gets the chosen filter's, so the program can open what it saved.

#include <gtest/gtest.h>

#include <string>

#include "SavePathExtension.h"

namespace {

const std::wstring kJob = L"Brenvik Job (*.bvf)|*.bvf";
const std::wstring kMesh = L"Stereo Lithography (*.stl)|*.stl|DXF File (*.dxf)|*.dxf";

TEST(SavePathExtension, ANameWithoutExtensionGetsTheChosenFiltersAndOthersAreKept)
{
    // written: the name kept when it has an extension of its own; required:
    // the name that must end in the filter's extension (the job save's).
    const struct {
        std::wstring path, wildcard;
        int filter;
        std::wstring written, required;
    } cases[] = {
        {L"/work/partA_job", kJob, 0, L"/work/partA_job.bvf", L"/work/partA_job.bvf"},
        {L"/work/partA_job.bvf", kJob, 0, L"/work/partA_job.bvf", L"/work/partA_job.bvf"},
        {L"/work/partA_job.BVF", kJob, 0, L"/work/partA_job.BVF", L"/work/partA_job.BVF"},
        {L"/work/partA.job", kJob, 0, L"/work/partA.job", L"/work/partA.job.bvf"},
        {L"/work/part.txt", kJob, 0, L"/work/part.txt", L"/work/part.txt.bvf"},
        {L"/work/part.stl", kJob, 0, L"/work/part.stl", L"/work/part.stl.bvf"},
        {L"/work/part.bvf.txt", kJob, 0, L"/work/part.bvf.txt", L"/work/part.bvf.txt.bvf"},
        {L"/work/partA.", kJob, 0, L"/work/partA.bvf", L"/work/partA.bvf"},
        {L"/work/.hidden", kJob, 0, L"/work/.hidden.bvf", L"/work/.hidden.bvf"},
        {L"/work/.bvf", kJob, 0, L"/work/.bvf.bvf", L"/work/.bvf.bvf"},  // a hidden name, no extension
        {L"/work.d/part", kJob, 0, L"/work.d/part.bvf", L"/work.d/part.bvf"},  // the folder's dot is not the name's
        {L"/work/relief", kMesh, 0, L"/work/relief.stl", L"/work/relief.stl"},
        {L"/work/relief", kMesh, 1, L"/work/relief.dxf", L"/work/relief.dxf"},
        {L"/work/relief.stl", kMesh, 1, L"/work/relief.stl", L"/work/relief.stl.dxf"},
        {L"/work/relief", kMesh, 2, L"/work/relief", L"/work/relief"},  // no such filter
        {L"/work/relief", kMesh, -1, L"/work/relief", L"/work/relief"},
        {L"/work/part", L"G-code (mm)|*.nc;*.ngc", 0, L"/work/part.nc", L"/work/part.nc"},
        {L"/work/part.txt", L"All files (*.*)|*.*", 0, L"/work/part.txt", L"/work/part.txt"},
        {L"/work/part", L"All files|*", 0, L"/work/part", L"/work/part"},
        {L"/work/part", L"*.png", 0, L"/work/part.png", L"/work/part.png"},  // a bare pattern
        {L"/work/part", L"", 0, L"/work/part", L"/work/part"},
        {L"/work/", kJob, 0, L"/work/", L"/work/"},  // no name at all
        {L"", kJob, 0, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " under filter " << c.filter << " of " << c.wildcard);
        EXPECT_EQ(WithFilterExtension(c.path, c.wildcard, c.filter), c.written);
        EXPECT_EQ(WithRequiredFilterExtension(c.path, c.wildcard, c.filter), c.required);
    }
}

}  // namespace
