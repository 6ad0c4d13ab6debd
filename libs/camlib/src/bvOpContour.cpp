/*
 * Cuts along a list of contours, each offset by the tool's radius and followed in one or more
 * passes down to its lowest point. Generate first collects the offset pieces, shifted by the
 * origin, then checks the memory they need, and only then steps down piece by piece. The contours,
 * tool and step-down it works from are kept in the operation and travel through JSON.
 */
#include "camlib/bvOpContour.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/ToolBuilders.h"
#include "camlib/ToolpathMemory.h"

namespace {
constexpr double kPieceSimplification = 0.004;
constexpr double kClosingGap = 1e-5;
}  // namespace

void WriteStepdownOrUnset(json_value& value, const Dimension& stepdown)
{
    value["stepdown"].SetDouble(stepdown.IsSet() ? stepdown.GetMM() : BV_UNSET_VALUE);
}

// The stored sentinel is matched first and gives back an unset step-down. Other numbers must pass
// the length check, and a refused one leaves the old step-down in place.
void ReadStepdownOrUnset(const json_value& value, Dimension& stepdown)
{
    double number = 0.0;
    if (value.Get("stepdown").GetDouble(number, true) && number == BV_UNSET_VALUE) {
        stepdown = Dimension();
        return;
    }
    double checked = 0.0;
    if (ReadCheckedLength(value, "stepdown", checked, LengthRule::kPositive))
        stepdown = Dimension::FromMM(checked);
}

bvOpContour::bvOpContour() { tool = GetDefaultTool(); }

void bvOpContour::SetStepdown(const Dimension& value)
{
    stepdown = value;
    Invalidate();
}

bool bvOpContour::Generate(const BoundingBox& box, const Point& origin, std::shared_ptr<bv::progress> progress)
{
    Invalidate();
    moves.clear();
    // The offsets, then the passes down along them.
    progress->CreateChildren(2);
    const std::shared_ptr<bv::progress> offsetting = progress->GetChild(0);
    offsetting->SetSteps(static_cast<int>(contours.size()), bv::Translate("Offsetting Slot Locations"));
    if (!HasUsableTool(tool, GetDisplayName()))
        return false;
    RequirePositiveStep(stepdown, "step-down", true);
    const double radius = tool->GetDiameterMM() / 2.0;
    for (OpContour& contour : contours)
        contour.Offset(radius);
    std::vector<CPolylinef> pieces;
    for (const OpContour& contour : contours) {
        for (const CPolylinef& path : contour.offsetPaths) {
            CPolylinef piece = path;
            piece.Translate(Pointf(-origin.x, -origin.y, -origin.z));
            piece.Simplify(kPieceSimplification);
            pieces.push_back(piece);
        }
        offsetting->Step();
    }
    // An unset step-down divides the depth into less than one pass: one pass.
    const double step = stepdown.IsSet() ? stepdown.GetMM() : BV_UNSET_VALUE;
    std::vector<DepthPasses> depths;
    double points = 0.0, passes = 0.0;
    for (const CPolylinef& piece : pieces) {
        // Seeded with the piece's own first point, not 0, so that a piece lying wholly above 0
        // gets its real bottom.
        float bottom = piece.points.empty() ? 0.0f : piece.points.front().z;
        for (const Pointf& p : piece.points)
            bottom = std::min(bottom, p.z);
        // Pieces too short to cut get an entry too, which keeps depths[k] the match of pieces[k]
        // in the cutting loop.
        depths.emplace_back(box.max.z, bottom, step);
        if (piece.Size() < 2)
            continue;
        // One extra point a pass allows for the closing one: 4 points in 3 passes count as 15.
        points += (piece.Size() + 1.0) * depths.back().Count();
        passes += depths.back().Count();
    }
    RequireToolpathMemory(GetDisplayName(), points, 4.0 * passes);
    const std::shared_ptr<bv::progress> passing = progress->GetChild(1);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const CPolylinef& piece = pieces[k];
        passing->SetFraction(static_cast<double>(k) / static_cast<double>(pieces.size()));
        if (piece.Size() < 2)
            continue;
        const double count = depths[k].Count();
        for (double i = 0.0; i < count; ++i) {
            if (progress->IsCancelled()) {
                ReleaseMoves(moves);
                return false;
            }
            // A fresh copy for each pass, because the clamp changes the points and the deeper
            // passes still need the original heights.
            CPolyline pass(piece);
            pass.ClampMinZ(depths[k].At(i));
            // Copied by value: adding a point can move the storage a reference would look into.
            const Point first = pass.points.front(), last = pass.points.back();
            // A gap on one axis is enough: 0.00002 in x adds the first point again, while 0.000005
            // on all three counts as closed.
            if (std::abs(first.x - last.x) > kClosingGap || std::abs(first.y - last.y) > kClosingGap ||
                std::abs(first.z - last.z) > kClosingGap)
                pass.Add(first);
            AppendPass(moves, pass);
        }
    }
    progress->Finish();
    MarkCalculated();
    return true;
}

json_value bvOpContour::ToJSON() const
{
    json_value value = json_value::Object();
    WriteCommonJSON(value);
    WriteEnabled(value, enabled);
    WriteStepdownOrUnset(value, stepdown);
    value["entryAngle"].SetDouble(entryAngle);
    WriteContours(value);
    return value;
}

bool bvOpContour::FromJSON(const json_value& value)
{
    ReadSharedKeys(value);
    ReadEnabled(value, enabled);
    ReadStepdownOrUnset(value, stepdown);
    ReadFiniteNumber(value, "entryAngle", entryAngle);
    contours.clear();
    ReadContours(value);
    return true;
}
