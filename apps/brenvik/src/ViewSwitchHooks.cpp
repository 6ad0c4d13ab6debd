/*
 * Keeps one set of view hooks in a function-local static; installing replaces the whole set, and a
 * call does nothing while its hook is empty.
 */
#include "ViewSwitchHooks.h"

#include <utility>

namespace {
ViewSwitchHooks& InstalledHooks()
{
    static ViewSwitchHooks hooks;
    return hooks;
}
}  // namespace

void SetViewSwitchHooks(ViewSwitchHooks hooks) { InstalledHooks() = std::move(hooks); }

void SetShowFullProgramZeroInView(bool full)
{
    if (InstalledHooks().setShowFullProgramZero)
        InstalledHooks().setShowFullProgramZero(full);
}

void RefreshViewIfShown()
{
    if (InstalledHooks().refreshView)
        InstalledHooks().refreshView();
}
