/*
 * Turns the camera and the document into drawn frames. Draw lets the render controller update its
 * content, fits the depth range to it, loads matrices and light, resets the switches and draws;
 * DrawMore continues that frame while slices remain. SetupView is the shared step that brings
 * matrices, frustum and view vectors in line with the camera. Zooming and rotating change only the
 * camera, so OpenGL sees them at the next SetupView. WorldToEye and Project may run SetupView
 * themselves, and so may issue OpenGL calls.
 */
#include "view/GLEngine.h"

#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "Brenvik.h"
#include "ViewGrid.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "bv/InternalCheck.h"
#include "bv/Matrix.h"
#include "camlib/Stock.h"
#include "view/BufferObjects.h"
#include "view/GLLayer.h"
#include "view/RenderController.h"
#include "view/Scene2.h"
#include "view/SceneDrawing.h"
#include "view/UICallback.h"

namespace {

// Process-wide, like the context's entry points they hold; GUI thread only.
bvGL::BufferObjectFunctions engineBufferFunctions;
bool engineBufferObjectsAvailable = false;

BoundingBox StockBox(CBrenvikDoc* doc)
{
    if (doc == nullptr)
        return BoundingBox();
    const std::shared_ptr<CJob> job = doc->GetJob();
    const std::shared_ptr<CStock> stock = job ? job->GetStock() : nullptr;
    return stock ? stock->GetBoundingBox() : BoundingBox();
}

} // namespace

CGLEngine::CGLEngine()
    : documentSource([] { return GetController().GetDoc(); }), gl(&bvGL::GetOpenGLLayer())
{
    SetSceneEngine(this);
}

CGLEngine::~CGLEngine()
{
    // Attach handed the controller a pointer to this engine, so it is detached here, while the
    // engine's members still exist.
    SetRenderController(nullptr);
    // The drawing helpers must not keep asking a destroyed engine for its view.
    if (GetSceneEngine() == this)
        SetSceneEngine(nullptr);
}

void CGLEngine::SetRenderController(std::shared_ptr<CRenderController> controller)
{
    if (renderController)
        renderController->Detach();
    // A frame begun by another controller has no slices here to go on with.
    sliced = false;
    renderController = std::move(controller);
    if (renderController)
        renderController->Attach(this);
}

void CGLEngine::Redraw()
{
    if (redrawHandler)
        redrawHandler();
}

// The cached state is 1 for on, 0 for off and -1 while unknown, so a first call reaches OpenGL and
// a repeated one is skipped. SetLighting works the same way.
void CGLEngine::SetDepthTest(bool on)
{
    if ((on && depthTestState == 1) || (!on && depthTestState == 0))
        return;
    if (on) {
        gl->DepthFunc(GL_LESS);
        gl->Enable(GL_DEPTH_TEST);
        gl->DepthMask(true);
        depthTestState = 1;
    } else {
        gl->Disable(GL_DEPTH_TEST);
        depthTestState = 0;
    }
}

void CGLEngine::SetLighting(bool on)
{
    if ((on && lightingState == 1) || (!on && lightingState == 0))
        return;
    if (on) {
        gl->Enable(GL_LIGHTING);
        gl->Enable(GL_LIGHT0);
        gl->LightModelTwoSide();
        lightingState = 1;
    } else {
        gl->Disable(GL_LIGHTING);
        lightingState = 0;
    }
}

// Issues the calls without looking at the cache, since a switch changed outside this engine would
// have left it stale. Afterwards cache and context agree, which the skipping in SetDepthTest and
// SetLighting relies on.
void CGLEngine::ResetState()
{
    lightingState = 1;
    depthTestState = 1;
    gl->DepthFunc(GL_LESS);
    gl->Enable(GL_DEPTH_TEST);
    gl->DepthMask(true);
    gl->Enable(GL_LIGHTING);
    gl->Enable(GL_LIGHT0);
    gl->LightModelTwoSide();
}

void CGLEngine::GetViewVectors(Point& upOut, Point& rightOut)
{
    if (!viewVectorsValid)
        SetupView();
    upOut = up;
    rightOut = right;
}

void CGLEngine::TakeRotationCentre(CBrenvikDoc* doc)
{
    const BoundingBox box = StockBox(doc);
    if (!box.IsValid()) {
        camera.SetRotationCentre(Point(), 10.0);
        return;
    }
    const Point size = box.GetSize();
    // A stock of 100 by 50 by 20 gives its middle and a size of 170; one of 2 by 3 by 1 adds up to
    // 6 and gets the floor of 10.
    camera.SetRotationCentre((box.min + box.max) / 2.0, std::max(size.x + size.y + size.z, 10.0));
}

void CGLEngine::SetupView()
{
    if (!camera.HasArea())
        return;
    gl->Enable(GL_NORMALIZE);
    TakeRotationCentre(documentSource ? documentSource() : nullptr);
    camera.BuildMatrices();
    gl->LoadOrtho(camera.viewWidth / camera.viewHeight, camera.nearPlane, camera.farPlane);
    gl->LoadModelView(glm::value_ptr(camera.modelView));
    frustum.Update(glm::value_ptr(camera.projection), glm::value_ptr(camera.modelView));
    UpdateViewVectors();
    PlaceLight();
}

void CGLEngine::UpdateViewVectors()
{
    const ViewVectors view = camera.GetViewVectors();
    right = view.right;
    up = view.up;
    out = view.out;
    viewVectorsValid = true;
    if (view == lastViewVectors)
        return;
    // Stored before the callback runs, so a callback that leads back into SetupView with the same
    // view is not told again.
    lastViewVectors = view;
    if (uiCallback != nullptr)
        uiCallback->OnViewChanged(view);
}

void CGLEngine::InitLights()
{
    gl->InitLights();
}

void CGLEngine::PlaceLight()
{
    gl->PlaceLight();
}

void CGLEngine::Resize(int width, int height)
{
    camera.SetSize(width, height);
    gl->Viewport(width, height);
}

void CGLEngine::GetSize(int& width, int& height) const
{
    width = static_cast<int>(camera.viewWidth);
    height = static_cast<int>(camera.viewHeight);
}

void CGLEngine::Draw()
{
    sliced = false;
    if (!camera.HasArea())
        return;
    // The canvas sets the lights up before its context was ever current;
    // they take effect only when set again with the context current.
    if (!lightsSetInContext) {
        InitLights();
        lightsSetInContext = true;
    }
    CBrenvikDoc* doc = documentSource ? documentSource() : nullptr;
    // The depth range is fitted to what this frame draws: fitted to the
    // objects of the frame before, a model just made larger was clipped.
    if (doc != nullptr && renderController) {
        // Update runs with current matrices and frustum, though still with the old depth range.
        // FitNearFar then measures the updated content, and the SetupView after it loads the new
        // range.
        SetupView();
        renderController->Update(interacting, doc);
    }
    FitNearFar();
    SetupView();
    frameAspect = camera.viewWidth / camera.viewHeight;
    frameNear = camera.nearPlane;
    frameFar = camera.farPlane;
    frameModelView = camera.modelView;
    frustum.Update(glm::value_ptr(camera.projection), glm::value_ptr(camera.modelView));
    PlaceLight();
    ResetState();
    if (doc != nullptr && renderController) {
        renderController->Draw(interacting, doc);
        sliced = !renderController->FrameWhole();
    }
}

void CGLEngine::DrawMore()
{
    if (!sliced)
        return;
    // With the area or the controller gone the frame cannot be finished; clearing sliced makes
    // FrameWhole answer true, so a caller waiting for more slices stops.
    if (!camera.HasArea() || !renderController) {
        sliced = false;
        return;
    }
    // The slices meet in one picture: each is drawn through the matrices the
    // first was, whatever the camera did meanwhile.
    gl->Enable(GL_NORMALIZE);
    gl->LoadOrtho(frameAspect, frameNear, frameFar);
    gl->LoadModelView(glm::value_ptr(frameModelView));
    PlaceLight();
    ResetState();
    renderController->DrawMore();
    sliced = !renderController->FrameWhole();
}

void CGLEngine::ExtendEyeBox(const Point& min, const Point& max)
{
    eyeBounds.Extend(camera.EyeBox(min, max));
}

// Stands in for the controller's bounds when there is no controller; doc must not be null. The
// retract height goes on top of the stock: a top at 20 and a height of 5 raise the box to 25.
BoundingBox CGLEngine::DocumentBounds(CBrenvikDoc* doc) const
{
    BoundingBox box;
    const std::shared_ptr<CJob> job = doc->GetJob();
    const std::shared_ptr<CStock> stock = job ? job->GetStock() : nullptr;
    if (stock)
        box = stock->GetBoundingBox(CoordFrame());
    if (job)
        box.Extend(box.max + Point(0.0, 0.0, job->GetRetractHeight()));
    if (job)
        box.Extend(scene2::object_table::Get().GetBounds());
    if (const std::shared_ptr<CGeometry> geometry = doc->GetGeometry()) {
        Point min, max;
        geometry->GetExtents(min, max);
        box.Extend(min);
        box.Extend(max);
    }
    return box;
}

void CGLEngine::FitNearFar()
{
    SetupView();
    if (!camera.HasArea())
        return;
    eyeBounds.Reset();
    CBrenvikDoc* doc = documentSource ? documentSource() : nullptr;
    if (renderController) {
        const BoundingBox box = renderController->GetBounds(interacting, doc);
        ExtendEyeBox(box.min, box.max);
    } else if (doc != nullptr) {
        const BoundingBox box = DocumentBounds(doc);
        ExtendEyeBox(box.min, box.max);
    }
    const double st = GetViewGridStep();
    const double ex = GetViewGridExtent();
    if (st != 0.0 && ex != 0.0) {
        // Rounded up to a whole number of steps: a step of 10 and an extent of 95 give 100.
        const double c = st * std::ceil(ex / st);
        ExtendEyeBox(Point(-c, -c, -1.0), Point(c, c, 1.0));
    }
    // The nearest content would lie exactly on the near plane, where rounding
    // clips it (a flat top seen from above vanished); it gets the same one
    // unit of room as the far side.
    const double nearZ = -eyeBounds.max.z - 1.0;
    // The eye looks along negative z, so the signs turn: content from z -20 to -5 gives a near
    // plane at 4 and a far plane at 21. The far plane stays at least one unit beyond the near one.
    camera.SetDepthRange(nearZ, std::max(1.0 - eyeBounds.min.z, nearZ + 1.0));
}

void CGLEngine::Zoom(int steps)
{
    camera.Zoom(steps);
}

void CGLEngine::ZoomAt(int steps, int x, int y)
{
    camera.ZoomAt(steps, x, y);
}

void CGLEngine::Rotate(int dx, int dy)
{
    camera.Rotate(dx, dy);
}

void CGLEngine::PanBy(double dx, double dy)
{
    camera.PanBy(dx, dy);
    SetupView();
}

// Pans by the negated eye position: a point at eye (3, -2) pans by (-3, 2). SetupView comes first
// so that this position is measured with the current camera.
void CGLEngine::CentreOn(const Point& p)
{
    SetupView();
    const Point e = WorldToEye(p);
    PanBy(-e.x, -e.y);
}

void CGLEngine::ZoomToBox(const Point& min, const Point& max)
{
    SetupView();
    camera.ZoomToBox(min, max);
}

Point CGLEngine::WorldToEye(const Point& p)
{
    if (!camera.MatricesValid())
        SetupView();
    return camera.WorldToEye(p);
}

Pointf CGLEngine::Project(const Pointf& p)
{
    if (!camera.MatricesValid())
        SetupView();
    Point window;
    camera.Project(Point(p), window);
    return Pointf(window);
}

// Takes the camera as it stands; being const, it cannot run SetupView for outdated matrices as
// WorldToEye and Project do.
bool CGLEngine::GetPickRay(const Point& screen, Point& origin, Point& direction) const
{
    return camera.GetPickRay(screen, origin, direction);
}

bool CGLEngine::GetFrustumLine(int x, int y, Point& nearPoint, Point& farPoint)
{
    // Three corners for each end of the view volume, 0 to 2 on the near plane and 3 to 5 on the
    // far one, in the order top left, top right, bottom left.
    Point corners[6];
    const Plane planes[2] = {frustum.GetNearPlane(), frustum.GetFarPlane()};
    const Plane top = frustum.GetTopPlane();
    const Plane bottom = frustum.GetBottomPlane();
    const Plane left = frustum.GetLeftPlane();
    const Plane rightPlane = frustum.GetRightPlane();
    // A view scaled past what float holds gives planes without a direction,
    // which meet in no finite point.
    const auto meet = [](const Plane& a, const Plane& b, const Plane& c, Point& x) {
        return IntersectPlanes(a, b, c, x) && std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.z);
    };
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        ok = meet(planes[i], top, left, corners[3 * i]) && ok;
        ok = meet(planes[i], top, rightPlane, corners[3 * i + 1]) && ok;
        ok = meet(planes[i], bottom, left, corners[3 * i + 2]) && ok;
    }
    if (!BV_VERIFY(ok, "ret"))
        return false;
    int w = 0, h = 0;
    GetSize(w, h);
    if (w <= 0 || h <= 0)
        return false;
    // Window y counts down from the top, as the corners do: in a window of 800 by 600, pixel (200,
    // 150) gives 0.25 and 0.25, a quarter of the way along the top and left edges.
    const double fx = static_cast<double>(x) / w;
    const double fy = static_cast<double>(y) / h;
    nearPoint = corners[0] + (corners[1] - corners[0]) * fx + (corners[2] - corners[0]) * fy;
    farPoint = corners[3] + (corners[4] - corners[3]) * fx + (corners[5] - corners[3]) * fy;
    return true;
}

bool CGLEngine::ScreenPointOnPlane(int x, int y, const Plane& plane, Point& out)
{
    Point nearPoint, farPoint;
    if (!GetFrustumLine(x, y, nearPoint, farPoint))
        return false;
    // A line lying in the plane has no single point to give.
    return plane.IntersectLine(nearPoint, farPoint, out) == 1;
}

bool CGLEngine::LoadBufferObjectFunctions()
{
    return engineBufferFunctions.Load();
}

bool CGLEngine::BufferObjectsAvailable()
{
    // Success alone is remembered. While the answer is no, each call tries the lookup again, so
    // asking before a context is current does not settle the matter.
    if (engineBufferObjectsAvailable)
        return true;
    engineBufferObjectsAvailable = LoadBufferObjectFunctions();
    return engineBufferObjectsAvailable;
}
