#include "ViewSwitchHooks.h"

#include <utility>

namespace {
ViewSwitchHooks& Installed()
{
    static ViewSwitchHooks hooks;
    return hooks;
}
}  // namespace

void SetViewSwitchHooks(ViewSwitchHooks hooks) { Installed() = std::move(hooks); }

void SetShowFullProgramZeroInView(bool full)
{
    if (Installed().setShowFullProgramZero)
        Installed().setShowFullProgramZero(full);
}

void RefreshViewIfShown()
{
    if (Installed().refreshView)
        Installed().refreshView();
}
