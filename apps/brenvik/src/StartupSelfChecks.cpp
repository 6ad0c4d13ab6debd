/*
 * Runs the post check and then the CTest checks, gathering the failures of both in one list, which
 * can be turned into the message for the user.
 */
#include "StartupSelfChecks.h"

#include "camlib/PostSelfCheck.h"

std::vector<bv::CTestFailure> RunStartupChecks(bool (*postCheck)())
{
    std::vector<bv::CTestFailure> failed;
    // A null postCheck selects PostSelfCheck.
    bv::RunSelfCheck("PostSelfCheck", postCheck ? postCheck : PostSelfCheck, failed);
    bv::CTest::RunAll(failed);
    return failed;
}

std::string StartupCheckFailureText(const std::vector<bv::CTestFailure>& failed)
{
    std::string text = "Brenvik cannot start: a built-in self-check failed:";
    for (const bv::CTestFailure& failure : failed)
        text += "\n" + failure.Describe();
    return text;
}
