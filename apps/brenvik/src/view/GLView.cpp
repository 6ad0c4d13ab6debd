#include "view/GLView.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <GL/gl.h>
#include <spdlog/spdlog.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/toplevel.h>

#include "DisplayPreferences.h"
#include "MainFrameWindow.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "bv/changecount.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "view/GLEngine.h"
#include "view/Pickable.h"
#include "view/Renderers.h"
#include "view/UICallback.h"
#include "view/ViewChanges.h"

namespace {

enum DragMode { kDragZoom = 0, kDragPan = 1, kDragRotate = 2, kDragNone = 3 };

constexpr int kDeferMs = 30;
// The longest the view's frames wait for a window awaited.
constexpr std::chrono::milliseconds kMostAwait(1000);
constexpr int kArrowPixels = 40;
// A frame drawn in slices is begun again for a camera that moved at most
// this often before one is shown.
constexpr int kMostRestarts = 3;
// After this many frames begun again for changes to what they show, the
// frame in progress goes on to its end with the changes its later slices
// meet, and is shown; the next frame draws the view as it then stands. A
// view changing at every turn of the event loop (a simulation running) still
// shows frames, and no frame holds the program longer than a slice: one
// drawn whole would, for a large model, for a second.
constexpr int kMostSceneRestarts = 8;

// The client size logged last, process-wide like the log itself.
int loggedWidth = 0;
int loggedHeight = 0;

bool MainWindowActive()
{
    auto* main = dynamic_cast<wxTopLevelWindow*>(GetMainFrameWindow());
    return main != nullptr && main->IsActive();
}

// Folds values into one number that changes when any of them does.
class StateDigest {
public:
    void Add(std::uint64_t value) { digest = (digest ^ value) * 0x100000001b3ULL; }
    void Add(const void* pointer) { Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer))); }
    void Add(double value) { Add(std::bit_cast<std::uint64_t>(value)); }
    void Add(const Point& p)
    {
        Add(p.x);
        Add(p.y);
        Add(p.z);
    }
    std::uint64_t Get() const { return digest; }

private:
    std::uint64_t digest = 0xcbf29ce484222325ULL;
};

// What of the document the view draws, read cheaply: the document, its model
// and the model's change count, the job's stock, setups, program zeros and
// machining outlines, and the line width. Most changes are counted where
// they are made; this catches one made without a word.
std::uint64_t DocumentDrawnState(CBrenvikDoc* doc)
{
    StateDigest digest;
    digest.Add(doc);
    digest.Add(static_cast<std::uint64_t>(GetDisplayThickLines()));
    if (doc == nullptr)
        return digest.Get();
    const std::shared_ptr<CGeometry> geometry = doc->GetGeometry();
    digest.Add(geometry.get());
    if (geometry) {
        const changecount count = geometry->GetChangeCount();
        digest.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(count.GetId())));
        digest.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(count.GetCount())));
    }
    const std::shared_ptr<CJob> job = doc->GetJob();
    digest.Add(job.get());
    if (!job)
        return digest.Get();
    const std::shared_ptr<CStock> stock = job->GetStock();
    digest.Add(stock.get());
    if (stock) {
        const BoundingBox box = stock->GetBoundingBox();
        digest.Add(box.min);
        digest.Add(box.max);
    }
    for (const std::shared_ptr<cam_setup>& setup : job->GetSetups()) {
        digest.Add(setup.get());
        if (!setup)
            continue;
        const ProgramZero zero = setup->GetProgramZero();
        digest.Add(zero.GetOrigin());
        digest.Add(zero.indexAngle);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                digest.Add(zero.frame.axes[row][column]);
    }
    for (const auto* outlines : {&job->GetMachineBoundary(), &job->GetMachineExclusion()}) {
        digest.Add(static_cast<std::uint64_t>(outlines->size()));
        for (const CPolyline& outline : *outlines) {
            digest.Add(static_cast<std::uint64_t>(outline.Size()));
            if (!outline.Empty())
                digest.Add(outline.First());
        }
    }
    return digest.Get();
}

} // namespace

// The document's own notices of change.
class ViewDocumentWatch : public CEventWatcher {
public:
    void OnFileLoaded() override { MarkViewChanged(); }
    void OnGeometryChanged() override { MarkViewChanged(); }
    void OnStockChanged(std::shared_ptr<CStock>) override { MarkViewChanged(); }
    void OnUndoChanged(CBrenvikDoc*) override { MarkViewChanged(); }
};

wxGLAttributes GLView::StandardDisplayAttributes()
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    return attributes;
}

GLView::GLView(wxWindow* parent) : GLView(parent, StandardDisplayAttributes(), wxGLContextAttrs(), "bvGLCanvas") {}

GLView::GLView(wxWindow* parent, const wxGLAttributes& displayAttributes, const wxGLContextAttrs&,
               const wxString& name)
    // The toolkit's default pixel format has no depth buffer under Mesa on a
    // virtual display, so the attributes are applied.
    : wxGLCanvas(parent, displayAttributes, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS, name)
{
    Setup();
}

void GLView::Setup()
{
    context = new wxGLContext(this);
    deferTimer = std::make_shared<wxTimer>(this);
    awaitTimer = std::make_shared<wxTimer>(this);
    documentWatch = std::make_unique<ViewDocumentWatch>();
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        // A frame drawn since the paint was put off showed what it would
        // have, and so will one asked for already.
        if (frameCount != framesAtDeferral || drawPending)
            return;
        OnTimer();
    }, deferTimer->GetId());
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { DrawIfPending(); }, awaitTimer->GetId());

    Bind(wxEVT_SIZE, &GLView::OnSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, &GLView::OnEraseBackground, this);
    Bind(wxEVT_KEY_DOWN, &GLView::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &GLView::OnKeyUp, this);
    const wxEventTypeTag<wxMouseEvent> mouseEvents[] = {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
          wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK,
          wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, wxEVT_AUX2_DCLICK, wxEVT_MOTION, wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,
          wxEVT_MOUSEWHEEL, wxEVT_MAGNIFY};
    for (const auto& type : mouseEvents)
        Bind(type, &GLView::OnMouse, this);
    Bind(wxEVT_IDLE, &GLView::OnIdle, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &GLView::OnMouseCaptureLost, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        Fit();
        DrawSoon();
    }, kZoomAllId);
    Bind(wxEVT_PAINT, &GLView::OnPaint, this);

    engine = std::make_shared<CGLEngine>();
    engine->InitLights();
}

GLView::~GLView()
{
    bvView::ForgetDrawnDocument();
    delete context;
    context = nullptr;
    if (deferTimer)
        deferTimer->Stop();
    if (awaitTimer)
        awaitTimer->Stop();
    deferTimer.reset();
    awaitTimer.reset();
    engine.reset();
}

void GLView::RefreshNow()
{
    refreshAsked = true;
    Refresh(true);
    Update();
}

bool GLView::MakeCurrent()
{
    if (!IsShownOnScreen() || context == nullptr)
        return false;
    return SetCurrent(*context);
}

void GLView::DrawSoon()
{
    redrawRequested = true;
    drawPending = true;
}

void GLView::DrawIfPending()
{
    // A frame in progress looks at what changed before each slice, and the
    // frame asked for follows it.
    if (!drawPending || frameInProgress)
        return;
    if (AwaitingWindow()) {
        // The window's paint, or its going, comes with events that look
        // again; a window that never paints has nothing to wake the view.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(awaitUntil -
                                                                               std::chrono::steady_clock::now());
        if (!awaitTimer->IsRunning())
            awaitTimer->StartOnce(std::max<int>(1, static_cast<int>(left.count()) + 1));
        return;
    }
    RefreshNow();
    drawPending = false;
}

void GLView::AwaitFirstPaintOf(wxWindow* window)
{
    awaited = window;
    awaitingNext = false;
    awaitUntil = std::chrono::steady_clock::now() + kMostAwait;
    if (!window)
        return;
    wxWeakRef<GLView> self(this);
    window->Bind(wxEVT_PAINT, [self, window](wxPaintEvent& event) {
        event.Skip();
        if (self && self->awaited == window)
            self->awaited = nullptr;
    });
}

void GLView::AwaitNextWindow()
{
    awaited = nullptr;
    awaitingNext = true;
    awaitUntil = std::chrono::steady_clock::now() + kMostAwait;
}

bool GLView::AwaitingWindow() const
{
    if (std::chrono::steady_clock::now() >= awaitUntil)
        return false;
    return awaitingNext || (awaited && awaited->IsShown());
}

void GLView::QueueZoomAll()
{
    wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, kZoomAllId));
}

void GLView::OnSize(wxSizeEvent& event)
{
    // While a window just shown over the view has not painted, the new size
    // is drawn with the frame asked for after it.
    if (context != nullptr && AwaitingWindow())
        DrawSoon();
    else if (context != nullptr)
        RefreshNow();
    event.Skip();
}

void GLView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Render();
}

bool GLView::HasAttention() const
{
    if (attentionProbe)
        return attentionProbe();
    return MainWindowActive() || HasFocus();
}

void GLView::Render()
{
    if (!IsShownOnScreen() || context == nullptr)
        return;
    // The program's own repaints are drawn at once while the user is at the
    // view. Paints the toolkit sends of itself (another window uncovering the
    // view, the main window repainted around it, which reaches the canvas
    // twice) wait a moment: a burst of them becomes one frame. None is drawn
    // before a window awaited has painted.
    const bool awaiting = AwaitingWindow();
    const bool asked = refreshAsked ? redrawRequested || HasAttention() : redrawRequested && !awaiting;
    // The program's own repaint too is drawn once the window awaited has
    // painted: the window comes first.
    if (refreshAsked && asked && awaiting) {
        refreshAsked = false;
        DrawSoon();
        ClearIfStale();
        return;
    }
    refreshAsked = false;
    if (!asked) {
        if (awaiting)
            ClearIfStale();
        // The frame being drawn covers the paint when it is shown.
        if (frameInProgress)
            return;
        if (deferTimer->IsRunning())
            deferTimer->Stop();
        deferTimer->StartOnce(kDeferMs);
        framesAtDeferral = frameCount;
        return;
    }
    if (frameInProgress && !FrameMustRestart()) {
        // The frame in progress is the one asked for.
        if (!drawPending)
            redrawRequested = false;
        return;
    }
    BeginFrame();
}

void GLView::SetFrameState()
{
    // The size is read at every frame: a size event may come after the paint
    // the new size caused, or not at all, and the viewport must not lag.
    const wxSize size = GetClientSize();
    const int clientWidth = size.x, clientHeight = size.y;
    const double scale = 1.0;
    if (clientWidth != loggedWidth || clientHeight != loggedHeight)
        spdlog::info("OpenGL Client Size {}, {} ScaleFactor: {}, Effective Size: {}, {} ", clientWidth, clientHeight,
                     scale, clientWidth * scale, clientHeight * scale);
    engine->Resize(static_cast<int>(std::trunc(clientWidth * scale)), static_cast<int>(std::trunc(clientHeight * scale)));
    loggedWidth = clientWidth;
    loggedHeight = clientHeight;
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(GetDisplayThickLines() ? 3.0f : 1.0f);
}

void GLView::BeginFrame()
{
    if (frameInProgress)
        ++restartsUnshown;
    frameInProgress = false;
    SetCurrent(*context);
    SetFrameState();
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        // What the frame rebuilds to draw itself is no change to show later.
        const ViewFrameScope frame;
        changesDrawn = ViewChangeCount();
        documentDrawn = DocumentDrawnState(engine->GetDocument());
        engine->Draw();
    }
    drawPending = false;
    // What is asked from now on is another frame.
    redrawRequested = false;
    if (engine->FrameWhole()) {
        ShowFrame();
        return;
    }
    // The back buffer holds the slices drawn so far; the screen shows the
    // last whole frame until this one is whole.
    frameInProgress = true;
    cameraOfFrame = CameraState();
    sizeOfFrame = GetClientSize();
    glFlush();
    // The next slice is drawn when the program is idle: the toolkit's input,
    // paints and timers, and the program's queued calls, come first. A timer
    // would not do: one set to come soon is often due already when a slice
    // ends, and the queued calls would wait for the whole frame.
    wxWakeUpIdle();
}

void GLView::DrawNextSlice()
{
    if (!frameInProgress)
        return;
    if (!IsShownOnScreen() || context == nullptr) {
        frameInProgress = false;
        DrawSoon();
        return;
    }
    // A window just shown over the view paints first; the frame is drawn
    // again once it has.
    if (AwaitingWindow()) {
        frameInProgress = false;
        DrawSoon();
        DrawIfPending();
        return;
    }
    if (FrameMustRestart()) {
        BeginFrame();
        return;
    }
    SetCurrent(*context);
    SetFrameState();
    {
        const ViewFrameScope frame;
        engine->DrawMore();
    }
    if (engine->FrameWhole()) {
        ShowFrame();
        return;
    }
    glFlush();
}

bool GLView::FrameMustRestart()
{
    // A frame cut short (its controller replaced) has no slices to go on with.
    if (GetClientSize() != sizeOfFrame || engine->FrameWhole())
        return true;
    const bool sceneChanged = ChangedSinceLastFrame();
    if (!sceneChanged && CameraState() == cameraOfFrame)
        return false;
    if (restartsUnshown < (sceneChanged ? kMostSceneRestarts : kMostRestarts))
        return true;
    DrawSoon();
    return false;
}

void GLView::ShowFrame()
{
    frameInProgress = false;
    restartsUnshown = 0;
    ++frameCount;
    glFinish();
    SwapBuffers();
}

std::uint64_t GLView::CameraState() const
{
    const ViewCamera& camera = engine->GetCamera();
    StateDigest digest;
    for (const double value : {camera.zoom, camera.tilt, camera.spin, camera.fieldOfView, camera.viewWidth,
                               camera.viewHeight})
        digest.Add(value);
    digest.Add(camera.pan);
    // The program zero is drawn small while the user drags.
    digest.Add(static_cast<std::uint64_t>(engine->IsInteracting()));
    return digest.Get();
}

void GLView::ClearIfStale()
{
    // What the screen holds there now is whatever covered the view last (the
    // progress window of an open, just gone), or a frame of what the view no
    // longer shows: the background stands in until the frame is drawn.
    if (!ChangedSinceLastFrame() || !SetCurrent(*context))
        return;
    // The slices drawn so far are lost with the buffer: that frame starts again.
    if (frameInProgress) {
        frameInProgress = false;
        DrawSoon();
    }
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    SwapBuffers();
}

void GLView::OnTimer()
{
    if (AwaitingWindow()) {
        DrawSoon();
        return;
    }
    redrawRequested = true;
    RefreshNow();
}

bool GLView::ChangedSinceLastFrame() const
{
    return ViewChangeCount() != changesDrawn || DocumentDrawnState(engine->GetDocument()) != documentDrawn;
}

void GLView::OnIdle(wxIdleEvent& event)
{
    if (frameInProgress) {
        DrawNextSlice();
        if (frameInProgress)
            event.RequestMore();
        event.Skip();
        return;
    }
    // A frame only when what the view shows changed: idle is idle, however
    // large the model.
    if (!drawPending && ChangedSinceLastFrame())
        DrawSoon();
    DrawIfPending();
    event.Skip();
}

void GLView::OnMouse(wxMouseEvent& event)
{
    const int ex = event.GetX();
    const int ey = event.GetY();
    if (ex > 0 && ey > 0) {
        mouseX = ex;
        mouseY = ey;
    }
    if (event.LeftDown()) {
        if (Pickable::PickAll(engine.get(), mouseX, mouseY)) {
            RefreshNow();
            return;
        }
    } else {
        Pickable::HoverAll(engine.get(), mouseX, mouseY);
    }
    if (event.GetWheelRotation() != 0) {
        OnMouseWheel(event);
        return;
    }
    UICallback* hook = engine->GetUICallback();
    if (!HasCapture() && hook != nullptr) {
        const ViewMouseEvent record{static_cast<double>(mouseX), static_cast<double>(mouseY), event.LeftDown(),
                                    event.RightDown(), event.LeftIsDown(), event.RightIsDown()};
        if (hook->OnMouse(record))
            return;
    }
    if (event.LeftUp() || event.RightUp()) {
        if (HasCapture())
            ReleaseMouse();
        dragMode = kDragNone;
        engine->SetInteracting(false);
        RefreshNow();
    }
    if (event.LeftDown()) {
        lastX = ex;
        lastY = ey;
        if (!HasCapture())
            CaptureMouse();
        engine->SetInteracting(true);
        dragMode = event.ShiftDown() || event.ControlDown() ? kDragZoom : kDragRotate;
    } else if (event.RightDown()) {
        lastX = ex;
        lastY = ey;
        if (!HasCapture())
            CaptureMouse();
        dragMode = kDragPan;
    }
    if (dragMode != kDragNone) {
        const int dx = ex - lastX;
        const int dy = ey - lastY;
        if (dragMode == kDragPan)
            engine->PanPixels(dx, -dy);
        else if (dragMode == kDragRotate)
            engine->Rotate(dx, dy);
        else
            engine->Zoom(dy);
        engine->SetInteracting(true);
        lastX = ex;
        lastY = ey;
    }
    // A pointer only passing over the view changes nothing the view shows,
    // unless what it hovers over lit up, which the idle check draws.
    if (dragMode != kDragNone || event.ButtonDown() || event.ButtonUp() || event.ButtonDClick())
        RefreshNow();
}

void GLView::OnMouseWheel(wxMouseEvent& event)
{
    UICallback* hook = engine->GetUICallback();
    if (hook != nullptr && hook->OnMouseWheel(event))
        return;
    const int delta = event.GetWheelDelta();
    if (delta <= 0)
        return;
    const int steps = event.GetWheelRotation() * 10 / delta;
    engine->ZoomAt(steps, mouseX, mouseY);
    redrawRequested = true;
    RefreshNow();
}

void GLView::OnKey(wxKeyEvent& event, bool down)
{
    UICallback* hook = engine->GetUICallback();
    if (hook != nullptr && hook->OnKey(event, down))
        return;
    if (down) {
        int dx = 0, dy = 0;
        switch (event.GetKeyCode()) {
        case WXK_LEFT: dx = -kArrowPixels; break;
        case WXK_UP: dy = -kArrowPixels; break;
        case WXK_RIGHT: dx = kArrowPixels; break;
        case WXK_DOWN: dy = kArrowPixels; break;
        default: break;
        }
        if (dx != 0 || dy != 0) {
            engine->Rotate(dx, dy);
            RefreshNow();
            return;
        }
    }
    // Other keys go on to whoever handles them; what they change is drawn
    // when the program next waits.
    event.Skip();
}

void GLView::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    dragMode = kDragNone;
    engine->SetInteracting(false);
}

void GLView::ZoomAll()
{
    Fit();
    RequestRedraw();
    RefreshNow();
}

void GLView::FitDrawnSoon()
{
    // A canvas not yet painted has not told the engine its size.
    const wxSize size = GetClientSize();
    engine->Resize(size.x, size.y);
    Fit();
    DrawSoon();
}

void GLView::Fit()
{
    CBrenvikDoc* doc = engine->GetDocument();
    BoundingBox box;
    if (doc != nullptr) {
        const std::shared_ptr<CJob> job = doc->GetJob();
        const std::shared_ptr<CStock> stock = job ? job->GetStock() : nullptr;
        if (stock)
            box = stock->GetBoundingBox();
        Point lo, hi;
        if (const std::shared_ptr<CGeometry> geometry = doc->GetGeometry(); geometry && geometry->GetExtents(lo, hi)) {
            box.Extend(lo);
            box.Extend(hi);
        }
    }
    // Nothing to fit: the view stays where it is.
    if (box.IsValid()) {
        const Point c = (box.min + box.max) / 2.0;
        engine->CentreOn(c);
        engine->FitNearFar();
        engine->ZoomToBox(c + (box.min - c) * 1.05, c + (box.max - c) * 1.05);
    }
}
