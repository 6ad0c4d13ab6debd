#include "view/Renderers.h"

#include <map>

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
#include "view/ProgramZeroMarker.h"
#include "view/Scene2.h"
#include "view/SceneDrawing.h"
#include "view/SceneShapes.h"

namespace bvView {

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

// The prepared mesh of the source, or one made now of its faces.
std::uint32_t AddModelMesh(scene2::object_table& table, PreparedModel* prepared, const void* source,
                           const std::vector<CFace2>& faces)
{
    scene2::mesh_data data;
    if (!prepared || !prepared->Take(source, data))
        data = scene2::MakeMeshData(faces);
    return table.AddPreparedMesh(std::move(data), GLColor::Gold);
}

void DrawPolygonModel(scene2::object_table& table, const CPolygonModel2& model, PreparedModel* prepared)
{
    for (int i = 0; i < model.GetObjectCount(); ++i) {
        const std::shared_ptr<bvPolygonObject> object = model.GetObject(i);
        modelIds.push_back(AddModelMesh(table, prepared, object.get(), object->Triangles()));
        std::vector<CPolylinef> edges;
        object->AppendEdgePolylines(edges);
        if (edges.empty())
            continue;
        const std::uint32_t id = table.AddPolylines(edges, GLColor::DarkGrey);
        modelIds.push_back(id);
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
    hasLastGeometry = geometry != nullptr;
    lastCounterId = geometry ? count.GetId() : 0;
    lastChangeCount = geometry ? count.GetCount() : -1;
    // Offered for one change of the document: taken by this draw, whatever it draws.
    std::shared_ptr<PreparedModel> prepared = std::move(offeredModel);
    offeredModel.reset();
    if (prepared && (prepared->geometry.lock() != geometry || prepared->counterId != lastCounterId ||
                     prepared->changeCount != lastChangeCount))
        prepared.reset();
    if (!geometry)
        return;
    if (const auto* model = dynamic_cast<const CPolygonModel2*>(geometry.get())) {
        DrawPolygonModel(table, *model, prepared.get());
    } else if (const auto* relief = dynamic_cast<const bvReliefModel*>(geometry.get())) {
        std::vector<CFace2> faces;
        if (!prepared || !prepared->meshes.count(relief))
            TriangulateRelief(*relief, faces);
        modelIds.push_back(AddModelMesh(table, prepared.get(), relief, faces));
    }
    DrawPlate(table, *geometry);
}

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
        sources.emplace_back(relief, &reliefFaces);
    }
    std::size_t total = 0, before = 0;
    for (const auto& source : sources)
        total += source.second->size();
    for (const auto& source : sources) {
        progress.CheckCancel();
        prepared->meshes[source.first] = scene2::MakeMeshData(*source.second, [&](std::size_t done) {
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
            return between(total ? (double(before) + fraction * double(size)) / double(total) : 1.0);
        });
        if (!copied) {
            for (auto& made : prepared.meshes)
                scene2::object_table::Get().Release(made.second);
            return false;
        }
        before += size;
    }
    return true;
}

void OfferPreparedModel(std::shared_ptr<PreparedModel> prepared) { offeredModel = std::move(prepared); }

bool ModelsAreDrawn() { return BuffersAvailable(); }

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
    faces.reserve(faces.size() + 2 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int i = 0; i + 1 < h; ++i) {
        if (eachRow)
            eachRow();
        for (int j = 0; j + 1 < w; ++j) {
            const Point a = relief.GetPoint(j, i);
            const Point b = relief.GetPoint(j + 1, i);
            const Point d = relief.GetPoint(j + 1, i + 1);
            const Point e = relief.GetPoint(j, i + 1);
            faces.emplace_back(a, b, e, (b - a).Cross(e - a));
            faces.emplace_back(d, e, b, (e - d).Cross(b - d));
        }
    }
}

} // namespace bvView
