#include "MenuRebuild.h"

namespace {

MenuRebuilder& Installed()
{
    static MenuRebuilder builder;
    return builder;
}

}  // namespace

void SetMenuRebuilder(MenuRebuilder builder) { Installed() = std::move(builder); }

void RebuildMenus()
{
    if (Installed())
        Installed()();
}
