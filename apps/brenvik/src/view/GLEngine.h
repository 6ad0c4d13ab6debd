#pragma once
// The camera and render state of the one 3-D view. It keeps the view
// parameters, gives OpenGL the matrices and the light for every frame, caches
// the lighting and depth-test switches, and converts between window, eye and
// model coordinates. GUI thread only, with the view's context current for
// every call that draws.

#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "bv/BoundingBox.h"
#include "bv/Primitives.h"
#include "bv/ViewFrustum.h"
#include "view/RenderState.h"
#include "view/ViewCamera.h"
#include "view/ViewVectors.h"

class CBrenvikDoc;
class CRenderController;
class UICallback;

namespace bvGL {
class GLLayer;
}

class CGLEngine : public bvGL::RenderState {
public:
    CGLEngine();
    ~CGLEngine() override;
    CGLEngine(const CGLEngine&) = delete;
    CGLEngine& operator=(const CGLEngine&) = delete;

    void SetRenderController(std::shared_ptr<CRenderController> controller);
    void SetUICallback(UICallback* callback) { uiCallback = callback; }
    UICallback* GetUICallback() const { return uiCallback; }
    void SetInteracting(bool on) { interacting = on; }
    bool IsInteracting() const { return interacting; }
    // Asks the main window to redraw the view; any thread.
    void Redraw();

    void SetDepthTest(bool on) override;
    void SetLighting(bool on) override;
    void ResetState() override;
    void GetViewVectors(Point& up, Point& right) override;

    virtual void SetupView();
    virtual void InitLights();
    virtual void Resize(int width, int height);
    // One frame; a canvas without area is skipped. The render controller may
    // draw only its first slice (FrameWhole then answers false).
    virtual void Draw();
    // The next slice of the frame Draw began, through the matrices and the
    // light Draw set; the context and the viewport as they were.
    void DrawMore();
    bool FrameWhole() const { return !sliced; }
    virtual void Zoom(int steps);
    virtual void ZoomAt(int steps, int x, int y);
    virtual void Rotate(int dx, int dy);
    virtual void PlaceLight();

    void GetSize(int& width, int& height) const;
    void FitNearFar();

    void PanPixels(int dx, int dy) { camera.PanPixels(dx, dy); }
    void PanBy(double dx, double dy);
    void SetPan(const Point& p) { camera.SetPan(p); }
    void SetRotation(double spin, double tilt) { camera.SetRotation(spin, tilt); }
    void ResetView() { camera.ResetView(); }
    void SetIsoView() { camera.SetIsoView(); }
    void CentreOn(const Point& p);
    void ZoomToBox(const Point& min, const Point& max);

    Point WorldToEye(const Point& p);
    Pointf Project(const Pointf& p);
    bool GetPickRay(const Point& screen, Point& origin, Point& direction) const;
    bool GetFrustumLine(int x, int y, Point& nearPoint, Point& farPoint);
    // False when the pick line misses the plane or lies in it.
    bool ScreenPointOnPlane(int x, int y, const Plane& plane, Point& out);

    // Whether the model and job renderers may make buffered display objects.
    bool BufferObjectsAvailable();
    bool LoadBufferObjectFunctions();

    const ViewCamera& GetCamera() const { return camera; }
    double GetZoom() const { return camera.zoom; }
    bool MatricesValid() const { return camera.MatricesValid(); }
    const bvGL::CViewFrustum& GetFrustum() const { return frustum; }

    // Seams: where the document comes from (the controller's by default),
    // the OpenGL calls (the real ones by default) and the redraw request.
    void SetDocumentSource(std::function<CBrenvikDoc*()> source) { documentSource = std::move(source); }
    CBrenvikDoc* GetDocument() const { return documentSource ? documentSource() : nullptr; }
    void SetGLLayer(bvGL::GLLayer& layer) { gl = &layer; }
    void SetRedrawHandler(std::function<void()> handler) { redrawHandler = std::move(handler); }

private:
    void UpdateViewVectors();
    void ExtendEyeBox(const Point& min, const Point& max);
    BoundingBox DocumentBounds(CBrenvikDoc* doc) const;
    void TakeRotationCentre(CBrenvikDoc* doc);

    UICallback* uiCallback = nullptr;
    std::shared_ptr<CRenderController> renderController;
    BoundingBox eyeBounds;
    bool interacting = false;
    Point up;
    Point right;
    Point out;
    ViewVectors lastViewVectors;
    bool viewVectorsValid = false;
    ViewCamera camera;
    bvGL::CViewFrustum frustum;
    int lightingState = -1;
    int depthTestState = -1;

    bool lightsSetInContext = false;
    // The frame Draw began has slices still to draw.
    bool sliced = false;
    // The projection and the model-view matrix of the frame Draw began.
    double frameAspect = 1.0;
    double frameNear = 1.0;
    double frameFar = 1000.0;
    glm::mat4 frameModelView{1.0f};
    std::function<CBrenvikDoc*()> documentSource;
    bvGL::GLLayer* gl;
    std::function<void()> redrawHandler;
};
