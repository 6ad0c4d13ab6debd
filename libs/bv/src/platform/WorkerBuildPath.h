#pragma once
// The worker program this build makes, for the programs that do not sit
// beside it (tests, benchmarks): written by CMake into the build folder.
#include <string>

namespace bv {
std::string WorkerBuildPath();
}
