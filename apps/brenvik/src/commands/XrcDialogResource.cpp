#include "XrcDialogResource.h"

#include <spdlog/spdlog.h>
#include <wx/log.h>

#include "AppFolders.h"

bool LoadXrcDialog(wxDialog* dialog, const char* resourceName, const char* fileName)
{
    wxXmlResource* resources = wxXmlResource::Get();
    {
        // A resource not loaded yet is an expected miss here, not an error box.
        wxLogNull quiet;
        if (resources->LoadDialog(dialog, nullptr, resourceName))
            return true;
    }
    resources->InitAllHandlers();
    const wxString file = wxString(GetImgDir()) + "/" + fileName;
    if (resources->Load(file) && resources->LoadDialog(dialog, nullptr, resourceName))
        return true;
    spdlog::error("The dialog resource {} could not be loaded from {}", resourceName, file.utf8_string());
    return false;
}
