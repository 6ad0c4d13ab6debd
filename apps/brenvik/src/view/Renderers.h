#pragma once
// Keeps the document's model and job in the id-named display objects. The
// model's objects are rebuilt only when the geometry or its change count
// changes; the job's small objects are rebuilt every frame. GUI thread only,
// inside a frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bv/Primitives.h"

class CGeometry;
class CJob;
class bvReliefModel;

// The view's own relief triangulation (two triangles per grid cell, unsimplified)
// lives in this namespace, apart from the adaptive one of the relief tools.
namespace bvView {

void DrawModel(const std::shared_ptr<CGeometry>& geometry);
void DrawJob(const std::shared_ptr<CJob>& job, bool interacting);
// Appends two triangles per grid cell; a grid of one row or column, or none, adds nothing.
void TriangulateRelief(const bvReliefModel& relief, std::vector<CFace2>& faces);

// Whether the context offers buffer objects; the scene engine's answer unless
// replaced (tests run without a context).
void SetBufferObjectsProbe(std::function<bool()> probe);

// The display objects the renderers keep, for checks.
std::vector<std::uint32_t> GetModelIds();
std::vector<std::uint32_t> GetPlateIds();
std::vector<std::uint32_t> GetJobIds();

} // namespace bvView
