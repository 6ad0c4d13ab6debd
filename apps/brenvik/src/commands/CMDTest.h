#pragma once
// "Test": puts four stacked red test squares into the view's owned display
// table, one object per run. It marks no running state and leaves the document
// alone. LogPick, which reports a pick ray against the command's box, is not
// wired to the view's input: the command never installs itself as the view's
// input hook.

#include "Command.h"
#include "bv/BoundingBox.h"
#include "bv/Point.h"
#include "view/UICallback.h"

class CCMDTest : public CCAMCommand, public UICallback {
public:
    CCMDTest() { Register(); }

    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "Test"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }

    virtual bool LogPick(const Point& screen, int ignored, bool end);

private:
    BoundingBox box;
};
