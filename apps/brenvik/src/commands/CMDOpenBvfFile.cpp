#include "commands/CMDOpenBvfFile.h"

#include <wx/intl.h>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/JobFile.h"
#include "bv/json.h"
#include "camlib/GuiPlatform.h"
#include "commands/FilePrompt.h"
#include "commands/ImportWindow.h"
#include "commands/UnsavedChanges.h"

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
    JobFileReport report;
    if (!LoadJobFile(*doc, path, report)) {
        // The loader changed nothing; the user learns which file and why.
        std::wstring text = wxGetTranslation("Error opening job file:").ToStdWstring() + L"\n" + path;
        if (!report.error.empty())
            text += L"\n" + report.error;
        GetPlatform()->Error(text);
        return false;
    }
    NotifyFileLoaded();
    FinishDocumentChange(path);
    doc->MarkUnchanged();
    PostViewFit();
    return true;
}
