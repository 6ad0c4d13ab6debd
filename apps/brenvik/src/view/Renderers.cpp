/*
 * Turns the document's geometry and job into display objects in the shared object table and
 * remembers their ids, so the next change can remove them. DrawModel rebuilds only when the
 * geometry's change counter differs from the last one drawn; DrawJob has no such check. A model
 * can be prepared ahead: PrepareModel makes the meshes, UploadPreparedModel uploads them,
 * OfferPreparedModel hands them over, and the next rebuild takes them if they still match. Without
 * a prepared mesh, an object's or relief's vertex data is made part by part while drawing.
 */
#include "view/Renderers.h"

#include <algorithm>
#include <map>
#include <span>

#include "Brenvik.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/PolygonSupport.h"
#include "brenvik/ReliefModel.h"
#include "bv/PolygonObject.h"
#include "bv/changecount.h"
#include "bv/progress.h"
#include "camlib/MachineDefinition.h"
#include "camlib/Stock.h"
#include "view/GLColor.h"
#include "view/GLEngine.h"
#include "view/HatchedRegion.h"
#include "view/MeshVertices.h"
#include "view/ProgramZeroMarker.h"
#include "view/Scene2.h"
#include "view/SceneDrawing.h"
#include "view/SceneShapes.h"

namespace bvView {

// Holds meshes made ahead of drawing, keyed by the address of the object or relief they came from.
// It owns what is still in the map: the destructor releases that, while a mesh moved out by Take
// belongs to the caller. An address alone proves nothing, so DrawModel compares geometry, counter
// id and count before taking any.
class PreparedModel {
public:
    ~PreparedModel()
    {
        for (auto& entry : meshes)
            scene2::object_table::Get().Release(entry.second);
    }
    // The mesh made for the object or relief, taken over; false when none was.
    bool Take(const void* source, scene2::mesh_data& data)
    {
        const auto it = meshes.find(source);
        if (it == meshes.end())
            return false;
        data = std::move(it->second);
        meshes.erase(it);
        return true;
    }

    // Made of this geometry as its change count stood then.
    std::weak_ptr<CGeometry> geometry;
    int counterId = 0;
    int changeCount = -1;
    std::map<const void*, scene2::mesh_data> meshes;
};

namespace {

const GLColor kPlateColour(0.29f, 0.29f, 0.29f, 0.35f);

// Process-wide, like the table they index; touched only on the GUI thread.
std::vector<std::uint32_t> modelIds;
std::vector<std::uint32_t> jobIds;
std::vector<std::uint32_t> plateIds;
// The counter's id and count together name the geometry drawn last: unlike its
// address, they cannot be taken over by a new model allocated in its place.
bool hasLastGeometry = false;
int lastCounterId = 0;
int lastChangeCount = -1;
std::function<bool()> bufferProbe;
std::shared_ptr<PreparedModel> offeredModel;

bool BuffersAvailable()
{
    if (bufferProbe)
        return bufferProbe();
    CGLEngine* engine = GetSceneEngine();
    return engine != nullptr && engine->BufferObjectsAvailable();
}

// The prepared mesh of the source, or one whose vertex data the frame makes
// as it draws: the model was changed in place (scaled, turned, moved, an
// undo), and the GUI thread may not be held while all of it is made.
std::uint32_t AddModelMesh(scene2::object_table& table, PreparedModel* prepared, const void* source,
                           const std::function<scene2::mesh_data()>& madeWhenDrawn)
{
    scene2::mesh_data data;
    if (!prepared || !prepared->Take(source, data))
        data = madeWhenDrawn();
    return table.AddPreparedMesh(std::move(data), GLColor::Gold);
}

// The object's faces are read by the frames that draw them, on the GUI
// thread, where the model is changed; a change counted restarts the frame and
// rebuilds the mesh before another part is made.
scene2::mesh_data ObjectMeshMadeWhenDrawn(const std::shared_ptr<bvPolygonObject>& object)
{
    // Used only for the count and the box; the lambda keeps the object alive and asks for its
    // faces again each time, because this reference could be stale by then.
    const std::vector<CFace2>& faces = object->Triangles();
    const std::size_t count = faces.size();
    return scene2::MeshDataMadeWhenDrawn(count, GetFacesBoundingBox(faces), [object, count](std::size_t first,
                                                                                          std::size_t n) {
        const std::vector<CFace2>& now = object->Triangles();
        // Changed without a word: nothing is drawn rather than faces past the end.
        if (now.size() != count)
            return std::vector<float>();
        return MeshVertexData(std::span<const CFace2>(now).subspan(first, n), {});
    });
}

// As TriangulateRelief's faces; the grid is read as the object's faces are.
scene2::mesh_data ReliefMeshMadeWhenDrawn(const std::shared_ptr<CGeometry>& geometry, const bvReliefModel& relief)
{
    const int w = relief.GetWidth();
    const int h = relief.GetHeight();
    if (w < 2 || h < 2)
        return scene2::mesh_data();
    BoundingBox bounds;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            bounds.Extend(Point(Pointf(relief.GetPoint(j, i))));
    // Two faces per cell, one cell fewer than points each way: 4 by 3 points give 2 * 3 * 2 = 12
    // faces. Widened to size_t before multiplying, so large grids do not overflow int.
    const std::size_t count = 2 * static_cast<std::size_t>(w - 1) * static_cast<std::size_t>(h - 1);
    // Shares ownership of the geometry but points at the relief, so the grid lives as long as the
    // lambda.
    const std::shared_ptr<const bvReliefModel> held(geometry, &relief);
    return scene2::MeshDataMadeWhenDrawn(count, bounds, [held, w, h](std::size_t first, std::size_t n) {
        if (held->GetWidth() != w || held->GetHeight() != h)
            return std::vector<float>();
        std::vector<CFace2> faces;
        TriangulateReliefPart(*held, first, n, faces);
        return MeshVertexData(faces);
    });
}

void DrawPolygonModel(scene2::object_table& table, const CPolygonModel2& model, PreparedModel* prepared)
{
    for (int i = 0; i < model.GetObjectCount(); ++i) {
        const std::shared_ptr<bvPolygonObject> object = model.GetObject(i);
        // This lambda may capture by reference because AddModelMesh calls it at once; the mesh
        // function it returns holds its own copy of the object pointer.
        modelIds.push_back(AddModelMesh(table, prepared, object.get(), [&] { return ObjectMeshMadeWhenDrawn(object); }));
        std::vector<CPolylinef> edges;
        object->AppendEdgePolylines(edges);
        if (edges.empty())
            continue;
        const std::uint32_t id = table.AddPolylines(edges, GLColor::DarkGrey);
        modelIds.push_back(id);
        // Only the edges receive the object's transform; the mesh above is added just as Triangles
        // gives it.
        table.SetTransform(id, object->GetObjectTransform().GetMatrix(object->GetBounds()));
    }
    for (int i = 0; i < model.GetSupportCount(); ++i)
        modelIds.push_back(table.AddMesh(model.GetSupport(i).GetTriangles(), GLColor::Red));
}

void DrawPlate(scene2::object_table& table, CGeometry& geometry)
{
    const BoundingBox box = geometry.GetBoundingBox(false);
    // An empty model has no box; its plate sits at the origin.
    Point c;
    // Centred under the model and level with its lowest point: a box from (0, 0, 0) to (100, 50,
    // 20) and a machine of 200 by 100 give a plate from (-50, -25, 0) to (150, 75, 0).
    if (box.IsValid()) {
        c = (box.min + box.max) * 0.5;
        c.z = box.min.z;
    }
    const MachineDefinition machine = GetController().GetCurrentMachine();
    const Point h(machine.x * 0.5, machine.y * 0.5, 0.0);
    std::vector<CFace2> faces;
    AddQuad(c - h, c + h, faces);
    plateIds.push_back(table.AddMesh(faces, kPlateColour));
    std::vector<CPolylinef> lines;
    AddRectangleOutline(c - h, c + h, lines);
    plateIds.push_back(table.AddPolylines(lines, GLColor::DarkGray));
}

} // namespace

void SetBufferObjectsProbe(std::function<bool()> probe)
{
    bufferProbe = std::move(probe);
}

// Clearing the remembered counter makes the next DrawModel rebuild even for a geometry it drew
// before.
void ForgetDrawnDocument()
{
    scene2::object_table& table = scene2::object_table::Get();
    table.RemoveAll(modelIds);
    table.RemoveAll(plateIds);
    table.RemoveAll(jobIds);
    hasLastGeometry = false;
    lastCounterId = 0;
    lastChangeCount = -1;
    offeredModel.reset();
}

std::vector<std::uint32_t> GetModelIds()
{
    return modelIds;
}

std::vector<std::uint32_t> GetPlateIds()
{
    return plateIds;
}

std::vector<std::uint32_t> GetJobIds()
{
    return jobIds;
}

// Returns before recording anything while buffers are unavailable, so the model is still built
// once they are. A null geometry never matches the last one and so clears what was drawn.
void DrawModel(const std::shared_ptr<CGeometry>& geometry)
{
    if (!BuffersAvailable())
        return;
    const changecount count = geometry ? geometry->GetChangeCount() : changecount();
    if (geometry && hasLastGeometry && count.GetId() == lastCounterId && count.GetCount() == lastChangeCount)
        return;
    scene2::object_table& table = scene2::object_table::Get();
    table.RemoveAll(modelIds);
    table.RemoveAll(plateIds);
    // Recorded before building: if building throws, the same geometry is not tried again until its
    // count changes or this record is cleared.
    hasLastGeometry = geometry != nullptr;
    lastCounterId = geometry ? count.GetId() : 0;
    lastChangeCount = geometry ? count.GetCount() : -1;
    // Offered for one change of the document: taken by this draw, whatever it draws.
    std::shared_ptr<PreparedModel> prepared = std::move(offeredModel);
    offeredModel.reset();
    // A preparation made from another geometry or count is dropped here; its object addresses
    // could otherwise match a mesh of an older state.
    if (prepared && (prepared->geometry.lock() != geometry || prepared->counterId != lastCounterId ||
                     prepared->changeCount != lastChangeCount))
        prepared.reset();
    if (!geometry)
        return;
    if (const auto* model = dynamic_cast<const CPolygonModel2*>(geometry.get())) {
        DrawPolygonModel(table, *model, prepared.get());
    } else if (const auto* relief = dynamic_cast<const bvReliefModel*>(geometry.get())) {
        modelIds.push_back(
            AddModelMesh(table, prepared.get(), relief, [&] { return ReliefMeshMadeWhenDrawn(geometry, *relief); }));
    }
    DrawPlate(table, *geometry);
}

// The geometry must not change while this runs, since sources points into its face lists. The
// count is read first, so a change counted later makes DrawModel refuse the result.
std::shared_ptr<PreparedModel> PrepareModel(const std::shared_ptr<CGeometry>& geometry, bv::progress& progress)
{
    auto prepared = std::make_shared<PreparedModel>();
    prepared->geometry = geometry;
    if (geometry) {
        const changecount count = geometry->GetChangeCount();
        prepared->counterId = count.GetId();
        prepared->changeCount = count.GetCount();
    }
    // The meshes DrawModel builds, each with the faces it is made of.
    std::vector<std::pair<const void*, const std::vector<CFace2>*>> sources;
    std::vector<CFace2> reliefFaces;
    if (const auto* model = dynamic_cast<const CPolygonModel2*>(geometry.get())) {
        for (int i = 0; i < model->GetObjectCount(); ++i) {
            const std::shared_ptr<bvPolygonObject> object = model->GetObject(i);
            sources.emplace_back(object.get(), &object->Triangles());
        }
    } else if (const auto* relief = dynamic_cast<const bvReliefModel*>(geometry.get())) {
        // A relief of millions of cells takes seconds to cut: a Cancel is heard
        // between its rows.
        TriangulateRelief(*relief, reliefFaces, [&] { progress.CheckCancel(); });
        // The key must be the bvReliefModel pointer, as in DrawModel: a base-class pointer
        // converted to void* may hold a different address.
        sources.emplace_back(relief, &reliefFaces);
    }
    std::size_t total = 0, before = 0;
    for (const auto& source : sources)
        total += source.second->size();
    for (const auto& source : sources) {
        progress.CheckCancel();
        prepared->meshes[source.first] = scene2::MakeMeshData(*source.second, [&](std::size_t done) {
            // Progress counts faces over all meshes: after a mesh of 300, 50 done in one of 100
            // gives 350 / 400 = 0.875.
            progress.SetFraction(double(before + done) / double(total));
            progress.CheckCancel();
        });
        before += source.second->size();
    }
    return prepared;
}

bool UploadPreparedModel(PreparedModel& prepared, const std::function<bool(double)>& between)
{
    std::size_t total = 0, before = 0;
    for (const auto& entry : prepared.meshes)
        total += entry.second.vertices.size();
    for (auto& entry : prepared.meshes) {
        const std::size_t size = entry.second.vertices.size();
        const bool copied = scene2::object_table::Get().Upload(entry.second, [&](double fraction) {
            // Weighted by vertex data size: halfway through 200 values after 600 gives 700 / 800 =
            // 0.875. With no data at all it reports 1.0 instead of dividing by zero.
            return between(total ? (double(before) + fraction * double(size)) / double(total) : 1.0);
        });
        if (!copied) {
            // All or nothing: meshes uploaded earlier in the loop are released too.
            for (auto& made : prepared.meshes)
                scene2::object_table::Get().Release(made.second);
            return false;
        }
        before += size;
    }
    return true;
}

// Replaces an offer not yet taken. The next DrawModel that rebuilds consumes it, whether or not it
// fits.
void OfferPreparedModel(std::shared_ptr<PreparedModel> prepared) { offeredModel = std::move(prepared); }

bool ModelsAreDrawn() { return BuffersAvailable(); }

// Each call with a job and buffers removes and rebuilds the job's display objects. A null job
// returns before that and leaves the last drawing; ForgetDrawnDocument removes it. While
// interacting, the small program-zero marker is forced.
void DrawJob(const std::shared_ptr<CJob>& job, bool interacting)
{
    if (!BuffersAvailable() || !job)
        return;
    scene2::object_table& table = scene2::object_table::Get();
    table.RemoveAll(jobIds);
    for (const std::shared_ptr<cam_setup>& setup : job->GetSetups()) {
        if (setup)
            AddProgramZero(table, *job, *setup, interacting, jobIds);
    }
    // A job without a setup has no stock: no box, outlines at z = 0.
    const std::shared_ptr<CStock> stock = job->GetStock();
    const BoundingBox stockBox = stock ? stock->GetBoundingBox() : BoundingBox();
    const double top = stockBox.IsValid() ? stockBox.max.z : 0.0;

    std::vector<CPolylinef> boundary;
    for (const CPolyline& outline : job->GetMachineBoundary()) {
        // Copied because the job's outline must keep its own z; the copy is lifted to the stock's
        // top and closed for drawing.
        CPolyline copy = outline;
        copy.SetZ(top);
        copy.Close();
        boundary.emplace_back(copy);
    }
    jobIds.push_back(table.AddPolylines(boundary, GLColor::Magenta));

    std::vector<CPolylinef> regions;
    const double spacing = GetDefaultRetractHeight(job.get());
    for (const CPolyline& outline : job->GetMachineExclusion()) {
        CPolylinef copy(outline);
        copy.SetZ(top);
        AddHatchedRegion(copy, spacing, regions);
    }
    jobIds.push_back(table.AddPolylines(regions, GLColor::Red));

    std::vector<CPolylinef> box;
    if (stockBox.IsValid())
        AddStockBox(stockBox.min, stockBox.max, box);
    jobIds.push_back(table.AddPolylines(box, GLColor::DarkGray));
}

void TriangulateRelief(const bvReliefModel& relief, std::vector<CFace2>& faces, const std::function<void()>& eachRow)
{
    const int w = relief.GetWidth();
    const int h = relief.GetHeight();
    if (w < 2 || h < 2)
        return;
    // Each row is one part: 4 by 3 points have 6 faces a row, so the calls below start at 0 and 6.
    // Faces are appended to what the caller already has.
    const std::size_t rowFaces = 2 * static_cast<std::size_t>(w - 1);
    faces.reserve(faces.size() + rowFaces * static_cast<std::size_t>(h - 1));
    for (int i = 0; i + 1 < h; ++i) {
        if (eachRow)
            eachRow();
        TriangulateReliefPart(relief, rowFaces * static_cast<std::size_t>(i), rowFaces, faces);
    }
}

void TriangulateReliefPart(const bvReliefModel& relief, std::size_t first, std::size_t count,
                           std::vector<CFace2>& faces)
{
    const int w = relief.GetWidth();
    const int h = relief.GetHeight();
    if (w < 2 || h < 2)
        return;
    const std::size_t cellsInRow = static_cast<std::size_t>(w - 1);
    const std::size_t total = 2 * cellsInRow * static_cast<std::size_t>(h - 1);
    // Clamped without unsigned wraparound: of 12 faces, first 9 with count 10 ends at 12, while
    // first 20 ends at 20 and the loop never runs.
    const std::size_t end = first + std::min(count, total - std::min(first, total));
    for (std::size_t at = first; at < end;) {
        // Faces are numbered two to a cell, row by row. With 3 cells in a row, face 9 is in cell
        // 4, so i = 1, j = 1, and being odd it is that cell's second face.
        const std::size_t cell = at / 2;
        const int i = static_cast<int>(cell / cellsInRow);
        const int j = static_cast<int>(cell % cellsInRow);
        const Point a = relief.GetPoint(j, i);
        const Point b = relief.GetPoint(j + 1, i);
        const Point d = relief.GetPoint(j + 1, i + 1);
        const Point e = relief.GetPoint(j, i + 1);
        // A part may begin or end between a cell's two faces.
        if (at % 2 == 0) {
            faces.emplace_back(a, b, e, (b - a).Cross(e - a));
            ++at;
        }
        if (at < end) {
            faces.emplace_back(d, e, b, (e - d).Cross(b - d));
            ++at;
        }
    }
}

} // namespace bvView
