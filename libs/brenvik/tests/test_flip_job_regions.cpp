// Machining regions in two-setup jobs: the bottom setup must machine the same
// physical area the user drew, whether its program zero was mirrored from the
// top one (flip) or placed on the faced block (quick flip). Checked on the
// G-code each setup writes, in that setup's own coordinates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "brenvik/Job.h"
#include "bv/dimension.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/PostOutput.h"
#include "camlib/Stock.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpParallelFinish.h"

namespace {

using RegionPoints = std::vector<Point>;

// A 100 x 60 x 20 part with a step on one corner of its top and another on the
// opposite corner of its bottom, so that neither side is the mirror of the other.
std::vector<std::vector<CFace2>> PartBoxes(bool turned, const Point& centre)
{
    std::vector<std::pair<Point, Point>> boxes = {{Point(0, 0, 0), Point(100, 60, 20)},
                                                  {Point(0, 0, 20), Point(40, 25, 26)},
                                                  {Point(60, 35, -6), Point(100, 60, 0)}};
    std::vector<std::vector<CFace2>> meshes;
    for (auto [lo, hi] : boxes) {
        if (turned) {  // half a turn about the X axis through the centre
            const Point a(lo.x, 2 * centre.y - lo.y, 2 * centre.z - lo.z);
            const Point b(hi.x, 2 * centre.y - hi.y, 2 * centre.z - hi.z);
            lo = Point(a.x, std::min(a.y, b.y), std::min(a.z, b.z));
            hi = Point(b.x, std::max(a.y, b.y), std::max(a.z, b.z));
        }
        meshes.push_back(BoxMesh(lo, hi));
    }
    return meshes;
}

std::shared_ptr<CPolygonModel2> Part(bool turned = false, const Point& centre = Point())
{
    auto model = std::make_shared<CPolygonModel2>();
    for (auto& mesh : PartBoxes(turned, centre))
        model->AddObject(MakePolygonObject(kPolygonPart, mesh));
    return model;
}

RegionPoints Rectangle(double x0, double y0, double x1, double y1)
{
    return {Point(x0, y0, 0), Point(x1, y0, 0), Point(x1, y1, 0), Point(x0, y1, 0), Point(x0, y0, 0)};
}

// Both off the stock's centre (50, 30) in Y, where a mirror would show.
const RegionPoints kBoundary = Rectangle(15, 6, 80, 44);
const RegionPoints kExclusion = Rectangle(30, 12, 48, 27);

CPolyline ToPolyline(const RegionPoints& points)
{
    CPolyline polyline;
    for (const Point& p : points)
        polyline << p;
    return polyline;
}

void GiveRegions(CJob& job, const RegionPoints& boundary, const RegionPoints& exclusion)
{
    job.GetMachineBoundary().push_back(ToPolyline(boundary));
    job.GetMachineExclusion().push_back(ToPolyline(exclusion));
}

void AddFinishing(CJob& job)
{
    auto finish = std::make_shared<bvOpParallelFinish>();
    finish->SetTool(MakeBallMill(1, 0.125, 1.0, 0.125, 2.5, 2));
    finish->SetStepover(Dimension::FromMM(2.0));
    job.AddMachineOp(finish);
}

void Calculate(CJob& job, const std::shared_ptr<CPolygonModel2>& model)
{
    std::wstring error;
    ASSERT_TRUE(job.Calculate(model, std::make_shared<QuietProgressBar>(), error)) << std::string(error.begin(), error.end());
}

std::string Program(CJob& job, int setup)
{
    CPostOutput output(Dimension::FromMM(0.01));
    EXPECT_TRUE(output.Load(ToWide(std::string(SHIPPED_POSTS_DIR) + "/LinuxCNC_mm.con")));
    output.OpenMemory();
    EXPECT_TRUE(job.WriteToolpaths(setup, &output, nullptr));
    output.Close();
    return output.GetWrittenText();
}

// The end point of every feed move (G1, G2, G3), with the modal coordinates
// the post leaves out.
std::vector<Point> FeedPoints(const std::string& program)
{
    std::vector<Point> points;
    Point at(NAN, NAN, NAN);
    std::istringstream lines(program);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] != 'G')
            continue;
        const int code = std::atoi(line.c_str() + 1);
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char word = line[i];
            if (word == 'X' || word == 'Y' || word == 'Z') {
                const double value = std::strtod(line.c_str() + i + 1, nullptr);
                (word == 'X' ? at.x : word == 'Y' ? at.y : at.z) = value;
            }
        }
        if (code >= 1 && code <= 3)
            points.push_back(at);
    }
    return points;
}

bool Inside(const RegionPoints& polygon, double x, double y)
{
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

double DistanceToEdges(const RegionPoints& polygon, double x, double y)
{
    double best = INFINITY;
    for (std::size_t i = 0; i + 1 < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
    }
    return best;
}

// The world outline as the setup's program sees it.
RegionPoints InSetup(const RegionPoints& world, const cam_setup& setup)
{
    RegionPoints seen;
    for (const Point& p : world)
        seen.push_back(setup.GetProgramZero().GetFrame().InverseTransform(p));
    return seen;
}

struct FlipCase {
    const char* name;
    void (*arrange)(CJob&);
};

void ArrangeFlip(CJob& job)
{
    job.MakeFlipJob();
    job.SetStock(MakeRectStock(Point(-5, -5, -8), Point(105, 65, 28)));
    job.SetProgramZeroAnchors(CJob::kAnchorMin, CJob::kAnchorMin, CJob::kAnchorMax);
    job.SetMaxDepth(36);
}

// As the quick flip leaves a 110 x 70 x 36 block: the top zero on the centre
// of its top, the bottom zero on a corner of the faced, narrowed block.
void ArrangeQuickFlip(CJob& job)
{
    job.MakeQuickFlipJob();
    const auto setups = job.GetSetups();
    setups[0]->SetStock(MakeRectStock(Point(-5, -5, -8), Point(105, 65, 28)));
    setups[1]->SetStock(MakeRectStock(Point(-3, -3, -8), Point(103, 63, 26)));
    setups[0]->SetProgramZero(ProgramZero::FromOrigin(Point(50, 30, 28)));
    setups[1]->SetProgramZero(ProgramZero::FromAxes(Point(-3, 63, 26), Point(1, 0, 0), Point(0, -1, 0)));
    setups[0]->SetMaxDepth(34);
    setups[1]->SetMaxDepth(34);
}

} // namespace

TEST(FlipJobRegions, EverySetupCutsInsideTheBoundaryAndNeverInTheExclusion)
{
    const FlipCase cases[] = {{"flip", ArrangeFlip}, {"quick flip", ArrangeQuickFlip}};
    constexpr double kSlack = 0.01;
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(c.name);
        CJob job;
        c.arrange(job);
        job.SetMachineWholeStock(false);
        job.SetMachineMargin(5);
        GiveRegions(job, kBoundary, kExclusion);
        AddFinishing(job);
        Calculate(job, Part());
        for (int index : {0, 1}) {
            SCOPED_TRACE(index == 0 ? "top setup" : "bottom setup");
            const cam_setup& setup = *job.GetSetup(index);
            const RegionPoints boundary = InSetup(kBoundary, setup);
            const RegionPoints exclusion = InSetup(kExclusion, setup);
            const std::vector<Point> feeds = FeedPoints(Program(job, index));
            const double top = setup.GetStock()->GetBoundingBox(setup.GetProgramZero().GetFrame()).max.z;
            int cutting = 0;
            for (const Point& p : feeds) {
                ASSERT_FALSE(std::isnan(p.x) || std::isnan(p.y)) << "a feed move before any position";
                const bool inBoundary = Inside(boundary, p.x, p.y) || DistanceToEdges(boundary, p.x, p.y) < kSlack;
                const bool inExclusion = Inside(exclusion, p.x, p.y) && DistanceToEdges(exclusion, p.x, p.y) > kSlack;
                ASSERT_TRUE(inBoundary && !inExclusion) << p.x << ", " << p.y << ", " << p.z;
                cutting += p.z < top - 0.5;
            }
            // Both sides of the part are cut within the region, not skipped.
            EXPECT_GT(cutting, 100);
        }
    }
}

TEST(FlipJobRegions, TheBottomProgramIsTheThreeAxisProgramOfThePartTurnedOver)
{
    CJob flip;
    ArrangeFlip(flip);
    GiveRegions(flip, kBoundary, kExclusion);
    AddFinishing(flip);
    Calculate(flip, Part());

    // The same block turned half a turn about X through its centre, with the
    // part and the regions turned with it.
    const Point centre = flip.GetStock()->GetBoundingBox().GetCenter();
    const auto turn = [&](const RegionPoints& world) {
        RegionPoints turned;
        for (const Point& p : world)
            turned.push_back(Point(p.x, 2 * centre.y - p.y, p.z));
        return turned;
    };
    CJob threeAxis;
    threeAxis.Make3AxisJob();
    threeAxis.SetStock(flip.GetStock());
    threeAxis.SetProgramZeroAnchors(CJob::kAnchorMin, CJob::kAnchorMin, CJob::kAnchorMax);
    threeAxis.SetMaxDepth(36);
    GiveRegions(threeAxis, turn(kBoundary), turn(kExclusion));
    AddFinishing(threeAxis);
    Calculate(threeAxis, Part(true, centre));

    const std::string bottom = Program(flip, 1);
    EXPECT_GT(FeedPoints(bottom).size(), 100u);
    EXPECT_EQ(bottom, Program(threeAxis, 0));
}
