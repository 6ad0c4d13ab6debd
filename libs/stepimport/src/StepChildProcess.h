#pragma once
// The import runs in a process of its own while the calling thread answers
// its progress. The library works for seconds without a look at its break
// flag (it turns a large file's lexed records into entities in one go, heals
// a face with thousands of holes in one go, meshes a large face in rounds),
// and a failed allocation deep inside it can leave its state corrupt. A
// process can be ended at once whatever it is doing, gives all its memory
// back as it ends, and takes a crash with it: a Cancel ends the import's
// work before the import returns, and nothing of it runs on.

#include <cstddef>
#include <functional>
#include <string>

#include "stepimport/StepImport.h"

class CPolygonModel2;

// How often the caller is asked while the import runs.
constexpr int kStepProgressIntervalMs = 50;

// Imports the file in a child process into `model` (objects added only when
// the result is Loaded). `progress` is called on this thread at the start,
// every interval while the child works and once at the end, with 1; its no
// ends the child and the import returns Cancelled. The child is ended too
// when it holds more memory than this computer has left for it, and the
// import is refused naming the amount; a child that fails on its own is
// reported as Broken, or as TooLarge when it ran out of memory. The child has
// ended by the time this returns (or throws what `progress` threw).
StepImportResult ImportStepInChildProcess(const std::string& path, std::size_t maxTriangles, CPolygonModel2& model,
                                          const std::function<bool(StepImportPhase, double)>& progress);
