#pragma once
// Stock-edge preparation squares the sides of the stock: the cutter runs once
// round a rectangle cut back from the stock by a width on each side, lowered in
// passes from the stock top down to the edge depth.

#include <optional>

#include "camlib/OpStockPasses.h"

// The values the stock-edge dialog edits, in millimetres.
struct StockEdgePrepSettings {
    double feedrate = 1000.0;
    double plungerate = 300.0;
    double tolerance = 0.025;
    int rpm = 10000;
    double entryAngle = 0.0;
    double stepover = 3.0;
    double stepdown = 2.0;
    double maxDepth = 2.0;
    double xMargin = 2.0;  // cut back from each side in X
    double yMargin = 2.0;
    std::shared_ptr<CTool> tool;
};

class bvOpStockEdgePrep : public OpStockPasses {
public:
    bvOpStockEdgePrep();

    std::wstring GetDisplayName() const override { return bv::Translate("Stock Edge Prep"); }
    std::shared_ptr<CMachineOp> Clone() const override { return CloneOperation(*this); }
    const char* GetDefaultsKey() const override { return "stockEdgePrepDefaults"; }
    const char* GetTypeKey() const override { return "stockEdgePrep"; }
    json_value ToJSON() const override;
    bool FromJSON(const json_value& value) override;
    // The rectangle comes from the stock's box given by SetStockBox, or from the
    // box passed here when there is none; the heights always from the box passed.
    bool Generate(const BoundingBox& box, const Point& origin, std::shared_ptr<bv::progress> progress) override;
    void SetStockBox(const BoundingBox& box) override { stockBox = box; }

    void SetMargins(double x, double y);
    double GetXMargin() const { return xMargin; }
    double GetYMargin() const { return yMargin; }
    void SetParameters(const StockEdgePrepSettings& settings);
    StockEdgePrepSettings GetParameters() const;
    StockEdgePrepSettings GetSettings() const { return GetParameters(); }

protected:
    const char* PostTitle() const override { return "Stock Edge Prep"; }

private:
    double xMargin = 2.0;
    double yMargin = 2.0;
    // The setup's stock box in program-zero coordinates: the machining box it
    // passes to Generate is widened by the machining margin.
    std::optional<BoundingBox> stockBox;
};
