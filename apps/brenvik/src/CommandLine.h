#pragma once

#include <string>
#include <vector>

// Handles the switches that stop the program before any window exists.
// Returns false when start-up must end here.
bool HandleStartupSwitches(const std::vector<std::string>& args);
