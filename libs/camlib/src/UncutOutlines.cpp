/*
 * Finds the picked outlines a tool is too big to cut and names them for the user.
 * OutlinesTooSmallForTool offsets outlines by the tool radius and returns the indexes of those
 * where nothing is left. NameOutlinesTooSmall takes the radius and the kind of test from the
 * operation, then turns the indexes into text.
 */
#include "camlib/UncutOutlines.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "bv/BoundingBox.h"
#include "bv/clipper_poly2.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"
#include "camlib/UserLengths.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpPocket.h"

namespace {

// How many of the other outlines hold this one (one of its points inside).
int PickedDepth(const std::vector<OpContour>& outlines, std::size_t i)
{
    const CPolylinef& path = outlines[i].path;
    if (path.Empty())
        return 0;
    int depth = 0;
    // Outlines of two points or fewer enclose nothing and are passed over. One point speaks for
    // the whole path, which holds as long as outlines do not cross.
    for (std::size_t j = 0; j < outlines.size(); ++j)
        if (j != i && outlines[j].path.Size() > 2 && outlines[j].path.WindingNumber(path.First()) != 0)
            ++depth;
    return depth;
}

bool NoRoomInside(const CPolylinef& path, double radius)
{
    std::vector<CPolylinef> inset;
    // A 4 mm square inset by a radius of 3 leaves nothing, as its half width is 2. A leftover
    // piece of a single point does not count as room.
    OffsetPolyline(path, inset, radius);
    for (const CPolylinef& piece : inset)
        if (piece.Size() > 1)
            return false;
    return true;
}

}  // namespace

std::vector<std::size_t> OutlinesTooSmallForTool(const std::vector<OpContour>& outlines, double radius, bool nested)
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        if (nested) {
            const CPolylinef& path = outlines[i].path;
            // Even depths bound the area to be cleared and odd ones are islands in it: of three
            // nested outlines, the outermost (0) and innermost (2) are tested and the middle one
            // (1) is not.
            if (path.Size() > 2 && PickedDepth(outlines, i) % 2 == 0 && NoRoomInside(path, radius))
                found.push_back(i);
            continue;
        }
        // Offset fills in offsetPaths, so it works on a copy and leaves the caller's outlines
        // alone.
        OpContour offset = outlines[i];
        offset.Offset(radius);
        if (offset.offsetPaths.empty())
            found.push_back(i);
    }
    return found;
}

std::wstring NameOutlinesTooSmall(const CMachineOp& op, bool inch)
{
    const auto* pocket = dynamic_cast<const bvOpPocket*>(&op);
    const auto* contour = dynamic_cast<const bvOpContour*>(&op);
    // Null when the operation is neither a pocket nor a contour, which ends in an empty text
    // below, the same answer as when all outlines fit.
    const OpWithContours* picked = pocket ? static_cast<const OpWithContours*>(pocket) : contour;
    const std::shared_ptr<CTool> tool = op.GetTool();
    if (!picked || !tool || !tool->IsValid())
        return {};
    const std::vector<OpContour>& outlines = picked->Contours();
    const std::vector<std::size_t> small =
        OutlinesTooSmallForTool(outlines, tool->GetDiameterMM() / 2.0, pocket != nullptr);
    if (small.empty())
        return {};
    std::wstring names;
    for (const std::size_t i : small) {
        const BoundingBox box = outlines[i].path.GetBoundingBox();
        // Size and centre let the user find the outline in the drawing, since its number is just
        // its place in the picked list, counted from 1.
        const Point size = box.GetSize(), centre = (box.GetMin() + box.GetMax()) * 0.5;
        names += (names.empty() ? L"" : L"; ") +
                 bv::TranslateFormat("outline {} ({} x {} at {})", i + 1, UserLengthNumber(size.x, inch, 2),
                                     UserLengthText(size.y, inch, 2), UserCoordinates(centre.x, centre.y, inch, 2));
    }
    return bv::TranslateFormat("the tool does not fit inside {} of the {} picked outlines, which are not cut: {}",
                               small.size(), outlines.size(), names);
}
