/*
 * Takes one job-wide length through a prompt: the setting's `read` supplies the value offered and
 * its `write` receives the answer in millimetres. Each refusal returns before the write and before
 * the toolpaths are marked.
 */
#include "JobSettingPrompt.h"

#include <cmath>

#include <wx/intl.h>

#include "ViewSwitchHooks.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "bv/dimension.h"
#include "camlib/GuiPlatform.h"

bool AskJobLength(CBrenvikDoc& doc, const JobLengthSetting& setting)
{
    const std::shared_ptr<CGeometry> model = doc.GetGeometry();
    if (!model || model->IsEmpty()) {
        GetPlatform()->Error(wxGetTranslation("No file loaded").ToStdWstring());
        return false;
    }
    CJob& job = *doc.GetJob();
    Dimension value(doc.GetUnits(), setting.read(job));
    if (!GetPlatform()->GetDimension(wxGetTranslation(setting.prompt).ToStdWstring(), value,
                                     setting.minMM, setting.maxMM, setting.minInch, setting.maxInch))
        return false;
    const double mm = value.GetMM();
    // The prompt brings every entry into range; a value that still is no number is not stored.
    if (!std::isfinite(mm))
        return false;
    // Stored and marked before the redraw, so that the view is drawn from the changed job.
    setting.write(job, mm);
    job.InvalidateToolpaths();
    RefreshViewIfShown();
    return true;
}
