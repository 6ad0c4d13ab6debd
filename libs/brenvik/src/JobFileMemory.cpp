/*
 * Turns a job's tally into the bytes a load or save needs, and separately weighs its faces, points
 * and tree against its file's size; the functions keep no state, so tallies can be summed first
 * and judged after.
 */
#include "JobFileMemory.h"

#include <algorithm>

namespace jobfile {

JobTally& JobTally::operator+=(const JobTally& o)
{
    fileBytes += o.fileBytes;
    textBytes += o.textBytes;
    faces += o.faces;
    points += o.points;
    heights += o.heights;
    pictureText += o.pictureText;
    treeValues += o.treeValues;
    stringText += o.stringText;
    return *this;
}

double LoadMemoryNeed(const JobTally& t)
{
    // File, text and tree strings count one byte each, since all are held at once at the peak.
    return kLoadFixedBytes + t.fileBytes + t.textBytes + t.faces * kLoadBytesPerFace +
           t.points * kLoadBytesPerPoint + t.heights * kLoadBytesPerHeight +
           t.pictureText * kLoadBytesPerPictureChar + t.treeValues * kLoadBytesPerTreeValue + t.stringText;
}

double SaveMemoryNeed(const JobTally& t)
{
    // Tree values are left out here because the save builds that tree itself; a point costs 24
    // bytes held plus 16 for its copy, 40 in all.
    const double held = t.faces * kHeldBytesPerFace + t.points * kHeldBytesPerPoint +
                        t.heights * kHeldBytesPerHeight + t.pictureText * kHeldBytesPerPictureChar;
    return held + kSaveFixedBytes + t.points * kSaveBytesPerPoint + t.treeValues * kSaveBytesPerTreeValue +
           t.stringText;
}

namespace {

std::size_t HeldByFile(std::size_t anyFile, std::size_t fileBytes, double leastBytesEach)
{
    // The allowance is added, not a minimum: 1,000 bytes of file admit 100,500 faces or 1,004,000
    // tree values.
    return anyFile + static_cast<std::size_t>(double(fileBytes) / leastBytesEach);
}

}  // namespace

std::size_t FacesHeldByFile(std::size_t fileBytes)
{
    return HeldByFile(kBulkAnyFileHolds, fileBytes, kLeastFileBytesPerFace);
}

std::size_t PointsHeldByFile(std::size_t fileBytes)
{
    return HeldByFile(kBulkAnyFileHolds, fileBytes, kLeastFileBytesPerPoint);
}

std::size_t TreeValuesHeldByFile(std::size_t fileBytes)
{
    return HeldByFile(kTreeAnyFileHolds, fileBytes, kLeastFileBytesPerTreeValue);
}

bool WithinWhatItsFileHolds(const JobTally& t)
{
    const auto file = static_cast<std::size_t>(t.fileBytes);
    // Heights and picture text are not weighed; 1,600,000 string bytes use up 100,000 tree values.
    return t.faces <= double(FacesHeldByFile(file)) && t.points <= double(PointsHeldByFile(file)) &&
           t.treeValues + t.stringText / double(kStringBytesPerValue) <= double(TreeValuesHeldByFile(file));
}

}  // namespace jobfile
