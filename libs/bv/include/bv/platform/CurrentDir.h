#pragma once

#include <string>

// The current folder as UTF-8; empty when it cannot be read.
std::string GetCurrentDir();
