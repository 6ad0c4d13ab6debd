/*
 * Swaps a staged resource for an altered copy in wxWidgets' global resource registry, and the
 * destructor swaps it back.
 */
#include "damaged_resource.h"

#include <fstream>
#include <sstream>

#include <wx/xrc/xmlres.h>

#include "AppFolders.h"

DamagedResource::DamagedResource(const std::string& fileName, const std::string& controlName)
    : staged(wxString(GetImgDir()) + "/" + wxString::FromUTF8(fileName))
{
    std::ifstream in(staged.utf8_string());
    std::stringstream text;
    text << in.rdbuf();
    std::string damaged = text.str();
    // Both quotes are part of the match, so looking for ok does not hit name="okAll".
    const std::string control = "name=\"" + controlName + "\"";
    const auto at = damaged.find(control);
    if (at == std::string::npos)
        return;
    damaged.replace(at, control.size(), "name=\"" + controlName + "Gone\"");
    copy = folder.Write(fileName, damaged);
    // Named as start-up loaded it, so it can be unloaded.
    wxXmlResource::Get()->Unload(staged);
    loaded = wxXmlResource::Get()->Load(wxString::FromUTF8(copy));
}

DamagedResource::~DamagedResource()
{
    // The constructor's early return leaves copy empty with the staged file still loaded, so
    // nothing needs restoring.
    if (copy.empty())
        return;
    wxXmlResource::Get()->Unload(wxString::FromUTF8(copy));
    wxXmlResource::Get()->Load(staged);
}
