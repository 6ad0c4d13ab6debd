#pragma once
// The STEP import as the worker program runs it: the whole import, every
// report, log line and meshed solid sent on as it comes.
#include <string>
#include <vector>

#include "stepimport/StepWorkerFrames.h"

// The task's arguments, after its name (kStepWorkerTask, with the arguments
// it takes); the worker program's exit status. `allocationFailed` tells whether any allocation failed on the way: the
// import is then refused naming memory, whatever the library made of it.
int RunStepWorkerTask(const std::vector<std::string>& arguments, bool (*allocationFailed)());
