// Where a new progress tree is noted; the shipped program notes nothing.

#include "bv/progress.h"

namespace bv {

// Weak: a test program links a definition of its own
// (bv/testing/ProgressRootHook.h), which the linker takes in its place.
__attribute__((weak)) void NoteNewRoot(const std::shared_ptr<progress>& root) { (void)root; }

} // namespace bv
