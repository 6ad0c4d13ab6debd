/*
 * Declares the command that edits the job's machining margin; it calls Register on construction
 * and answers true to all five questions about the job and model kinds it is enabled for.
 */
#pragma once
// "setmachiningmargin": the distance around the model that the machined area reaches.

#include "Command.h"

class CCMDSetMachiningMargin : public CCAMCommand {
public:
    CCMDSetMachiningMargin() { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "setmachiningmargin"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
