#include "app_test_support.h"

#include "camlib/GuiPlatform.h"

ScriptedPlatform& ScriptedPlatform::Get()
{
    static ScriptedPlatform platform;
    static const bool registered = SetPlatform(&platform);
    (void)registered;
    return platform;
}
