#pragma once
// The few fixed-function OpenGL calls the view engine makes, behind one small
// interface so that the engine's bookkeeping can be checked without a context.

#include <GL/gl.h>

namespace bvGL {

class GLLayer {
public:
    virtual ~GLLayer() = default;
    virtual void Enable(GLenum cap) = 0;
    virtual void Disable(GLenum cap) = 0;
    virtual void DepthFunc(GLenum func) = 0;
    virtual void DepthMask(bool write) = 0;
    virtual void LightModelTwoSide() = 0;
    virtual void Viewport(int width, int height) = 0;
    // Projection stack: glOrtho(-a, a, -1, 1, near, far) on the identity.
    virtual void LoadOrtho(double a, double nearPlane, double farPlane) = 0;
    // Model-view stack: the matrix (sixteen floats, column by column) on the identity.
    virtual void LoadModelView(const float* matrix) = 0;
    virtual void InitLights() = 0;
    // The light at a fixed place in eye space.
    virtual void PlaceLight() = 0;
};

// The layer that issues the calls to the current context.
GLLayer& GetOpenGLLayer();

} // namespace bvGL
