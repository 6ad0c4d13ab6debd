#include "CMDSetMachiningMargin.h"

#include "JobSettingPrompt.h"
#include "brenvik/Job.h"

bool CCMDSetMachiningMargin::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    static const JobLengthSetting setting{"Enter Distance Around Geometry", 0.002, 50, 0.0001, 2,
                                          [](CJob& job) { return job.GetMachiningMargin(); },
                                          [](CJob& job, double mm) { job.SetMachiningMargin(mm); }};
    return AskJobLength(*doc, setting);
}
