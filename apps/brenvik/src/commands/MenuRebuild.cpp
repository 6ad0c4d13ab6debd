/*
 * Holds one program-wide callback and calls it on request, doing nothing while it is empty.
 */
#include "MenuRebuild.h"

namespace {

MenuRebuilder& InstalledMenuRebuild()
{
    static MenuRebuilder builder;
    return builder;
}

}  // namespace

void SetMenuRebuilder(MenuRebuilder builder) { InstalledMenuRebuild() = std::move(builder); }

void RebuildMenus()
{
    if (InstalledMenuRebuild())
        InstalledMenuRebuild()();
}
