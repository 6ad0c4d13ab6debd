#pragma once
// The display objects owned by the view and named by ids: model meshes and
// edges, the stock, program zero, toolpaths. Each object copies its geometry
// once into OpenGL buffer objects at its first draw (a mesh into several of a
// bounded size, each when a draw first reaches it, its vertex data made then
// too when none was made ahead), or draws from its own arrays when the
// context has no buffer objects.
//
// Every operation holds the table's mutex for its whole length, drawing
// included, so an object's DrawPart must not call back into the table. Drawing
// happens on the GUI thread with the view's context current; removing from
// another thread only queues the buffer names, which the next draw deletes.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <GL/gl.h>
#include <glm/glm.hpp>

#include "bv/BoundingBox.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "view/BufferObjects.h"
#include "view/GLColor.h"

namespace bvGL {
class RenderState;
}

namespace scene2 {

// The id that names no object.
constexpr std::uint32_t kNoObject = 0xFFFFFFFFu;

// What an object holds, as counted when it was made; for checks of what the
// renderers built.
struct object_info {
    bool mesh = false;
    std::size_t triangles = 0;
    std::size_t polylines = 0;
    GLColor color;
    bool transformed = false;
    BoundingBox bounds;
    // A mesh's faces whose vertex data is made, in memory or buffer objects.
    std::size_t facesMade = 0;
};

// One buffer object of a mesh: whole triangles, in the mesh's order.
struct mesh_buffer {
    GLuint name = 0;
    GLsizei vertices = 0;
};

// The vertex data, as MeshVertexData lays it out, of the faces
// [first, first + count) of a mesh; what it gives short of that is drawn as
// nothing.
using mesh_maker = std::function<std::vector<float>(std::size_t first, std::size_t count)>;

// A mesh's vertex data made ahead, away from the GUI thread, and possibly
// copied into its buffer objects already; AddPreparedMesh takes it over.
// A mesh is held in buffer objects of at most kMeshBufferFloats each: the
// driver may clear or copy a buffer's whole size in one call, which for one
// buffer of a large mesh would hold the GUI thread for seconds.
struct mesh_data {
    std::vector<float> vertices;
    std::size_t faces = 0;
    BoundingBox bounds;
    // The buffer objects holding the vertices once uploaded; none before.
    std::vector<mesh_buffer> buffers;
    // Without vertices or buffers: makes the vertex data a buffer object's
    // worth at a time, as a draw first reaches it (GUI thread, inside the
    // draw). Made all at once, the data of millions of faces would hold the
    // GUI thread for a third of a second and more.
    mesh_maker maker;
};

// 16 MB of whole triangles (18 floats each): a few tens of milliseconds under
// a software renderer.
constexpr std::size_t kMeshBufferFloats = (std::size_t(4) << 20) / 18 * 18;

// Callable on any thread; `done` as MeshVertexData's.
mesh_data MakeMeshData(const std::vector<CFace2>& faces, const std::function<void(std::size_t)>& done = {});
// The mesh of `faces` faces within `bounds` whose vertex data `maker` makes
// as it is drawn.
mesh_data MeshDataMadeWhenDrawn(std::size_t faces, const BoundingBox& bounds, mesh_maker maker);

class object {
public:
    virtual ~object() = default;
    virtual void SetColor(GLColor color) = 0;
    // Stored only: objects of the table are always depth-tested.
    virtual void SetDepthTest(bool on) = 0;
    virtual void SetTransform(const glm::mat4& matrix) = 0;
    virtual void SetVisible(bool on) = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsTranslucent() const = 0;
    // What a frame drawn in slices counts: a mesh's triangles, a polyline
    // set's points.
    virtual std::size_t Weight() const = 0;
    // Whether DrawPart draws any part; otherwise it draws the whole object
    // whatever part is asked.
    virtual bool Splits() const = 0;
    // Draws the units [first, first + count) of Weight's count.
    virtual void DrawPart(bvGL::RenderState& state, std::size_t first, std::size_t count) = 0;
    // The box at construction; the transform is not applied.
    virtual BoundingBox GetBounds() const = 0;
    // Hands over the buffer objects' names (none when not uploaded), which the caller deletes.
    virtual std::vector<GLuint> TakeBuffers() = 0;
    virtual object_info Info() const = 0;
};

// Where a frame the table draws in slices stands: the pass (opaque objects,
// then translucent ones), the next object's id and its first unit not drawn.
struct frame_cursor {
    int pass = 0;
    std::uint32_t id = 0;
    std::size_t unit = 0;
    // Set by the frame's first slice: the objects added after it are left to
    // the next frame, so that a frame drawn on while objects keep coming ends.
    bool begun = false;
    std::uint32_t addedFrom = kNoObject;
};

class object_table {
public:
    // Made on the first call, never destroyed.
    static object_table& Get();

    std::uint32_t AddMesh(const std::vector<CFace2>& faces, GLColor color);
    std::uint32_t AddPreparedMesh(mesh_data data, GLColor color);
    // Copies the data's vertices into its buffer objects one at a time, with
    // the view's context current, calling `between` with the fraction copied
    // after each; when it answers false the buffers are freed and the copy
    // stops. True when copied, or when the context has no buffer objects
    // (the vertices stay, drawn from memory). GUI thread.
    bool Upload(mesh_data& data, const std::function<bool(double)>& between);
    // Frees the data's buffer objects at the next draw.
    void Release(mesh_data& data);
    std::uint32_t AddPolyline(const CPolylinef& polyline, GLColor color);
    std::uint32_t AddPolylines(const std::vector<CPolylinef>& polylines, GLColor color);
    // True when the object existed; id reads kNoObject afterwards either way.
    bool Remove(std::uint32_t& id);
    // Removes the listed objects that exist and empties the list.
    void RemoveAll(std::vector<std::uint32_t>& ids);
    // Removes every object; ids keep counting on.
    void Clear();
    bool SetTransform(std::uint32_t id, const glm::mat4& matrix);
    bool SetVisible(std::uint32_t id, bool on);
    bool IsVisible(std::uint32_t id);
    bool SetDepthTest(std::uint32_t id, bool on);
    // Visible opaque objects, then visible translucent ones, each in id order.
    void Draw(bvGL::RenderState& state);
    // Draws on from `cursor` in Draw's order until some `units` of weight are
    // drawn (0: all), moving the cursor past them; an object that does not
    // split is drawn whole by the slice it begins in, and one added after the
    // frame's first slice is not drawn. True when the last object is drawn. Drawn from a fresh cursor to the end, slice by slice
    // with no change to the table between, it draws the same as Draw.
    bool DrawSlice(bvGL::RenderState& state, frame_cursor& cursor, std::size_t units);
    // Every object's box, hidden ones included.
    BoundingBox GetBounds();
    std::uint32_t Count();
    // False when no object has the id.
    bool GetInfo(std::uint32_t id, object_info& info);
    // Buffer names waiting for the next draw to delete them.
    std::size_t PendingDeletes();

    object_table() = default;
    object_table(const object_table&) = delete;
    object_table& operator=(const object_table&) = delete;

private:
    std::uint32_t Insert(std::unique_ptr<object> obj);
    void Destroy(std::unique_ptr<object> obj);
    object* Find(std::uint32_t id);

    std::uint32_t nextId = 0;
    std::map<std::uint32_t, std::unique_ptr<object>> objects;
    std::mutex mutex;
    bvGL::BufferObjectFunctions functions;
    std::vector<GLuint> pendingDeletes;
    bool drawnOnce = false;
    std::thread::id drawThread;
};

} // namespace scene2
