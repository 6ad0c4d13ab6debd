/*
 * Walks the arguments in order and acts on the first switch it knows; unknown arguments are passed
 * over, and start-up goes on when none matched.
 */
#include "CommandLine.h"

#include "BuildInfo.h"
#include "bv/platform/crash_hooks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

std::string LowerCase(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace

bool HandleStartupSwitches(const std::vector<std::string>& args)
{
    // Index 0 is skipped because it holds the program's own name.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string arg = LowerCase(args[i]);
        if (arg == "--crash") {
            bv::CrashNow();
        }
        if (arg == "-v") {
            // Start-up ends after "-v" even when the file cannot be created.
            if (FILE* f = std::fopen("buildnum.txt", "w")) {
                std::fprintf(f, "BUILDNUM %ld", GetBuildNumber());
                std::fclose(f);
            }
            return false;
        }
    }
    return true;
}
