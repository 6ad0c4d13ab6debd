#pragma once
// "SmoothBitmap": smooths a relief's heights at a level the user picks,
// behind a progress display, as one "Smooth Relief" undo step. Stopping the
// progress keeps the heights reached so far, and they too can be undone.

#include <functional>
#include <memory>
#include <string>

#include "Command.h"

class bvProgressBar;
class bvReliefOperation;

// Makes the progress display of a run; empty: the popup progress dialog.
using SmoothProgressFactory = std::function<std::shared_ptr<bvProgressBar>(const std::wstring& title)>;
void SetSmoothProgressFactory(SmoothProgressFactory factory);
// Makes the smoothing operation of a run; empty: level 50 and 500 passes.
using SmoothOperationFactory = std::function<std::shared_ptr<bvReliefOperation>()>;
void SetSmoothOperationFactory(SmoothOperationFactory factory);

class CCMDSmoothBitmap : public CCAMCommand {
public:
    CCMDSmoothBitmap() { Register(); }

    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "SmoothBitmap"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return false; }
    bool EnabledForRelief() override { return true; }
};
