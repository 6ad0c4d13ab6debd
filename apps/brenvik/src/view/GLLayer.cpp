/*
 * Passes the view engine's requests straight to OpenGL and keeps no state of its own, so they act
 * on whichever context is current. LoadOrtho leaves the projection stack selected; LoadModelView,
 * which the engine calls right after it, selects the model-view stack again for drawing.
 */
#include "view/GLLayer.h"

namespace bvGL {

namespace {

class OpenGLLayer : public GLLayer {
public:
    void Enable(GLenum cap) override { glEnable(cap); }
    void Disable(GLenum cap) override { glDisable(cap); }
    void DepthFunc(GLenum func) override { glDepthFunc(func); }
    void DepthMask(bool write) override { glDepthMask(write ? GL_TRUE : GL_FALSE); }
    void LightModelTwoSide() override { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1); }
    void Viewport(int width, int height) override { glViewport(0, 0, width, height); }

    void LoadOrtho(double a, double nearPlane, double farPlane) override
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The engine passes width over height as a: 800 by 400 pixels give 2, so a unit is equally
        // long across and up.
        glOrtho(-a, a, -1.0, 1.0, nearPlane, farPlane);
    }

    void LoadModelView(const float* matrix) override
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glMultMatrixf(matrix);
    }

    void InitLights() override
    {
        const GLfloat ambient[] = {1.0f, 1.0f, 1.0f, 1.0f};
        const GLfloat diffuse[] = {0.8f, 0.8f, 0.8f, 1.0f};
        const GLfloat specular[] = {0.01f, 0.01f, 0.01f, 1.0f};
        const GLfloat position[] = {0.0f, 0.0f, 10.3f, 1.0f};
        const GLfloat direction[] = {0.0f, 0.0f, -1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        const GLfloat modelAmbient[] = {1.0f, 1.0f, 1.0f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        glEnable(GL_NORMALIZE);
        glShadeModel(GL_FLAT);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        glFlush();
    }

    void PlaceLight() override
    {
        const GLfloat position[] = {1.0f, 1.0f, 5.0f, 1.0f};
        glMatrixMode(GL_MODELVIEW);
        // OpenGL transforms a light position by the model-view matrix of the moment. The identity
        // keeps the light fixed to the eye, and push and pop preserve the view's matrix.
        glPushMatrix();
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glPopMatrix();
    }
};

} // namespace

GLLayer& GetOpenGLLayer()
{
    // Built at the first call and kept until the program ends, so the engine can hold its address.
    static OpenGLLayer layer;
    return layer;
}

} // namespace bvGL
