#pragma once
// What a display object may ask of the view while it draws.

#include "bv/Point.h"

namespace bvGL {

class RenderState {
public:
    virtual ~RenderState() = default;
    virtual void SetDepthTest(bool on) = 0;
    virtual void SetLighting(bool on) = 0;
    // Both switches on.
    virtual void ResetState() = 0;
    // The screen's up and right directions in model space, each 1/zoom long.
    virtual void GetViewVectors(Point& up, Point& right) = 0;
};

} // namespace bvGL
