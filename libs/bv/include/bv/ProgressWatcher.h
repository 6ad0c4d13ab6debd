#pragma once
// The body of a diagnostic thread that watches one progress tree and logs
// when nothing in it stepped or polled for a whole interval.
#include <memory>

namespace bv {

class progress;

// Returns when the watched object is gone or done. The interval (in
// milliseconds) is at least 10; the watcher looks ten times per interval.
void ProgressWatcher(std::weak_ptr<progress> watched, int intervalMs);

} // namespace bv
