#include "safety_kit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "bv/IndexedPolygonObject.h"
#include "bv/Primitives.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/MachineOp.h"
#include "camlib/Stock.h"
#include "program_time.h"

namespace cltest {

namespace {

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

std::vector<Tri> TrianglesOf(const polygon_geometry& geometry)
{
    std::vector<Tri> tris;
    for (int p = 0; p < geometry.GetPartCount(); ++p) {
        const auto part = geometry.GetPart(p);
        for (uint32_t k = 0; k < part->GetTriangleCount(); ++k) {
            const CFace2 f = part->GetTriangle(static_cast<int>(k));
            tris.push_back({Point(f.v[0]), Point(f.v[1]), Point(f.v[2])});
        }
    }
    return tris;
}

} // namespace

std::shared_ptr<polygon_geometry> KitFixture::Geometry() const
{
    std::vector<CFace2> faces;
    for (const Tri& t : triangles) {
        Point n = (t.b - t.a).Cross(t.c - t.a);
        n.Normalize();
        faces.emplace_back(t.a, t.b, t.c, n);
    }
    auto geometry = std::make_shared<polygon_geometry>();
    geometry->AddPart(BuildIndexedPolygonObject(faces, false));
    return geometry;
}

KitFixture SphereOnPlate()
{
    KitFixture f{"sphere on a plate", MakeHemisphere(20.0, 24, 64), BoundingBox(Point(-30, -30, 0), Point(30, 30, 22))};
    Flat(f.triangles, -30, -30, 30, 30, 0.0);
    return f;
}

KitFixture BlockInStock()
{
    KitFixture f{"block in stock", {}, BoundingBox(Point(-10, -10, 0), Point(50, 40, 20))};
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
    Walls(t, 10, 15, 50, 45, 12, 20, false);
    Flat(t, 10, 15, 50, 25, 12);
    Flat(t, 10, 35, 50, 45, 12);
    Flat(t, 10, 25, 25, 35, 12);
    Flat(t, 35, 25, 50, 35, 12);
    Walls(t, 25, 25, 35, 35, 12, 17, true);
    Flat(t, 25, 25, 35, 35, 17);
    // The block's sides and bottom close the solid.
    Walls(t, 0, 0, 60, 60, 0, 20, true);
    Quad(t, {0, 0, 0}, {0, 60, 0}, {60, 60, 0}, {60, 0, 0});
    return f;
}

KitFixture Terrain()
{
    const auto height = [](double x, double y) {
        return 5.0 + 1.5 * std::sin(x / 5.0) * std::cos(y / 7.0) + 1.5 * std::sin((x + 2.0 * y) / 11.0);
    };
    return {"terrain", MakeHeightField(0.0, 0.0, 1.0, 50, height), BoundingBox(Point(0, 0, 0), Point(50, 50, 10))};
}

KitFixture VGroove()
{
    KitFixture f{"V-groove", {}, BoundingBox(Point(0, 0, 0), Point(40, 30, 21))};
    Quad(f.triangles, {0, 0, 20}, {20, 0, 0}, {20, 30, 0}, {0, 30, 20});
    Quad(f.triangles, {20, 0, 0}, {40, 0, 20}, {40, 30, 20}, {20, 30, 0});
    return f;
}

std::shared_ptr<C3AxisSetup> MakeKitSetup(const KitFixture& fixture,
                                          const std::vector<std::shared_ptr<CMachineOp>>& ops)
{
    auto setup = MakeC3AxisSetup(L"Kit Setup");
    setup->SetStock(MakeRectStock(fixture.stock.min, fixture.stock.max));
    setup->SetMaxDepth(fixture.stock.max.z - fixture.stock.min.z);
    for (const auto& op : ops)
        setup->AddOp(op);
    return setup;
}

std::string SafetyRun::Describe() const
{
    std::string text = calculated ? "calculated" : "not calculated: " + ToUtf8(error);
    if (gouge.amount > 0.0)
        text += fmt::format("\ndeepest gouge {:.4f} at ({:.3f}, {:.3f}), model {:.4f}, cut to {:.4f}", gouge.amount,
                            gouge.at.x, gouge.at.y, gouge.model, gouge.at.z);
    if (sim) {
        for (const SimFinding& r : sim->RapidCuts())
            text += fmt::format("\n{} through material, {:.4f} deep at ({:.3f}, {:.3f})", r.move, r.amount, r.at.x,
                                r.at.y);
        for (const std::string& p : sim->Problems())
            text += "\nsimulation: " + p;
    }
    text += "\n" + interpreter.Describe();
    if (!sameMoves)
        text += "\nthe interpreter read another path: " + movesDiffer;
    return text;
}

SafetyRun CheckSetup(const KitFixture& fixture, const std::shared_ptr<C3AxisSetup>& setup, double cell)
{
    SafetyRun run;
    const std::shared_ptr<polygon_geometry> target = fixture.Geometry();
    // The driver moves the target into program-zero coordinates, where the moves are.
    run.calculated = setup->CalculateSetup(target, std::make_shared<QuietBar>(), run.error);
    if (!run.calculated)
        return run;

    run.tolerance = 1e9;
    for (const auto& op : setup->GetOperations())
        run.tolerance = std::min(run.tolerance, op->GetTolerance().GetMM());
    const CoordFrame& frame = setup->GetProgramZero().GetFrame();
    const BoundingBox stock = setup->GetStock()->GetBoundingBox(frame);
    const double retract = stock.max.z + 5.0;

    run.sim = std::make_unique<HeightGridSim>(stock, cell, run.tolerance);
    run.sim->SetModel(TrianglesOf(*target));
    WriteSetupToolpaths(setup, run.sim.get(), retract, true, bv::progress::Create().get());
    run.gouge = run.sim->DeepestGouge();

    Rs274Writer writer;
    WriteSetupToolpaths(setup, &writer, retract, true, bv::progress::Create().get());
    run.program = writer.Program();
    run.interpreter = RunRs274(run.program, writer.Tools());
    // The writer prints four decimals.
    run.sameMoves = SameMoveEnds(writer.MoveEnds(), run.interpreter.ends, 1e-3, &run.movesDiffer);
    run.estimatedMinutes = EstimatedSetupMinutes(*setup, retract);
    run.programMinutes = ProgramFeedMinutes(run.interpreter.canon);
    return run;
}

::testing::AssertionResult IsSafe(const SafetyRun& run)
{
    const bool safe = run.calculated && run.sim && run.gouge.amount <= run.tolerance &&
                      run.sim->RapidCuts().empty() && run.sim->Problems().empty() && run.interpreter.accepted &&
                      run.sameMoves;
    if (safe)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.Describe();
}

::testing::AssertionResult TimedAsWritten(const SafetyRun& run)
{
    if (run.programMinutes > 0 && std::abs(run.estimatedMinutes / run.programMinutes - 1) <= 0.02)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "estimate " << run.estimatedMinutes << " min, program "
                                         << run.programMinutes << " min";
}

} // namespace cltest
