#pragma once
// The build folder this program was built in and the worker program it made
// there, written by CMake: for the programs that live in that folder but not
// beside the worker (tests, benchmarks).
#include <string>

namespace bv {
std::string BuildFolder();
std::string WorkerBuildPath();
}
