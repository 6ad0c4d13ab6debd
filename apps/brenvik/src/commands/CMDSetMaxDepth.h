#pragma once
// "setmaxdepth": how far below the stock top the job may cut. The command is
// also the watcher that keeps the depth equal to the stock's height whenever
// the stock changes, so a new stock always starts with the whole block.

#include "Command.h"
#include "brenvik/EventWatcher.h"

class CCMDSetMaxDepth : public CCAMCommand, public CEventWatcher {
public:
    CCMDSetMaxDepth() { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "setmaxdepth"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }

    void OnStockChanged(std::shared_ptr<CStock> stock) override;
};
