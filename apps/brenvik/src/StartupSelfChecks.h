#pragma once
// The checks every start runs before the controller exists. Until the
// self-check registry is built, the two length checks stand here in its place;
// the registry's RunAll (after the post-processor check) replaces
// DefaultStartupChecks without changing how start-up reacts to a failure.

#include <functional>
#include <string>
#include <vector>

struct StartupCheck {
    std::string name;
    std::function<bool()> run;
};

// The checks in the order they run.
std::vector<StartupCheck> DefaultStartupChecks();

// Runs every check (also those after a failing one); a check that throws has
// failed. Returns the names of the failed checks, empty when all passed.
std::vector<std::string> RunStartupChecks(const std::vector<StartupCheck>& checks);

// The text that reports failed checks to the user and to the log.
std::string StartupCheckFailureText(const std::vector<std::string>& failed);
