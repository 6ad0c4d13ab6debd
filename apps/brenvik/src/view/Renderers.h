#pragma once
// Keeps the document's model and job in the id-named display objects. The
// model's objects are rebuilt only when the geometry or its change count
// changes; the job's small objects are rebuilt every frame. A model's mesh
// not offered made ahead has its vertex data made by the frames that draw
// it, a part at a time, reading the model on the GUI thread. GUI thread
// only, inside a frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bv/Primitives.h"

class CGeometry;
class CJob;
class bvReliefModel;
namespace bv {
class progress;
}

// The view's own relief triangulation (two triangles per grid cell, unsimplified)
// lives in this namespace, apart from the adaptive one of the relief tools.
namespace bvView {

void DrawModel(const std::shared_ptr<CGeometry>& geometry);
void DrawJob(const std::shared_ptr<CJob>& job, bool interacting);
// Appends two triangles per grid cell; a grid of one row or column, or none, adds nothing.
// `eachRow`, when given, is called before every row of cells; it may throw to stop.
void TriangulateRelief(const bvReliefModel& relief, std::vector<CFace2>& faces,
                       const std::function<void()>& eachRow = {});
// Appends the faces [first, first + count) of those TriangulateRelief gives,
// those past its end left out.
void TriangulateReliefPart(const bvReliefModel& relief, std::size_t first, std::size_t count,
                           std::vector<CFace2>& faces);

// What the view draws of a model, made before the document takes the model so
// that the change itself is short: the meshes' vertex data, then their buffer
// objects. Whatever of it is not drawn is freed with it.
class PreparedModel;
// Any thread: the vertex data of the model's meshes, the progress showing the
// fraction made; its Cancel stops it by the progress's exception.
std::shared_ptr<PreparedModel> PrepareModel(const std::shared_ptr<CGeometry>& geometry, bv::progress& progress);
// GUI thread, the view's context current: copies the vertex data into buffer
// objects a part at a time, `between` as object_table::Upload's. False when
// it answered false; what was copied is then freed.
bool UploadPreparedModel(PreparedModel& prepared, const std::function<bool(double)>& between);
// GUI thread: the next DrawModel that builds the prepared geometry takes its
// meshes from `prepared`; a draw of any other geometry drops it.
void OfferPreparedModel(std::shared_ptr<PreparedModel> prepared);
// Whether DrawModel builds display objects: the view's context has buffer objects.
bool ModelsAreDrawn();

// Whether the context offers buffer objects; the scene engine's answer unless
// replaced (tests run without a context).
void SetBufferObjectsProbe(std::function<bool()> probe);

// The display objects the renderers keep, for checks.
// The document's objects leave the table with the view that drew them, and
// the next view draws them afresh: the program has one view, and a process
// that makes another after it (as the tests do) would otherwise keep the
// first one's.
void ForgetDrawnDocument();

std::vector<std::uint32_t> GetModelIds();
std::vector<std::uint32_t> GetPlateIds();
std::vector<std::uint32_t> GetJobIds();

} // namespace bvView
