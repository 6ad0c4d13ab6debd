#include "Preferences.h"

namespace {

CPreferences*& Installed()
{
    static CPreferences* store = nullptr;
    return store;
}

}  // namespace

CPreferences& GetPrefs()
{
    static MemoryPreferences fallback;
    CPreferences* store = Installed();
    return store ? *store : fallback;
}

void SetPrefs(CPreferences* store) { Installed() = store; }
