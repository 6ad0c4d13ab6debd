#include "commands/CMDOpenBvfFile.h"

#include <wx/intl.h>

#include "Brenvik.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/JobFile.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/GuiPlatform.h"
#include "commands/FilePrompt.h"
#include "commands/ImportWindow.h"
#include "commands/OpenedModel.h"
#include "commands/PolledWorker.h"
#include "commands/UnsavedChanges.h"

namespace {

// What the reading refused or left out, as the user reads it once the job is
// open: the first few notices, and how many more there were.
std::wstring OpenNotices(const std::vector<std::wstring>& warnings)
{
    constexpr std::size_t kShown = 12;
    std::wstring text = wxGetTranslation("The job was opened with these changes:").ToStdWstring();
    for (std::size_t i = 0; i < warnings.size() && i < kShown; ++i)
        text += L"\n" + warnings[i];
    if (warnings.size() > kShown)
        text += L"\n" + wxString::Format(wxGetTranslation("... and %d more."), static_cast<int>(warnings.size() - kShown)).ToStdWstring();
    return text;
}

}  // namespace

bool CCMDOpenBvfFile::Run(CBrenvik*, CBrenvikDoc* doc, json_value& args)
{
    CCommandGuard guard(this);
    if (!doc)
        return false;
    std::wstring path;
    args.Get("filename").GetString(path);
    if (path.empty())
        path = OpenFileDialog(kJobFileWildcard);
    if (path.empty() || !MayDiscardDocument(doc))
        return false;
    // Read and checked behind a progress whose Cancel leaves the document as
    // it was; only what was read whole is applied, here on the GUI thread.
    JobFileReport report;
    report.inch = !GetController().GetDisplayMM();
    JobFileRead read;
    bool wasRead = false;
    PolledRun run = RunBehindPopupProgress(wxGetTranslation("Opening Job").ToStdWstring(),
                                                 [&](const std::shared_ptr<bv::progress>& progress) {
                                                     wasRead = ReadJobFile(*doc, path, read, report, progress);
                                                 },
                                                 kModelWorkShare);
    // A Cancel the user pressed holds even when the reading ended first.
    if (run.cancelled || (!run.failure && report.cancelled))
        return false;
    if (run.failure)
        report.error = FailureText(run.failure);
    if (!wasRead) {
        if (!run.Take())
            return false;
        // The loader changed nothing; the user learns which file and why.
        std::wstring text = wxGetTranslation("Error opening job file:").ToStdWstring() + L"\n" + path;
        if (!report.error.empty())
            text += L"\n" + report.error;
        GetPlatform()->Error(text);
        return false;
    }
    OpenedView view;
    if (!run.Take(
            [&] {
                view.Offer();
                ApplyJobFile(*doc, read);
                NotifyFileLoaded();
                FinishDocumentChange(path);
                doc->MarkUnchanged();
            },
            view.Step(read.Model())))
        return false;
    PostViewFit();
    if (!report.warnings.empty())
        GetPlatform()->Warning(OpenNotices(report.warnings));
    return true;
}
