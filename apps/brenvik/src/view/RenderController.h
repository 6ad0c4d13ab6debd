#pragma once
// What draws a frame's content: the model, the job and the display objects.
// The engine knows it only through this interface.

#include <cstddef>
#include <memory>

#include "bv/BoundingBox.h"
#include "view/Scene2.h"

class CBrenvikDoc;

namespace bvGL {
class RenderState;
}

class CRenderController {
public:
    virtual ~CRenderController() = default;
    // Brings what the frame draws up to the document, before the frame's
    // depth range is fitted to it. doc is never null when the engine calls.
    virtual void Update(bool interacting, CBrenvikDoc* doc) { (void)interacting, (void)doc; }
    // doc is never null when the engine calls. Draws the frame's content, or
    // its first slice when FrameWhole then answers false.
    virtual void Draw(bool interacting, CBrenvikDoc* doc) = 0;
    // Draws the next slice of the frame Draw began, over what the slices
    // before drew, with the same view set up again.
    virtual void DrawMore() {}
    // Whether the frame Draw began is all drawn.
    virtual bool FrameWhole() const { return true; }
    // The render state to draw with; null detaches.
    virtual void SetRenderState(bvGL::RenderState* state) = 0;
    virtual BoundingBox GetBounds(bool interacting, CBrenvikDoc* doc) = 0;

    void Attach(bvGL::RenderState* state) { SetRenderState(state); }
    void Detach() { SetRenderState(nullptr); }
};

// The one controller: the model and the job through their display objects,
// then both display-object registries. A large model is drawn a slice at a
// time: under a software renderer a frame of millions of triangles holds
// the program for half a second, and the canvas lets events run between
// the slices.
class CRenderStandard : public CRenderController {
public:
    // Some 30 ms of drawing a slice under a software renderer.
    static constexpr std::size_t kSliceTriangles = std::size_t(1) << 17;

    void Update(bool interacting, CBrenvikDoc* doc) override;
    void Draw(bool interacting, CBrenvikDoc* doc) override;
    void DrawMore() override;
    bool FrameWhole() const override { return whole; }
    void SetRenderState(bvGL::RenderState* s) override { state = s; }
    BoundingBox GetBounds(bool interacting, CBrenvikDoc* doc) override;
    // Triangles (or polyline points) a slice holds; 0 draws every frame whole.
    void SetSliceSize(std::size_t units) { sliceUnits = units; }

private:
    bvGL::RenderState* state = nullptr;
    std::size_t sliceUnits = kSliceTriangles;
    scene2::frame_cursor cursor;
    bool whole = true;
};

std::shared_ptr<CRenderController> MakeRenderStandard();
