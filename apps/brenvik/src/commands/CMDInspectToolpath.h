#pragma once
// "InspectToolpath": calculates every out-of-date toolpath, estimates machining
// times, draws one setup's toolpaths and opens the modeless inspect dialog. The
// command stays running while the dialog is open (the inspection); the dialog
// calls back here to change what is shown, simulate the cut, save G-code and end.
//
// GUI thread only. Workers (calculation, simulation, G-code writing) only
// compute; every change of the view and of this command's state happens here
// after they are joined.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Command.h"
#include "InspectPipeline.h"
#include "NothingCutReport.h"

class CBrenvik;
class CBrenvikDoc;
class CJob;
class CPostOutput;
class PostSaveDialog;
class bvProgressBar;
class cam_setup;
namespace bv {
class progress;
}

// What the inspection asks of the world, replaceable by tests: the progress
// displays, the save prompt's dialog and post folder, the G-code sink and the
// dialog it opens. Empty members use the program's own.
struct InspectServices {
    std::function<std::shared_ptr<bvProgressBar>(std::wstring title)> makeProgress;
    PostSaveDialog* saveDialog = nullptr;
    std::wstring postsFolder;
    std::function<std::unique_ptr<CPostOutput>(Dimension arcTolerance)> makeOutput;
    // True when the dialog is open.
    std::function<bool()> openDialog;
};

class CCMDInspectToolpath : public CCAMCommand {
public:
    CCMDInspectToolpath() { Register(); }

    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    // The inspection ends with its dialog, which goes with the main window.
    void OnAppClosing() override;
    const char* GetName() override { return "InspectToolpath"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }

    // Rebuilds the selected setup's toolpath display; the simulated stock stays.
    void ShowToolpaths();
    void CalculateMachiningTime();
    void SetShowGeometry(bool show);
    void SetShowRapids(bool show);
    void SelectSetup(int index);
    // Saves G-code of the inspection's job, one file per setup.
    void OnSave();
    void SaveToolpaths(CBrenvikDoc* doc, std::shared_ptr<CJob> job);
    // Shows or removes the simulated stock; true when it is on view afterwards.
    bool SimulateToolpath();
    // Ends the inspection: every operation selected again, the display cleared.
    void Finish();
    void ClearDisplay();

    std::shared_ptr<CJob> GetJob() const { return job; }
    const MachiningTimeTable& GetMachiningTimes() const { return machiningTimes; }
    int GetSelectedSetup() const { return selectedSetup; }
    bool GetShowGeometry() const { return showGeometry; }
    bool GetShowRapids() const { return showRapids; }
    std::uint32_t GetSimulationId() const { return simulationId; }
    const std::vector<std::uint32_t>& GetFeedIds() const { return feedIds; }
    const std::vector<std::uint32_t>& GetRapidIds() const { return rapidIds; }

    // Null restores the program's own.
    static void SetServices(const InspectServices* services);
    static const InspectServices& Services();

private:
    bool CalculateJob();
    std::shared_ptr<bvProgressBar> MakeProgress(const std::wstring& title);
    void SaveSetup(CBrenvikDoc* doc, const std::shared_ptr<CJob>& job, int index, const Dimension& arcTolerance,
                   const Point& home);
    void RemoveSimulation();

    CBrenvik* controller = nullptr;
    CBrenvikDoc* document = nullptr;
    std::shared_ptr<CJob> job;
    bool showGeometry = true;
    bool showRapids = true;
    MachiningTimeTable machiningTimes;
    CutFindings cutFindings;
    int selectedSetup = 0;
    std::uint32_t simulationId = 0xFFFFFFFFu;
    std::vector<std::uint32_t> feedIds;
    std::vector<std::uint32_t> rapidIds;
};

// The registered inspect command, or null.
CCMDInspectToolpath* GetInspectCommand();
