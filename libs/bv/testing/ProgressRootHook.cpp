// The note of a new progress tree with the tests' hook: linked into a
// program, this definition stands in for the library's (a weak one).

#include "bv/testing/ProgressRootHook.h"

#include <mutex>
#include <utility>

namespace bv {

namespace {

struct Installed {
    std::mutex lock;
    std::shared_ptr<const new_root_hook> hook;
};

Installed& TheHook()
{
    static Installed installed;
    return installed;
}

}  // namespace

void SetWhenAProgressIsMade(new_root_hook hook)
{
    std::shared_ptr<const new_root_hook> next;
    if (hook)
        next = std::make_shared<const new_root_hook>(std::move(hook));
    std::lock_guard<std::mutex> guard(TheHook().lock);
    TheHook().hook.swap(next);
}

void NoteNewRoot(const std::shared_ptr<progress>& root)
{
    std::shared_ptr<const new_root_hook> hook;
    {
        std::lock_guard<std::mutex> guard(TheHook().lock);
        hook = TheHook().hook;
    }
    if (hook)
        (*hook)(root);
}

} // namespace bv
