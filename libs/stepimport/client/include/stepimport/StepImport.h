#pragma once
// STEP solids as polygon objects: the file is read and meshed through
// OpenCASCADE in the worker program, and every solid becomes one object of the
// model, in millimetres, placed where the file puts it and with its outside
// facing out. This side of the import links no OpenCASCADE library.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class CPolygonModel2;

// Past this many triangles the import stops: it matches the binary STL facet
// limit, the most a model read from a file may have.
constexpr std::size_t kStepMaxTriangles = 10'000'000;

enum class StepImportStatus {
    Loaded,      // at least one object was added
    NoGeometry,  // nothing to add: not STEP, no shapes, no solids, or an error
    Cancelled,   // the progress callback asked to stop; the model is left as it was
    TooLarge,    // more than this computer's memory or maxTriangles; the model is left as it was
    Broken,      // the library failed or faulted on the file, or it holds values no shape can have
};

// The import's phases in their order. Healing runs inside the transfer of
// each part, so the two take turns.
enum class StepImportPhase {
    Reading,       // the file's text into entities
    Transferring,  // entities into shapes
    Healing,       // the shapes' faults mended
    Estimating,    // the memory the mesh will take, before any is spent
    Meshing,       // each solid meshed and converted to an object
};

// "Reading the file", "Healing shapes", ...: for a progress display.
const char* StepImportPhaseText(StepImportPhase phase);

struct StepImportOptions {
    // Called on the calling thread with the phase and the fraction of the
    // whole import done (0 to 1): at the start, about every 50 ms while the
    // import runs, and at its end with 1. Returning false cancels, and the
    // import returns at once.
    std::function<bool(StepImportPhase, double)> progress;
    std::size_t maxTriangles = kStepMaxTriangles;
};

struct StepImportResult {
    StepImportStatus status = StepImportStatus::NoGeometry;
    // Why, for TooLarge and Broken, in words for the user: "sphere.step needs
    // about 3.2 GB for its mesh; this computer has 2 GB."
    std::string message;
    // TooLarge because an allocation failed on the way, not by an estimate.
    bool outOfMemory = false;
    // The file's solids, and how many of them the mesher failed on or made no
    // triangle of: the model goes without those, even when it is Loaded.
    std::uint64_t solids = 0;
    std::uint64_t solidsLeftOut = 0;
};

// "1 of 5,000 solids could not be meshed and is left out.", or "are" for
// several; empty when no solid was left out.
std::string StepLeftOutText(const StepImportResult& result);

// Adds one object per solid to the model; always true (an empty model tells
// the caller that nothing could be used).
bool ReadStep(const std::string& path, CPolygonModel2& model);

// The same with progress, cancel and the triangle cap. Objects are added only
// when the result is Loaded. Before each costly phase the import asks whether
// this computer's memory holds what the phase will take (reading, from the
// file's size; meshing, from every face's kind and size) and refuses what it
// cannot, naming the amount.
StepImportResult ReadStep(const std::string& path, CPolygonModel2& model, const StepImportOptions& options);
