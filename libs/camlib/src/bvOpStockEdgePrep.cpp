/*
 * Cuts round the sides of the stock, one closed rectangle per depth, and stores the two margins
 * together with the settings shared by stock operations. StartGenerate has to succeed before the
 * tool is used, and MarkCalculated() comes after the last depth. The block of shared settings
 * passes through TakeBlock, FillBlock and the stock JSON helpers, so only the margins are handled
 * directly here.
 */
#include "camlib/bvOpStockEdgePrep.h"

#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/ToolpathMemory.h"

bvOpStockEdgePrep::bvOpStockEdgePrep() : OpStockPasses(2.0) {}

void bvOpStockEdgePrep::SetMargins(double x, double y)
{
    xMargin = x;
    yMargin = y;
    Invalidate();
}

void bvOpStockEdgePrep::SetParameters(const StockEdgePrepSettings& settings)
{
    xMargin = settings.xMargin;
    yMargin = settings.yMargin;
    TakeBlock(settings);
}

StockEdgePrepSettings bvOpStockEdgePrep::GetParameters() const
{
    StockEdgePrepSettings settings;
    FillBlock(settings);
    settings.xMargin = xMargin;
    settings.yMargin = yMargin;
    return settings;
}

bool bvOpStockEdgePrep::Generate(const BoundingBox& box, const Point&, std::shared_ptr<bv::progress> progress)
{
    if (!StartGenerate())
        return false;
    const DepthPasses heights = StockPasses(box, stepdown);
    // Each depth goes once round the stock: five points in four moves.
    RequireToolpathMemory(GetDisplayName(), 5.0 * heights.Count(), 4.0 * heights.Count());
    // An explicit stock box decides the rectangle's sides; without one the box passed in does.
    const BoundingBox& sides = stockBox ? *stockBox : box;
    const double r = tool->GetDiameterMM() / 2.0;
    // The path runs one radius outside the wanted edge. For a side from 0 to 100, a margin of 2
    // and a 10 mm tool, x goes from -3 to 103, so the cutter's flank runs at 2 and 98.
    const double x0 = sides.min.x + xMargin - r, y0 = sides.min.y + yMargin - r;
    const double x1 = sides.max.x - xMargin + r, y1 = sides.max.y - yMargin + r;
    const double count = heights.Count();
    for (double i = 0.0; i < count; ++i) {
        // A false return from the progress object stops the run, and the depths already appended
        // are cleared.
        if (!progress->SetFraction(i / count)) {
            ClearToolpath();
            return false;
        }
        const double z = heights.At(i);
        CPolyline pass;
        // The first corner is repeated to close the loop.
        pass.AddPoint(x0, y0, z).AddPoint(x1, y0, z).AddPoint(x1, y1, z).AddPoint(x0, y1, z).AddPoint(x0, y0, z);
        AppendPass(moves, pass);
    }
    progress->Finish();
    MarkCalculated();
    return true;
}

json_value bvOpStockEdgePrep::ToJSON() const
{
    json_value value = json_value::Object();
    WriteStockJSON(value);
    value["xMargin"].SetDouble(xMargin);
    value["yMargin"].SetDouble(yMargin);
    return value;
}

bool bvOpStockEdgePrep::FromJSON(const json_value& value)
{
    ReadStockJSON(value);
    // A margin that is refused does not fail the load.
    ReadCheckedLength(value, "xMargin", xMargin, LengthRule::kNonNegative);
    ReadCheckedLength(value, "yMargin", yMargin, LengthRule::kNonNegative);
    return true;
}
