/*
 * Exercises the self-check registry with scripted checks and then with the real length checks.
 * Constructing a check enters it in a registry shared by the whole process and destroying it takes
 * it out, so the tests keep their checks as locals. RunAll goes through whatever is registered and
 * gathers the failures. The order of the tests matters, since the first needs an empty registry
 * and the last leaves two checks in it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bv/dimension.h"
#include "bv/dimension_selftest.h"
#include "bv/selftest.h"
#include "comma_locale.h"

namespace {

// A check that records that it ran and then does what it was given.
class ScriptedCheck : public bv::CTest {
public:
    enum class Does { Pass, FailCase, ReturnFalse, Throw };
    ScriptedCheck(const char* name, Does does, std::vector<std::string>& ran) : CTest(name), does_(does), ran_(ran) {}
    bool Run() override
    {
        ran_.push_back(GetName());
        switch (does_) {
        case Does::FailCase:
            // The failure has to come from the macro alone: the return below it is true, so
            // nothing else would mark this check as failed.
            BV_SELFCHECK(1 + 1 == 3);
            return true;
        case Does::ReturnFalse:
            return false;
        case Does::Throw:
            throw std::runtime_error("bad unit");
        default:
            return true;
        }
    }

private:
    Does does_;
    // A reference, so that all checks of a test append to one list; the list must be declared
    // before them to outlive them.
    std::vector<std::string>& ran_;
};
using Does = ScriptedCheck::Does;

// These run before any test registers the length checks.
TEST(SelfCheckRegistry, WithNothingRegisteredAllPass)
{
    ASSERT_TRUE(bv::CTest::Registered().empty());
    std::vector<bv::CTestFailure> failures;
    EXPECT_TRUE(bv::CTest::RunAll(failures));
    EXPECT_TRUE(failures.empty());
}

TEST(SelfCheckRegistry, EveryCheckRunsInOrderAndEachFailureIsNamed)
{
    std::vector<std::string> ran;
    ScriptedCheck first("first", Does::Pass, ran);
    ScriptedCheck failing("failing", Does::FailCase, ran);
    ScriptedCheck falseOne("false", Does::ReturnFalse, ran);
    ScriptedCheck throwing("throwing", Does::Throw, ran);
    ScriptedCheck last("last", Does::Pass, ran);

    std::vector<bv::CTestFailure> failures;
    EXPECT_FALSE(bv::CTest::RunAll(failures));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "failing", "false", "throwing", "last"}));
    // The two passing checks leave no entry, while a failed expression, a false return and an
    // exception leave one each, and none of them keeps "last" from running.
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].check, "failing");
    EXPECT_EQ(failures[0].expression, "1 + 1 == 3");
    EXPECT_GT(failures[0].line, 0);
    // The line number is taken from the failure itself, so code may shift within the file, but the
    // path is spelled out and must follow the file if it moves.
    EXPECT_EQ(failures[0].Describe(),
              "failing: 1 + 1 == 3 failed at libs/bv/tests/test_selftest.cpp:" + std::to_string(failures[0].line));
    EXPECT_EQ(failures[1].Describe(), "false: returned false");
    EXPECT_EQ(failures[2].Describe(), "throwing: threw: bad unit");

    ran.clear();
    EXPECT_FALSE(bv::CTest::RunAll()) << "the plain form gives the same answer";
    EXPECT_EQ(ran.size(), 5u);
}

TEST(SelfCheckRegistry, ADestroyedCheckLeavesTheRegistry)
{
    std::vector<std::string> ran;
    ScriptedCheck kept("kept", Does::Pass, ran);
    {
        // The inner block ends this check's life before RunAll, which would otherwise return false
        // because of it.
        ScriptedCheck failing("failing", Does::ReturnFalse, ran);
        ASSERT_EQ(bv::CTest::Registered().size(), 2u);
    }
    ASSERT_EQ(bv::CTest::Registered().size(), 1u);
    EXPECT_EQ(bv::CTest::Registered().front(), &kept);
    EXPECT_TRUE(bv::CTest::RunAll());
    EXPECT_EQ(ran, std::vector<std::string>{"kept"});
}

// The shipped length checks pass, in the "C" locale and in a comma-decimal one,
// and leave lengths made without a unit in millimetres.
class LengthChecks : public CommaLocale {};

void ExpectLengthChecksPass()
{
    // The default unit is shared state, so it is set first; the closing IsMM check then shows that
    // the run put back any unit it changed.
    Dimension::SetDefaultUnit(true);
    tDimensionTest narrow;
    tWDimensionTest wide;
    std::vector<bv::CTestFailure> failures;
    EXPECT_TRUE(bv::CTest::RunAll(failures));
    for (const bv::CTestFailure& f : failures)
        ADD_FAILURE() << f.Describe();
    EXPECT_TRUE(Dimension().IsMM());
}

TEST(SelfCheckRegistry, LengthChecksPassAndLeaveMillimetres) { ExpectLengthChecksPass(); }
TEST_F(LengthChecks, PassUnderACommaDecimalLocale) { ExpectLengthChecksPass(); }

// Last: registration stays for the rest of the run.
TEST(SelfCheckRegistry, RegistrationAddsTheNarrowThenTheWideCheckOnce)
{
    bv::RegisterDimensionChecks();
    // The second call must add nothing: the list below holds two names, not four.
    bv::RegisterDimensionChecks();
    std::vector<std::string> names;
    for (const bv::CTest* check : bv::CTest::Registered())
        names.push_back(check->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"tDimensionTest", "tDimensionTest Wide"}));
    EXPECT_TRUE(bv::CTest::RunAll());
}

}  // namespace
