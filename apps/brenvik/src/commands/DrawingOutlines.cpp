/*
 * Turns a DXF file into closed and open outlines, extrudes outlines into faces, and words the
 * notice about whatever was left out. LoadDxfOutlines reads the file first, because the joining
 * tolerance and the copy distance both depend on the unit its header declares. The functions keep
 * no state between calls; results go into the caller's vectors and the optional details.
 */
#include "DrawingOutlines.h"

#include <algorithm>

#include "bv/ExtrudePolygons.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/DXFReader.h"
#include "camlib/JoinOpenPolylines.h"
#include "camlib/OutlineCopyDistance.h"
#include "camlib/Translate.h"

namespace {

// Inches when the drawing's unit is known, otherwise plain drawing units.
constexpr double kBaseTolerance = 0.001;
// How many of the reader's messages the notice lists; the rest are counted.
constexpr std::size_t kRefusalsListed = 5;

}  // namespace

double DxfJoinTolerance(bool unitsKnown, double unitScale)
{
    // Written as a negated comparison so that a scale that is not a number also takes this way
    // out, along with zero and negative ones, before the division below.
    if (!unitsKnown || !(unitScale > 0.0))
        return kBaseTolerance;
    // unitScale is millimetres per drawing unit: an inch drawing (25.4) gives 0.001, a millimetre
    // drawing (1) gives 0.0254 and a centimetre drawing (10) gives 0.00254.
    return kBaseTolerance * 25.4 / unitScale;
}

bool LoadDxfOutlines(const std::wstring& path, std::vector<CPolyline>& openOut, std::vector<CPolyline>& closedOut,
                     bool& metric, bool& unitsKnown, DxfLoadDetails* details,
                     const std::shared_ptr<bv::progress>& progress)
{
    // Reading takes most of the time of a drawing of curves, joining of one of lines.
    std::shared_ptr<bv::progress> reading, joining;
    // Without a progress both children stay null and are passed on as null.
    if (progress) {
        progress->CreateChildren(2);
        reading = progress->GetChild(0);
        joining = progress->GetChild(1);
    }
    DXFReader reader;
    reader.SetProgress(reading);
    // Leaves before any output is touched, so after a failed open the caller's vectors, flags and
    // details are unchanged.
    if (!reader.ReadDxfFile(path))
        return false;
    if (reading)
        reading->MarkDone();
    unitsKnown = reader.UnitsKnown();
    // When the header names no unit, metric keeps the value the caller gave it, so unitsKnown has
    // to be looked at first.
    if (unitsKnown)
        metric = reader.IsMetric();
    const double copyDistance = OutlineCopyDistance(unitsKnown, reader.GetUnitScale());
    const DrawingRepeats repeats = CollectDrawingOutlines(reader.GetLayers(),
                                                          DxfJoinTolerance(unitsKnown, reader.GetUnitScale()),
                                                          copyDistance, closedOut, openOut, joining);
    if (details) {
        details->unitScale = reader.GetUnitScale();
        details->errors = reader.GetErrors();
        details->unreadEntities = reader.GetUnreadEntities();
        details->repeats = repeats;
    }
    return true;
}

void ExtrudeOutlines(const std::vector<CPolyline>& outlines, std::vector<CFace2>& faces, double thickness,
                     const std::shared_ptr<bv::progress>& progress)
{
    // Built apart and appended afterwards, so if the build throws, on a cancel for instance, faces
    // still holds just what the caller passed in.
    const std::vector<CFace2> prism =
        BuildExtrusionFaces(outlines, static_cast<float>(thickness), 0.0f, nullptr, progress);
    faces.insert(faces.end(), prism.begin(), prism.end());
}

std::wstring LeftOutNotice(const DrawingLeftOut& leftOut)
{
    std::wstring lines;
    if (!leftOut.refused.empty()) {
        lines += L"\n" + bv::TranslateFormat("Entities that could not be read ({}):", leftOut.refused.size());
        // With eight refusals, five messages are listed and the line after them says "and 3 more".
        const std::size_t listed = std::min(leftOut.refused.size(), kRefusalsListed);
        for (std::size_t i = 0; i < listed; ++i)
            lines += L"\n    " + leftOut.refused[i];
        if (leftOut.refused.size() > listed)
            lines += L"\n    " + bv::TranslateFormat("and {} more", leftOut.refused.size() - listed);
    }
    if (!leftOut.unread.empty()) {
        // The map keeps its kinds sorted, so they are listed by name and not by count, as in "2
        // IMAGE, 5 TEXT".
        std::wstring kinds;
        for (const auto& [kind, count] : leftOut.unread)
            kinds += (kinds.empty() ? L"" : L", ") + std::to_wstring(count) + L" " + ToWide(kind);
        lines += L"\n" + bv::TranslateFormat("Entities this program does not read: {}", kinds);
    }
    if (leftOut.unreadablePaths > 0) {
        lines += L"\n" + bv::TranslateFormat("Paths with numbers too large to read: {}", leftOut.unreadablePaths);
        std::wstring named;
        std::size_t listed = 0;
        // Lines of zero or below count as unknown and are passed over. The increment runs for
        // every known line, also past the limit, so listed ends as the number of known lines while
        // named holds at most five.
        for (const int line : leftOut.unreadablePathLines)
            if (line > 0 && listed++ < kRefusalsListed)
                named += (named.empty() ? L"" : L", ") + std::to_wstring(line);
        // With seven known lines, listed is 7 here: five are named and "and 2 more" follows.
        if (listed > kRefusalsListed)
            named += L", " + bv::TranslateFormat("and {} more", listed - kRefusalsListed);
        if (!named.empty())
            lines += L" " + bv::TranslateFormat("(on lines {})", named);
    }
    if (leftOut.openPieces > 0)
        lines += L"\n" + bv::TranslateFormat("Open lines or curves that close no outline: {}", leftOut.openPieces);
    if (leftOut.insidePieces > 0)
        lines += L"\n" + bv::TranslateFormat("Lines or curves inside an outline that bound no region of their own: {}",
                                              leftOut.insidePieces);
    if (leftOut.repeatedOutlines > 0)
        lines += L"\n" + bv::TranslateFormat("Outlines that repeat another, each kept once: {}",
                                              leftOut.repeatedOutlines);
    if (leftOut.flatOutlines > 0)
        lines += L"\n" + bv::TranslateFormat("Closed outlines that enclose nothing: {}", leftOut.flatOutlines);
    if (leftOut.repeatedPieces > 0)
        lines += L"\n" + bv::TranslateFormat("Lines or curves that repeat another, each kept once: {}",
                                              leftOut.repeatedPieces);
    // Each kind of loss above adds its own text, so an empty string means there is nothing to tell
    // and the question is not put.
    if (lines.empty())
        return {};
    return bv::Translate("These parts of the drawing are left out of the solid:") + lines + L"\n\n" +
           bv::Translate("Make the part from the rest of the drawing?");
}
