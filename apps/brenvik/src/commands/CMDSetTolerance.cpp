#include "CMDSetTolerance.h"

#include "JobSettingPrompt.h"
#include "brenvik/Job.h"

bool CCMDSetTolerance::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    static const JobLengthSetting setting{"Enter Toolpath Tolerance", 0.00025, 0.15, 0.0001, 0.005,
                                          [](CJob& job) { return job.GetTolerance(); },
                                          [](CJob& job, double mm) { job.SetTolerance(mm); }};
    return AskJobLength(*doc, setting);
}
