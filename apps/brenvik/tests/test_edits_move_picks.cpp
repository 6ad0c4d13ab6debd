// Scaling or turning the part by its commands takes along what the operations
// and supports hold in model coordinates (picked outlines, hole positions,
// support ends) in the same undo step, so no toolpath is cut where the part
// used to be. Supports keep their size.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brenvik/PolygonModel.h"
#include "brenvik/PolygonSupport.h"
#include "camlib/Stock.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "commands/CMDRotateGeometry.h"
#include "commands/CMDScale.h"
#include "commands/dlgScale.h"
#include "modal_hook.h"
#include "operation_command_support.h"

namespace {

// Every point an operation or a support of the job holds in model coordinates.
struct HeldPoints {
    // Filled in a fixed order, since two snapshots are compared index by index: each support adds
    // its start and then its end, and its width and then its height.
    std::vector<Point> contour, holes, supportEnds;
    std::vector<double> supportSizes;
    // Stays true only while every support has triangles; with no supports at all it is true.
    bool supportsBuilt = true;
};

// Sets up a job with one picked outline, two holes and one support, and answers the scale and
// rotation dialogs from the members factors and angles. A test sets those, runs the command, and
// compares a snapshot from Held() taken before with one taken after, mapping the old points by the
// expected movement.
class EditsMovePicks : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        ModalRecorder::Get().Reset();
        // The 40 x 30 x 10 mm box; the stock exactly on it, centre (20, 15, 5).
        job().SetStock(job().GetStock()->FromBox(BoundingBox(Point(0, 0, 0), Point(40, 30, 10))));

        // A 10 mm square given by five points, the last repeating the first to close it, so the
        // snapshot holds five outline points.
        auto contour = std::make_shared<bvOpContour>();
        contour->AddContour(OpContour(CPolylinef(Pointf(10, 10, 0), Pointf(20, 10, 0), Pointf(20, 20, 0),
                                                 Pointf(10, 20, 0), Pointf(10, 10, 0))));
        job().AddMachineOp(contour);
        auto drilling = std::make_shared<bvOpDrilling>();
        drilling->AddLocation(30, 15, 2);
        drilling->AddLocation(5, 25, 4);
        job().AddMachineOp(drilling);
        // Marked as calculated here, so that a later NeedsCalculation can only come from something
        // done to the job afterwards.
        for (const auto& op : AllOps())
            op->MarkCalculated();

        // Reaches from the part's side at x = 40 out to x = 48, at half the part's height, 2 mm
        // wide and 3 mm high.
        PolygonSupport support;
        support.SetFixed(Point(40, 15, 5), Point(48, 15, 5));
        support.SetSize(2.0, 3.0);
        ASSERT_TRUE(Model().AddSupport(support, job().GetStock()->GetBoundingBox()));

        // The factors are read when the dialog would open, not now, so a test may set them at any
        // time before it runs the command. The angles below work the same way.
        SetScaleDialogRunner([this](ScaleFactors& f) {
            f = factors;
            return CdlgScale::kAccepted;
        });
        SetRotateAnglesPrompt([this](RotateAngles& a) {
            a = angles;
            return true;
        });
    }
    void TearDown() override
    {
        // Both scripts hold a pointer to this fixture, so they are taken out before it is
        // destroyed.
        SetScaleDialogRunner({});
        SetRotateAnglesPrompt({});
        ModalRecorder::Get().Reset();
        OperationCommandTest::TearDown();
    }

    // The cast to a reference throws if the document's geometry is of another type, so no caller
    // needs a null check.
    static CPolygonModel2& Model() { return dynamic_cast<CPolygonModel2&>(*doc().GetGeometry()); }

    // Copies the coordinates out of the job, so a snapshot keeps its values when a command or an
    // undo changes the operations afterwards.
    static HeldPoints Held()
    {
        HeldPoints held;
        for (const auto& op : AllOps()) {
            if (auto* flat = AsMachineOp2D(op.get()))
                for (const OpContour& c : flat->GetContours())
                    for (const Pointf& p : c.path.points)
                        held.contour.push_back(Point(p));
            if (auto* drill = dynamic_cast<bvOpDrilling*>(op.get()))
                for (const DrillLocation& l : drill->GetLocations())
                    held.holes.push_back(Point(l.x, l.y, l.z));
        }
        for (int i = 0; i < Model().GetSupportCount(); ++i) {
            const PolygonSupport& s = Model().GetSupport(i);
            held.supportEnds.push_back(s.GetStart());
            held.supportEnds.push_back(s.GetEnd());
            held.supportSizes.push_back(s.GetWidth());
            held.supportSizes.push_back(s.GetHeight());
            held.supportsBuilt = held.supportsBuilt && s.HasTriangles();
        }
        return held;
    }

    static void ExpectMapped(const std::vector<Point>& before, const std::vector<Point>& after,
                             const std::function<Point(const Point&)>& map, const std::string& what)
    {
        // Checked first, because the loop reads both lists by the index of the first.
        ASSERT_EQ(before.size(), after.size()) << what;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const Point want = map(before[i]);
            EXPECT_NEAR(after[i].x, want.x, 1e-4) << what << " " << i;
            EXPECT_NEAR(after[i].y, want.y, 1e-4) << what << " " << i;
            EXPECT_NEAR(after[i].z, want.z, 1e-4) << what << " " << i;
        }
    }
    static void ExpectHeld(const HeldPoints& before, const HeldPoints& after,
                           const std::function<Point(const Point&)>& map, const std::string& what)
    {
        ExpectMapped(before.contour, after.contour, map, what + ": picked outline");
        ExpectMapped(before.holes, after.holes, map, what + ": holes");
        ExpectMapped(before.supportEnds, after.supportEnds, map, what + ": support ends");
        // Compared exactly and without the map: even uneven scaling must leave the width and
        // height alone.
        EXPECT_EQ(after.supportSizes, before.supportSizes) << what << ": a support keeps its own size";
        EXPECT_TRUE(after.supportsBuilt) << what;
    }

    ScaleFactors factors;
    RotateAngles angles;
};

// The turns as the rotation dialog documents them: about the stock's centre,
// a positive angle clockwise seen from the axis's positive end.
Point TurnedZ90(const Point& p)
{
    // The outline corner (10, 10, 0) lies at (-10, -5, -5) from the centre, turns to (-5, 10, -5),
    // and ends at (15, 25, 0).
    const Point c(20, 15, 5);
    const Point u = p - c;
    return c + Point(u.y, -u.x, u.z);
}

Point TurnedX180(const Point& p)
{
    // The hole at (30, 15, 2) lies 3 below the centre and ends 3 above it, at (30, 15, 8).
    const Point c(20, 15, 5);
    const Point u = p - c;
    return c + Point(u.x, -u.y, -u.z);
}

TEST_F(EditsMovePicks, ScaleAndRotateTakeAlongOutlinesHolesAndSupportsAndUndoBringsThemBack)
{
    // The map is the expected movement of a point: scaling is from the origin, so factors of 2, 1
    // and 0.5 take the hole at (30, 15, 2) to (60, 15, 1). It holds for the support ends too,
    // because this support sits at half height and stays there.
    struct Case {
        const char* command;
        ScaleFactors factors;
        RotateAngles angles;
        std::function<Point(const Point&)> map;
    } cases[] = {
        {"ScaleGeometry", {0.5, 0.5, 0.5}, {}, [](const Point& p) { return p * 0.5; }},
        {"ScaleGeometry", {2, 1, 0.5}, {}, [](const Point& p) { return Point(p.x * 2, p.y, p.z * 0.5); }},
        {"RotateGeometry", {}, {0, 0, 90}, TurnedZ90},
        {"RotateGeometry", {}, {180, 0, 0}, TurnedX180},
    };
    // The cases share one job: each undoes its own step at the end, so the next starts from the
    // same coordinates.
    for (const Case& c : cases) {
        const std::string what = std::string(c.command) + " " + std::to_string(c.factors.x) + " " +
                                 std::to_string(c.angles.x) + "," + std::to_string(c.angles.z);
        const HeldPoints before = Held();
        const std::size_t undoBefore = doc().GetUndoCount();
        factors = c.factors;
        angles = c.angles;
        ASSERT_TRUE(RunCommandJson(c.command)) << what;
        ExpectHeld(before, Held(), c.map, what);
        for (const auto& op : AllOps())
            EXPECT_TRUE(op->NeedsCalculation()) << what;
        // The geometry, the operations and the supports must change in one undo step; otherwise
        // the single Undo below would bring back only some of them.
        ASSERT_EQ(doc().GetUndoCount(), undoBefore + 1) << what << ": one step";

        ASSERT_TRUE(doc().Undo()) << what;
        ExpectHeld(before, Held(), [](const Point& p) { return p; }, what + " undone");
    }
}

// A support keeps its size and its place on the part's height: one on the
// bottom stays on the bottom, one at the top at the top, never reaching out of
// a part made thinner.
TEST_F(EditsMovePicks, ScalingKeepsEachSupportWhereItSitsOnThePartsHeight)
{
    // Removes the fixture's own support, so that index 0 is the bottom one and index 1 the top
    // one.
    Model().ClearSupports();
    const BoundingBox stock = job().GetStock()->GetBoundingBox();
    for (const double z : {1.5, 8.5}) {  // 3 mm high: on the bottom, at the top of the 10 mm part
        PolygonSupport support;
        // Y is twice the height, 3 and 17, which keeps the two supports apart along the side of
        // the part.
        support.SetFixed(Point(40, z * 2, z), Point(48, z * 2, z));
        support.SetSize(2.0, 3.0);
        ASSERT_TRUE(Model().AddSupport(support, stock));
    }
    // Halving leaves a part 5 mm high. Scaling the top support's centre from 8.5 to 4.25 would
    // make it reach 5.75, above the part; it must instead end at 5 and so cover 2 to 5. The bottom
    // one would drop to -0.75 and must stay at 0 to 3.
    struct Case {
        ScaleFactors factors;
        double bottom[2], top[2];  // the supports' Z ranges afterwards
    } cases[] = {
        {{0.5, 0.5, 0.5}, {0, 3}, {2, 5}},
        {{1, 1, 2}, {0, 3}, {17, 20}},
        {{2, 1, 0.75}, {0, 3}, {4.5, 7.5}},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.factors.x) + " " + std::to_string(c.factors.z);
        factors = c.factors;
        ASSERT_TRUE(RunCommandJson("ScaleGeometry")) << what;
        ASSERT_EQ(Model().GetSupportCount(), 2) << what;
        for (int i = 0; i < 2; ++i) {
            const PolygonSupport& s = Model().GetSupport(i);
            const double* want = i == 0 ? c.bottom : c.top;
            EXPECT_NEAR(s.GetBounds().min.z, want[0], 1e-4) << what << " support " << i;
            EXPECT_NEAR(s.GetBounds().max.z, want[1], 1e-4) << what << " support " << i;
            EXPECT_EQ(s.GetHeight(), 3.0) << what;
            EXPECT_EQ(s.GetWidth(), 2.0) << what;
        }
        // Undone in each round, as the ranges in the table all count from the 10 mm part. The
        // bottom support must then start at 0 again and the top one end at 10.
        ASSERT_TRUE(doc().Undo()) << what;
        EXPECT_NEAR(Model().GetSupport(0).GetBounds().min.z, 0, 1e-4) << what << " undone";
        EXPECT_NEAR(Model().GetSupport(1).GetBounds().max.z, 10, 1e-4) << what << " undone";
    }
}

}  // namespace
