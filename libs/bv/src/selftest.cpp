/*
 * Keeps a register of checks and runs them one by one, turning each failure into a record. A CTest
 * enters the register when built and leaves it when destroyed. A failed condition inside a check
 * throws CTestCaseFailed, which RunSelfCheck catches like any other exception, so the checks after
 * it still run.
 */
#include "bv/selftest.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace bv {

std::string CTestFailure::Describe() const
{
    if (file.empty())
        return fmt::format("{}: {}", check, expression);
    // From the source tree's top folder on, not the build machine's path.
    std::string_view shown = file;
    // The last match counts, so a like-named folder further up does no harm:
    // "/libs/x/libs/bv/a.cpp" is shown as "libs/bv/a.cpp".
    for (const char* top : {"/libs/", "/apps/"})
        if (const auto at = shown.rfind(top); at != std::string_view::npos) {
            shown.remove_prefix(at + 1);
            break;
        }
    return fmt::format("{}: {} failed at {}:{}", check, expression, shown, line);
}

CTestCaseFailed::CTestCaseFailed(std::string expression, std::string file, int line)
    : expression_(std::move(expression)), file_(std::move(file)), line_(line)
{
}

void FailSelfCheckCase(const char* expression, const char* file, int line)
{
    throw CTestCaseFailed(expression, file, line);
}

CTest::CTest(const char* name) : name_(name ? name : "")
{
    Registry().push_back(this);
}

CTest::~CTest()
{
    std::vector<CTest*>& registry = Registry();
    const auto it = std::find(registry.begin(), registry.end(), this);
    if (it != registry.end())
        registry.erase(it);
}

std::vector<CTest*>& CTest::Registry()
{
    // Created on first use, so it outlives every check registered after it.
    static std::vector<CTest*> registry;
    return registry;
}

// Failures without a known place get an empty file name, which Describe takes as the sign to print
// no location.
bool RunSelfCheck(const std::string& name, const std::function<bool()>& run, std::vector<CTestFailure>& failures)
{
    try {
        if (run())
            return true;
        failures.push_back({name, "returned false", "", 0});
    } catch (const CTestCaseFailed& e) {
        failures.push_back({name, e.Expression(), e.File(), e.Line()});
    } catch (const std::exception& e) {
        failures.push_back({name, fmt::format("threw: {}", e.what()), "", 0});
    } catch (...) {
        failures.push_back({name, "threw an unknown exception", "", 0});
    }
    return false;
}

bool CTest::RunAll(std::vector<CTestFailure>& failures)
{
    bool result = true;
    // The call stands left of &&, since a false result would otherwise skip the checks that
    // follow.
    for (CTest* check : Registry())
        result = RunSelfCheck(check->GetName(), [check] { return check->Run(); }, failures) && result;
    return result;
}

bool CTest::RunAll()
{
    std::vector<CTestFailure> ignored;
    return RunAll(ignored);
}

}  // namespace bv
