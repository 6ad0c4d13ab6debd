#pragma once
// Short-lived display objects owned by their callers' handles: highlights,
// pick markers, hole markers. The scene keeps only weak references, so an
// object leaves the view once its last handle is gone. Objects draw in
// immediate mode. Adding takes the scene's mutex; drawing takes it only to
// prune and copy the live handles, then draws the copy without it.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include <glm/glm.hpp>

#include "bv/BoundingBox.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "view/GLColor.h"

namespace bvGL {
class RenderState;
}

namespace bv {

class scene_object {
public:
    virtual ~scene_object() = default;
    // Colour and transform take effect at the next draw; any thread.
    virtual void SetColor(GLColor color) = 0;
    // Off: drawn after everything depth-tested, with the test off, so it shows through the model.
    virtual void SetDepthTest(bool on) = 0;
    virtual void SetTransform(const glm::mat4& matrix) = 0;
    virtual void SetVisible(bool on) = 0;
    // The faces' box through the transform; polylines do not count.
    virtual BoundingBox GetBounds() = 0;
};

using scene_handle = std::shared_ptr<scene_object>;

class scene {
public:
    // Made on the first call, never destroyed.
    static scene& Get();

    scene_handle AddPolyline(const CPolylinef& polyline, GLColor color);
    scene_handle AddPolylines(const std::vector<CPolylinef>& polylines, GLColor color);
    scene_handle AddFaces(const std::vector<CFace2>& faces, GLColor color);
    // A cube of half size h about every point, all in one object.
    scene_handle AddCubes(const CPolylinef& points, double h, GLColor color);

    virtual void Draw(bvGL::RenderState& state);
    // The valid boxes of all live objects, hidden ones included.
    virtual BoundingBox GetBounds();
    // Entries in the list, expired ones not yet pruned included.
    std::size_t EntryCount();

    scene() = default;
    virtual ~scene() = default;
    scene(const scene&) = delete;
    scene& operator=(const scene&) = delete;

private:
    scene_handle Add(scene_handle object);

    std::mutex mutex;
    std::vector<std::weak_ptr<scene_object>> objects;
};

} // namespace bv
