#pragma once
// What draws a frame's content: the model, the job and the display objects.
// The engine knows it only through this interface.

#include "bv/BoundingBox.h"

class CBrenvikDoc;
class CGLEngine;

class CRenderController {
public:
    virtual ~CRenderController() = default;
    // doc may be null.
    virtual void Draw(bool interacting, CBrenvikDoc* doc) = 0;
    virtual BoundingBox GetBounds(bool interacting, CBrenvikDoc* doc) = 0;
    // The engine whose render state the controller draws with; null detaches.
    virtual void Attach(CGLEngine* engine) = 0;
    virtual void Detach() = 0;
};
