#include "camlib/GuiPlatform.h"

#include <atomic>

#include "camlib/NullPlatform.h"

namespace {

// Atomic although the one registration happens on the GUI thread at start-up:
// readers on other threads then never see a torn or stale pointer.
std::atomic<GuiPlatform*> registered{nullptr};

GuiPlatform& ConsolePlatform()
{
    static NullPlatform console;
    return console;
}

}  // namespace

GuiPlatform* GetPlatform()
{
    GuiPlatform* p = registered.load();
    return p ? p : &ConsolePlatform();
}

bool SetPlatform(GuiPlatform* platform)
{
    if (platform == nullptr)
        return registered.load() == nullptr;
    GuiPlatform* none = nullptr;
    return registered.compare_exchange_strong(none, platform);
}
