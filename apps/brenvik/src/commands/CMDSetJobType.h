#pragma once
// "SetJobType": how the part is machined. A relief or a model extruded from a
// drawing only knows the three-axis job and gets it at once; any other polygon
// model asks in "SELECT_JOB" for a three-axis, flip or quick-flip job. The
// first two rebuild the job on the spot, each as one undo step that gives the
// operations, stock, program zero and depths back; quick flip is handed to the
// "QuickFlip" command. The reset of a relief or drawing job is one undo step too.

#include "Command.h"

class CCMDSetJobType : public CCAMCommand {
public:
    CCMDSetJobType() { Register(); }

    // False when there is no model to machine; true once a job was made or the dialog shown.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "SetJobType"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return false; }
};

// The closing step of every run that got past the model test, after the
// command has ended: the main window, its menus (which follow the job kind)
// and the view are refreshed.
void FinishJobTypeCommand();
