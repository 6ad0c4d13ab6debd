#pragma once

#include <string>
#include <vector>

// Handles the switches that stop the program before any window exists.
// Arguments count in any letter case. "--crash" ends the process by an access
// fault; "-v" writes "buildnum.txt". Returns false when start-up must end here.
bool HandleStartupSwitches(const std::vector<std::string>& args);
