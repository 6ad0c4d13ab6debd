// The cut simulation of an inspection: the worker only cuts and meshes; the
// mesh enters the view, and the command's state changes, on the GUI thread
// after the join.

#include "CMDInspectToolpath.h"
#include "InspectView.h"
#include "PolledWorker.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "bv/progress.h"
#include "camlib/CamSetup.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Translate.h"
#include "view/Scene2.h"

namespace {

constexpr int kSimulationPollMs = 250;

}  // namespace

bool CCMDInspectToolpath::SimulateToolpath()
{
    scene2::object_table& table = scene2::object_table::Get();
    if (simulationId != scene2::kNoObject) {
        table.Remove(simulationId);
        SetExclusiveView(!showGeometry);
        RefreshInspectView();
        return false;
    }
    if (!job)
        return false;
    const std::vector<std::shared_ptr<cam_setup>> setups = job->GetSetups();
    if (setups.empty())
        return false;
    if (selectedSetup < 0 || selectedSetup >= static_cast<int>(setups.size()))
        selectedSetup = 0;
    const std::shared_ptr<cam_setup> setup = setups[selectedSetup];
    if (!setup)
        return false;

    const std::shared_ptr<CJob> simulatedJob = job;
    const int units = document ? document->GetUnits() : Dimension::kMM;
    const std::shared_ptr<bv::progress> progress = bv::progress::Create();
    std::vector<CFace2> faces;
    bool complete = false;
    PolledRun run;
    {
        const std::shared_ptr<bvProgressBar> bar = MakeProgress(bv::Translate("Simulating Toolpath"));
        bar->SetRange(0, 1000, bv::Translate("Simulating Toolpath"));
        bar->Show();
        run = RunPolled(*bar, progress, kSimulationPollMs, [&] {
            complete = SimulateSetupFaces(*simulatedJob, *setup, units, *progress, faces);
        });
        // The stock goes on view past the window's last answer, its Cancel
        // gone and the window saying so while the mesh is handed to the view.
        if (!run.failure && !run.cancelled && complete &&
            !InstallAtTheLastAnswer(*bar, run.fraction, [&] {
                simulationId = table.AddMesh(faces, kSimulatedStockColor);
                table.SetTransform(simulationId, ProgramZeroMatrix(*setup));
                table.SetVisible(simulationId, showGeometry);
            }))
            run.cancelled = true;
    }
    if (run.failure) {
        GetPlatform()->Error(FailureText(run.failure));
        RefreshInspectView();
        return false;
    }
    if (run.cancelled || !complete) {
        RefreshInspectView();
        return false;
    }
    SetExclusiveView(true);
    RefreshInspectView();
    return true;
}
