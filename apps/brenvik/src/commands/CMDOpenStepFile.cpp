#include "CMDOpenStepFile.h"

#include <fmt/format.h>

#include <functional>

#include <wx/intl.h>

#include "BarShare.h"
#include "DisplayPreferences.h"
#include "ModelReach.h"
#include "OpenedModel.h"
#include "PolledWorker.h"
#include "UnsavedChanges.h"
#include "PopupProgressBar.h"
#include "brenvik/PolygonModel.h"
#include "bv/json.h"
#include "bv/platform/FsPath.h"
#include "bv/platform/WorkerProcess.h"
#include "bv/PolledBarEnd.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/GuiPlatform.h"
#include "stepimport/StepImport.h"
#include "../TrText.h"

namespace {

constexpr unsigned kProgressSteps = 1000;
// The import's share of the window's bar, estimated (meshing a solid costs
// far more per triangle than the view's data); the view's preparation of the
// meshed model takes the rest.
constexpr double kImportShare = 0.9;

// Reads and meshes behind the progress display, which names the phase and
// whose cancel stops the import; a loaded model is installed with the display
// still shown, its Cancel live until then.
StepImportResult ImportWithProgress(const std::wstring& filename, const std::shared_ptr<CPolygonModel2>& model,
                                    const std::function<void()>& install)
{
    const auto window =
        std::static_pointer_cast<CPopupProgressBar>(CPopupProgressBar::Create(Tr("Loading STEP file")));
    window->SetRange(0, kProgressSteps, filename);
    window->Show();
    const BarSteps steps(kProgressSteps, {kImportShare, 1 - kImportShare});
    BarShare importBar(*window, steps.Begin(0), steps.End(0));
    bvProgressBar* progress = &importBar;
    StepImportOptions options;
    // Asked every 50 ms or so, even while the position stands still: each
    // update lets the display take a press of its Cancel button.
    bool going = true;
    bool named = false;
    StepImportPhase shown = StepImportPhase::Reading;
    options.progress = [&](StepImportPhase phase, double fraction) {
        if (!going)
            return false;
        if (!named || phase != shown) {
            progress->SetMessage(Tr(StepImportPhaseText(phase)) + L"\n" + filename);
            shown = phase;
            named = true;
        }
        const unsigned position = bv::RunningBarPosition(fraction, kProgressSteps);
        going = progress->Update(position);
        if (!going) {
            // The window stays, saying so, until the import has ended its
            // work: ReadStep returns only once its process is gone.
            progress->SetMessage(StoppingText());
            progress->Update(position);
        }
        return going;
    };
    StepImportResult result = ReadStep(ToUtf8(filename), *model, options);
    // Placed in millimetres by the file's own units, a model no job can place
    // is refused whole, naming how far it reaches.
    if (result.status == StepImportStatus::Loaded) {
        const std::wstring problem =
            ModelReachProblem(FarthestCoordinate(model->GetBoundingBox(false)), GetDisplayMM());
        if (!problem.empty()) {
            result.status = StepImportStatus::Broken;
            result.message = ToUtf8(problem);
        }
    }
    // A Cancel the import heard too late to stop it, or pressed as it ended
    // or while the view was prepared, still throws the model away.
    if (result.status == StepImportStatus::Loaded) {
        OpenedView view;
        BarShare viewBar(*window, steps.Begin(1), steps.End(1));
        if (going && view.Prepare(viewBar, model) && bv::AnswerAtTheEnd(*window, 1.0, kProgressSteps) &&
            window->Finishing(FinishingText())) {
            // No Cancel is handled from the window's end until the model is in.
            view.Offer();
            install();
        } else {
            result.status = StepImportStatus::Cancelled;
        }
    }
    window->Done();
    return result;
}

// The import's own words when it gave some, the box's otherwise.
std::wstring Reason(const StepImportResult& result, const std::wstring& otherwise)
{
    return result.message.empty() ? otherwise : ToWide(result.message);
}

// The solids the import left out, on a line of its own; empty when none were.
std::wstring LeftOutLine(const StepImportResult& result)
{
    return result.solidsLeftOut > 0 ? L"\n" + ToWide(StepLeftOutText(result)) : std::wstring();
}

}  // namespace

bool CCMDOpenStepFile::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    CCommandGuard guard(this);
    std::wstring filename;
    args.Get("filename").GetString(filename);
    if (filename.empty())
        filename = AskForModelFile("Step files (*.step)|*.step");
    if (filename.empty())
        return false;
    bool replace = false;
    if (args.HasMember("replace"))
        args.Get("replace").GetBool(replace);
    if (!replace && !MayDiscardDocument(doc))
        return false;

    auto model = std::make_shared<CPolygonModel2>();
    const StepImportResult result =
        ImportWithProgress(filename, model, [&] { InstallOpenedModel(*doc, model, replace, filename); });
    switch (result.status) {
    case StepImportStatus::Loaded:
        break;
    case StepImportStatus::Cancelled:
        return false;
    case StepImportStatus::TooLarge:
        GetPlatform()->MessageBox(Reason(result, Tr("The file's mesh needs more memory than this computer has.")) +
                                      L"\n" + filename,
                                  Tr("STEP Load Error"));
        return false;
    case StepImportStatus::Broken:
        GetPlatform()->MessageBox(
            Reason(result, Tr("The file could not be read: it is damaged or not a valid STEP file.")) + L"\n" +
                filename,
            Tr("STEP Load Error"));
        return false;
    case StepImportStatus::NoGeometry:
        // A file whose every solid the mesher failed on holds geometry: it
        // is said as what happened to it.
        GetPlatform()->MessageBox((result.solidsLeftOut > 0 ? Tr("No solid of the file could be meshed.") +
                                                                  LeftOutLine(result)
                                                            : Tr("The file contained no geometry")) +
                                      L"\n" + filename,
                                  Tr("STEP Load Error"));
        return false;
    default:
        // A status no import ends with came from outside this program: the
        // file's worker. Nothing of what it sent is installed.
        GetPlatform()->MessageBox(ToWide(fmt::format("{} could not be imported: {}.",
                                                     ToUtf8(WidePath(FsPath(filename).filename())),
                                                     bv::kWorkerSentNonsense)) +
                                      L"\n" + filename,
                                  Tr("STEP Load Error"));
        return false;
    }
    // No solid is left out without the user hearing it; the rest is opened.
    if (result.solidsLeftOut > 0)
        GetPlatform()->Warning(ToWide(StepLeftOutText(result)) + L"\n" + filename);
    return true;
}
