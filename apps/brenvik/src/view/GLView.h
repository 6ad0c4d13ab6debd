#pragma once
// The OpenGL canvas of the main window. It owns the view engine and the
// context, paints a frame when the toolkit asks or when what it shows changed
// (looked at whenever the program waits for events, never on a clock), and
// turns mouse, wheel and keys into view navigation after contour picking and
// the running interactive command's hook had their turn. GUI thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <wx/glcanvas.h>
#include <wx/weakref.h>
#include <wx/timer.h>

class CGLEngine;

class GLView : public wxGLCanvas {
public:
    // What the main window hands over: RGBA, double buffer, a 24-bit depth buffer.
    static wxGLAttributes StandardDisplayAttributes();

    // The main window's way in: the standard attributes and the name "bvGLCanvas".
    explicit GLView(wxWindow* parent);
    // The context attributes are not applied: the view draws with the
    // fixed-function pipeline of a default context.
    GLView(wxWindow* parent, const wxGLAttributes& displayAttributes, const wxGLContextAttrs& contextAttributes,
           const wxString& name);
    ~GLView() override;

    CGLEngine* GetEngine() const { return engine.get(); }
    void RequestRedraw() { redrawRequested = true; }
    // Repaints the whole canvas now.
    void RefreshNow();
    // Makes the view's context current outside a frame, for filling buffer
    // objects ahead of one; false while the view is not on the screen.
    bool MakeCurrent();
    // Asks for one frame, drawn as the program next waits for events (or by
    // a paint that comes first): a large model takes a second a frame under a
    // software renderer, and the many changes one open makes must cost one.
    void DrawSoon();
    // Draws the frame DrawSoon asked for, unless one was drawn since.
    void DrawIfPending();
    // The frames DrawSoon, and paints put off, ask for wait until `window`,
    // just shown over the view, has painted once (or is hidden or gone): a
    // large part's frame takes a second, and the window comes first.
    void AwaitFirstPaintOf(wxWindow* window);
    // As AwaitFirstPaintOf for a window about to be made (the orient step an
    // open queues): the view's frames wait for it from now on.
    void AwaitNextWindow();
    // Fits the stock and the model into the view and draws now.
    void ZoomAll();
    // Fits them from the event loop, drawn as DrawSoon.
    void QueueZoomAll();
    // Fits them now, at the canvas's present size, drawn as DrawSoon: a
    // command that fits draws no frame of its own, and its end, which the
    // view shows too, costs none more.
    void FitDrawnSoon();
    void OnMouseWheel(wxMouseEvent& event);
    // Arrow keys that reach the main window instead of the canvas.
    void OnArrowKey(wxKeyEvent& event) { (void)event; }

    // Whether the main window is active or the canvas has the keyboard focus;
    // without either (and without a redraw request) RefreshNow's paint is put
    // off, as every paint the toolkit sends of itself is.
    // Replaceable because a virtual display has no window manager to activate windows.
    void SetAttentionProbe(std::function<bool()> probe) { attentionProbe = std::move(probe); }
    // Frames drawn so far.
    int GetFrameCount() const { return frameCount; }
    int GetDragMode() const { return dragMode; }
    int GetMouseX() const { return mouseX; }
    int GetMouseY() const { return mouseY; }
    bool IsPaintDeferred() const { return deferTimer && deferTimer->IsRunning(); }
    // A frame of a large model drawn a slice at a time is begun and not yet shown.
    bool IsFrameInProgress() const { return frameInProgress; }
    // A frame asked for, put off or begun is still to be shown.
    bool HasFrameWaiting() const { return drawPending || IsPaintDeferred() || frameInProgress; }

    static constexpr int kZoomAllId = 11021;

private:
    void Setup();
    // ZoomAll without the frame.
    void Fit();
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnKeyDown(wxKeyEvent& event) { OnKey(event, true); }
    void OnKeyUp(wxKeyEvent& event) { OnKey(event, false); }
    void OnKey(wxKeyEvent& event, bool down);
    void OnMouse(wxMouseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnTimer();
    void Render();
    // Draws a frame, or its first slice when the model is large, the rest
    // following from the event loop.
    void BeginFrame();
    // The viewport and line state every slice of a frame draws with.
    void SetFrameState();
    void DrawNextSlice();
    void ShowFrame();
    // What of the camera a frame is drawn with.
    std::uint64_t CameraState() const;
    // Whether the frame in progress is of a view no longer shown (a change to
    // what it shows, its size or camera). A frame begun again and again for
    // a user who keeps turning the view is finished instead, the camera as
    // it is now drawn next.
    bool FrameMustRestart();
    bool HasAttention() const;
    bool AwaitingWindow() const;
    // What the view showed at its last frame differs from what it would show now.
    bool ChangedSinceLastFrame() const;
    // A paint that must wait for its frame shows the background rather than
    // stale pixels.
    void ClearIfStale();

    std::shared_ptr<CGLEngine> engine;
    bool redrawRequested = false;
    // RefreshNow's repaint, not one the toolkit sent of itself.
    bool refreshAsked = false;
    bool drawPending = false;
    int lastX = 0;
    int lastY = 0;
    int mouseX = 0;
    int mouseY = 0;
    int dragMode = 3;  // 0 zoom, 1 pan, 2 rotate, 3 none
    std::shared_ptr<wxTimer> deferTimer;
    // Wakes the view when the longest wait for an awaited window is over.
    std::shared_ptr<wxTimer> awaitTimer;
    bool frameInProgress = false;
    // The camera and the canvas size of the frame in progress.
    std::uint64_t cameraOfFrame = 0;
    wxSize sizeOfFrame;
    // Frames begun again since the last one shown.
    int restartsUnshown = 0;
    wxGLContext* context = nullptr;
    std::function<bool()> attentionProbe;
    int frameCount = 0;
    int framesAtDeferral = 0;
    // The change count and the document's state the last frame showed.
    std::uint64_t changesDrawn = 0;
    std::uint64_t documentDrawn = 0;
    std::unique_ptr<class ViewDocumentWatch> documentWatch;
    wxWeakRef<wxWindow> awaited;
    // A window about to be made is awaited (AwaitNextWindow).
    bool awaitingNext = false;
    // Awaiting ends by then whatever comes: a window that never paints, or
    // never comes, holds the view's frames no longer.
    std::chrono::steady_clock::time_point awaitUntil;
};
