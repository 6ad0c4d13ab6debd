/*
 * Runs an interactive region editor as a cycle: ask for a region kind, collect mouse points on the
 * stock top, store the finished outline in the job, ask again. Run starts the cycle and returns
 * while the command stays active; from then on the view callbacks and deferred calls drive it.
 * `pickingSuspended` keeps the mouse out between two drawings, and IsRunning tells late calls that
 * the editor has ended. EndEditing is the common way out for cancel, Escape, program close and
 * exceptions.
 */
#include "CMDDefineBoundary.h"

#include <wx/app.h>
#include <wx/intl.h>

#include "CommandStack.h"
#include "MainFrame.h"
#include "RegionEditorHooks.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Stock.h"
#include "dlgButtonDialog.h"
#include "undoRemoveRegion.h"
#include "view/GLColor.h"
#include "../TrText.h"

namespace {

// Ends the editor when Run leaves by an exception; kept on the way to "still running".
class EditorGuard {
public:
    explicit EditorGuard(std::function<void()> end) : end(std::move(end)) {}
    ~EditorGuard()
    {
        if (end)
            end();
    }
    void Keep() { end = nullptr; }

private:
    std::function<void()> end;
};

}  // namespace

bool CCMDDefineBoundary::Run(CBrenvik*, CBrenvikDoc* document, json_value&)
{
    model = document->GetGeometry();
    if (!model)
        return false;
    job = document->GetJob();
    if (model->IsEmpty()) {
        GetPlatform()->Error(TrWx("No file loaded.").ToStdWstring());
        model.reset();
        job.reset();
        return false;
    }
    BeginCommand();
    doc = document;
    // Made after BeginCommand, so that an exception below finds the command running and EndEditing
    // ends it.
    EditorGuard guard([this] { EndEditing(); });
    const RegionEditorHooks& hooks = GetRegionEditorHooks();
    hooks.showTopView();
    // A horizontal plane at the height of the stock's top; mouse positions are projected onto it,
    // so the outlines are drawn at that height.
    plane = Plane(Point(0, 0, job->GetStock()->GetBoundingBox().GetMax().z), Point(0, 0, 1));
    pickingSuspended = true;
    drawing = RegionDrawing();
    shapePreview = bv::scene::Get().AddPolyline(CPolylinef(), GLColor::Magenta);
    bandPreview = bv::scene::Get().AddPolyline(CPolylinef(), GLColor::Red);
    ChooseRegionType();
    // ChooseRegionType may already have ended the editor, for instance when the user picked no
    // kind; there is then nothing left for the guard to do either.
    guard.Keep();
    return true;
}

// Returns to a neutral state before asking: no callback, no prompt, no half-drawn shape. Only a
// valid answer installs the callback and lifts the suspension, so no mouse event can draw while
// the question is open. A deferred call that arrives after the editor has ended stops at the first
// check.
void CCMDDefineBoundary::ChooseRegionType()
{
    if (!IsRunning())
        return;
    const RegionEditorHooks& hooks = GetRegionEditorHooks();
    kindCode = 0;
    hooks.setCallback(nullptr);
    drawing = RegionDrawing();
    pickingSuspended = true;
    ClosePrompt();
    // The question can also delete or clear existing regions while it is open, so these actions
    // work on the job directly and leave the drawing state alone.
    RegionTypeActions actions{[this] { return RegionListLabels(*job); }, [this] { ClearRegions(); },
                              [this](int entry) { DeleteRegion(entry); }};
    const int code = hooks.chooseKind(actions);
    // The program closing while the question was open ended the editing: a
    // close is a cancel, never a pick.
    if (!IsRunning() || IsProgramClosing()) {
        EndEditing();
        return;
    }
    const RegionKind kind = RegionKindOf(code);
    if (kind.shape == RegionShape::None) {
        EndEditing();
        return;
    }
    exclusion = kind.exclusion;
    kindCode = code;
    hooks.setCallback(this);
    ShowPrompt(kind);
    drawing = RegionDrawing();
    drawing.shape = kind.shape;
    pickingSuspended = false;
}

void CCMDDefineBoundary::ChooseRegionTypeLater()
{
    // Set at once and not in the deferred call: mouse events that arrive in between must not add
    // points to the old drawing.
    pickingSuspended = true;
    wxTheApp->CallAfter([this] {
        try {
            ChooseRegionType();
        } catch (...) {
            // Run has long returned and its guard with it, so an exception here has to end the
            // editor itself.
            EndEditing();
            throw;
        }
    });
}

void CCMDDefineBoundary::ShowPrompt(const RegionKind& kind)
{
    wxWindow* frame = GetMainFrame();
    prompt = new dlgButtonDialog(frame, dlgButtonDialog::kDefaultId, TrWx("Generic Dialog"), wxDefaultPosition,
                                 wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    prompt->SetText(TrWx("Create Region"), TrWx(kind.prompt));
    prompt->AddButton(TrWx("Cancel"), [this] { ChooseRegionTypeLater(); });
    // The handler does not skip the event, so the window stays until the deferred call reaches
    // ClosePrompt, which destroys it and clears the pointer.
    prompt->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { ChooseRegionTypeLater(); });
    if (frame)
        prompt->Move(frame->GetPosition());
    prompt->Show();
}

void CCMDDefineBoundary::ClosePrompt()
{
    if (!prompt)
        return;
    // Deferred by the toolkit, so also safe from inside the prompt's own handlers.
    prompt->Destroy();
    prompt = nullptr;
}

void CCMDDefineBoundary::EndEditing()
{
    const RegionEditorHooks& hooks = GetRegionEditorHooks();
    hooks.setCallback(nullptr);
    kindCode = 0;
    ClosePrompt();
    doc = nullptr;
    model.reset();
    pickingSuspended = true;
    drawing = RegionDrawing();
    shapePreview.reset();
    bandPreview.reset();
    hooks.redraw();
    // The editor may have been ended before, for instance by the program closing while the kind
    // question was open. The steps above can be repeated; EndCommand must run only once.
    if (IsRunning())
        EndCommand();
}

void CCMDDefineBoundary::OnAppClosing()
{
    if (IsRunning())
        EndEditing();
}

bool CCMDDefineBoundary::OnMouse(ViewMouseEvent event)
{
    if (!IsRunning() || !model || pickingSuspended)
        return true;
    Point hit;
    const bool onPlane = GetRegionEditorHooks().pointOnPlane(static_cast<int>(event.x), static_cast<int>(event.y),
                                                              plane, hit);
    if (event.leftDown) {
        if (!onPlane)
            return true;
        // A polygon gains a corner with each left click. The other shapes need two clicks: the
        // first fixes `first`, the second completes the outline.
        if (drawing.shape == RegionShape::Polygon) {
            drawing.clicked.Add(hit);
            drawing.current = hit;
        } else if (drawing.firstSet) {
            // Returns without UpdatePreview, which would put back the previews that AddRegion has
            // just removed.
            AddRegion(ShapeOutline(drawing.shape, drawing.first, hit));
            return true;
        } else {
            drawing.first = drawing.current = hit;
            drawing.firstSet = true;
        }
    } else if (event.rightDown) {
        if (drawing.shape == RegionShape::Polygon) {
            FinishPolygon();
            // Set here only if FinishPolygon added the region. With too few corners it stays
            // false, and drawing goes on with the corners kept.
            if (pickingSuspended)
                return true;
        }
    } else if (onPlane) {
        // Any other event on the plane just moves the loose end of the preview; one off the plane
        // keeps the last position.
        drawing.current = hit;
    }
    UpdatePreview();
    return true;
}

bool CCMDDefineBoundary::OnKey(wxKeyEvent& event, bool down)
{
    if (event.GetKeyCode() != WXK_ESCAPE)
        return false;
    // Both the press and the release of Escape are consumed, but only the press ends the editor.
    if (down && IsRunning())
        EndEditing();
    return true;
}

void CCMDDefineBoundary::UpdatePreview()
{
    const RegionPreview preview = PreviewOf(drawing);
    shapePreview = bv::scene::Get().AddPolyline(CPolylinef(preview.shape), GLColor::Magenta);
    bandPreview = bv::scene::Get().AddPolyline(CPolylinef(preview.band), GLColor::Red);
    GetRegionEditorHooks().redraw();
}

void CCMDDefineBoundary::FinishPolygon()
{
    // Two corners enclose no area, so three are the least that make a region.
    if (drawing.clicked.Size() > 2)
        AddRegion(drawing.clicked);
}

void CCMDDefineBoundary::AddRegion(CPolyline outline)
{
    // Before the change, because the undo record is made from the lists as they stand.
    PushRegionsUndo();
    (exclusion ? job->GetMachineExclusion() : job->GetMachineBoundary()).push_back(std::move(outline));
    shapePreview.reset();
    bandPreview.reset();
    job->InvalidateToolpaths();
    GetRegionEditorHooks().redraw();
    // Not from inside the view's mouse handler: a modal loop there would run while the view holds the mouse.
    ChooseRegionTypeLater();
}

void CCMDDefineBoundary::DeleteRegion(int entry)
{
    // `entry` counts through one list shown for both kinds of region; the lookup turns it into the
    // right vector and an index in it. An entry that is not found changes nothing and leaves no
    // undo record.
    RegionListEntry found;
    if (!FindRegionListEntry(*job, entry, found))
        return;
    PushRegionsUndo();
    auto& list = found.exclusion ? job->GetMachineExclusion() : job->GetMachineBoundary();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(found.index));
    // Inspection calculates only what is marked; a toolpath cut around a deleted region must go.
    job->InvalidateToolpaths();
    GetRegionEditorHooks().redraw();
}

void CCMDDefineBoundary::ClearRegions()
{
    // One record covers both lists, so a single undo step stands for the whole clearing.
    PushRegionsUndo();
    job->GetMachineBoundary().clear();
    job->GetMachineExclusion().clear();
    job->InvalidateToolpaths();
    GetRegionEditorHooks().redraw();
}

void CCMDDefineBoundary::PushRegionsUndo()
{
    doc->PushUndo(std::make_shared<undoRemoveRegion>(doc->shared_from_this(), job->GetMachineBoundary(),
                                                     job->GetMachineExclusion()));
}
