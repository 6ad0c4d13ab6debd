#pragma once
// "show_clnet": a developer's look at the cutter-location net of a fixed flat
// test cutter over the current model and stock. Every fibre shows as a green
// polyline, every sharp bend as a small red cube; a new run replaces the last
// run's display. It blocks the GUI thread while the net is built.

#include <vector>

#include "Command.h"
#include "camlib/ProjectedPoint.h"
#include "view/Scene.h"

class CCMDShowCLNet : public CCAMCommand {
public:
    CCMDShowCLNet() { Register(); }

    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "show_clnet"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }

    // The display objects of the last run.
    const std::vector<bv::scene_handle>& GetFibreHandles() const { return fibreHandles; }
    const std::vector<bv::scene_handle>& GetBendHandles() const { return bendHandles; }
    // The fibre points the last run showed, for the benchmark's figures.
    std::size_t GetShownPointCount() const { return shownPoints; }

private:
    std::vector<bv::scene_handle> fibreHandles;
    std::vector<bv::scene_handle> bendHandles;
    std::size_t shownPoints = 0;
};

// One green polyline display object per fibre, in order, each handle appended to handles.
void ShowCLNetFibres(bv::scene& scene, const std::vector<std::vector<ProjectedPoint>>& fibres,
                     std::vector<bv::scene_handle>& handles);
