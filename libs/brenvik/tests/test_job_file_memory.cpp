// A job file is bounded by the memory its save and its opening need on this
// computer, never by the size of its text.
#include "brenvik/BrenvikDoc.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/MemoryNeed.h"
#include "bv/PolygonObject.h"
#include "bv/compress.h"
#include "bv/fileutil.h"
#include "bv/str.h"

#include "../../bv/tests/temp_dir.h"
#include "JobFileMemory.h"
#include "JobTextScanner.h"
#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

// The part of traced artwork of 50,000 small blobs made into a part, as
// bench_drawing_part blobs50k makes it: its faces, and the points of its
// edges and of a Contour picking every one of them.
constexpr double kLargestPartFaces = 15'753'872;
constexpr double kLargestPartEdgePoints = 2 * 8'276'936.0;

// A part of `faces` faces of coordinates as wide as a part's get (a sign and
// five whole digits, every decimal used), with one edge of `points` points.
std::shared_ptr<CBrenvikDoc> WidePart(int faces, int points)
{
    std::vector<CFace2> list;
    for (int i = 0; i < faces; ++i) {
        const double x = -12345.678901 - i * 0.013;
        list.emplace_back(Point(x, -23456.789012, -34567.890123), Point(x - 1, -23457.1, -34568.2),
                          Point(x - 0.5, -23458.3, -34567.4), Point(-0.5773503, -0.5773503, -0.5773503));
    }
    CPolylinef edge;
    for (int i = 0; i < points; ++i)
        edge.Add(Pointf(Point(-12345.678901 + i * 0.017, -23456.789012 - i * 0.011, 3.25)));
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, std::move(list), {}, {edge}));
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(model);
    return doc;
}

// A wavy surface of two faces a cell: a real mesh's text and file.
std::shared_ptr<CBrenvikDoc> WavyPart(int cells)
{
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, WavyMesh(cells)));
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(model);
    return doc;
}

jobfile::JobTally Scaled(jobfile::JobTally t, double by)
{
    for (double* v : {&t.fileBytes, &t.textBytes, &t.faces, &t.points, &t.heights, &t.pictureText, &t.treeValues,
                      &t.stringText})
        *v *= by;
    return t;
}

jobfile::JobTally Less(jobfile::JobTally t, const jobfile::JobTally& o)
{
    return t += Scaled(o, -1.0);
}

// What the largest part's job is estimated to need, from what one face and
// one point of a sample add to the estimate of its save, in the flat form a
// model that large is written in.
jobfile::JobTally LargestPartTally()
{
    struct FormGuard {
        std::size_t kept = GetMostFacesWrittenAsPoints();
        ~FormGuard() { SetMostFacesWrittenAsPoints(kept); }
    } guard;
    SetMostFacesWrittenAsPoints(0);
    jobfile::JobTally base = jobfile::EstimateTally(*WidePart(1000, 1000));
    const auto perFace = Scaled(Less(jobfile::EstimateTally(*WidePart(3000, 1000)), base), 1.0 / 2000);
    const auto perPoint = Scaled(Less(jobfile::EstimateTally(*WidePart(1000, 3000)), base), 1.0 / 2000);
    base += Scaled(perFace, kLargestPartFaces);
    base += Scaled(perPoint, kLargestPartEdgePoints);
    return base;
}

// What opening the file at `path` needs, as its load counts it from the text.
double LoadNeedOfFile(const std::wstring& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileToString(path, bytes));
    jobfile::TextScanner scanner;
    EXPECT_EQ(bv::InflatePieces(bytes, SIZE_MAX, [&](std::string_view piece) { return scanner.Add(piece); }),
              bv::InflateResult::Complete);
    EXPECT_TRUE(scanner.Finish());
    jobfile::JobTally tally = scanner.Tally();
    tally.fileBytes = double(bytes.size());
    return jobfile::LoadMemoryNeed(tally);
}

std::string NeedNamed(double bytes)
{
    return bv::FormatMemorySize(bytes);
}

}  // namespace

// The largest part a drawing makes, 15.75 M faces, holds more text than a job
// file once took (2 GB): on a desktop of 16 GB its save and its opening again
// are admitted by their estimates, on a computer of 4 GB they are not.
TEST(JobFileMemory, TheLargestPartsJobIsAdmittedOnADesktop)
{
    const jobfile::JobTally largest = LargestPartTally();
    EXPECT_GT(largest.textBytes, 2.0 * double(kGiB)) << "no longer a job past the old cap";
    EXPECT_TRUE(jobfile::WithinWhatItsFileHolds(largest));
    const struct {
        std::uint64_t memory;
        bool admitted;
    } computers[] = {{16 * kGiB, true}, {4 * kGiB, false}};
    for (const auto& c : computers) {
        SCOPED_TRACE(bv::FormatMemorySize(double(c.memory)));
        bv::ScopedComputerMemory computer(c.memory);
        EXPECT_EQ(bv::HoldsMemory(jobfile::SaveMemoryNeed(largest)) && bv::HoldsMemory(jobfile::LoadMemoryNeed(largest)),
                  c.admitted)
            << "save " << NeedNamed(jobfile::SaveMemoryNeed(largest)) << ", open "
            << NeedNamed(jobfile::LoadMemoryNeed(largest));
    }
}

// A computer too small for a job refuses its save before a byte is written
// and its opening before the document changes, each naming what it needs;
// with the memory there, the same job saves and opens.
TEST(JobFileMemory, AComputerTooSmallRefusesNamingTheNeed)
{
    TempDir dir;
    const std::wstring path = ToWide(dir / "job.bvf");
    const auto doc = WavyPart(150);
    const double saveNeed = jobfile::SaveMemoryNeed(jobfile::EstimateTally(*doc));
    ASSERT_TRUE(WriteStringToFile(path, "old contents"));
    {
        bv::ScopedComputerMemory computer(static_cast<std::uint64_t>(saveNeed / 2));
        std::wstring why;
        EXPECT_FALSE(SaveJobFile(*doc, path, why));
        EXPECT_NE(ToUtf8(why).find("needs about " + NeedNamed(saveNeed)), std::string::npos) << ToUtf8(why);
        std::string contents;
        ASSERT_TRUE(ReadFileToString(path, contents));
        EXPECT_EQ(contents, "old contents");
    }
    std::wstring why;
    ASSERT_TRUE(SaveJobFile(*doc, path, why)) << ToUtf8(why);

    auto target = std::make_shared<CBrenvikDoc>();
    const auto model = target->GetGeometry();
    const double loadNeed = LoadNeedOfFile(path);
    std::string bytes;
    ASSERT_TRUE(ReadFileToString(path, bytes));
    {
        bv::ScopedComputerMemory computer(static_cast<std::uint64_t>(loadNeed / 2));
        JobFileReport report;
        EXPECT_FALSE(LoadJobFromBytes(*target, bytes, report));
        EXPECT_FALSE(report.cancelled);
        const std::string error = ToUtf8(report.error);
#if defined(__SANITIZE_THREAD__)
        // The race detector's shadow of each page the scan touches counts as
        // resident too, so the memory watch may stop the scan before it has
        // weighed enough of the text to name the need.
        if (error.find("about to run out of memory") == std::string::npos)
#endif
            EXPECT_NE(error.find("needs about " + NeedNamed(loadNeed)), std::string::npos) << error;
        // From the file, where what holding the file alone needs may be named first.
        EXPECT_FALSE(LoadJobFile(*target, path, report));
        EXPECT_NE(ToUtf8(report.error).find("needs about"), std::string::npos) << ToUtf8(report.error);
        EXPECT_EQ(target->GetGeometry(), model);
    }
    JobFileReport report;
    ASSERT_TRUE(LoadJobFile(*target, path, report)) << ToUtf8(report.error);
    const auto loaded = std::dynamic_pointer_cast<CPolygonModel2>(target->GetGeometry());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetTriangleCount(), 2u * 150 * 150);
}
