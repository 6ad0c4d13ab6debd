#pragma once
// The arithmetic of the view's orthographic camera, free of OpenGL: zoom, pan
// and rotation, the matrices, and the mapping between model, eye and window.
// Lengths are model units, angles degrees, window positions pixels.

#include <glm/glm.hpp>

#include "bv/BoundingBox.h"
#include "view/ViewVectors.h"

class ViewCamera {
public:
    static constexpr double kMinZoom = 0.1;

    // Mouse wheel steps: zoom grows by 1% a step, never below kMinZoom.
    void Zoom(int steps);
    // Zoom that keeps the window point (x, y from the top left) in place.
    void ZoomAt(int steps, int x, int y);
    // dx pixels right, dy pixels up; one pixel moves the scene one pixel.
    void PanPixels(int dx, int dy);
    void PanBy(double dx, double dy);
    void SetPan(const Point& p);
    // Mouse rotation in pixels; the rate depends only on the view's height.
    void Rotate(int dx, int dy);
    void SetRotation(double newSpin, double newTilt);
    void ResetView();
    void SetIsoView();
    void SetSize(double width, double height);
    void SetDepthRange(double nearZ, double farZ);
    // Where the view turns about and how far the eye stands off.
    void SetRotationCentre(const Point& c, double distance);
    // Zoom so the box, seen in the current orientation, fills the view. May go below kMinZoom.
    void ZoomToBox(const Point& min, const Point& max);

    // A canvas of no width or height has no matrices.
    bool HasArea() const { return viewWidth > 0.0 && viewHeight > 0.0; }
    // Builds both matrices and the viewport from the parameters.
    void BuildMatrices();
    bool MatricesValid() const { return matricesValid; }

    // Model to eye coordinates through the model-view matrix, in float.
    Point WorldToEye(const Point& p) const;
    // As gluProject: x, y in pixels from the bottom left, z the depth 0..1.
    bool Project(const Point& p, Point& window) const;
    // The view vectors of the built model-view matrix.
    ViewVectors GetViewVectors() const;
    // The ray under a window point (from the top left); all rays are parallel.
    bool GetPickRay(const Point& screen, Point& origin, Point& direction) const;
    // The box of the model box's eight corners in eye coordinates.
    BoundingBox EyeBox(const Point& min, const Point& max) const;

    double zoom = 3.0;
    double tilt = 0.0;
    double spin = 0.0;
    double fieldOfView = 14.0;
    double nearPlane = 1.0;
    double farPlane = 1000.0;
    double viewHeight = 0.0;
    double viewWidth = 0.0;
    Point pan;
    Point centre;
    double eyeDistance = 10.0;

    glm::mat4 modelView{1.0f};
    glm::mat4 projection{1.0f};
    // The same matrices as OpenGL holds them, column by column, in double.
    double modelViewGL[16] = {};
    double projectionGL[16] = {};
    int viewport[4] = {0, 0, 0, 0};

private:
    bool matricesValid = false;
};
