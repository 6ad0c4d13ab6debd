#pragma once
// What draws a frame's content: the model, the job and the display objects.
// The engine knows it only through this interface.

#include <memory>

#include "bv/BoundingBox.h"

class CBrenvikDoc;

namespace bvGL {
class RenderState;
}

class CRenderController {
public:
    virtual ~CRenderController() = default;
    // doc is never null when the engine calls.
    virtual void Draw(bool interacting, CBrenvikDoc* doc) = 0;
    // The render state to draw with; null detaches.
    virtual void SetRenderState(bvGL::RenderState* state) = 0;
    virtual BoundingBox GetBounds(bool interacting, CBrenvikDoc* doc) = 0;

    void Attach(bvGL::RenderState* state) { SetRenderState(state); }
    void Detach() { SetRenderState(nullptr); }
};

// The one controller: the model and the job through their display objects,
// then both display-object registries.
class CRenderStandard : public CRenderController {
public:
    void Draw(bool interacting, CBrenvikDoc* doc) override;
    void SetRenderState(bvGL::RenderState* s) override { state = s; }
    BoundingBox GetBounds(bool interacting, CBrenvikDoc* doc) override;

private:
    bvGL::RenderState* state = nullptr;
};

std::shared_ptr<CRenderController> MakeRenderStandard();
