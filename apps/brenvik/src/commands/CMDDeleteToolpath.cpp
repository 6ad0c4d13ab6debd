/*
 * Deletes one operation or all of them, depending on whether the arguments name one, and asks
 * before either. Answering No still counts as a completed command; only a missing job or an
 * unknown UUID makes Run return false.
 */
#include "CMDDeleteToolpath.h"

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <wx/intl.h>

#include "ToolpathCommandFlow.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "bv/json.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MachineOp.h"
#include "../TrText.h"

namespace {

// A translation whose placeholders do not match the English text would throw in
// the formatter; the English text is used then.
std::wstring DeleteOneQuestion(const std::wstring& name)
{
    constexpr const char* kEnglish = "Are you sure you want to delete '{}'?  This cannot be undone.";
    try {
        return fmt::format(fmt::runtime(Tr(kEnglish)), name);
    } catch (const fmt::format_error&) {
        // The fallback widens the text character by character, which is enough because the English
        // text is plain ASCII.
        return fmt::format(fmt::runtime(std::wstring(kEnglish, kEnglish + std::char_traits<char>::length(kEnglish))),
                           name);
    }
}

}  // namespace

bool CCMDDeleteToolpath::Run(CBrenvik*, CBrenvikDoc* doc, json_value& args)
{
    CCommandGuard guard(this);
    const std::string uuid = ArgumentUuid(args);
    std::shared_ptr<CJob> job = doc->GetJob();
    if (!job)
        return false;
    // Only an empty UUID means all operations. One that matches no operation is reported below and
    // must never fall through to this branch.
    if (uuid.empty()) {
        if (GetPlatform()->YesNo(Tr("Are you sure you want to delete all toolpaths?  This cannot be undone."),
                                 Tr("Confirm")))
            job->ClearMachineOps();
        return true;
    }
    std::shared_ptr<CMachineOp> op = FindMachineOp(job, uuid);
    if (!op) {
        GetPlatform()->Error(Tr("Toolpath not found"));
        return false;
    }
    if (GetPlatform()->YesNo(DeleteOneQuestion(op->GetDescription()), Tr("Confirm")))
        job->RemoveMachineOp(op);
    return true;
}
