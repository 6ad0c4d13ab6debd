// brenvik-worker TASK ARGUMENTS...: one piece of the program's work, run apart
// from it (bv/platform/WorkerProcess.h). Its frames go to descriptor 3; its
// exit status says how it ended.
#include <new>
#include <string>
#include <vector>

#include "AllocationFailures.h"
#include "ImageWorkerFrames.h"
#include "PictureTask.h"
#include "bv/platform/WorkerProcess.h"
#include "stepimport/StepWorkerTask.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments = bv::BeginWorker(argc, argv);
    if (arguments.empty())
        return bv::kWorkerBadStart;
    const std::string task = arguments.front();
    arguments.erase(arguments.begin());
    try {
        if (task == kStepWorkerTask)
            return RunStepWorkerTask(arguments, AnAllocationFailed);
        if (task == kImageWorkerTask)
            return RunPictureWorkerTask(arguments);
    } catch (const std::bad_alloc&) {
        return bv::kWorkerOutOfMemory;
    }
    return bv::kWorkerBadStart;
}
