#pragma once
// The import runs in the worker program while the calling thread answers
// its progress. The library works for seconds without a look at its break
// flag (it turns a large file's lexed records into entities in one go, heals
// a face with thousands of holes in one go, meshes a large face in rounds),
// and a failed allocation deep inside it can leave its state corrupt. A
// program can be ended at once whatever it is doing, gives all its memory
// back as it ends, and takes a crash with it: a Cancel ends the import's
// work before the import returns, and nothing of it runs on.

#include <cstddef>
#include <functional>
#include <string>

#include "stepimport/StepImport.h"

class CPolygonModel2;

// Imports the file in the worker program into `model` (objects added only when
// the result is Loaded). `progress` is called on this thread at the start,
// every interval while the worker works and once at the end, with 1; its no
// ends the worker and the import returns Cancelled. The worker is ended too
// when it and the solids gathered from it hold more memory than this
// computer has left for them, and the import is refused naming the amount; a
// worker that runs out of memory is reported as TooLarge, one that crashes
// as Broken. A worker that sends what no import sends, ends without an
// answer, is ended from outside, cannot be started or is lost is Broken too,
// its message saying which, never blaming the file. The worker has ended by the time this
// returns (or throws what `progress` threw).
StepImportResult ImportStepInWorker(const std::string& path, std::size_t maxTriangles, CPolygonModel2& model,
                                    const std::function<bool(StepImportPhase, double)>& progress);
