#pragma once
// For tests alone: every progress tree made (progress::Create), told to the
// test as it is made, in the thread that makes it, so that a test can set its
// hook and act from the working thread at an exact point of work it cannot
// reach otherwise. A program that links bv_polled_bar_end_hook takes this
// in place of the library's note, which does nothing.
#include <functional>
#include <memory>

#include "bv/progress.h"

namespace bv {

using new_root_hook = std::function<void(const std::shared_ptr<progress>&)>;

// Sets (or with an empty one, clears) the hook; safe while trees are made on
// other threads, which may still be calling the hook set before.
void SetWhenAProgressIsMade(new_root_hook hook);

} // namespace bv
