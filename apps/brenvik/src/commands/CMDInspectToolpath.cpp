#include "CMDInspectToolpath.h"

#include <chrono>
#include <vector>

#include <spdlog/spdlog.h>
#include <wx/busyinfo.h>
#include <wx/msgdlg.h>

#include "Brenvik.h"
#include "CommandView.h"
#include "ImportWindow.h"
#include "InspectDialog.h"
#include "InspectView.h"
#include "OutlinesOnModel.h"
#include "PolledWorker.h"
#include "PopupProgressBar.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "bv/progress.h"
#include "camlib/CamSetup.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Translate.h"
#include "view/Scene2.h"

bool OpenInspectDialog(CCMDInspectToolpath& command);

namespace {

const InspectServices*& InstalledServices()
{
    static const InspectServices* services = nullptr;
    return services;
}

// Asks to widen the margin to the largest tool; Yes changes it.
void AskForMargin(CBrenvik* app, CJob& job, double diameterMM)
{
    const bool displayMM = app ? app->GetDisplayMM() : true;
    const std::wstring text =
        bv::Translate("It is recommended that the \"Distance Around Geometry\" is set to the diameter of your "
                      "biggest tool.  Would you like to change it to") +
        MarginQuestion(diameterMM, displayMM);
    wxMessageDialog question(nullptr, text, bv::Translate("Warning"), wxYES_NO);
    if (question.ShowModal() != wxID_YES)
        return;
    job.SetMachiningMargin(diameterMM);
    if (app) {
        app->UpdateSetupPanel();
        app->UpdateToolpathList();
    }
}

}  // namespace

void RefreshInspectView()
{
    GetImportWindow().RefreshView();
    RedrawCommandView();
}

CCMDInspectToolpath* GetInspectCommand()
{
    return dynamic_cast<CCMDInspectToolpath*>(::FindCommand("InspectToolpath"));
}

void CCMDInspectToolpath::SetServices(const InspectServices* services) { InstalledServices() = services; }

const InspectServices& CCMDInspectToolpath::Services()
{
    static const InspectServices none;
    return InstalledServices() ? *InstalledServices() : none;
}

std::shared_ptr<bvProgressBar> CCMDInspectToolpath::MakeProgress(const std::wstring& title)
{
    if (Services().makeProgress)
        return Services().makeProgress(title);
    return CPopupProgressBar::Create(title);
}

bool CCMDInspectToolpath::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    controller = app;
    document = doc;
    showRapids = true;
    showGeometry = true;
    const std::shared_ptr<CGeometry> geometry = doc ? doc->GetGeometry() : nullptr;
    job = doc ? doc->GetJob() : nullptr;
    // Whatever stops the run before the dialog opens leaves nothing on view.
    struct ForgetUnlessOpened {
        CCMDInspectToolpath& command;
        bool opened = false;
        ~ForgetUnlessOpened()
        {
            if (opened)
                return;
            command.ClearDisplay();
            command.job.reset();
            command.document = nullptr;
        }
    } forget{*this};

    if (!geometry || geometry->IsEmpty()) {
        GetPlatform()->Warning(bv::Translate("No file loaded"));
        return false;
    }
    if (!job || job->GetSetupCount() == 0) {
        GetPlatform()->Error(bv::Translate("Job has no setups"));
        return false;
    }
    const std::shared_ptr<cam_setup> first = job->GetSetup(0);
    if (!first || first->GetOpCount() == 0) {
        GetPlatform()->Error(bv::Translate("Job has no machine operations"));
        return false;
    }

    // Outlines picked on a part that was replaced or moved apart from them.
    TurnOffOperationsOffTheModel(*job, *geometry);
    const CalculationNeeds needs = SurveyOperations(*job);
    const bool calculating = needs.outOfDate > 0;
    // The calculation's window, kept from the calculation's last answer until
    // its toolpaths are on view, then closed before any question.
    std::shared_ptr<bvProgressBar> finishing;
    if (calculating) {
        if (ShouldAskMargin(*job, needs.largestDiameterMM))
            AskForMargin(app, *job, needs.largestDiameterMM);
        spdlog::info("CCMDInspectToolpath::Run");
        const auto start = std::chrono::steady_clock::now();
        std::wstring error;
        bool calculated = false;
        // What this run calculates: a Cancel heard as its window ends leaves
        // them to be calculated.
        std::vector<std::shared_ptr<CMachineOp>> outOfDate;
        for (int s = 0; s < job->GetSetupCount(); ++s)
            if (const std::shared_ptr<cam_setup> setup = job->GetSetup(s))
                for (std::size_t i = 0; i < setup->GetOpCount(); ++i)
                    if (const std::shared_ptr<CMachineOp> op = setup->GetOp(i);
                        op && op->IsEnabled() && op->NeedsCalculation())
                        outOfDate.push_back(op);
        {
            const std::shared_ptr<bvProgressBar> bar = MakeProgress(bv::Translate("Calculate Setup"));
            // What a worker threw is the calculation's failure, said as such:
            // its workers have ended and the program goes on as it was.
            try {
                calculated = job->Calculate(geometry, bar, error, app && !app->GetDisplayMM() ? Dimension::kInch : Dimension::kMM);
            } catch (const bv::progress_exception&) {
                // A Cancel that ends the work by throwing is no failure.
                throw;
            } catch (...) {
                error = bv::Translate("Toolpath calculation failed") + L":\n" + FailureText(std::current_exception());
            }
            // Past the last answer the toolpaths count as done: the window
            // takes no Cancel any more and says so, with no event handled in
            // between, and stays while they are made ready for the view. A
            // press the user made before the window showed that is heard.
            if (calculated) {
                if (auto* window = dynamic_cast<CPopupProgressBar*>(bar.get());
                    window && !window->Finishing(FinishingText())) {
                    for (const auto& op : outOfDate)
                        op->Invalidate();
                    return false;
                }
                finishing = bar;
            }
        }
        if (!calculated) {
            if (!error.empty())
                GetPlatform()->Error(error);
            return false;
        }
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        spdlog::info("CCMDInspectToolpath::Run completed in: {} sec", static_cast<double>(micros) / 1000000.0);
    }

    selectedSetup = 0;
    CalculateMachiningTime();
    RefreshInspectView();
    job->SelectAllMachineOps();
    ShowToolpaths();
    cutFindings = SurveyCuts(*job);
    finishing.reset();
    if (calculating) {
        ReportOperationsCuttingNothing(*job, cutFindings);
        ReportOperationsMisfitting(*job, cutFindings);
    }

    const bool opened = Services().openDialog ? Services().openDialog() : OpenInspectDialog(*this);
    if (!opened)
        return false;
    forget.opened = true;
    // The inspection goes on behind the modeless dialog; Finish ends it.
    guard.KeepRunning();
    RefreshInspectView();
    return true;
}

void CCMDInspectToolpath::ShowToolpaths()
{
    scene2::object_table& table = scene2::object_table::Get();
    table.RemoveAll(feedIds);
    table.RemoveAll(rapidIds);
    if (!job)
        return;
    if (selectedSetup < 0 || selectedSetup >= job->GetSetupCount())
        selectedSetup = 0;
    const std::shared_ptr<cam_setup> setup = job->GetSetup(selectedSetup);
    if (!setup)
        return;
    const glm::mat4 transform = ProgramZeroMatrix(*setup);
    for (const OperationPaths& paths : BuildDisplayPaths(*job, *setup)) {
        const std::uint32_t feed = table.AddPolylines(paths.feeds, kFeedColor);
        table.SetTransform(feed, transform);
        feedIds.push_back(feed);
        if (showRapids) {
            const std::uint32_t rapid = table.AddPolylines(paths.rapids, kRapidColor);
            table.SetTransform(rapid, transform);
            rapidIds.push_back(rapid);
        }
    }
    RefreshInspectView();
}

void CCMDInspectToolpath::CalculateMachiningTime()
{
    if (!job)
        return;
    wxBusyInfo busy(bv::Translate("Calculating Machining Time"));
    machiningTimes = EstimateMachiningTimes(*job, document ? document->GetUnits() : Dimension::kMM);
}

void CCMDInspectToolpath::SetShowGeometry(bool show)
{
    showGeometry = show;
    scene2::object_table::Get().SetVisible(simulationId, show);
    if (simulationId == scene2::kNoObject)
        SetExclusiveView(!show);
    RefreshInspectView();
}

void CCMDInspectToolpath::SetShowRapids(bool show)
{
    showRapids = show;
    ShowToolpaths();
}

void CCMDInspectToolpath::SelectSetup(int index)
{
    selectedSetup = index;
    CalculateMachiningTime();
    RemoveSimulation();
    // The model comes back whatever the box says: a new setup starts unsimulated.
    SetExclusiveView(false);
    ShowToolpaths();
}

void CCMDInspectToolpath::RemoveSimulation() { scene2::object_table::Get().Remove(simulationId); }

void CCMDInspectToolpath::ClearDisplay()
{
    scene2::object_table& table = scene2::object_table::Get();
    table.Remove(simulationId);
    table.RemoveAll(feedIds);
    table.RemoveAll(rapidIds);
}

void CCMDInspectToolpath::OnAppClosing()
{
    if (!IsRunning())
        return;
    if (InspectDialog* dialog = GetOpenInspectDialog())
        dialog->Destroy();
    Finish();
}

void CCMDInspectToolpath::Finish()
{
    SelectAllMachineOps(job);
    ClearDisplay();
    RefreshInspectView();
    EndCommand();
    job.reset();
    cutFindings.clear();
    document = nullptr;
}

void CCMDInspectToolpath::OnSave() { SaveToolpaths(document, job); }
