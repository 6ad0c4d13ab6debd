#pragma once

#include "bv/Primitives.h"

namespace bvGL {

// The six planes of the OpenGL view volume, normals pointing inward, in the
// coordinates geometry is handed to OpenGL in (before the model-view matrix).
class CViewFrustum {
public:
    CViewFrustum() = default;

    // Reads the current projection and model-view matrices; must run on the
    // thread that owns the current OpenGL context.
    bool Update();
    // The same from the two matrices, each sixteen floats in OpenGL's order.
    bool Update(const float projection[16], const float modelview[16]);
    bool IsInitialized() const { return m_initialized; }

    // Each throws bv::Exception before the first update.
    Plane GetNearPlane() const;
    Plane GetFarPlane() const;
    Plane GetTopPlane() const;
    Plane GetBottomPlane() const;
    Plane GetRightPlane() const;
    Plane GetLeftPlane() const;
    // The eye of a perspective view; false for a parallel projection.
    bool GetEyePoint(Point& eye) const;

private:
    Plane m_near;
    Plane m_far;
    Plane m_top;
    Plane m_bottom;
    Plane m_left;
    Plane m_right;
    bool m_initialized = false;
};

} // namespace bvGL
