#include "commands/CMDSaveJob.h"

#include <memory>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/JobFile.h"
#include "bv/platform/ReplacingFile.h"
#include "bv/progress.h"
#include "camlib/Translate.h"
#include "commands/CMDOpenBvfFile.h"
#include "commands/FilePrompt.h"
#include "commands/PolledWorker.h"

JobSaveResult SaveJobToChosenFile(CBrenvikDoc* doc)
{
    const std::wstring path = SaveFileDialog(kJobFileWildcard);
    if (path.empty())
        return JobSaveResult::Cancelled;
    wxTheApp->Yield(true);
    bv::ReplacingFile file;
    bool written = false;
    std::wstring why;
    // A big job takes a while to write: the whole file is written and synced
    // beside the old one on a worker, behind a progress whose Cancel leaves
    // the old file as it was.
    PolledRun run = RunBehindPopupProgress(wxGetTranslation("Saving Job").ToStdWstring(),
                                           [&](const std::shared_ptr<bv::progress>& progress) {
                                               written = doc && WriteJobFileAside(*doc, path, file, why, progress);
                                           });
    // Only past the window's last answer does the file take the old one's
    // place, the window's Cancel gone and the window saying so: a Cancel
    // heard until then drops the new file.
    bool saved = false;
    if (written && run.Take([&] { saved = file.Commit(); }) && !saved)
        why = bv::Translate("The file could not be written.");
    run.Close();
    file.Discard();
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
