#pragma once
// The picture decode as the worker program runs it.
#include <string>
#include <vector>

// The task's arguments, after its name; the worker program's exit status.
int RunPictureWorkerTask(const std::vector<std::string>& arguments);
