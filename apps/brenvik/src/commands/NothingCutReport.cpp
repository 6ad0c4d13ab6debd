/*
 * Surveys once which enabled and selected operations cut nothing, then answers from that map when
 * warning the user or asking before a save. SurveyCuts has to run first, since the other functions
 * take its findings as given and look operations up by address. The calculation warnings cover the
 * whole job, while the save question concerns a single setup and defaults to No.
 */
#include "NothingCutReport.h"

#include <memory>
#include <vector>

#include "Brenvik.h"
#include "brenvik/Job.h"
#include "camlib/CamSetup.h"
#include "camlib/CutSurvey.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MachineOp.h"
#include "camlib/Translate.h"

namespace {

// One line per operation that cuts nothing; in a job of several setups each
// names its setup.
std::wstring Lines(const CJob& job, const std::vector<std::shared_ptr<cam_setup>>& setups,
                   const CutFindings& findings)
{
    std::wstring text;
    for (const auto& setup : setups)
        for (const auto& op : setup->GetOps()) {
            // The ticks are read again here, so an operation unticked since the survey is not
            // listed even though its finding remains. An empty finding means that it cuts.
            const auto found = findings.find(op.get());
            if (!op->IsEnabled() || !op->IsSelected() || found == findings.end() || found->second.empty())
                continue;
            text += L"\n";
            if (job.GetSetupCount() > 1)
                text += setup->GetDescription() + L" - ";
            text += op->GetDescription() + L": " + found->second;
        }
    return text;
}

// One cutting operation is enough. An operation without a finding does not count as cutting, so
// one ticked after the survey cannot answer for the setup.
bool Cuts(const cam_setup& setup, const CutFindings& findings)
{
    for (const auto& op : setup.GetOps()) {
        const auto found = findings.find(op.get());
        if (op->IsEnabled() && op->IsSelected() && found != findings.end() && found->second.empty())
            return true;
    }
    return false;
}

// Operations that would be written but for the inspect list's ticks.
bool AnyEnabledUnticked(const cam_setup& setup)
{
    for (const auto& op : setup.GetOps())
        if (op->IsEnabled() && !op->IsSelected())
            return true;
    return false;
}

}  // namespace

CutFindings SurveyCuts(const CJob& job)
{
    // The keys are plain pointers that own nothing, so findings belong to the operations that
    // existed at the survey and need making again when those are replaced.
    CutFindings findings;
    for (const auto& setup : job.GetSetups()) {
        const double top = StockTopZ(*setup);
        for (const auto& op : setup->GetOps())
            if (op->IsEnabled() && op->IsSelected())
                findings[op.get()] = WhyNothingIsCut(*op, top, !GetController().GetDisplayMM());
    }
    return findings;
}

void ReportOperationsCuttingNothing(const CJob& job, const CutFindings& findings)
{
    const std::wstring lines = Lines(job, job.GetSetups(), findings);
    if (!lines.empty())
        GetPlatform()->Warning(bv::Translate("These toolpaths cut nothing:") + lines);
}

void ReportOperationsMisfitting(const CJob& job, const CutFindings& findings)
{
    std::wstring lines;
    for (const auto& setup : job.GetSetups())
        for (const auto& op : setup->GetOps()) {
            const auto found = findings.find(op.get());
            if (found != findings.end() && !found->second.empty())
                continue;
            const std::wstring why = WhyCutsMisfit(*op, !GetController().GetDisplayMM());
            if (why.empty())
                continue;
            lines += L"\n";
            if (job.GetSetupCount() > 1)
                lines += setup->GetDescription() + L" - ";
            lines += op->GetDescription() + L": " + why;
        }
    if (!lines.empty())
        GetPlatform()->Warning(bv::Translate("These toolpaths do not fit the part:") + lines);
}

bool ConfirmSavingSetup(const CJob& job, int index, const CutFindings& findings)
{
    const std::shared_ptr<cam_setup> setup = job.GetSetup(index);
    // With no setup at this index there is nothing to ask about, and the answer is yes.
    if (!setup || Cuts(*setup, findings))
        return true;
    // Only this setup's operations are listed, yet Lines still puts the setup's name before each
    // when the job has several.
    std::wstring why = Lines(job, {setup}, findings);
    // No reasons means that no operation still enabled and ticked has a finding that says why. One
    // enabled but unticked operation is enough to blame the ticks; otherwise none is enabled.
    if (why.empty())
        why = L"\n" + (AnyEnabledUnticked(*setup) ? bv::Translate("Every operation is unticked in the list")
                                                   : bv::Translate("No machine operations enabled"));
    const std::wstring question = bv::Translate("The G-code would cut nothing:") + L" " +
                                  job.GetSetupName(index) + why + L"\n\n" + bv::Translate("Save it anyway?");
    // A file that cuts nothing is rarely wanted: Enter does not save it.
    return GetPlatform()->YesNoDefaultNo(question, bv::Translate("Warning"));
}
