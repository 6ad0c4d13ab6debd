/*
 * Builds small test models and puts calculated toolpaths for them through several independent
 * checks. A fixture supplies triangles and a stock box, MakeKitSetup turns the stock and the
 * operations into a setup, and CheckSetup calculates it and writes the same toolpaths to the
 * simulation, the exact check and the G-code writer in turn. The findings gather in a SafetyRun,
 * which IsSafe and TimedAsWritten judge and Describe puts into words. Calculation has to come
 * before any writing, because it also moves the target into the coordinates of the moves.
 */
#include "safety_kit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bv/IndexedPolygonObject.h"
#include "bv/Primitives.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/MachineOp.h"
#include "camlib/Stock.h"
#include "camlib/bvOpRough.h"
#include "program_time.h"

namespace cltest {

namespace {

// Splits along the diagonal from a to c. The corners must run counter-clockwise seen from outside,
// because Geometry takes the normals from this order.
void Quad(std::vector<Tri>& t, const Point& a, const Point& b, const Point& c, const Point& d)
{
    t.push_back({a, b, c});
    t.push_back({a, c, d});
}

// The upward rectangle [x0, x1] x [y0, y1] at height z.
void Flat(std::vector<Tri>& t, double x0, double y0, double x1, double y1, double z)
{
    Quad(t, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z});
}

// The four walls of the rectangle between z0 and z1, facing out (or in).
void Walls(std::vector<Tri>& t, double x0, double y0, double x1, double y1, double z0, double z1, bool out)
{
    // The corners run counter-clockwise from above, so each edge with z0 below z1 faces outwards:
    // the edge along y0 runs in +X and its wall faces -Y. Swapping the ends turns the wall
    // inwards, as a pocket needs.
    const Point c[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    for (int k = 0; k < 4; ++k) {
        Point a = c[k], b = c[(k + 1) % 4];
        if (!out)
            std::swap(a, b);
        Quad(t, {a.x, a.y, z0}, {b.x, b.y, z0}, {b.x, b.y, z1}, {a.x, a.y, z1});
    }
}

// A silent display for the setup driver.
class QuietBar : public bvProgressBar {
public:
    bool Update(unsigned) override { return true; }
    void Done() override {}
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    void SetMessage(std::wstring) override {}
    bool IsShown() override { return shown; }
    void SetRange(int, int, std::wstring) override {}
    void StartMulti(int, std::wstring) override {}
    std::shared_ptr<bvProgressBar> GetNextProgress() override { return nullptr; }

private:
    bool shown = false;
};

} // namespace

// Builds new geometry on each call, which matters because a calculation moves its target.
std::shared_ptr<polygon_geometry> KitFixture::Geometry() const
{
    const auto faces = [](const std::vector<Tri>& tris) {
        std::vector<CFace2> out;
        for (const Tri& t : tris) {
            // The winding alone decides the direction of the normal, so a triangle with two
            // corners swapped would face into the material.
            Point n = (t.b - t.a).Cross(t.c - t.a);
            n.Normalize();
            out.emplace_back(t.a, t.b, t.c, n);
        }
        return out;
    };
    auto geometry = std::make_shared<polygon_geometry>();
    geometry->AddPart(BuildIndexedPolygonObject(faces(triangles), false));
    if (!supports.empty())
        geometry->AddPart(BuildIndexedPolygonObject(faces(supports), true));
    return geometry;
}

KitFixture SphereOnPlate()
{
    // The hemisphere reaches z 20, which leaves 2 of stock above it.
    KitFixture f{"sphere on a plate", MakeHemisphere(20.0, 24, 64), BoundingBox(Point(-30, -30, 0), Point(30, 30, 22))};
    Flat(f.triangles, -30, -30, 30, 30, 0.0);
    return f;
}

KitFixture BlockInStock()
{
    KitFixture f{"block in stock", {}, BoundingBox(Point(-10, -10, 0), Point(50, 40, 20))};
    // The floor also runs under the block, so the walls can stand on it without a hole being cut.
    Flat(f.triangles, -10, -10, 50, 40, 0.0);
    Flat(f.triangles, 0, 0, 40, 30, 15.0);
    Walls(f.triangles, 0, 0, 40, 30, 0.0, 15.0, true);
    return f;
}

KitFixture PocketWithIsland()
{
    KitFixture f{"pocket with an island", {}, BoundingBox(Point(0, 0, 0), Point(60, 60, 21))};
    auto& t = f.triangles;
    // The top around the pocket (10..50 x 15..45), the pocket's walls and its
    // floor at 12 around the island (25..35 x 25..35, top at 17).
    Flat(t, 0, 0, 60, 15, 20);
    Flat(t, 0, 45, 60, 60, 20);
    Flat(t, 0, 15, 10, 45, 20);
    Flat(t, 50, 15, 60, 45, 20);
    // Facing in, since the material lies outside this rectangle.
    Walls(t, 10, 15, 50, 45, 12, 20, false);
    // Four rectangles leave out the island's footprint: two full-width strips in front and behind,
    // and two short ones at its sides.
    Flat(t, 10, 15, 50, 25, 12);
    Flat(t, 10, 35, 50, 45, 12);
    Flat(t, 10, 25, 25, 35, 12);
    Flat(t, 35, 25, 50, 35, 12);
    Walls(t, 25, 25, 35, 35, 12, 17, true);
    Flat(t, 25, 25, 35, 35, 17);
    // The block's sides and bottom close the solid.
    Walls(t, 0, 0, 60, 60, 0, 20, true);
    // This corner order is clockwise from above, so the bottom faces down.
    Quad(t, {0, 0, 0}, {0, 60, 0}, {60, 60, 0}, {60, 0, 0});
    return f;
}

KitFixture Terrain()
{
    const auto height = [](double x, double y) {
        // Two waves of 1.5 about 5 keep the height within 2 to 8.
        return 5.0 + 1.5 * std::sin(x / 5.0) * std::cos(y / 7.0) + 1.5 * std::sin((x + 2.0 * y) / 11.0);
    };
    return {"terrain", MakeHeightField(0.0, 0.0, 1.0, 50, height), BoundingBox(Point(0, 0, 0), Point(50, 50, 10))};
}

KitFixture VGroove()
{
    KitFixture f{"V-groove", {}, BoundingBox(Point(0, 0, 0), Point(40, 30, 21))};
    // Each facet drops 20 over a width of 20, a slope of 45 degrees, so the two meet at a right
    // angle.
    Quad(f.triangles, {0, 0, 20}, {20, 0, 0}, {20, 30, 0}, {0, 30, 20});
    Quad(f.triangles, {20, 0, 0}, {40, 0, 20}, {40, 30, 20}, {20, 30, 0});
    return f;
}

KitFixture DraftedBlock()
{
    constexpr double kPi = 3.14159265358979323846;
    // The walls lean in by 15 * tan(0.1 degrees), about 0.026 over their whole height, so they are
    // close to vertical without being so.
    const double turn = 17.0 * kPi / 180.0, inset = 15.0 * std::tan(0.1 * kPi / 180.0);
    const auto at = [&](double x, double y, double z) {
        return Point(x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn), z);
    };
    Point foot[4], head[4];
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    // Foot and head corners share an index, which lets the loop below join corner k to the next
    // one as a wall.
    for (int k = 0; k < 4; ++k) {
        foot[k] = at(15.0 * sx[k], 10.0 * sy[k], 0.0);
        head[k] = at((15.0 - inset) * sx[k], (10.0 - inset) * sy[k], 15.0);
    }
    KitFixture f{"drafted block", {}, BoundingBox(Point(-27, -24, 0), Point(27, 24, 16))};
    for (int k = 0; k < 4; ++k)
        Quad(f.triangles, foot[k], foot[(k + 1) % 4], head[(k + 1) % 4], head[k]);
    Quad(f.triangles, head[0], head[1], head[2], head[3]);
    return f;
}

KitFixture CliffTerrain()
{
    const auto height = [](double x, double y) {
        // The edge winds between x 12 and 18. The logistic step climbs from 10 % to 90 % of its 5
        // in about 0.66 of X, so with cells of 0.5 the cliff spans only a few facets.
        const double edge = 15.0 + 3.0 * std::sin(y / 6.0);
        return 4.0 + 1.5 * std::sin(x / 4.0) * std::cos(y / 5.0) + 5.0 / (1.0 + std::exp(-(x - edge) / 0.15));
    };
    return {"cliff terrain", MakeHeightField(0.0, 0.0, 0.5, 60, height), BoundingBox(Point(0, 0, 0), Point(30, 30, 12))};
}

KitFixture JaggedTerrain(unsigned seed)
{
    const auto height = [seed](double x, double y) {
        // A fixed hash of the grid corner, so that neighbouring corners are
        // unrelated and every platform builds the same facets.
        std::uint32_t h = static_cast<std::uint32_t>(std::lround(x)) * 73856093u ^
                          static_cast<std::uint32_t>(std::lround(y)) * 19349663u ^ seed * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        // The remainder runs from 0 to 999, so heights run from 2 to 6.995; a remainder of 500
        // gives 4.5.
        return 2.0 + 5.0 * static_cast<double>(h % 1000u) / 1000.0;
    };
    return {fmt::format("jagged terrain, seed {}", seed), MakeHeightField(0.0, 0.0, 1.0, 20, height), BoundingBox(Point(0, 0, 0), Point(20, 20, 8))};
}

std::shared_ptr<C3AxisSetup> MakeKitSetup(const KitFixture& fixture,
                                          const std::vector<std::shared_ptr<CMachineOp>>& ops)
{
    auto setup = MakeC3AxisSetup(L"Kit Setup");
    setup->SetStock(MakeRectStock(fixture.stock.min, fixture.stock.max));
    // Depth is a distance, not a height: for the pocket fixture it is 21 - 0 = 21.
    setup->SetMaxDepth(fixture.stock.max.z - fixture.stock.min.z);
    for (const auto& op : ops)
        setup->AddOp(op);
    return setup;
}

namespace {

// The simulation's rapids through material and its problems, a line each.
std::string RapidsAndProblems(const HeightGridSim& sim)
{
    // Stays empty when there is nothing to report; otherwise each entry brings its own leading
    // newline.
    std::string text;
    for (const SimFinding& r : sim.RapidCuts())
        text += fmt::format("\n{} through material, {:.4f} deep at ({:.3f}, {:.3f})", r.move, r.amount, r.at.x, r.at.y);
    for (const std::string& p : sim.Problems())
        text += "\nsimulation: " + p;
    return text;
}

} // namespace

std::string SafetyRun::Describe() const
{
    // Works on a run that stopped early too: the simulation and the exact check are then null and
    // are passed over.
    std::string text = calculated ? "calculated" : "not calculated: " + ToUtf8(error);
    if (gouge.amount > 0.0)
        text += fmt::format("\ndeepest gouge {:.4f} at ({:.3f}, {:.3f}), model {:.4f}, cut to {:.4f}", gouge.amount,
                            gouge.at.x, gouge.at.y, gouge.model, gouge.at.z);
    if (sim)
        text += RapidsAndProblems(*sim);
    if (exact)
        text += "\nexact check: " + exact->Describe();
    text += "\n" + interpreter.Describe();
    if (!sameMoves)
        text += "\nthe interpreter read another path: " + movesDiffer;
    return text;
}

bool CalculateQuietly(const std::shared_ptr<C3AxisSetup>& setup, const std::shared_ptr<polygon_geometry>& target,
                      std::wstring& error)
{
    return setup->CalculateSetup(target, std::make_shared<QuietBar>(), error);
}

namespace {

double RetractHeight(const std::shared_ptr<C3AxisSetup>& setup)
{
    // The stock box is taken in the program-zero frame, where the moves are. CheckSetup uses the
    // same height for its time estimate, so estimate and program describe the same retracts.
    return setup->GetStock()->GetBoundingBox(setup->GetProgramZero().GetFrame()).max.z + 5.0;
}

} // namespace

void WriteKitToolpaths(const std::shared_ptr<C3AxisSetup>& setup, COutput* output)
{
    // The temporary progress object lives until the whole call has returned, so the raw pointer
    // stays valid throughout.
    WriteSetupToolpaths(setup, output, RetractHeight(setup), true, bv::progress::Create().get());
}

// A failed calculation returns at once with only `error` filled in, and IsSafe then fails on
// `calculated`.
SafetyRun CheckSetup(const KitFixture& fixture, const std::shared_ptr<C3AxisSetup>& setup, double cell)
{
    SafetyRun run;
    const std::shared_ptr<polygon_geometry> target = fixture.Geometry();
    run.calculated = CalculateQuietly(setup, target, run.error);
    if (!run.calculated)
        return run;

    // Both minima start above any real value. An operation that is not roughing counts as leaving
    // 0: roughing passes that leave 0.5 and 0.3 give an allowance of 0.3, and one finishing pass
    // among them brings it to 0.
    run.tolerance = 1e9;
    double allowance = 1e9;
    for (const auto& op : setup->GetOperations()) {
        run.tolerance = std::min(run.tolerance, op->GetTolerance().GetMM());
        const auto* rough = dynamic_cast<const bvOpRough*>(op.get());
        allowance = std::min(allowance, rough ? rough->GetStockToLeave().GetMM() : 0.0);
    }
    const BoundingBox stock = setup->GetStock()->GetBoundingBox(setup->GetProgramZero().GetFrame());

    run.sim = std::make_unique<HeightGridSim>(stock, cell, run.tolerance);
    // The target is already in program-zero coordinates here, as the moves are. The gouge is asked
    // for only after the toolpaths have been written into the simulation.
    run.sim->SetModel(TrianglesOf(*target));
    WriteKitToolpaths(setup, run.sim.get());
    run.gouge = run.sim->DeepestGouge();

    run.exact = std::make_unique<ExactCheck>(TrianglesOf(*target), run.tolerance, allowance);
    WriteKitToolpaths(setup, run.exact.get());

    // The writer has to receive all the toolpaths before Program and Tools are read, since both
    // grow with the calls.
    Rs274Writer writer;
    WriteKitToolpaths(setup, &writer);
    run.program = writer.Program();
    run.interpreter = RunRs274(run.program, writer.Tools());
    // The writer prints four decimals.
    run.sameMoves = SameMoveEnds(writer.MoveEnds(), run.interpreter.ends, 1e-3, &run.movesDiffer);
    run.estimatedMinutes = EstimatedSetupMinutes(*setup, RetractHeight(setup));
    run.programMinutes = ProgramFeedMinutes(run.interpreter.canon);
    return run;
}

::testing::AssertionResult IsSafe(const SafetyRun& run)
{
    // The order matters: `sim` and `exact` are tested for null before they are used. A gouge
    // exactly as deep as the tolerance still passes.
    const bool safe = run.calculated && run.sim && run.gouge.amount <= run.tolerance &&
                      run.sim->RapidCuts().empty() && run.sim->Problems().empty() && run.exact &&
                      run.exact->Within() && run.interpreter.accepted &&
                      run.sameMoves;
    if (safe)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.Describe();
}

::testing::AssertionResult RapidsMissTheStock(const std::shared_ptr<C3AxisSetup>& setup, double tolerance, double cell)
{
    // No model is set, so this judges the rapids against the stock alone. The setup must have been
    // calculated beforehand.
    HeightGridSim sim(setup->GetStock()->GetBoundingBox(setup->GetProgramZero().GetFrame()), cell, tolerance);
    WriteKitToolpaths(setup, &sim);
    if (sim.RapidCuts().empty() && sim.Problems().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << RapidsAndProblems(sim);
}

::testing::AssertionResult TimedAsWritten(const SafetyRun& run)
{
    // The first test keeps a program without feed time from dividing by zero. The ratio is judged
    // both ways: 10.1 against 10 minutes is off by 1 % and passes, while 9.7 is off by 3 % and
    // fails.
    if (run.programMinutes > 0 && std::abs(run.estimatedMinutes / run.programMinutes - 1) <= 0.02)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "estimate " << run.estimatedMinutes << " min, program "
                                         << run.programMinutes << " min";
}

} // namespace cltest
