/*
 * Turns the document's material, geometry and job into the words for the setup rows.
 * ComputeSetupRowTexts fills one struct in a single pass: first the texts that can do without a
 * job, then either fixed defaults or values read from the job. Lengths go through
 * FormatPanelLength and counts through DefinedOrEdit.
 */
#include "JobPanelTexts.h"

#include "ProgramZeroPlace.h"

#include <fmt/format.h>
#include <wx/intl.h>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/str.h"
#include "TrText.h"
#include "gui/TypedNumber.h"

namespace {

std::wstring DefinedOrEdit(std::size_t count)
{
    // Zero reads "Edit" while 3 reads "3 Defined"; the space comes from the format string.
    if (count == 0)
        return Tr("Edit");
    return ToWide(fmt::format("{} ", count)) + Tr("Defined");
}

}  // namespace

std::wstring FormatPanelLength(double mm, bool displayMM)
{
    // 25.4 mm gives "1.0000 in".
    const double value = displayMM ? mm : mm / 25.4;
    // In the user's decimal convention, as the dialogs show the same values.
    return InUserDecimals(ToWide(fmt::format("{:0.4f}", value))) + (displayMM ? L" mm" : L" in");
}

std::wstring ProgramZeroText(const std::shared_ptr<CJob>& job, int setup)
{
    const std::wstring place = job ? ProgramZeroPlace(*job, setup) : std::wstring();
    return place.empty() ? Tr("Edit") : L" (" + place + L")";
}

SetupRowTexts ComputeSetupRowTexts(CBrenvikDoc& doc, bool displayMM)
{
    SetupRowTexts t;
    const auto job = doc.GetJob();
    const MaterialDefinition material = doc.GetMaterial();
    t.rotateScale = Tr("Edit");
    t.material = ToWide(material.group) + L" - " + ToWide(material.name);
    t.stock = Tr("Edit");
    t.programZero = ProgramZeroText(job);
    t.showBottomZero = job && job->GetSetupCount() == 2;
    t.bottomZero = t.showBottomZero ? ProgramZeroText(job, 1) : Tr("Edit");

    const auto polygonModel = std::dynamic_pointer_cast<CPolygonModel2>(doc.GetGeometry());
    t.showSupports = t.showJobType = polygonModel != nullptr;
    if (polygonModel)
        t.supports = DefinedOrEdit(static_cast<std::size_t>(polygonModel->GetSupportCount()));

    // With no job the lengths read as zero, and the early return keeps the code below from
    // dereferencing null.
    if (!job) {
        t.maxDepth = t.tolerance = t.margin = FormatPanelLength(0.0, displayMM);
        t.regions = Tr("Edit");
        t.jobType = Tr("3-Axis");
        t.area = Tr("Geometry Only");
        t.showMargin = true;
        return t;
    }
    t.maxDepth = FormatPanelLength(job->GetMaxDepth(), displayMM);
    // Two boundaries and one exclusion read "3 Defined".
    t.regions = DefinedOrEdit(job->GetMachineBoundary().size() + job->GetMachineExclusion().size());
    t.jobType = job->IsThreeAxis() ? Tr("3-Axis") : job->IsFlip() ? Tr("Flip Job") : Tr("Quick Flip Job");
    t.tolerance = FormatPanelLength(job->GetTolerance(), displayMM);
    const bool whole = job->GetMachineWholeStock();
    t.area = whole ? Tr("Whole Stock") : Tr("Geometry Only");
    // The margin text is filled in even when its row is hidden.
    t.showMargin = !whole;
    t.margin = FormatPanelLength(job->GetMachineMargin(), displayMM);
    return t;
}
