#include "StartupSelfChecks.h"

#include <exception>

#include "bv/dimension_selftest.h"

std::vector<StartupCheck> DefaultStartupChecks()
{
    return {{"tDimensionTest", tDimensionTest}, {"tDimensionTest Wide", tWDimensionTest}};
}

std::vector<std::string> RunStartupChecks(const std::vector<StartupCheck>& checks)
{
    std::vector<std::string> failed;
    for (const StartupCheck& check : checks) {
        bool passed = false;
        try {
            passed = check.run();
        } catch (const std::exception& e) {
            failed.push_back(check.name + " (" + e.what() + ")");
            continue;
        } catch (...) {
        }
        if (!passed)
            failed.push_back(check.name);
    }
    return failed;
}

std::string StartupCheckFailureText(const std::vector<std::string>& failed)
{
    std::string text = "Brenvik cannot start: a built-in self-check failed:";
    for (const std::string& name : failed)
        text += "\n" + name;
    return text;
}
