// A job whose values the dialogs would refuse is refused before it is
// calculated, with the dialog's message, and no toolpath is made.

#include "brenvik/Job.h"
#include "camlib/CamSetup.h"
#include "camlib/SetupValueCheck.h"
#include "camlib/Stock.h"
#include "camlib/bvOpFace.h"
#include "test_ops.h"

#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One value to spoil in a job that is otherwise acceptable, so that the refusal can be traced to
// that value.
struct AbsurdJob {
    const char* what;
    std::function<void(CJob&, TestOp3D&)> spoil;
    const wchar_t* message;      // the start of the refusal's text
    const wchar_t* inchMessage;  // the same for a user of inches
};

// The stock, program zero and outline of a small three-axis job around a 30 mm block.
void MakeSmallJob(CJob& job, const std::shared_ptr<TestOp3D>& op)
{
    job.SetStock(MakeRectStock(Point(0, 0, 0), Point(40, 40, 12)));
    job.SetProgramZero(Point(0, 0, 12));
    job.SetRetractHeight(5.0);
    CPolyline outline;
    // A closed triangle over half of the block. The boundary case below spoils its second point,
    // (38, 2).
    outline << Point(2, 2, 0) << Point(38, 2, 0) << Point(38, 38, 0) << Point(2, 2, 0);
    job.GetMachineBoundary().push_back(outline);
    // Messages about the operation's values begin with this name, as in "Finish: Feedrate"; those
    // about the job's own values do not.
    op->SetDescription(L"Finish");
    job.AddMachineOp(op);
}

}  // namespace

TEST(JobValues, ValuesNoDialogAcceptsAreRefusedBeforeCalculating)
{
    // Finite, yet close to the largest double, so a test for infinity or NaN would let it through
    // and only a range stops it.
    const double huge = 1e308;
    // The inch limits are round figures of their own, not conversions: a feed may reach 1000 in,
    // which is 25400 mm, against 10000 in the millimetre text. Some entries give only the start of
    // the message, as the check below compares prefixes.
    const AbsurdJob cases[] = {
        {"retract height", [&](CJob& j, TestOp3D&) { j.SetRetractHeight(huge); },
         L"Retract Height must be above '0.000' and at most '10000.000'",
         L"Retract Height must be above '0.0000' and at most '393.7000'"},
        {"feed rate", [](CJob&, TestOp3D& op) { op.SetFeedrate(1e300); },
         L"Finish: Feedrate must be between '1.000' and '10000.000'",
         L"Finish: Feedrate must be between '0.1000' and '1000.0000'"},
        {"plunge rate", [](CJob&, TestOp3D& op) { op.SetPlungeRate(-1); },
         L"Finish: Plunge Rate must be between '0.000' and '10000.000'",
         L"Finish: Plunge Rate must be between '0.0000' and '1000.0000'"},
        {"spindle speed", [](CJob&, TestOp3D& op) { op.SetRPM(2000000000); },
         L"Finish: RPM must be between '100' and '100000'", L"Finish: RPM must be between '100' and '100000'"},
        {"program zero", [&](CJob& j, TestOp3D&) { j.SetProgramZero(Point(0, huge, 12)); },
         L"Program Zero must be between '-100000.000' and '100000.000'",
         L"Program Zero must be between '-3937.0000' and '3937.0000'"},
        {"program zero below", [&](CJob& j, TestOp3D&) { j.SetProgramZero(Point(-huge, 0, 12)); },
         L"Program Zero must be between", L"Program Zero must be between '-3937.0000'"},
        {"margin", [&](CJob& j, TestOp3D&) { j.SetMachiningMargin(huge); },
         L"Distance Around Geometry must be between '0.002' and '50.000'",
         L"Distance Around Geometry must be between '0.0001' and '2.0000'"},
        {"maximum depth", [&](CJob& j, TestOp3D&) { j.SetMaxDepth(huge); },
         L"Max Depth must be between '0.000' and '10000.000'", L"Max Depth must be between '0.0000' and '393.7000'"},
        {"boundary", [&](CJob& j, TestOp3D&) { j.GetMachineBoundary().front().At(1).x = -huge; },
         L"Machining Boundary must be between", L"Machining Boundary must be between '-3937.0000'"},
        {"exclusion", [&](CJob& j, TestOp3D&) { j.GetMachineExclusion().push_back(j.GetMachineBoundary().front());
                                                 // The boundary was copied into the exclusions, so
                                                 // spoiling the copy leaves the boundary itself
                                                 // valid. The refusal uses the boundary's wording for
                                                 // both.
                                                 j.GetMachineExclusion().back().At(0).y = huge; },
         L"Machining Boundary must be between", L"Machining Boundary must be between '-3937.0000'"},
        {"stock of a kilometre", [](CJob& j, TestOp3D&) { j.SetStock(MakeRectStock(Point(0, 0, 0), Point(1e6, 40, 12))); },
         L"Stock must be between '0.000' and '10000.000'", L"Stock must be between '0.0000' and '393.7000'"},
        // The inch stock dialog's largest side taken, 450 in is refused in inches.
        {"stock of 450 in", [](CJob& j, TestOp3D&) { j.SetStock(MakeRectStock(Point(0, 0, 0), Point(450 * 25.4, 40, 12))); },
         L"Stock must be between '0.000' and '10000.000'", L"Stock must be between '0.0000' and '393.7000'"},
    };
    for (const AbsurdJob& c : cases)
        for (const int unit : {Dimension::kMM, Dimension::kInch}) {
            SCOPED_TRACE(std::string(c.what) + (unit == Dimension::kMM ? " mm" : " in"));
            // A new job and operation for each run, because spoil changes them.
            CJob job;
            auto op = std::make_shared<TestOp3D>();
            MakeSmallJob(job, op);
            c.spoil(job, *op);
            std::wstring error;
            // Starts as true, so that a throw, which would leave it unset by the call, fails the
            // check below as well.
            bool calculated = true;
            EXPECT_NO_THROW(calculated = job.Calculate(BoxModel(Point(5, 5, 0), Point(35, 35, 10)),
                                                       std::make_shared<QuietProgressBar>(), error, unit));
            EXPECT_FALSE(calculated);
            const wchar_t* message = unit == Dimension::kMM ? c.message : c.inchMessage;
            // rfind with position 0 can match only at the start, so this asks whether the error
            // begins with the message.
            EXPECT_EQ(error.rfind(message, 0), 0u) << std::string(error.begin(), error.end());
            EXPECT_EQ(job.ValueProblem(unit).value_or(L""), error);
            // No toolpath was generated, and the operation still counts as not calculated, so the
            // refusal came before any work on it.
            EXPECT_EQ(op->generateCount, 0);
            EXPECT_TRUE(op->NeedsCalculation());
        }
}

TEST(JobValues, ValuesJustInsideTheRangesCalculate)
{
    CJob job;
    auto op = std::make_shared<TestOp3D>();
    MakeSmallJob(job, op);
    job.SetRetractHeight(10000.0);
    // 50.8 mm is more than the 50.000 of the millimetre message, and the feed below, 25400 mm, is
    // more than its 10000. Both are accepted here although no unit is passed: what the inch dialog
    // allows is let through.
    job.SetMachiningMargin(2 * 25.4);  // the inch dialog's largest
    op->SetFeedrate(1000 * 25.4);
    op->SetPlungeRate(1.0);
    // The lowest speed in the range; like the retract height of 10000 above, it shows that the
    // limit itself is accepted.
    op->SetRPM(100);
    std::wstring error;
    EXPECT_TRUE(job.Calculate(BoxModel(Point(5, 5, 0), Point(35, 35, 10)), std::make_shared<QuietProgressBar>(), error))
        << std::string(error.begin(), error.end());
    EXPECT_EQ(op->generateCount, 1);
}

TEST(JobValues, FacingMayPlungeAtZeroButNotFeedAtZero)
{
    CJob job;
    auto op = std::make_shared<TestOp3D>();
    MakeSmallJob(job, op);
    auto facing = std::make_shared<bvOpFace>();
    facing->SetDescription(L"Facing");
    facing->SetPlungeRate(0.0);
    job.AddMachineOp(facing);
    const auto setup = job.GetSetup(0);
    ASSERT_TRUE(setup);
    // Asks the check directly, without calculating. The setup also holds the Finish operation with
    // its own values, so an empty answer means that both operations pass.
    EXPECT_FALSE(SetupValueProblem(*setup));

    // The plunge rate is still zero, so the message shows that the feed alone is refused.
    facing->SetFeedrate(0.0);
    EXPECT_EQ(SetupValueProblem(*setup).value_or(L""), L"Facing: Feedrate must be between '1.000' and '10000.000'");
}

// The retract height changes without a recalculation: a save asks the job again.
TEST(JobValues, ACalculatedJobWhoseRetractHeightTurnedAbsurdIsRefusedForSaving)
{
    CJob job;
    auto op = std::make_shared<TestOp3D>();
    MakeSmallJob(job, op);
    std::wstring error;
    // Must succeed for the rest to mean anything: the retract height is to change on a job already
    // calculated.
    ASSERT_TRUE(job.Calculate(BoxModel(Point(5, 5, 0), Point(35, 35, 10)), std::make_shared<QuietProgressBar>(), error));
    EXPECT_FALSE(job.ValueProblem());
    job.SetRetractHeight(1e308);
    // The operation still counts as calculated, so nothing would prompt a new calculation to find
    // the bad height; ValueProblem reads the current values and does.
    EXPECT_FALSE(op->NeedsCalculation());
    EXPECT_EQ(job.ValueProblem().value_or(L""), L"Retract Height must be above '0.000' and at most '10000.000'");
}
