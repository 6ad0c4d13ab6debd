#include "OpenedModel.h"

#include <chrono>

#include <wx/app.h>
#include <wx/intl.h>

#include "BarShare.h"
#include "Brenvik.h"
#include "MainFrame.h"
#include "PreferenceStore.h"
#include "view/GLView.h"
#include "view/Renderers.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "commands/FilePrompt.h"
#include "commands/ImportWindow.h"
#include "commands/PolledWorker.h"
#include "commands/testing/OpenedViewHook.h"
#include "brenvik/DocEdits.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "bv/dimension.h"
#include "bv/PolledBarEnd.h"
#include "bv/Point.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "bv/str.h"

namespace {

// As the progress displays of the opens: ten polls a second, 1000 steps.
constexpr int kViewPreparePollMs = 100;
constexpr unsigned kViewPrepareRange = 1000;
// The two steps' shares of the time, as measured on a 2 M-triangle model
// under a software renderer: the vertex data, then the buffer objects.
constexpr double kVertexDataShare = 0.6;
constexpr double kBufferShare = 0.4;

}  // namespace


std::function<void(const std::string&)>& WhenTheViewIsPrepared()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

bool OpenedView::Prepare(bvProgressBar& display, const std::shared_ptr<CGeometry>& model)
{
    prepared.reset();
    CMainFrame* frame = GetMainFrame();
    GLView* view = frame ? frame->GetView() : nullptr;
    if (!model || !view || !view->IsShownOnScreen() || !bvView::ModelsAreDrawn())
        return true;
    const std::wstring text = wxGetTranslation("Preparing the view").ToStdWstring();
    display.SetMessage(text);
    const std::shared_ptr<bv::progress> progress = bv::progress::Create();
    std::shared_ptr<bvView::PreparedModel> made;
    if (WhenTheViewIsPrepared())
        WhenTheViewIsPrepared()("worker");
    // One bar over both steps, which only moves forward.
    const BarSteps steps(kViewPrepareRange, {kVertexDataShare, kBufferShare});
    BarShare vertexBar(display, steps.Begin(0), steps.End(0));
    PolledRun run = RunPolled(
        vertexBar, progress, kViewPreparePollMs,
        [&] {
            // The view's fit reads the model's extents, which a model keeps
            // once made: made here, they cost the GUI thread nothing.
            Point lo, hi;
            model->GetExtents(lo, hi);
            made = bvView::PrepareModel(model, *progress);
        },
        ToUtf8(text));
    if (run.cancelled)
        return false;
    if (run.failure)
        std::rethrow_exception(run.failure);
    // Without the context the buffer objects are filled at the first draw.
    if (view->MakeCurrent()) {
        if (WhenTheViewIsPrepared())
            WhenTheViewIsPrepared()("buffers");
        // The first part always answers.
        std::chrono::steady_clock::time_point answered;
        BarShare bufferBar(display, steps.Begin(1), steps.End(1));
        const bool copied = bvView::UploadPreparedModel(*made, [&](double fraction) {
            // Parts come faster than a display needs to answer.
            const auto now = std::chrono::steady_clock::now();
            if (now - answered < std::chrono::milliseconds(kViewPreparePollMs / 2))
                return true;
            answered = now;
            const bool going = bufferBar.Update(bv::RunningBarPosition(fraction, kViewPrepareRange));
            // The events handled meanwhile may have drawn elsewhere.
            view->MakeCurrent();
            return going;
        });
        if (!copied)
            return false;
    }
    prepared = std::move(made);
    return true;
}

std::function<bool(bvProgressBar&)> OpenedView::Step(const std::shared_ptr<CGeometry>& model)
{
    return [this, model](bvProgressBar& display) { return Prepare(display, model); };
}

void OpenedView::Offer() { bvView::OfferPreparedModel(std::move(prepared)); }

std::wstring AskForModelFile(const char* filter)
{
    return OpenFileDialog(wxString(filter).ToStdWstring());
}

void InstallOpenedModel(CBrenvikDoc& doc, std::shared_ptr<CPolygonModel2> model, bool replace,
                        const std::wstring& path, bool orient)
{
    std::shared_ptr<CBrenvikDoc> shared = doc.shared_from_this();
    NotifyFileLoaded();
    const BoundingBox before = ModelBoxWithoutSupports(doc);
    ReplaceGeometry(shared, model);
    if (replace)
        FitStockToReplacedModelUndoable(shared, before);
    else
        ResetJobForNewGeometry(shared, GetRetractHeight());
    FinishDocumentChange(path);
    // A model opened in place of the document starts it afresh.
    if (!replace)
        doc.MarkUnchanged();
    if (orient) {
        // The orient window comes before the view's first frame of the part,
        // which takes a second on a large one, however late the toolkit
        // shows it.
        if (CMainFrame* frame = GetMainFrame(); frame && frame->GetView())
            frame->GetView()->AwaitNextWindow();
        json_value args;
        args["fileUnitsFixed"].SetBool(true);
        GetController().QueueCommand("orientgeometry", args);
    }
    // After the orient step, so the view fits the part as it will stand.
    PostViewFit();
}
