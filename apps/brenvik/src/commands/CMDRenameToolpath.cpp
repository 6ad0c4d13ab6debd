/*
 * Prompts for a new name for the operation whose uuid arrives in the arguments, then writes it to
 * each operation in the job's setups that carries this uuid.
 */
#include "CMDRenameToolpath.h"

#include <wx/intl.h>

#include "ToolpathCommandFlow.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "bv/json.h"
#include "camlib/CamSetup.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MachineOp.h"

bool CCMDRenameToolpath::Run(CBrenvik*, CBrenvikDoc* doc, json_value& args)
{
    CCommandGuard guard(this);
    const std::string uuid = ArgumentUuid(args);
    // No uuid means nothing to rename, which counts as success; only a uuid that finds no
    // operation raises the error.
    if (uuid.empty())
        return true;
    std::shared_ptr<CJob> job = doc ? doc->GetJob() : nullptr;
    std::shared_ptr<CMachineOp> op = FindMachineOp(job, uuid);
    if (!op) {
        GetPlatform()->Error(wxGetTranslation("Toolpath not found").ToStdWstring());
        return false;
    }
    // Starts as the current description, and is written only after the prompt was accepted.
    std::wstring name = op->GetDescription();
    if (!GetPlatform()->GetText(wxGetTranslation("Enter new toolpath name").ToStdWstring(), name))
        return true;
    // Further setups hold copies under the same uuid; each posts its own name.
    for (const auto& setup : job->GetSetups())
        for (const auto& copy : setup->GetOps())
            if (copy->GetUUID() == uuid)
                copy->SetDescription(name);
    return true;
}
