/*
 * Derives the six clipping planes of a view from its projection and modelview matrices and finds
 * the eye point from them. Update must run first: it multiplies the matrices, extracts the planes
 * and sets m_initialized, and until then the plane getters and GetEyePoint throw.
 */
#include "bv/ViewFrustum.h"

#include "bv/Exception.h"

namespace bvGL {

namespace {

// Row k of the combined matrix, combined with its fourth row.
Plane PlaneFromRows(const float clip[16], int row, float sign)
{
    // The matrix is stored by columns, so row r sits at r, 4 + r, 8 + r and 12 + r. A clip-space
    // limit such as x <= w reads w - x >= 0, which is the fourth row minus row 0: the right plane.
    const float a = clip[3] + sign * clip[row];
    const float b = clip[7] + sign * clip[4 + row];
    const float c = clip[11] + sign * clip[8 + row];
    const float d = clip[15] + sign * clip[12 + row];
    return Plane(a, b, c, d);
}

void RequireInitialized(bool initialized, const char* text)
{
    if (!initialized)
        throw bv::Exception(text);
}

} // namespace

bool CViewFrustum::Update(const float projection[16], const float modelview[16])
{
    float clip[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // In column-major terms this is projection times modelview, so the planes come out in
            // the coordinates the modelview matrix takes in, not in eye space.
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += modelview[4 * i + k] * projection[4 * k + j];
            clip[4 * i + j] = sum;
        }
    m_right = PlaneFromRows(clip, 0, -1.0f);
    m_left = PlaneFromRows(clip, 0, 1.0f);
    m_bottom = PlaneFromRows(clip, 1, 1.0f);
    m_top = PlaneFromRows(clip, 1, -1.0f);
    m_far = PlaneFromRows(clip, 2, -1.0f);
    m_near = PlaneFromRows(clip, 2, 1.0f);
    m_initialized = true;
    return true;
}

Plane CViewFrustum::GetNearPlane() const
{
    RequireInitialized(m_initialized, "bvGL::CViewFrustum::GetNearPlane() - Frustum not initialized");
    return m_near;
}

Plane CViewFrustum::GetFarPlane() const
{
    RequireInitialized(m_initialized, "bvGL::CViewFrustum::GetFarPlane() - Frustum not initialized");
    return m_far;
}

Plane CViewFrustum::GetTopPlane() const
{
    RequireInitialized(m_initialized, "bvGL::CViewFrustum::GetTopPlane() - Frustum not initialized");
    return m_top;
}

Plane CViewFrustum::GetBottomPlane() const
{
    RequireInitialized(m_initialized, "bvGL::CViewFrustum::GetBottomPlane() - Frustum not initialized");
    return m_bottom;
}

Plane CViewFrustum::GetRightPlane() const
{
    RequireInitialized(m_initialized, "bvGL::CViewFrustum::GetRightPlane() - Frustum not initialized");
    return m_right;
}

Plane CViewFrustum::GetLeftPlane() const
{
    RequireInitialized(m_initialized, "bvGL::CViewFrustum::GetLeftPlane() - Frustum not initialized");
    return m_left;
}

bool CViewFrustum::GetEyePoint(Point& eye) const
{
    RequireInitialized(m_initialized, "bvGL::CViewFrustum::GetEyePoint() - Frustum not initialized");
    // The two top edges of a perspective view meet at the eye.
    Point nearTopLeft, nearTopRight, farTopLeft, farTopRight;
    // Each later call stands before && found so that it runs even after an earlier failure, and
    // all four corners get their attempt.
    bool found = IntersectPlanes(m_near, m_top, m_left, nearTopLeft);
    found = IntersectPlanes(m_near, m_top, m_right, nearTopRight) && found;
    found = IntersectPlanes(m_far, m_top, m_left, farTopLeft) && found;
    found = IntersectPlanes(m_far, m_top, m_right, farTopRight) && found;
    return nearTopLeft.ClosestPointOfLines(farTopLeft, nearTopRight, farTopRight, eye) && found;
}

} // namespace bvGL
