/*
 * Tests whether the user's folder accepts files by opening one there, and warns in the log and in
 * a message box when it does not. A failure does not stop the program; the caller gets false.
 */
#include "UserFolderCheck.h"

#include <spdlog/spdlog.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "PrintfTranslation.h"
#include "bv/platform/ReplacingFile.h"
#include "bv/str.h"

namespace {

// A file that cannot be created here would fail at every save.
bool CanSaveIn(const std::wstring& dir)
{
    bv::ReplacingFile probe;
    // The name is appended as is, so dir must end with a separator; "/data/cfg" would probe
    // "/data/cfgconfig.json". The probe is discarded whether or not it opened.
    const bool ok = probe.Open(ToUtf8(dir) + "config.json");
    probe.Discard();
    return ok;
}

}  // namespace

bool CheckUserFolder(const std::wstring& dir)
{
    if (CanSaveIn(dir))
        return true;
    spdlog::error("The user folder {} cannot be made or written; nothing will be saved", ToUtf8(dir));
    wxMessageBox(wxString::Format(TranslatePrintf("The folder for your settings, machines and tools\n%s\n"
                                                  "cannot be made or written.\n\n"
                                                  "Brenvik goes on with the default settings, and the changes "
                                                  "you make will not be kept."),
                                  wxString(dir)),
                 wxGetTranslation("Settings"), wxOK | wxCENTRE | wxICON_WARNING, nullptr);
    return false;
}
