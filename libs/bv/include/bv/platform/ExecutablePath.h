#pragma once
// The folder of the running program, where the files shipped with it are.

#include <string>

// UTF-8, ending with "/"; empty when it cannot be found.
std::string GetExecutableDir();
