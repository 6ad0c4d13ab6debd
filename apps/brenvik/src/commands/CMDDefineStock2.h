#pragma once
// "definestock2": sizes the block of stock around the model in the stock
// dialog and applies it as one undoable step. A stock larger than the current
// machine is applied only after the user agrees. A quick-flip job is handed to
// "QuickFlip", which sets up its stock with dialogs of its own.

#include "Command.h"

class CCMDDefineStock2 : public CCAMCommand {
public:
    CCMDDefineStock2() { Register(); }
    // True after the hand-over, after Cancel and after an applied stock; false without a model.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "definestock2"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
