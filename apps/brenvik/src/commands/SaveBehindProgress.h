#pragma once
// A file that takes seconds to make is made and sealed beside its target on a
// worker, behind a progress window whose Cancel keeps the old file until the
// window's last answer; then the window takes its Cancel away, says it is
// finishing, and the file goes in.

#include <functional>
#include <memory>
#include <string>

namespace bv {
class progress;
}

struct SavedBehindProgress {
    bool saved = false;
    // The user pressed Cancel: nothing to tell.
    bool cancelled = false;
    // What the work ran into (memory), empty when it returned.
    std::wstring why;
};

// `write` runs on the worker and makes the file beside its target, sealed, true
// when it did; `place` puts it in place on the GUI thread, true when it went in.
// The caller drops an unplaced file (its writer's Discard or destructor).
SavedBehindProgress SaveBehindProgress(const std::wstring& title,
                                       const std::function<bool(const std::shared_ptr<bv::progress>&)>& write,
                                       const std::function<bool()>& place);
