#include "commands/CMDSaveJob.h"

#include <memory>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/JobFile.h"
#include "bv/progress.h"
#include "commands/CMDOpenBvfFile.h"
#include "commands/FilePrompt.h"
#include "commands/PolledWorker.h"

JobSaveResult SaveJobToChosenFile(CBrenvikDoc* doc)
{
    const std::wstring path = SaveFileDialog(kJobFileWildcard);
    if (path.empty())
        return JobSaveResult::Cancelled;
    wxTheApp->Yield(true);
    bool saved = false;
    std::wstring why;
    // A big job takes a while to write: behind a progress whose Cancel leaves
    // the old file as it was.
    PolledRun run = RunBehindPopupProgress(wxGetTranslation("Saving Job").ToStdWstring(),
                                           [&](const std::shared_ptr<bv::progress>& progress) {
                                               saved = doc && SaveJobFile(*doc, path, why, progress);
                                           });
    // The file is in place once the work has ended: nothing is left to throw away.
    run.Close();
    if (run.failure)
        why = FailureText(run.failure);
    else if (!saved && run.cancelled)
        return JobSaveResult::Cancelled;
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
