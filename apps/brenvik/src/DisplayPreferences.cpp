/*
 * Reads and writes two display switches under fixed preference keys; each getter starts from the
 * value it returns if GetBool leaves it unchanged.
 */
#include "DisplayPreferences.h"

#include "Preferences.h"

bool GetDisplayMM()
{
    bool mm = false;
    GetPrefs().GetBool("DisplayMM", mm);
    return mm;
}

void SetDisplayMM(bool mm) { GetPrefs().SetBool("DisplayMM", mm); }

bool GetDisplayThickLines()
{
    bool thick = true;
    GetPrefs().GetBool("DisplayThickLines", thick);
    return thick;
}

void SetDisplayThickLines(bool thick) { GetPrefs().SetBool("DisplayThickLines", thick); }
