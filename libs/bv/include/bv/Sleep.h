#pragma once
// Pauses the calling thread. Poll loops that wait on a worker use it between
// looks at the worker's progress.

namespace bv {

// At least that many milliseconds; 0 or less returns at once.
void Sleep(int milliseconds);

} // namespace bv
