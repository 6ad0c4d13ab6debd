/*
 * Describes the machining margin as a JobLengthSetting, with its prompt, limits and accessors, and
 * leaves the question itself to AskJobLength.
 */
#include "CMDSetMachiningMargin.h"

#include "JobSettingPrompt.h"
#include "brenvik/Job.h"
#include "camlib/OperationLimits.h"

bool CCMDSetMachiningMargin::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    // Shared by all runs; it can be static because the accessors receive the job instead of
    // capturing one.
    static const JobLengthSetting setting{"Enter Distance Around Geometry", kMinMarginMM, kMaxMarginMM,
                                          kMinMarginInch, kMaxMarginInch,
                                          [](CJob& job) { return job.GetMachiningMargin(); },
                                          [](CJob& job, double mm) { job.SetMachiningMargin(mm); }};
    return AskJobLength(*doc, setting);
}
