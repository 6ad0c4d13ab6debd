#include "commands/CMDSaveJob.h"

#include <memory>

#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/JobFile.h"
#include "commands/CMDOpenBvfFile.h"
#include "commands/FilePrompt.h"

JobSaveResult SaveJobToChosenFile(CBrenvikDoc* doc)
{
    const std::wstring path = SaveFileDialog(kJobFileWildcard);
    if (path.empty())
        return JobSaveResult::Cancelled;
    wxTheApp->Yield(true);
    bool saved = false;
    std::wstring why;
    {
        wxBusyInfo busy(wxGetTranslation("Saving Job"));
        saved = doc && SaveJobFile(*doc, path, why);
    }
    if (!saved) {
        wxMessageBox(wxGetTranslation("Error saving job.\n") + wxString(why), wxGetTranslation("Save Job"),
                     wxOK | wxCENTRE);
        return JobSaveResult::Failed;
    }
    doc->MarkUnchanged();
    return JobSaveResult::Saved;
}

bool CCMDSaveJob::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    return SaveJobToChosenFile(doc) != JobSaveResult::Failed;
}
