/*
 * Keeps an orthographic view as zoom, pan, tilt, spin and a rotation centre, and folds them into
 * matrices in BuildMatrices. Changes to the view clear matricesValid rather than rebuild. The
 * conversions between world, eye and window read the matrices as last built without checking that
 * flag, so BuildMatrices must run first; ZoomToBox calls it itself. Zoom is half the visible
 * height in world units, so a larger value shows more.
 */
#include "view/ViewCamera.h"

#include <cmath>
#include <initializer_list>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace {
constexpr double kPi = 3.14159265358979323846;

// The matrix is column-major: element (row, column) is m[4 * column + row].
glm::vec4 Mul(const double m[16], const glm::dvec4& v)
{
    glm::dvec4 r(0.0);
    for (int row = 0; row < 4; ++row)
        r[row] = m[row] * v.x + m[4 + row] * v.y + m[8 + row] * v.z + m[12 + row] * v.w;
    return r;
}
} // namespace

void ViewCamera::Zoom(int steps)
{
    if (steps == 0)
        return;
    // Ten steps give a factor of 1.1, multiplied or divided, so equal steps each way cancel unless
    // the minimum cuts in.
    const double f = 1.0 + std::abs(steps * 0.01);
    if (steps > 0)
        zoom *= f;
    else
        zoom /= f;
    if (zoom < kMinZoom)
        zoom = kMinZoom;
    matricesValid = false;
}

void ViewCamera::ZoomAt(int steps, int x, int y)
{
    const double old = zoom;
    Zoom(steps);
    const double now = zoom;
    const double m = std::min(old, now);
    const double ex = x - viewWidth / 2.0;
    const double ey = y - viewHeight / 2.0;
    // PanPixels scales by the new zoom, so Zoom must come first. Zooming in from 10 to 8 with the
    // cursor 100 pixels right of centre pans by -100 / 8 * 2 = -25 pixels, bringing the point from
    // 125 back to 100. The y sign differs because screen y runs down and pan y up.
    PanPixels(static_cast<int>(std::trunc(-ex / m * (old - now))), static_cast<int>(std::trunc(ey / m * (old - now))));
}

void ViewCamera::PanPixels(int dx, int dy)
{
    if (!HasArea())
        return;
    const double a = viewWidth / viewHeight;
    // The view is 2 * a * zoom units wide: at 800 x 400 and zoom 10, 80 pixels move the pan by 4
    // units.
    pan.x += dx / viewWidth * zoom * 2.0 * a;
    pan.y += dy / viewHeight * zoom * 2.0;
    matricesValid = false;
}

void ViewCamera::PanBy(double dx, double dy)
{
    pan += Point(dx * zoom, dy * zoom, 0.0);
    matricesValid = false;
}

void ViewCamera::SetPan(const Point& p)
{
    pan = p;
    matricesValid = false;
}

void ViewCamera::Rotate(int dx, int dy)
{
    if (!HasArea())
        return;
    // The zoom factor cancels in the divisions below, and kx / viewWidth equals k / viewHeight, so
    // a pixel turns the view equally on both axes at any zoom. Angles are in degrees and are not
    // wrapped.
    const double k = 2.0 * zoom * std::atan(fieldOfView * kPi / 180.0 / 2.0);
    const double kx = viewWidth / viewHeight * k;
    if (dx != 0)
        spin += 300.0 * std::atan(dx * kx / viewWidth / zoom);
    if (dy != 0)
        tilt += 300.0 * std::atan(dy * k / viewHeight / zoom);
    matricesValid = false;
}

void ViewCamera::SetRotation(double newSpin, double newTilt)
{
    spin = newSpin;
    tilt = newTilt;
    matricesValid = false;
}

void ViewCamera::ResetView()
{
    tilt = 0.0;
    spin = 0.0;
    pan = Point();
    matricesValid = false;
}

void ViewCamera::SetIsoView()
{
    tilt = -45.0;
    spin = 45.0;
    pan = Point();
    matricesValid = false;
}

void ViewCamera::SetSize(double width, double height)
{
    viewWidth = width;
    viewHeight = height;
    matricesValid = false;
}

void ViewCamera::SetDepthRange(double nearZ, double farZ)
{
    // Compared before storing, so setting the same range again does not force a rebuild.
    if (nearZ != nearPlane || farZ != farPlane)
        matricesValid = false;
    nearPlane = nearZ;
    farPlane = farZ;
}

void ViewCamera::SetRotationCentre(const Point& c, double distance)
{
    if (!c.IsIdentical(centre) || distance != eyeDistance)
        matricesValid = false;
    centre = c;
    eyeDistance = distance;
}

void ViewCamera::ZoomToBox(const Point& min, const Point& max)
{
    // EyeBox needs matrices that match the current zoom and rotation.
    BuildMatrices();
    if (!HasArea())
        return;
    const Point e = EyeBox(min, max).GetSize();
    const double a = viewWidth / viewHeight;
    // Eye sizes are already divided by zoom, so multiplying restores world units. With zoom 10, a
    // = 2 and an eye box 6 x 2, height asks for 10 and width for 15; the larger fits both. The pan
    // is left alone.
    zoom = std::max(zoom * e.y / 2.0, zoom * e.x / (2.0 * a));
    matricesValid = false;
}

void ViewCamera::BuildMatrices()
{
    if (!HasArea())
        return;
    const double a = viewWidth / viewHeight;
    projection = glm::mat4(glm::ortho(-a, a, -1.0, 1.0, nearPlane, farPlane));
    const float s = static_cast<float>(1.0 / zoom);
    glm::mat4 m = glm::lookAt(glm::vec3(0.0f, 0.0f, static_cast<float>(eyeDistance)), glm::vec3(0.0f),
                              glm::vec3(0.0f, 1.0f, 0.0f));
    // The calls apply to a point in reverse: centre to origin, spin about z, tilt about x, pan,
    // scale. Panning after the rotation keeps it along the screen axes, and scaling last puts the
    // depth range and eye distance in scaled units.
    m = glm::scale(m, glm::vec3(s));
    m = glm::translate(m, glm::vec3(pan.x, pan.y, pan.z));
    m = glm::rotate(m, static_cast<float>(tilt * kPi / 180.0), glm::vec3(1.0f, 0.0f, 0.0f));
    m = glm::rotate(m, static_cast<float>(spin * kPi / 180.0), glm::vec3(0.0f, 0.0f, 1.0f));
    m = glm::translate(m, glm::vec3(-centre.x, -centre.y, -centre.z));
    modelView = m;
    const float* mv = glm::value_ptr(modelView);
    const float* pr = glm::value_ptr(projection);
    for (int i = 0; i < 16; ++i) {
        modelViewGL[i] = mv[i];
        projectionGL[i] = pr[i];
    }
    viewport[0] = 0;
    viewport[1] = 0;
    viewport[2] = static_cast<int>(viewWidth);
    viewport[3] = static_cast<int>(viewHeight);
    matricesValid = true;
}

Point ViewCamera::WorldToEye(const Point& p) const
{
    const glm::vec4 e = modelView * glm::vec4(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 1.0f);
    return Point(e.x, e.y, e.z);
}

bool ViewCamera::Project(const Point& p, Point& window) const
{
    const glm::dvec4 eye = Mul(modelViewGL, glm::dvec4(p.x, p.y, p.z, 1.0));
    glm::dvec4 clip = Mul(projectionGL, eye);
    if (clip.w == 0.0)
        return false;
    clip /= clip.w;
    // Window y counts up from the bottom and depth runs from 0 at the near plane to 1 at the far
    // one; points outside the view still return true.
    window.x = viewport[0] + (1.0 + clip.x) * viewport[2] / 2.0;
    window.y = viewport[1] + (1.0 + clip.y) * viewport[3] / 2.0;
    window.z = (1.0 + clip.z) / 2.0;
    return true;
}

ViewVectors ViewCamera::GetViewVectors() const
{
    const double* m = modelViewGL;
    ViewVectors v;
    v.scale = 1.0 / zoom;
    // Rows of the rotation part are the eye axes in world directions. They carry the scale, so
    // their length is 1 / zoom, not 1.
    v.right = Point(m[0], m[4], m[8]);
    v.up = Point(m[1], m[5], m[9]);
    v.out = Point(m[2], m[6], m[10]);
    return v;
}

bool ViewCamera::GetPickRay(const Point& screen, Point& origin, Point& direction) const
{
    const float vw = static_cast<float>(viewport[2]);
    const float vh = static_cast<float>(viewport[3]);
    if (vw <= 0.0f || vh <= 0.0f)
        return false;
    // Screen y counts down from the top here, unlike Project's window y. Depth 0 puts the origin
    // midway between the near and far planes, so geometry may lie behind it.
    const glm::vec4 ndc(2.0f * static_cast<float>(screen.x) / vw - 1.0f, 1.0f - 2.0f * static_cast<float>(screen.y) / vh,
                        0.0f, 1.0f);
    const glm::vec4 o = glm::inverse(projection * modelView) * ndc;
    origin = Point(o.x, o.y, o.z);
    // A zero w ignores translation; the direction is the same for every pixel, and needs
    // normalizing because of the zoom scale.
    const glm::vec4 d = glm::inverse(modelView) * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f);
    direction = Point(d.x, d.y, d.z);
    return direction.Normalize();
}

BoundingBox ViewCamera::EyeBox(const Point& min, const Point& max) const
{
    BoundingBox box;
    const Point dx(max.x - min.x, 0.0, 0.0);
    const Point dy(0.0, max.y - min.y, 0.0);
    const Point dz(0.0, 0.0, max.z - min.z);
    // Under rotation any corner can be an extreme, so two opposite ones would not do.
    for (const Point& corner : {min, min + dx, min + dy, min + dz, min + dx + dy, min + dy + dz, min + dx + dz,
                                min + dx + dy + dz})
        box.Extend(WorldToEye(corner));
    return box;
}
