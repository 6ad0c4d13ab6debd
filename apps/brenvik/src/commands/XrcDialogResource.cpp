#include "XrcDialogResource.h"

#include <filesystem>

#include <spdlog/spdlog.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "AppFolders.h"
#include "bv/platform/FsPath.h"

bool LoadXrcDialog(wxDialog* dialog, const char* resourceName, const char* fileName, wxWindow* parent)
{
    wxXmlResource* resources = wxXmlResource::Get();
    {
        // A resource not loaded yet is an expected miss here, not an error box.
        wxLogNull quiet;
        if (resources->LoadDialog(dialog, parent, resourceName))
            return true;
    }
    resources->InitAllHandlers();
    const wxString file = wxString(GetImgDir()) + "/" + fileName;
    {
        // The caller tells the user in its own words (XrcLoadProblem). The
        // toolkit's loader trips over a folder that is not there: it is only
        // given a file that is.
        wxLogNull quiet;
        if (wxFileName::FileExists(file) && resources->Load(file) && resources->LoadDialog(dialog, parent, resourceName))
            return true;
    }
    spdlog::error("The dialog resource {} could not be loaded from {}", resourceName, file.utf8_string());
    return false;
}

std::wstring XrcLoadProblem(const char* resourceName, const char* fileName)
{
    const std::wstring folder = GetImgDir();
    std::error_code ec;
    wxString why;
    if (!std::filesystem::is_directory(FsPath(folder), ec))
        why = wxString::Format(wxGetTranslation("the folder %s does not exist"), wxString(folder));
    else if (!std::filesystem::is_regular_file(FsPath(folder + wxString(fileName).ToStdWstring()), ec))
        why = wxString::Format(wxGetTranslation("the file %s is missing from %s"), fileName, wxString(folder));
    else
        why = wxString::Format(wxGetTranslation("the file %s%s could not be read or does not hold it"),
                               wxString(folder), fileName);
    return wxString::Format(wxGetTranslation("The dialog resource \"%s\" could not be loaded: %s."), resourceName,
                            why)
        .ToStdWstring();
}
