#pragma once
// "StockPrepToolpath": creates or edits a stock-edge preparation operation.

#include "Command.h"
#include "camlib/bvOpStockEdgePrep.h"

class CCMDStockPrepToolpath : public CCAMCommand {
public:
    CCMDStockPrepToolpath() { Register(); }
    // Argument "UUID": the operation to edit; missing, not a string or empty creates one.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "StockPrepToolpath"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};

// What the command hands its dialog: the record to edit and the display unit.
struct StockPrepRequest {
    StockEdgePrepSettings settings;
    bool displayMM = true;
};
