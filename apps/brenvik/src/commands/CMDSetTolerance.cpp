/*
 * Describes the toolpath tolerance as a JobLengthSetting, with its prompt, limits and accessors,
 * and leaves the question itself to AskJobLength.
 */
#include "CMDSetTolerance.h"

#include "JobSettingPrompt.h"
#include "brenvik/Job.h"
#include "camlib/OperationLimits.h"

bool CCMDSetTolerance::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    // Shared by all runs; it can be static because the accessors receive the job instead of
    // capturing one.
    static const JobLengthSetting setting{"Enter Toolpath Tolerance", kMinToleranceMM, kMaxToleranceMM,
                                          kMinToleranceInch, kMaxToleranceInch,
                                          [](CJob& job) { return job.GetTolerance(); },
                                          [](CJob& job, double mm) { job.SetTolerance(mm); }};
    return AskJobLength(*doc, setting);
}
