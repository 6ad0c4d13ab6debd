// The finishing kinds that sample the cutter-location net (waterline,
// composite and pencil) on a flat box at the far end of a router sheet, at the
// finest tolerance with a 3 mm flat end mill: each is admitted on a desktop
// and finishes with cuts along the whole box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/progress.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/CamSetup.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpWaterline.h"
#include "gouge_jobs.h"
#include "mesh_test_support.h"
#include "recording_output.h"
#include "safety_kit.h"

namespace {

constexpr double kFlatBoxFinest = 0.001;

// The x extent of the feed moves an operation posts.
struct FeedExtent : RecordingOutput {
    double lowest = 1e300, highest = -1e300;
    void Linear(const Point& p) override
    {
        lowest = std::min(lowest, p.x);
        highest = std::max(highest, p.x);
    }
};

template <class Op>
std::shared_ptr<Op> FlatBoxFinish()
{
    auto op = std::make_shared<Op>();
    op->SetTool(cltest::JobTool(cltest::JobCutter::kFlat, 3.0));
    op->SetTolerance(Dimension::FromMM(kFlatBoxFinest));
    return op;
}

} // namespace

TEST(NetFinishingFlatBox, EachKindFinishesABoxAtTheSheetsFarEndAtTheFinestTolerance)
{
    const double x0 = 2240, x1 = 2440;
    cltest::KitFixture box{"flat box", cltest::MakeBoxOnFloor(x0, 0, x1, 20, 0, 10),
                           BoundingBox(Point(x0 - 8, -8, 0), Point(x1 + 8, 28, 10))};
    const struct {
        const char* name;
        std::function<std::shared_ptr<CMachineOp>()> make;
        bool cutsAlong; // a flat box has no valley for the pencil
    } kinds[] = {
        {"waterline",
         [] {
             auto op = FlatBoxFinish<bvOpWaterline>();
             op->SetStepdown(Dimension::FromMM(2.0));
             return op;
         },
         true},
        {"composite",
         [] {
             auto op = FlatBoxFinish<bvOpFinish>();
             op->SetStepover(Dimension::FromMM(2.0));
             op->SetStepdown(Dimension::FromMM(2.0));
             return op;
         },
         true},
        {"pencil", [] { return FlatBoxFinish<bvOpPencil>(); }, false},
    };
    const bv::ScopedComputerMemory desktop(16ull << 30);
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::shared_ptr<CMachineOp> op = kind.make();
        const auto setup = cltest::MakeKitSetup(box, {op});
        int code = 0;
        try {
            EXPECT_TRUE(setup->Calculate(box.Geometry(), bv::progress::Create(), &code));
        } catch (const bv::Exception& e) {
            ADD_FAILURE() << e.GetMessage();
        }
        EXPECT_EQ(code, cam_setup::kAllSucceeded);
        FeedExtent extent;
        op->Post(extent, bv::progress::Create());
        if (kind.cutsAlong) {
            EXPECT_GE(extent.highest - extent.lowest, x1 - x0);
        }
    }
}
