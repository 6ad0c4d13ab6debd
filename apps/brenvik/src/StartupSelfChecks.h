#pragma once
// The checks every start runs before the controller exists: the post-processor
// variable check, then every registered check (bv::CTest::RunAll).

#include <string>
#include <vector>

#include "bv/selftest.h"

// Runs them all, also those after a failing one. Empty when all passed.
// postCheck stands for the post-processor check (tests hand in a failing one).
std::vector<bv::CTestFailure> RunStartupChecks(bool (*postCheck)() = nullptr);

// The text that reports failed checks to the user and to the log.
std::string StartupCheckFailureText(const std::vector<bv::CTestFailure>& failed);
