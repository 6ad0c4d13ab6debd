// brenvik-worker TASK ARGUMENTS...: one piece of the program's work, run apart
// from it (bv/platform/WorkerProcess.h). Its frames go to descriptor 3; its
// exit status says how it ended.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "AllocationFailures.h"
#include "bv/platform/WorkerProcess.h"
#include "stepimport/StepWorkerTask.h"

#ifdef BRENVIK_WORKER_PICTURES
#include "ImageWorkerFrames.h"
#include "PictureTask.h"
#endif

namespace {

// Ends the worker at once, its status said: what it sent is written already,
// and the system takes back all it held. Nothing is left for the libraries'
// static destructors to do, which could fail or wait on a program that has
// run out of memory.
[[noreturn]] void EndWorker(int status)
{
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

int RunTask(std::vector<std::string> arguments)
{
    if (arguments.empty())
        return bv::kWorkerBadStart;
    const std::string task = arguments.front();
    arguments.erase(arguments.begin());
    try {
        if (task == kStepWorkerTask)
            return RunStepWorkerTask(arguments, AnAllocationFailed);
#ifdef BRENVIK_WORKER_PICTURES
        if (task == kImageWorkerTask)
            return RunPictureWorkerTask(arguments);
#endif
    } catch (const std::bad_alloc&) {
        return bv::kWorkerOutOfMemory;
    }
    return bv::kWorkerBadStart;
}

} // namespace

int main(int argc, char** argv) { EndWorker(RunTask(bv::BeginWorker(argc, argv))); }
