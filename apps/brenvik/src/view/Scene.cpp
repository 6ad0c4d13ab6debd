/*
 * Collects short-lived shapes from callers and draws the live ones in immediate mode, in an
 * ordered series of passes. The Add functions wrap geometry in a real_object, list it weakly and
 * hand back the owning handle. Colour and transform changes wait in the object under its own mutex
 * until Draw moves them into the fields it reads, so one frame uses one value of each throughout.
 * Visibility and depth testing are atomics that take effect without that step.
 */
#include "view/Scene.h"

#include <atomic>

#include <GL/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "view/RenderState.h"
#include "view/SceneMaterial.h"
#include "view/SceneShapes.h"
#include "view/ViewChanges.h"

namespace bv {

namespace {

// The geometry is fixed at construction, so it is read without a lock; only the pending values and
// the transform need pendingMutex.
class real_object : public scene_object {
public:
    real_object(std::vector<CPolylinef> lines, std::vector<CFace2> triangles, GLColor c)
        : faces(std::move(triangles)), polylines(std::move(lines)), color(c)
    {
    }
    // The last handle let go: the object leaves the view.
    ~real_object() override { MarkViewObjectGone(); }

    void SetColor(GLColor c) override
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        // Only the last colour set between two draws is ever shown; earlier ones are overwritten
        // here.
        pendingColor = c;
        pendingColorSet = true;
        MarkViewChanged();
    }
    void SetDepthTest(bool on) override
    {
        depthTested = on;
        MarkViewChanged();
    }
    void SetTransform(const glm::mat4& m) override
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        pendingTransform = m;
        pendingTransformSet = true;
        MarkViewChanged();
    }
    void SetVisible(bool on) override
    {
        visible = on;
        MarkViewChanged();
    }

    BoundingBox GetBounds() override
    {
        // This is the transform of the last draw: one set since then counts only after the next
        // ApplyPending.
        glm::mat4 m;
        {
            std::lock_guard<std::mutex> lock(pendingMutex);
            m = transform;
        }
        BoundingBox box;
        for (const CFace2& f : faces)
            for (const Pointf& v : f.v) {
                // Each vertex is transformed, not the corners of a box, so the result stays tight
                // under rotation. Dropping w assumes an affine matrix.
                const glm::vec4 p = m * glm::vec4(v.x, v.y, v.z, 1.0f);
                box.Extend(Point(p.x, p.y, p.z));
            }
        return box;
    }

    void ApplyPending()
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        if (pendingTransformSet) {
            transform = pendingTransform;
            // Stays true from the first transform on, so a later identity matrix is still
            // multiplied in.
            hasTransform = true;
        }
        if (pendingColorSet)
            color = pendingColor;
        pendingTransformSet = false;
        pendingColorSet = false;
    }

    bool IsVisible() const { return visible; }
    bool HasFaces() const { return !faces.empty(); }
    bool HasPolylines() const { return !polylines.empty(); }
    bool IsDepthTested() const { return depthTested; }
    // Alpha 1 or more counts as opaque; 0.99 already sends the faces to the blended pass.
    bool IsOpaque() const { return color.a >= 1.0f; }

    void Draw() const
    {
        if (hasTransform) {
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            // Multiplied onto the current view matrix, so the object's own transform acts on the
            // vertices first. The push and pop keep it from reaching the next object.
            glMultMatrixf(glm::value_ptr(transform));
        }
        if (!faces.empty()) {
            glBegin(GL_TRIANGLES);
            bvGL::SetMaterial(color);
            for (const CFace2& f : faces)
                for (const Pointf& v : f.v) {
                    glNormal3f(f.normal.x, f.normal.y, f.normal.z);
                    glVertex3f(v.x, v.y, v.z);
                }
            glEnd();
        }
        for (const CPolylinef& line : polylines) {
            glBegin(GL_LINE_STRIP);
            // A colour that was not set leaves whatever colour GL currently has.
            if (color.set)
                glColor3f(color.r, color.g, color.b);
            for (const Pointf& v : line.points)
                glVertex3f(v.x, v.y, v.z);
            glEnd();
        }
        if (hasTransform)
            glPopMatrix();
    }

private:
    std::vector<CFace2> faces;
    std::vector<CPolylinef> polylines;
    glm::mat4 transform{1.0f};
    GLColor color;
    // Written by any thread holding a handle, read by the drawing thread.
    std::atomic<bool> visible{true};
    std::atomic<bool> depthTested{true};
    bool hasTransform = false;
    std::mutex pendingMutex;
    glm::mat4 pendingTransform{1.0f};
    bool pendingTransformSet = false;
    GLColor pendingColor;
    bool pendingColorSet = false;
};

} // namespace

scene& scene::Get()
{
    static scene* instance = new scene;
    return *instance;
}

scene_handle scene::Add(scene_handle object)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The list takes a weak reference, so a caller that drops the returned handle at once loses
    // the object.
    objects.push_back(object);
    MarkViewChanged();
    return object;
}

scene_handle scene::AddPolyline(const CPolylinef& polyline, GLColor color)
{
    return Add(std::make_shared<real_object>(std::vector<CPolylinef>{polyline}, std::vector<CFace2>{}, color));
}

scene_handle scene::AddPolylines(const std::vector<CPolylinef>& polylines, GLColor color)
{
    return Add(std::make_shared<real_object>(polylines, std::vector<CFace2>{}, color));
}

scene_handle scene::AddFaces(const std::vector<CFace2>& faces, GLColor color)
{
    return Add(std::make_shared<real_object>(std::vector<CPolylinef>{}, faces, color));
}

scene_handle scene::AddCubes(const CPolylinef& points, double h, GLColor color)
{
    std::vector<CFace2> faces;
    // Room for twelve triangles a cube, two for each side: 3 points reserve 36.
    faces.reserve(points.points.size() * 12);
    for (const Pointf& p : points.points)
        AddCube(Point(p), 2.0 * h, faces);
    return AddFaces(faces, color);
}

void scene::Draw(bvGL::RenderState& state)
{
    // These strong handles keep the objects alive until the frame is done, even if a caller lets
    // go of one meanwhile.
    std::vector<std::shared_ptr<real_object>> live;
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::erase_if(objects, [](const std::weak_ptr<scene_object>& w) { return w.expired(); });
        live.reserve(objects.size());
        for (const auto& w : objects)
            if (auto handle = w.lock())
                live.push_back(std::static_pointer_cast<real_object>(handle));
    }
    // Done before the first pass: an alpha changing from 1 to 0.5 between passes would draw the
    // same faces as opaque and again as blended.
    for (const auto& obj : live)
        obj->ApplyPending();

    struct Pass {
        bool lighting, depth;
        bool (*wanted)(const real_object&);
    };
    // Order matters: opaque faces fill the depth buffer before lines and translucent faces are
    // tested against it, and the passes without depth test come last to end up on top.
    const Pass passes[] = {
        {true, true, [](const real_object& o) { return o.HasFaces() && o.IsDepthTested() && o.IsOpaque(); }},
        {false, true, [](const real_object& o) { return o.HasPolylines() && o.IsDepthTested(); }},
        {true, true, [](const real_object& o) { return o.HasFaces() && !o.IsOpaque(); }},
        {true, false, [](const real_object& o) { return o.HasFaces() && !o.IsDepthTested(); }},
        {false, false, [](const real_object& o) { return o.HasPolylines() && !o.IsDepthTested(); }},
    };
    for (std::size_t i = 0; i < std::size(passes); ++i) {
        state.SetLighting(passes[i].lighting);
        state.SetDepthTest(passes[i].depth);
        // The index of the translucent pass in the array above; it must follow if the passes are
        // reordered.
        const bool blended = i == 2;
        if (blended) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Translucent faces are tested against depth but do not write it, so they do not hide
            // what is drawn behind them later. The mask must be restored, as it also governs
            // clearing the depth buffer.
            glDepthMask(GL_FALSE);
        }
        for (const auto& obj : live)
            if (obj->IsVisible() && passes[i].wanted(*obj))
                obj->Draw();
        if (blended) {
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
    }
}

BoundingBox scene::GetBounds()
{
    // Each object's own mutex is taken while this one is held, so code holding a pendingMutex must
    // not call into the scene.
    std::lock_guard<std::mutex> lock(mutex);
    BoundingBox box;
    for (const auto& w : objects)
        if (auto handle = w.lock()) {
            const BoundingBox b = handle->GetBounds();
            // An object of polylines alone returns a box that nothing was added to.
            if (b.IsValid())
                box.Extend(b);
        }
    return box;
}

std::size_t scene::EntryCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return objects.size();
}

} // namespace bv
