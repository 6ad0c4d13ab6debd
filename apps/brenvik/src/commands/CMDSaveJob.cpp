#include "commands/CMDSaveJob.h"

#include <memory>

#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "brenvik/JobFile.h"
#include "commands/CMDOpenBvfFile.h"
#include "commands/FilePrompt.h"

bool CCMDSaveJob::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const std::wstring path = SaveFileDialog(kJobFileWildcard);
    if (path.empty())
        return true;
    wxTheApp->Yield(true);
    bool saved = false;
    {
        wxBusyInfo busy(wxGetTranslation("Saving Job"));
        saved = doc && SaveJobFile(*doc, path);
    }
    if (!saved)
        wxMessageBox(wxGetTranslation("Error saving job.\n"), wxGetTranslation("Save Job"), wxOK | wxCENTRE);
    return saved;
}
