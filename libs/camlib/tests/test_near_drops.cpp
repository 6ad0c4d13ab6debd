#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bv/progress.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/PathRefinement.h"
#include "camlib/PointHeap.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_geometry.h"
#include "mesh_test_support.h"
#include "safety_kit.h"

namespace {

// Whether two drops came out the same to the last bit: the height, the place
// and the contact word the path keeps.
::testing::AssertionResult SameDrop(const ProjectedPoint& want, const ProjectedPoint& got)
{
    if (std::memcmp(&want.p, &got.p, sizeof want.p) == 0 && want.GetPackedWord() == got.GetPackedWord())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << want.p.x << ", " << want.p.y << ") the grid gives z "
                                         << want.p.z << " word " << want.GetPackedWord() << ", the copy z "
                                         << got.p.z << " word " << got.GetPackedWord();
}

// Drops onto another target without being a grid: a refinement through it
// makes every drop on the grid's own cells.
class PassThrough : public cam::DropCutterTarget {
public:
    explicit PassThrough(const cam::DropCutterTarget& target) : target_(target)
    {
        flatAngle = target.flatAngle;
        flatCosine = target.flatCosine;
    }
    bool DropCutter(ProjectedPoint& point, const bv::cl_cutter& cutter, int flag) const override
    {
        return target_.DropCutter(point, cutter, flag);
    }

private:
    const cam::DropCutterTarget& target_;
};

struct NamedCutter {
    const char* name;
    bv::cl_cutter cutter;
};

std::vector<NamedCutter> Cutters()
{
    return {{"ball", bv::cl_cutter(1.5, 1.5, 1.5, 6, 1.5, 0)},
            {"flat", bv::cl_cutter(1.5, 1.5, 0, 6, 1.5, 0)},
            {"bull-nose", bv::cl_cutter(1.5, 1.5, 0.5, 6, 1.5, 0)},
            {"ball with stock to leave", bv::cl_cutter(1.8, 1.8, 1.8, 6, 1.8, 0.3)},
            {"wide shank", bv::cl_cutter(1.0, 1.0, 1.0, 2, 2.5, 0)}};
}

} // namespace

// A drop read from the copy of one chord's neighbourhood gives the grid's own
// answer to the bit, whatever the cutter (narrower and lower ones included),
// wherever along the chord and from whatever start; drops the copy was not
// made for (off the chord, from below its lowest start, a wider cutter or one
// narrowed further) are answered by the grid. A round tip's copy leaves out
// what the tip stands clear of from anywhere along the chord, which a tip
// read from it would pass over. Over jagged terrains, whose many small facets spread
// over several cells each, and a block whose walls are edges only.
TEST(NearDrops, EveryDropFromTheCopyIsTheGridsOwnToTheBit)
{
    struct Model {
        std::string name;
        std::vector<cltest::Tri> triangles;
        double toolSize;
    };
    std::vector<Model> models;
    for (unsigned seed = 1; seed <= 4; ++seed)
        models.push_back({"jagged terrain " + std::to_string(seed), cltest::JaggedTerrain(200 + seed).triangles,
                          seed % 2 == 0 ? 3.0 : 12.0});
    models.push_back({"block", cltest::MakeBoxOnFloor(6, 6, 14, 12, 2, 7), 3.0});

    long long fromCopy = 0;
    for (std::size_t m = 0; m < models.size(); ++m) {
        const auto grid = cltest::MakeGrid(models[m].triangles, models[m].toolSize);
        std::mt19937 random(static_cast<unsigned>(17 + m));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        bv::cl_geometry::near_t near;
        for (const NamedCutter& c : Cutters()) {
            for (int chord = 0; chord < 40; ++chord) {
                const double angle = 6.283185307179586 * unit(random);
                const double length = chord % 8 == 0 ? 0.0 : 1.5 * unit(random);
                const Point a(4.0 + 12.0 * unit(random), 4.0 + 12.0 * unit(random), -100.0);
                const Point b = a + Point(std::cos(angle), std::sin(angle), 0.0) * length;
                ProjectedPoint restA(a), restB(b);
                grid->DropCutter(restA, c.cutter, 0);
                grid->DropCutter(restB, c.cutter, 0);
                const double lowest = std::min(restA.p.z, restB.p.z) - 0.2 * unit(random);
                grid->Gather(near, Point(restA.p), Point(restB.p), c.cutter, 0.05, lowest);
                for (int look = 0; look < 30; ++look) {
                    // Along the chord, its ends included, or off it; from the
                    // lowest start or above, or below it; the cutter itself, one
                    // shrunk as the chord check shrinks it, or shrunk further
                    // than the copy was made for.
                    const double t = look < 2 ? look : unit(random);
                    Point at = Point(restA.p) + (Point(restB.p) - Point(restA.p)) * t;
                    if (look % 10 == 9)
                        at += Point(unit(random) - 0.5, unit(random) - 0.5, 0.0) * 4.0;
                    double start = lowest + (look % 3 == 0 ? 0.0 : 3.0 * unit(random));
                    if (look % 10 == 8)
                        start = lowest - 0.5 * unit(random);
                    const bv::cl_cutter cutter =
                        look % 4 == 3   ? bv::ShrunkCutter(c.cutter, 0.05 * unit(random))
                        : look % 7 == 6 ? bv::ShrunkCutter(c.cutter, 0.05 + 0.5 * unit(random))
                                        : c.cutter;
                    ProjectedPoint want(Point(at.x, at.y, start)), got = want;
                    const bool wantRaised = grid->DropCutter(want, cutter, 0);
                    const bool gotRaised = grid->DropCutter(near, got, cutter);
                    EXPECT_EQ(wantRaised, gotRaised) << models[m].name << ", " << c.name;
                    EXPECT_TRUE(SameDrop(want, got)) << models[m].name << ", " << c.name << ", chord " << chord
                                                     << ", look " << look;
                    fromCopy += look % 10 < 8;
                }
                // A wider cutter than the copy was made for.
                const bv::cl_cutter wider(c.cutter.GetRadius() + 1.0, c.cutter.GetRadius() + 1.0,
                                          c.cutter.GetCornerRadius(), 6, c.cutter.GetShaftRadius() + 1.0,
                                          c.cutter.GetOffset());
                ProjectedPoint want(Point(restA.p.x, restA.p.y, lowest)), got = want;
                grid->DropCutter(want, wider, 0);
                grid->DropCutter(near, got, wider);
                EXPECT_TRUE(SameDrop(want, got)) << models[m].name << ", " << c.name << ", wider cutter";
            }
        }
    }
    EXPECT_GT(fromCopy, 0);
}

// A cell's list runs highest first, and the copy stops reading it where the
// ball clears everything lower from anywhere along the chord. Here a tall
// facet far off the chord comes first in the cell and a low ledge the ball's
// flank rests on comes after it, at the cell's near edge: the copy must keep
// the ledge, however near the edge of the ball's reach it lies and however
// long the chord.
TEST(NearDrops, TheCopyKeepsALowLedgeFiledAfterSomethingTallInItsCell)
{
    const bv::cl_cutter ball(1.5, 1.5, 1.5, 6, 1.5, 0);
    const auto rectangle = [](double x0, double y0, double x1, double y1, double z) {
        return std::vector<cltest::Tri>{{Point(x0, y0, z), Point(x1, y0, z), Point(x1, y1, z)},
                                        {Point(x0, y0, z), Point(x1, y1, z), Point(x0, y1, z)}};
    };
    for (double off : {0.3, 0.9, 1.3, 1.45}) {
        for (double length : {0.1, 0.6, 1.2}) {
            std::vector<cltest::Tri> tris = rectangle(3.0, 5.0 + off, 8.0, 5.5 + off, 0.0);
            for (const cltest::Tri& t : rectangle(3.0, 6.8, 8.0, 7.6, 4.0))
                tris.push_back(t);
            // Far off, so that the cells are wide enough to hold both.
            tris.push_back({Point(150.0, 150.0, 0.0), Point(151.0, 150.0, 0.0), Point(150.0, 151.0, 0.0)});
            const auto grid = cltest::MakeGrid(tris, 12.0);
            int li, lj, ti, tj;
            grid->CellOf(5.0, 5.0 + off, li, lj);
            grid->CellOf(5.0, 6.8, ti, tj);
            ASSERT_TRUE(li == ti && lj == tj) << "the ledge and the tall facet share a cell " << grid->GetCellX()
                                              << " x " << grid->GetCellY();

            ProjectedPoint restA(Point(5.0, 5.0, -10.0)), restB(Point(5.0 + length, 5.0, -10.0));
            ASSERT_TRUE(grid->DropCutter(restA, ball, 0));
            ASSERT_TRUE(grid->DropCutter(restB, ball, 0));
            for (double below : {1e-4, 0.02, 0.3}) {
                const double lowest = std::min(restA.p.z, restB.p.z) - below;
                bv::cl_geometry::near_t near;
                grid->Gather(near, Point(restA.p), Point(restB.p), ball, 0.05, lowest);
                EXPECT_GT(near.triangles.size, 0u) << "off " << off << ", length " << length;
                for (double t : {0.0, 0.3, 0.5, 1.0}) {
                    const Point at = Point(restA.p) + (Point(restB.p) - Point(restA.p)) * t;
                    ProjectedPoint want(Point(at.x, at.y, lowest)), got = want;
                    EXPECT_TRUE(grid->DropCutter(want, ball, 0));
                    grid->DropCutter(near, got, ball);
                    EXPECT_TRUE(SameDrop(want, got))
                        << "off " << off << ", length " << length << ", from " << below << " below, at " << t;
                }
            }
        }
    }
}

// The refinement reads each chord's drops from such a copy when its target is
// a grid: through a target that is no grid it drops on the grid's cells every
// time, and the two keep the same points to the bit.
TEST(NearDrops, RefinedPassesAreTheSameThroughTheCopyAsOnTheGrid)
{
    constexpr double kTolerance = 0.02;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const cltest::KitFixture terrain = cltest::JaggedTerrain(300 + seed);
        const auto grid = cltest::MakeGrid(terrain.triangles, 3.0);
        const PassThrough plain(*grid);
        for (const NamedCutter& c : Cutters()) {
            std::vector<std::vector<ProjectedPoint>> refined;
            for (const cam::DropCutterTarget* target : {static_cast<const cam::DropCutterTarget*>(grid.get()),
                                                        static_cast<const cam::DropCutterTarget*>(&plain)}) {
                const Point from(3.0, 4.0 + seed, 0.0), to(17.0, 15.0 - seed, 0.0);
                const double step = c.cutter.RadiusAtHeight(kTolerance);
                const int samples = static_cast<int>(std::ceil(from.Distance(to) / step));
                PointHeap heap = PointHeap::Create();
                ProjectedPointList list;
                for (int k = 0; k <= samples; ++k) {
                    ProjectedPoint* p =
                        heap.MakeCopy(ProjectedPoint(from + (to - from) * (k / double(samples)) + Point(0, 0, -100)));
                    grid->DropCutter(*p, c.cutter, 0);
                    list.push_back(p);
                }
                ASSERT_TRUE(RefinePointList(target, heap, list, kTolerance / GetSampleDivisor(), c.cutter, -100,
                                            bv::progress::Create()));
                refined.emplace_back();
                for (const ProjectedPoint* p : list)
                    refined.back().push_back(*p);
            }
            ASSERT_EQ(refined[0].size(), refined[1].size()) << "seed " << seed << ", " << c.name;
            for (std::size_t k = 0; k < refined[0].size(); ++k)
                ASSERT_TRUE(SameDrop(refined[1][k], refined[0][k])) << "seed " << seed << ", " << c.name << ", point " << k;
        }
    }
}
