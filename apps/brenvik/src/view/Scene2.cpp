#include "view/Scene2.h"
#include "view/ViewChanges.h"

#include <algorithm>
#include <limits>

#include <glm/gtc/type_ptr.hpp>

#include "view/MeshVertices.h"
#include "view/RenderState.h"
#include "view/SceneMaterial.h"

namespace scene2 {

namespace {

// Six floats a mesh vertex: its position, then its normal.
constexpr std::size_t kMeshFloatsPerVertex = 6;

// A new buffer object holding `count` floats from `first`, filled in the one
// call that makes its store: asked for empty, a driver may clear it first.
mesh_buffer FillSceneBuffer(const bvGL::BufferObjectFunctions& functions, const float* first, std::size_t count,
                            std::size_t floatsPerVertex)
{
    mesh_buffer made;
    made.vertices = static_cast<GLsizei>(count / floatsPerVertex);
    functions.GenBuffers(1, &made.name);
    functions.BindBuffer(GL_ARRAY_BUFFER, made.name);
    functions.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(float)), first, GL_STATIC_DRAW);
    functions.BindBuffer(GL_ARRAY_BUFFER, 0);
    return made;
}

std::vector<GLuint> SceneBufferNames(std::vector<mesh_buffer>& buffers)
{
    std::vector<GLuint> names;
    names.reserve(buffers.size());
    for (const mesh_buffer& buffer : buffers)
        names.push_back(buffer.name);
    buffers.clear();
    return names;
}

// What meshes and polylines share: colour, transform, flags and the buffer
// objects holding their vertex data once uploaded (polylines in one).
class buffered_object : public object {
public:
    buffered_object(const bvGL::BufferObjectFunctions& functions, GLColor color, BoundingBox bounds)
        : functions(functions), bounds(bounds), color(color)
    {
    }

    void SetColor(GLColor c) override { color = c; }
    void SetDepthTest(bool on) override { depthTested = on; }
    void SetTransform(const glm::mat4& m) override
    {
        transform = m;
        transformed = true;
    }
    object_info Info() const override
    {
        object_info info;
        info.mesh = isMesh;
        info.triangles = isMesh ? elementCount : 0;
        info.polylines = isMesh ? 0 : elementCount;
        info.color = color;
        info.transformed = transformed;
        info.bounds = bounds;
        return info;
    }
    void SetVisible(bool on) override { visible = on; }
    bool IsVisible() const override { return visible; }
    bool IsTranslucent() const override { return color.a < 1.0f; }
    BoundingBox GetBounds() const override { return bounds; }
    std::vector<GLuint> TakeBuffers() override { return SceneBufferNames(buffers); }

protected:
    // Copies the vertex data into buffer objects of at most `floatsPerBuffer`
    // floats when the context has them, then frees the client copy. False
    // when there is nothing to draw.
    bool Prepare()
    {
        if (!uploaded && !vertexData.empty() && functions.allPresent) {
            for (std::size_t at = 0; at < vertexData.size();) {
                const std::size_t count = std::min(floatsPerBuffer, vertexData.size() - at);
                buffers.push_back(FillSceneBuffer(functions, vertexData.data() + at, count, floatsPerVertex));
                at += count;
            }
            vertexData.clear();
            vertexData.shrink_to_fit();
            uploaded = true;
        }
        return uploaded || !vertexData.empty();
    }

    // Where the arrays of the buffer at `index` start: an offset into it,
    // bound, or the client copy when there are no buffers.
    const float* Bind(std::size_t index = 0) const
    {
        if (uploaded) {
            functions.BindBuffer(GL_ARRAY_BUFFER, buffers[index].name);
            return nullptr;
        }
        return vertexData.data();
    }

    void Unbind() const
    {
        if (uploaded)
            functions.BindBuffer(GL_ARRAY_BUFFER, 0);
    }

    const bvGL::BufferObjectFunctions& functions;
    BoundingBox bounds;
    glm::mat4 transform{1.0f};
    GLColor color;
    bool visible = true;
    bool depthTested = true;
    std::vector<mesh_buffer> buffers;
    std::size_t floatsPerVertex = 3;
    std::size_t floatsPerBuffer = std::numeric_limits<std::size_t>::max();
    std::vector<float> vertexData;
    bool uploaded = false;
    bool transformed = false;
    bool isMesh = false;
    std::size_t elementCount = 0;
};

// Whole triangles of a mesh buffer object.
constexpr std::size_t kMeshBufferTriangles = kMeshBufferFloats / (3 * kMeshFloatsPerVertex);

class mesh : public buffered_object {
public:
    mesh(const bvGL::BufferObjectFunctions& functions, mesh_data data, GLColor color)
        : buffered_object(functions, color, data.bounds)
    {
        isMesh = true;
        elementCount = data.faces;
        floatsPerVertex = kMeshFloatsPerVertex;
        floatsPerBuffer = kMeshBufferFloats;
        vertexData = std::move(data.vertices);
        buffers = std::move(data.buffers);
        uploaded = !buffers.empty();
        if (!uploaded && vertexData.empty() && data.faces != 0)
            maker = std::move(data.maker);
        triangleCount = uploaded || !vertexData.empty() || maker ? data.faces : 0;
    }

    object_info Info() const override
    {
        object_info info = buffered_object::Info();
        const std::size_t parts = maker ? std::max(buffers.size(), clientParts.size()) : 0;
        info.facesMade = maker ? std::min(triangleCount, parts * kMeshBufferTriangles) : triangleCount;
        return info;
    }

    std::size_t Weight() const override { return triangleCount; }
    bool Splits() const override { return true; }

    void DrawPart(bvGL::RenderState& state, std::size_t first, std::size_t count) override
    {
        count = std::min(count, triangleCount - std::min(first, triangleCount));
        if (count == 0)
            return;
        glPolygonOffset(1.0f, 2.0f);
        glEnable(GL_POLYGON_OFFSET_FILL);
        state.SetLighting(true);
        state.SetDepthTest(true);
        const bool translucent = IsTranslucent();
        if (translucent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        bvGL::SetMaterial(color);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMultMatrixf(glm::value_ptr(transform));
        // One draw call per buffer object, as many triangles of it as asked.
        for (std::size_t at = first; at < first + count;) {
            const std::size_t chunk = at / kMeshBufferTriangles;
            const std::size_t chunkStart = chunk * kMeshBufferTriangles;
            const std::size_t end = std::min(first + count, chunkStart + kMeshBufferTriangles);
            DrawTriangles(Chunk(chunk), static_cast<GLint>((at - chunkStart) * 3), static_cast<GLsizei>((end - at) * 3));
            at = end;
        }
        glPopMatrix();
        if (!buffers.empty())
            functions.BindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisable(GL_POLYGON_OFFSET_FILL);
        if (translucent) {
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
    }

private:
    // Where the arrays of a buffer's worth of triangles start: an offset into
    // its buffer object, bound, or its place in the client copy when the
    // context has no buffer objects. A buffer object is filled when first
    // drawn: filling all of a large mesh's at once would hold the frame that
    // begins with them as long as drawing them does.
    const float* Chunk(std::size_t index)
    {
        while (index >= buffers.size() && functions.allPresent && maker) {
            const std::vector<float> made = MakePart(buffers.size());
            buffers.push_back(FillSceneBuffer(functions, made.data(), made.size(), floatsPerVertex));
            if (buffers.size() * kMeshBufferTriangles >= triangleCount) {
                // All made: what the maker holds of its source is let go.
                maker = nullptr;
                uploaded = true;
            }
        }
        while (index >= buffers.size() && functions.allPresent && !vertexData.empty()) {
            const std::size_t at = buffers.size() * floatsPerBuffer;
            const std::size_t size = std::min(floatsPerBuffer, vertexData.size() - at);
            buffers.push_back(FillSceneBuffer(functions, vertexData.data() + at, size, floatsPerVertex));
            if (at + size == vertexData.size()) {
                vertexData.clear();
                vertexData.shrink_to_fit();
                uploaded = true;
            }
        }
        if (index < buffers.size()) {
            functions.BindBuffer(GL_ARRAY_BUFFER, buffers[index].name);
            return nullptr;
        }
        if (maker) {
            // Without buffer objects each part is kept in memory once made.
            while (index >= clientParts.size())
                clientParts.push_back(MakePart(clientParts.size()));
            return clientParts[index].data();
        }
        return vertexData.data() + index * floatsPerBuffer;
    }

    // The vertex data of the part at `index`, a buffer object's worth of
    // triangles, padded to its size: a draw must not read past it.
    std::vector<float> MakePart(std::size_t index) const
    {
        const std::size_t first = index * kMeshBufferTriangles;
        const std::size_t count = std::min(kMeshBufferTriangles, triangleCount - first);
        std::vector<float> made = maker(first, count);
        made.resize(count * 3 * kMeshFloatsPerVertex, 0.0f);
        return made;
    }

    static void DrawTriangles(const float* base, GLint firstVertex, GLsizei vertices)
    {
        glVertexPointer(3, GL_FLOAT, 24, base);
        glNormalPointer(GL_FLOAT, 24, base == nullptr ? reinterpret_cast<const float*>(12) : base + 3);
        glDrawArrays(GL_TRIANGLES, firstVertex, vertices);
    }

    std::size_t triangleCount = 0;
    mesh_maker maker;
    std::vector<std::vector<float>> clientParts;
};

BoundingBox PolylinesBounds(const std::vector<CPolylinef>& polylines)
{
    BoundingBox box;
    for (const CPolylinef& p : polylines)
        box.Extend(p.GetBoundingBox());
    return box;
}

class polylines : public buffered_object {
public:
    polylines(const bvGL::BufferObjectFunctions& functions, const std::vector<CPolylinef>& list, GLColor color)
        : buffered_object(functions, color, PolylinesBounds(list))
    {
        elementCount = list.size();
        std::size_t total = 0;
        for (const CPolylinef& p : list)
            total += p.points.size();
        pointCount = static_cast<GLsizei>(total);
        vertexData.reserve(total * 3);
        starts.reserve(list.size());
        for (const CPolylinef& p : list) {
            starts.push_back(static_cast<GLint>(vertexData.size() / 3));
            for (const Pointf& v : p.points)
                vertexData.insert(vertexData.end(), {v.x, v.y, v.z});
        }
    }

    std::size_t Weight() const override { return static_cast<std::size_t>(pointCount); }
    bool Splits() const override { return true; }

    // A part is the segments ending at its points: each segment is drawn
    // once, by the part holding its second point, and the parts of a frame
    // together draw what the whole draws. A toolpath of a million segments
    // drawn in one call holds a software renderer for a quarter of a second.
    void DrawPart(bvGL::RenderState& state, std::size_t first, std::size_t count) override
    {
        const auto points = static_cast<std::size_t>(pointCount);
        count = std::min(count, points - std::min(first, points));
        if (count == 0 || !Prepare())
            return;
        state.SetDepthTest(true);
        state.SetLighting(false);
        const float* base = Bind();
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 12, base);
        glColor3f(color.r, color.g, color.b);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMultMatrixf(glm::value_ptr(transform));
        if (first == 0 && count == points) {
            // Whole, with the calls a frame drawn in one go always made.
            for (std::size_t i = 0; i < starts.size(); ++i) {
                const GLint from = starts[i];
                const GLint end = i + 1 < starts.size() ? starts[i + 1] : pointCount;
                glDrawArrays(GL_LINE_STRIP, from, end - from);
            }
        } else {
            DrawSegmentsEndingIn(first, first + count);
        }
        glPopMatrix();
        Unbind();
        glDisableClientState(GL_VERTEX_ARRAY);
    }

private:
    // The segments whose second point lies in [first, end): of each polyline
    // the strip from the point before `first` (or its own first point) on.
    void DrawSegmentsEndingIn(std::size_t first, std::size_t end) const
    {
        // The last polyline beginning at or before `first`.
        auto it = std::upper_bound(starts.begin(), starts.end(), static_cast<GLint>(first));
        std::size_t i = it == starts.begin() ? 0 : static_cast<std::size_t>(it - starts.begin()) - 1;
        for (; i < starts.size() && static_cast<std::size_t>(starts[i]) < end; ++i) {
            const auto start = static_cast<std::size_t>(starts[i]);
            const std::size_t stop =
                std::min(end, i + 1 < starts.size() ? static_cast<std::size_t>(starts[i + 1]) : static_cast<std::size_t>(pointCount));
            const std::size_t from = first > start ? first - 1 : start;
            if (stop >= from + 2)
                glDrawArrays(GL_LINE_STRIP, static_cast<GLint>(from), static_cast<GLsizei>(stop - from));
        }
    }

    GLsizei pointCount = 0;
    std::vector<GLint> starts;
};

} // namespace

mesh_data MakeMeshData(const std::vector<CFace2>& faces, const std::function<void(std::size_t)>& done)
{
    mesh_data data;
    data.faces = faces.size();
    data.bounds = GetFacesBoundingBox(faces);
    data.vertices = bvView::MeshVertexData(faces, done);
    return data;
}

mesh_data MeshDataMadeWhenDrawn(std::size_t faces, const BoundingBox& bounds, mesh_maker maker)
{
    mesh_data data;
    data.faces = faces;
    data.bounds = bounds;
    data.maker = std::move(maker);
    return data;
}

object_table& object_table::Get()
{
    static object_table* table = new object_table;
    return *table;
}

std::uint32_t object_table::Insert(std::unique_ptr<object> obj)
{
    // After 2^32 adds the count wraps; an id still in use, or the one that
    // names no object, is passed over.
    while (nextId == kNoObject || objects.count(nextId) != 0)
        ++nextId;
    const std::uint32_t id = nextId++;
    objects.emplace(id, std::move(obj));
    MarkViewChanged();
    return id;
}

std::uint32_t object_table::AddMesh(const std::vector<CFace2>& faces, GLColor color)
{
    return AddPreparedMesh(MakeMeshData(faces), color);
}

std::uint32_t object_table::AddPreparedMesh(mesh_data data, GLColor color)
{
    auto obj = std::make_unique<mesh>(functions, std::move(data), color);
    std::lock_guard<std::mutex> lock(mutex);
    return Insert(std::move(obj));
}

bool object_table::Upload(mesh_data& data, const std::function<bool(double)>& between)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!data.buffers.empty() || data.vertices.empty() || !functions.Load())
        return true;
    drawnOnce = true;
    drawThread = std::this_thread::get_id();
    const std::size_t total = data.vertices.size();
    for (std::size_t at = 0; at < total;) {
        const std::size_t count = std::min(kMeshBufferFloats, total - at);
        data.buffers.push_back(FillSceneBuffer(functions, data.vertices.data() + at, count, kMeshFloatsPerVertex));
        at += count;
        // The table stays usable meanwhile: the events between buffers may draw.
        lock.unlock();
        bool going = false;
        try {
            going = between(double(at) / double(total));
        } catch (...) {
            Release(data);
            throw;
        }
        lock.lock();
        if (!going) {
            const std::vector<GLuint> names = SceneBufferNames(data.buffers);
            pendingDeletes.insert(pendingDeletes.end(), names.begin(), names.end());
            return false;
        }
    }
    data.vertices.clear();
    data.vertices.shrink_to_fit();
    return true;
}

void object_table::Release(mesh_data& data)
{
    if (data.buffers.empty())
        return;
    std::lock_guard<std::mutex> lock(mutex);
    const std::vector<GLuint> names = SceneBufferNames(data.buffers);
    pendingDeletes.insert(pendingDeletes.end(), names.begin(), names.end());
}

std::uint32_t object_table::AddPolyline(const CPolylinef& polyline, GLColor color)
{
    return AddPolylines(std::vector<CPolylinef>{polyline}, color);
}

std::uint32_t object_table::AddPolylines(const std::vector<CPolylinef>& list, GLColor color)
{
    auto obj = std::make_unique<polylines>(functions, list, color);
    std::lock_guard<std::mutex> lock(mutex);
    return Insert(std::move(obj));
}

void object_table::Destroy(std::unique_ptr<object> obj)
{
    const std::vector<GLuint> names = obj->TakeBuffers();
    if (names.empty())
        return;
    // Only the drawing thread has the context; elsewhere the names wait for the next draw.
    if (drawnOnce && std::this_thread::get_id() == drawThread && functions.allPresent)
        functions.DeleteBuffers(static_cast<GLsizei>(names.size()), names.data());
    else
        pendingDeletes.insert(pendingDeletes.end(), names.begin(), names.end());
}

bool object_table::GetInfo(std::uint32_t id, object_info& info)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = objects.find(id);
    if (it == objects.end())
        return false;
    info = it->second->Info();
    return true;
}

bool object_table::Remove(std::uint32_t& id)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = objects.find(id);
    id = kNoObject;
    if (it == objects.end())
        return false;
    std::unique_ptr<object> obj = std::move(it->second);
    objects.erase(it);
    Destroy(std::move(obj));
    MarkViewChanged();
    return true;
}

void object_table::RemoveAll(std::vector<std::uint32_t>& ids)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::uint32_t id : ids) {
        const auto it = objects.find(id);
        if (it == objects.end())
            continue;
        std::unique_ptr<object> obj = std::move(it->second);
        objects.erase(it);
        Destroy(std::move(obj));
        MarkViewChanged();
    }
    ids.clear();
}

void object_table::Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& entry : objects)
        Destroy(std::move(entry.second));
    if (!objects.empty())
        MarkViewChanged();
    objects.clear();
}

object* object_table::Find(std::uint32_t id)
{
    const auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second.get();
}

bool object_table::SetTransform(std::uint32_t id, const glm::mat4& matrix)
{
    std::lock_guard<std::mutex> lock(mutex);
    object* obj = Find(id);
    if (obj != nullptr) {
        obj->SetTransform(matrix);
        MarkViewChanged();
    }
    return obj != nullptr;
}

bool object_table::SetVisible(std::uint32_t id, bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    object* obj = Find(id);
    if (obj != nullptr) {
        obj->SetVisible(on);
        MarkViewChanged();
    }
    return obj != nullptr;
}

bool object_table::IsVisible(std::uint32_t id)
{
    std::lock_guard<std::mutex> lock(mutex);
    object* obj = Find(id);
    return obj != nullptr && obj->IsVisible();
}

bool object_table::SetDepthTest(std::uint32_t id, bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    object* obj = Find(id);
    if (obj != nullptr) {
        obj->SetDepthTest(on);
        MarkViewChanged();
    }
    return obj != nullptr;
}

void object_table::Draw(bvGL::RenderState& state)
{
    frame_cursor cursor;
    DrawSlice(state, cursor, 0);
}

bool object_table::DrawSlice(bvGL::RenderState& state, frame_cursor& cursor, std::size_t units)
{
    std::lock_guard<std::mutex> lock(mutex);
    drawnOnce = true;
    drawThread = std::this_thread::get_id();
    functions.Load();
    if (!pendingDeletes.empty()) {
        if (functions.allPresent)
            functions.DeleteBuffers(static_cast<GLsizei>(pendingDeletes.size()), pendingDeletes.data());
        pendingDeletes.clear();
    }
    if (!cursor.begun) {
        cursor.begun = true;
        // Ids are counted on from the last added; once the count has wrapped
        // past an id in use, no bound is kept.
        const bool wrapped = !objects.empty() && objects.rbegin()->first >= nextId;
        cursor.addedFrom = wrapped ? kNoObject : nextId;
    }
    std::size_t left = units == 0 ? std::numeric_limits<std::size_t>::max() : units;
    for (; cursor.pass < 2; ++cursor.pass, cursor.id = 0, cursor.unit = 0) {
        const bool translucentPass = cursor.pass == 1;
        for (auto it = objects.lower_bound(cursor.id); it != objects.end() && it->first < cursor.addedFrom; ++it) {
            object& obj = *it->second;
            if (!obj.IsVisible() || obj.IsTranslucent() != translucentPass)
                continue;
            const std::size_t weight = obj.Weight();
            const std::size_t from = it->first == cursor.id ? std::min(cursor.unit, weight) : 0;
            if (left == 0 && from < weight) {
                cursor.id = it->first;
                cursor.unit = from;
                return false;
            }
            const std::size_t count = obj.Splits() ? std::min(left, weight - from) : weight - from;
            obj.DrawPart(state, from, count);
            left -= std::min(left, count);
            if (from + count < weight) {
                cursor.id = it->first;
                cursor.unit = from + count;
                return false;
            }
        }
    }
    return true;
}

BoundingBox object_table::GetBounds()
{
    std::lock_guard<std::mutex> lock(mutex);
    BoundingBox box;
    for (auto& entry : objects)
        box.Extend(entry.second->GetBounds());
    return box;
}

std::uint32_t object_table::Count()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<std::uint32_t>(objects.size());
}

std::size_t object_table::PendingDeletes()
{
    std::lock_guard<std::mutex> lock(mutex);
    return pendingDeletes.size();
}

} // namespace scene2
