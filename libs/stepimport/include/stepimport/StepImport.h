#pragma once
// STEP solids as polygon objects: the file is read and meshed through
// OpenCASCADE and every solid becomes one object of the model, in millimetres,
// placed where the file puts it and with its outside facing out.

#include <cstddef>
#include <functional>
#include <string>

class CPolygonModel2;

// Past this many triangles the import stops: each one costs about 50 bytes as
// it is converted and more again in the model, and the benchmark's real part
// meshes to a small fraction of it. It matches the binary STL facet limit.
constexpr std::size_t kStepMaxTriangles = 10'000'000;

// Past this much memory expected for meshing, the import is refused before the
// mesher starts. The largest part of the tests, a sphere 200 mm across (one
// face the mesher covers with 400,000 triangles), takes 250 MB; the limit
// leaves twice that for real parts, and no small file can ask for gigabytes.
constexpr std::size_t kStepMaxMeshBytes = std::size_t(512) << 20;

enum class StepImportStatus {
    Loaded,      // at least one object was added
    NoGeometry,  // nothing to add: not STEP, no shapes, no solids, or an error
    Cancelled,   // the progress callback asked to stop; the model is left as it was
    TooLarge,    // more than maxTriangles; the model is left as it was
    Broken,      // the library failed or faulted on the file; the model is left as it was
};

// Turns a fault inside OpenCASCADE (an access through a null handle that a
// malformed file leads it to) into a failure the import catches. Faults
// anywhere else still reach the handler installed before, so call this after
// the program's own crash handlers; ReadStep calls it too. Idempotent.
void InstallStepFaultHandling();

struct StepImportOptions {
    // Called on the calling thread with the fraction done (0 to 1): at the
    // start, about every 50 ms while the import runs, and at its end with 1.
    // Returning false cancels, and the import returns at once.
    std::function<bool(double)> progress;
    std::size_t maxTriangles = kStepMaxTriangles;
    std::size_t maxMeshBytes = kStepMaxMeshBytes;
};

// Adds one object per solid to the model; always true (an empty model tells
// the caller that nothing could be used).
bool ReadStep(const std::string& path, CPolygonModel2& model);

// The same with progress, cancel and the triangle cap. Objects are added only
// when the result is Loaded.
StepImportStatus ReadStep(const std::string& path, CPolygonModel2& model, const StepImportOptions& options);
