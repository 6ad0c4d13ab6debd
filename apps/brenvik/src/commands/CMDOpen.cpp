/*
 * Settles on one path, from the "filename" argument or a prompt, and passes it to
 * DispatchOpenFile; true means only that the dispatcher answered Queued.
 */
#include "commands/CMDOpen.h"

#include <wx/app.h>
#include <wx/intl.h>

#include "CommandTable.h"
#include "bv/json.h"
#include "commands/FileDispatch.h"
#include "commands/FilePrompt.h"

std::wstring OpenCommandWildcard()
{
    return wxGetTranslation("All Brenvik Files").ToStdWstring() +
           L"|*.bmp;*.jpg;*.jpeg;*.png;*.stl;*.step;*.dxf;*.svg;*.bvf"
           L"|STEP Files |*.step;*.stp"
           L"|Brenvik Files |*.bvf;*.bsf"
           L"|3D Files |*.stl"
           L"|2D Files |*.svg;*.dxf"
           L"|Image Files |*.bmp;*.jpg;*.png;";
}

bool CCMDOpen::Run(CBrenvik*, CBrenvikDoc*, json_value& args)
{
    std::wstring path;
    args.Get("filename").GetString(path);
    CCommandGuard guard(this);
    if (path.empty()) {
        path = OpenFileDialog(OpenCommandWildcard());
        if (path.empty())
            return false;
    }
    // Lets pending events run before the dispatch; true makes a yield inside another yield return
    // quietly instead of asserting.
    wxTheApp->Yield(true);
    return OpenFile(path);
}

bool CCMDOpen::OpenFile(const std::wstring& path)
{
    // When called from Run this is a second guard on the same command, so guards must nest.
    CCommandGuard guard(this);
    return DispatchOpenFile(path, false) == DispatchResult::Queued;
}

CCMDOpen& GetOpenCommand() { return static_cast<CCMDOpen&>(CommandObject<CCMDOpen>()); }
