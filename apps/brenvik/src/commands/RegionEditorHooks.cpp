/*
 * One installed set of functions stands between the region editor and the main window. It starts
 * as the real set, and SetRegionEditorHooks replaces it as a whole, filling empty members from a
 * fresh real set. The real functions look up the frame and engine at each call.
 */
#include "RegionEditorHooks.h"

#include "MainFrame.h"
#include "ViewSwitchHooks.h"
#include "bv/Primitives.h"
#include "view/GLEngine.h"

namespace {

CGLEngine* Engine()
{
    // Looked up anew because the frame may not exist yet, or no longer; callers must expect null.
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetGLEngine() : nullptr;
}

RegionEditorHooks RealHooks()
{
    RegionEditorHooks hooks;
    hooks.chooseKind = RunRegionTypeDialog;
    hooks.setCallback = [](UICallback* callback) {
        if (CGLEngine* engine = Engine())
            engine->SetUICallback(callback);
    };
    hooks.pointOnPlane = [](int x, int y, const Plane& plane, Point& hit) {
        CGLEngine* engine = Engine();
        // Without an engine this answers false, like a ray that misses, and `hit` is left as it
        // was.
        return engine && engine->ScreenPointOnPlane(x, y, plane, hit);
    };
    hooks.showTopView = [] {
        if (CGLEngine* engine = Engine())
            engine->ResetView();
        if (CMainFrame* frame = GetMainFrame())
            frame->ZoomAll();
        RefreshViewIfShown();
    };
    hooks.redraw = [] { RefreshViewIfShown(); };
    return hooks;
}

RegionEditorHooks& InstalledRegionEditorHooks()
{
    static RegionEditorHooks hooks = RealHooks();
    return hooks;
}

}  // namespace

void SetRegionEditorHooks(RegionEditorHooks hooks)
{
    // An empty member goes back to the real function, not to the one installed before, so passing
    // an empty set undoes a test's replacements.
    const RegionEditorHooks real = RealHooks();
    InstalledRegionEditorHooks() = {hooks.chooseKind ? hooks.chooseKind : real.chooseKind,
                   hooks.setCallback ? hooks.setCallback : real.setCallback,
                   hooks.pointOnPlane ? hooks.pointOnPlane : real.pointOnPlane,
                   hooks.showTopView ? hooks.showTopView : real.showTopView,
                   hooks.redraw ? hooks.redraw : real.redraw};
}

const RegionEditorHooks& GetRegionEditorHooks() { return InstalledRegionEditorHooks(); }
