// A Cancel that lands around the end of an operation's work (a few steps
// before its bar fills, at the step that fills it, and each look after it
// until the next operation or the calculation's end): every operation of the
// setup either counts as done, holding the very toolpath an uncancelled
// calculation gives it, or holds nothing and stays to calculate; never a
// whole toolpath marked out of date.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "bv/progress.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/CamSetup.h"
#include "camlib/OpContour.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpPocket.h"
#include "camlib/bvOpRough.h"
#include "cancel_once_started.h"
#include "cancel_op_kit.h"
#include "gouge_jobs.h"
#include "recording_output.h"
#include "safety_kit.h"

namespace {

constexpr double kEndTool = 3.175;

// What of an operation's steps and shape a quick form sets; 0 leaves the
// operation's own.
struct EndSteps {
    double stepoverMM = 0;
    double stepdownMM = 0;
    // The square about the part it follows.
    bool square = false;
};

template <class Op>
std::shared_ptr<Op> EndOp(cltest::JobCutter cutter, const EndSteps& steps = {})
{
    auto op = cancel_kit::OpWithTool<Op>(cutter, kEndTool, 0.05);
    // Each set only on the kinds that have it.
    if constexpr (requires { op->SetStepover(Dimension::FromMM(1.0)); })
        if (steps.stepoverMM > 0)
            op->SetStepover(Dimension::FromMM(steps.stepoverMM));
    if constexpr (requires { op->SetStepdown(Dimension::FromMM(1.0)); })
        if (steps.stepdownMM > 0)
            op->SetStepdown(Dimension::FromMM(steps.stepdownMM));
    if constexpr (requires { op->AddContour(cancel_kit::SquareAbout(1.0)); })
        if (steps.square)
            op->AddContour(cancel_kit::SquareAbout(18.0));
    return op;
}

using MakeOp = std::function<std::shared_ptr<CMachineOp>()>;

// Quick forms of the operations whose ends differ: a flat one whose cuts the
// calculation checks against the part after its bar fills, one that cuts
// the stock alone, ones that work on the part's surface (roughing keeps the
// levels a cancel cut short), and holes.
const MakeOp kEndFacing = [] {
    auto op = EndOp<bvOpFace>(cltest::JobCutter::kFlat, {.stepoverMM = 1.5, .stepdownMM = 2.0});
    op->SetMaxDepth(4.0);
    return op;
};
const MakeOp kEndPocket = [] {
    return EndOp<bvOpPocket>(cltest::JobCutter::kFlat, {.stepoverMM = 1.5, .stepdownMM = 2.0, .square = true});
};
const MakeOp kEndContour = [] {
    return EndOp<bvOpContour>(cltest::JobCutter::kFlat, {.stepdownMM = 2.0, .square = true});
};
const MakeOp kEndParallel = [] { return EndOp<bvOpParallelFinish>(cltest::JobCutter::kBall, {.stepoverMM = 1.5}); };
const MakeOp kEndRough = [] {
    return EndOp<bvOpRough>(cltest::JobCutter::kFlat, {.stepoverMM = 1.5, .stepdownMM = 2.0});
};
const MakeOp kEndDrill = [] {
    auto op = EndOp<bvOpDrilling>(cltest::JobCutter::kFlat);
    for (int i = 0; i < 5; ++i)
        op->AddLocation(-25.0 + 5 * i, -25.0, 0.0);
    return op;
};

// Every call an operation's program would get.
std::vector<std::string> PostedCalls(CMachineOp& op)
{
    RecordingOutput output(false);
    op.Post(output, bv::progress::Create());
    return output.calls;
}

// The cutting moves among them.
std::size_t CuttingMoves(const std::vector<std::string>& calls)
{
    return std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
        for (const char* move : {"Linear ", "Plunge ", "Drill ", "ArcXY "})
            if (call.rfind(move, 0) == 0)
                return true;
        return false;
    });
}

bool IsRoughing(const CMachineOp& op) { return dynamic_cast<const bvOpRough*>(&op) != nullptr; }

// Where the calculation is, from operation `index`'s end: the steps and
// looks since the one that first filled its bar, since the calculation's
// look at the operation once it returned (the first poll of the root once
// the operation's bar has moved: operations poll only their own), and since
// the one that filled the whole calculation's bar; -1 for each until it
// comes.
struct EndPlace {
    double fraction = 0;
    int sinceFill = -1;
    int sinceLook = -1;
    int sinceRootFull = -1;
};

// Follows the steps and looks of one calculation (one at a time), and keeps
// every fraction below 1 the operation's bar showed at a step.
class EndWatch {
public:
    explicit EndWatch(int index) : index_(index) {}

    EndPlace See(bv::progress& root, bv::progress_event event, bv::progress* source)
    {
        std::lock_guard<std::mutex> guard(lock_);
        const std::shared_ptr<bv::progress> bar = cancel_kit::OperationProgress(root, index_);
        place_.fraction = bar ? bar->GetFraction() : 0.0;
        if (place_.sinceFill >= 0)
            ++place_.sinceFill;
        else if (place_.fraction >= 1.0)
            place_.sinceFill = 0;
        else if (event == bv::progress_event::step && place_.fraction > 0.0)
            shown_.insert(place_.fraction);
        if (place_.sinceLook >= 0)
            ++place_.sinceLook;
        else if (moved_ && event == bv::progress_event::poll && source == &root)
            place_.sinceLook = 0;
        moved_ = moved_ || place_.fraction > 0.0;
        if (place_.sinceRootFull >= 0)
            ++place_.sinceRootFull;
        else if (root.GetFraction() >= 1.0)
            place_.sinceRootFull = 0;
        return place_;
    }
    EndPlace Place()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return place_;
    }
    std::vector<double> LastShown(std::size_t count)
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<double> last(shown_.rbegin(), shown_.rend());
        last.resize(std::min(count, last.size()));
        return last;
    }

private:
    int index_;
    std::mutex lock_;
    EndPlace place_;
    bool moved_ = false;
    std::set<double> shown_;
};

// Where a cancel lands: at the first step that takes the operation's bar to
// `before` (at the one that fills it, should it jump past), or at the
// `after`-th step or look from the bar's filling, from the calculation's
// look at the operation, or from the filling of the calculation's bar.
struct CancelLanding {
    enum Kind { kBefore, kFromFill, kFromLook, kFromRootFull } kind;
    double before;
    int after;
};

bool Lands(const CancelLanding& landing, const EndPlace& place, bv::progress_event event)
{
    switch (landing.kind) {
    case CancelLanding::kBefore:
        return place.sinceFill == 0 ||
               (place.sinceFill < 0 && event == bv::progress_event::step && place.fraction >= landing.before);
    case CancelLanding::kFromFill:
        return place.sinceFill == landing.after;
    case CancelLanding::kFromLook:
        return place.sinceLook == landing.after;
    case CancelLanding::kFromRootFull:
        return place.sinceRootFull == landing.after;
    }
    return false;
}

std::string DescribeLanding(const CancelLanding& landing)
{
    switch (landing.kind) {
    case CancelLanding::kBefore:
        return "as its bar reached " + std::to_string(landing.before);
    case CancelLanding::kFromFill:
        return std::to_string(landing.after) + " steps or looks after its bar filled";
    case CancelLanding::kFromLook:
        return std::to_string(landing.after) + " steps or looks after the calculation's look at it";
    case CancelLanding::kFromRootFull:
        return std::to_string(landing.after) + " steps or looks after the calculation's bar filled";
    }
    return {};
}

struct EndOutcome {
    bool done = false;
    int code = 0;
};

EndOutcome CalculateWithHook(const cltest::KitFixture& fixture, const std::vector<std::shared_ptr<CMachineOp>>& ops,
                          const std::shared_ptr<bv::progress>& root)
{
    EndOutcome outcome;
    const auto setup = cltest::MakeKitSetup(fixture, ops);
    testing::internal::CaptureStdout();
    outcome.done = setup->Calculate(fixture.Geometry(), root, &outcome.code);
    testing::internal::GetCapturedStdout();
    return outcome;
}

std::vector<std::shared_ptr<CMachineOp>> MakeOps(const std::vector<MakeOp>& makers)
{
    std::vector<std::shared_ptr<CMachineOp>> ops;
    for (const MakeOp& make : makers)
        ops.push_back(make());
    return ops;
}

} // namespace

TEST(CancelAtOperationEnd, EachOperationIsDoneOrHoldsNothing)
{
    cltest::KitFixture fixture = cltest::SphereOnPlate();
    fixture.stock.min.z = fixture.stock.max.z - 6.0;
    const struct {
        const char* name;
        std::vector<MakeOp> ops;
    } setups[] = {
        {"pocket then parallel finishing", {kEndPocket, kEndParallel}},
        {"parallel finishing then facing", {kEndParallel, kEndFacing}},
        {"roughing then contour", {kEndRough, kEndContour}},
        {"facing then drilling", {kEndFacing, kEndDrill}},
    };
    for (const auto& s : setups) {
        SCOPED_TRACE(s.name);
        // What an uncancelled calculation gives each operation.
        std::vector<std::vector<std::string>> whole;
        {
            const auto ops = MakeOps(s.ops);
            const auto root = bv::progress::Create();
            const EndOutcome outcome = CalculateWithHook(fixture, ops, root);
            ASSERT_TRUE(outcome.done) << outcome.code;
            for (const auto& op : ops) {
                whole.push_back(PostedCalls(*op));
                ASSERT_FALSE(op->NeedsCalculation());
                ASSERT_GT(CuttingMoves(whole.back()), 0u);
            }
        }
        for (int index = 0; index < static_cast<int>(s.ops.size()); ++index) {
            // How this operation's bar moves near its end, in a run nobody cancels.
            EndWatch reference(index);
            {
                const auto root = bv::progress::Create();
                root->SetHook([&](bv::progress_event event, bv::progress* source) {
                    reference.See(*root, event, source);
                });
                CalculateWithHook(fixture, MakeOps(s.ops), root);
                root->SetHook(nullptr);
            }
            ASSERT_GE(reference.Place().sinceLook, 0);
            std::vector<CancelLanding> landings;
            for (const double f : reference.LastShown(3))
                landings.push_back({CancelLanding::kBefore, f, 0});
            for (int after = 0; after <= std::min(3, reference.Place().sinceFill); ++after)
                landings.push_back({CancelLanding::kFromFill, 0, after});
            for (int after = 0; after <= 1; ++after)
                landings.push_back({CancelLanding::kFromLook, 0, after});
            if (index + 1 == static_cast<int>(s.ops.size()))
                landings.push_back({CancelLanding::kFromRootFull, 0, 0});

            for (const CancelLanding& landing : landings) {
                SCOPED_TRACE(testing::Message() << "operation " << index << " cancelled " << DescribeLanding(landing));
                const auto ops = MakeOps(s.ops);
                const auto root = bv::progress::Create();
                EndWatch watch(index);
                std::atomic<int> lookAtCancel{-2};
                EndOutcome outcome;
                {
                    CancelWhen cancel(root, [&](bv::progress_event event, bv::progress* source) {
                        const EndPlace place = watch.See(*root, event, source);
                        if (!Lands(landing, place, event))
                            return false;
                        lookAtCancel = place.sinceLook;
                        return true;
                    });
                    outcome = CalculateWithHook(fixture, ops, root);
                    ASSERT_TRUE(cancel.Fired()) << "the calculation ended before the landing";
                }
                EXPECT_TRUE(root->IsCancelled());
                // Up to the calculation's look at the operation (that look
                // included) the cancel stops it; after it, it counts as done.
                const bool taken = lookAtCancel > 0;
                for (std::size_t i = 0; i < ops.size(); ++i) {
                    SCOPED_TRACE(testing::Message() << "operation " << i);
                    const std::vector<std::string> calls = PostedCalls(*ops[i]);
                    const std::size_t held = CuttingMoves(calls), all = CuttingMoves(whole[i]);
                    const int at = static_cast<int>(i);
                    EXPECT_EQ(ops[i]->NeedsCalculation(), at > index || (at == index && !taken));
                    if (!ops[i]->NeedsCalculation()) {
                        EXPECT_EQ(calls, whole[i]) << "done with another toolpath than its own";
                    } else if (IsRoughing(*ops[i])) {
                        // The levels finished before the cancel, never all of them.
                        EXPECT_LT(held, all) << "its whole toolpath marked out of date";
                    } else {
                        EXPECT_EQ(held, 0u) << "of " << all << " moves, held while out of date";
                    }
                }
                // Only a cancel after the last operation was taken leaves a
                // calculation that counts as done.
                const bool allTaken = taken && index + 1 == static_cast<int>(ops.size());
                EXPECT_EQ(outcome.done, allTaken);
                EXPECT_EQ(outcome.code == cam_setup::kAllSucceeded, allTaken);
            }
        }
    }
}
