/*
 * Holds one process-wide store pointer, not owned here; while it is null, GetPrefs answers with a
 * static in-memory store.
 */
#include "Preferences.h"

namespace {

CPreferences*& InstalledPrefs()
{
    static CPreferences* store = nullptr;
    return store;
}

}  // namespace

CPreferences& GetPrefs()
{
    static MemoryPreferences fallback;
    CPreferences* store = InstalledPrefs();
    return store ? *store : fallback;
}

void SetPrefs(CPreferences* store) { InstalledPrefs() = store; }
