// bench_gouge DIAMETER TOLERANCE STEP [option=value...] [FILE.stl...]
//
// Runs finishing and roughing jobs on the safety kit's fixtures (and on each
// binary STL given, its stock 1 above the model's box) through a setup, and
// measures every toolpath with the exact gouge check. One line per job:
//   fixture F job J cutter C worst_mm W bound_mm B within Y calc_s S check_s S samples N at X,Y,Z
// worst_mm is the deepest sampled reach of the cutter into the model
// (positive is a gouge), and X,Y,Z the cutter's tip there; bound_mm the most
// the reach can be between samples where it comes nearest its move's limit
// (the tolerance; 0 for a rapid), and within 1 when every move keeps within
// its limit. calc_s is the setup's calculation time alone. STEP
// is the step-over and step-down.
// Options: fixtures=NAME,NAME (kit fixtures by short name: drafted, terrain,
// pocket, dome, groove, wavy, jagged, jagged3, bowl, and jaggedN for the
// jagged terrain of any seed N; "none" for none), jobs=parallel,waterline,
// pencil,finish,rough, cutters=ball,flat,bull-nose; place=top-centre grows
// each STL model's stock by 3 in X and Y as well and moves the model so that
// program zero lies at the stock's top centre (the passes are placed from
// program zero); sample=S samples every move at S/2 or finer instead of at
// TOLERANCE/2; simplify=F sets the simplification's tolerance to F times the
// tolerance (0 keeps every point), to tell the stages' shares apart.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_args.h"
#include "bv/progress.h"
#include "camlib/Tuning.h"
#include "drop_cutter_grid.h"
#include "exact_check.h"
#include "gouge_jobs.h"
#include "safety_kit.h"

namespace {

int Usage(const char* why)
{
    std::fprintf(stderr, "bench_gouge: %s\nusage: bench_gouge DIAMETER TOLERANCE STEP [option=value...] [FILE.stl...]\n",
                 why);
    return 2;
}

std::vector<std::string> Split(const std::string& list)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

bool Listed(const std::string& list, const std::string& name)
{
    const std::vector<std::string> names = Split(list);
    return list.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

// The names jaggedN in the list that the kit does not already name.
template <class Kit>
std::vector<std::string> JaggedSeedsListed(const std::string& list, const Kit& kit)
{
    std::vector<std::string> names;
    for (const std::string& name : Split(list)) {
        const bool seeded = name.size() > 6 && name.size() < 16 && name.rfind("jagged", 0) == 0 &&
                            name.find_first_not_of("0123456789", 6) == std::string::npos;
        if (seeded && std::none_of(std::begin(kit), std::end(kit), [&](const auto& k) { return name == k.first; }))
            names.push_back(name);
    }
    return names;
}

cltest::KitFixture FromStl(const char* path, bool topCentre)
{
    cltest::KitFixture f{path, {}, BoundingBox()};
    for (const benchdrop::Facet& t : benchdrop::ReadBinaryStl(path)) {
        f.triangles.push_back({t.a, t.b, t.c});
        f.stock.Extend(t.a);
        f.stock.Extend(t.b);
        f.stock.Extend(t.c);
    }
    if (!f.stock.IsValid())
        return f;
    f.stock.max.z += 1.0;
    if (topCentre) {
        f.stock.min.x -= 3.0;
        f.stock.min.y -= 3.0;
        f.stock.max.x += 3.0;
        f.stock.max.y += 3.0;
        const Point shift((f.stock.min.x + f.stock.max.x) / 2.0, (f.stock.min.y + f.stock.max.y) / 2.0, f.stock.max.z);
        for (cltest::Tri& t : f.triangles)
            for (Point* p : {&t.a, &t.b, &t.c})
                *p = *p - shift;
        f.stock = BoundingBox(f.stock.min - shift, f.stock.max - shift);
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage("three numbers expected");
    double diameter = 0, tolerance = 0, step = 0;
    if (!benchargs::ParseDouble(argv[1], diameter) || !benchargs::ParseDouble(argv[2], tolerance) ||
        !benchargs::ParseDouble(argv[3], step) || diameter <= 0 || tolerance <= 0 || step <= 0)
        return Usage("DIAMETER, TOLERANCE and STEP must be numbers above 0");
    std::string fixtureList, jobList, cutterList;
    bool topCentre = false;
    double sample = tolerance;
    std::vector<const char*> models;
    for (int k = 4; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg.rfind("fixtures=", 0) == 0)
            fixtureList = arg.substr(9);
        else if (arg.rfind("jobs=", 0) == 0)
            jobList = arg.substr(5);
        else if (arg.rfind("cutters=", 0) == 0)
            cutterList = arg.substr(8);
        else if (arg == "place=top-centre")
            topCentre = true;
        else if (arg.rfind("simplify=", 0) == 0) {
            double factor = 0;
            if (!benchargs::ParseDouble(argv[k] + 9, factor) || !(factor >= 0))
                return Usage("simplify must be a number, 0 or above");
            SetSimplifyToleranceFactor(factor);
        } else if (arg.rfind("sample=", 0) == 0) {
            if (!benchargs::ParseDouble(argv[k] + 7, sample) || !(sample > 0))
                return Usage("sample must be a number above 0");
        }
        else
            models.push_back(argv[k]);
    }
    std::vector<cltest::KitFixture> fixtures;
    const std::pair<const char*, std::function<cltest::KitFixture()>> kit[] = {
        {"drafted", cltest::DraftedBlock}, {"terrain", cltest::CliffTerrain}, {"pocket", cltest::PocketWithIsland},
        {"dome", cltest::SphereOnPlate},   {"groove", cltest::VGroove},       {"wavy", cltest::Terrain},
        {"jagged", [] { return cltest::JaggedTerrain(8); }}, {"jagged3", [] { return cltest::JaggedTerrain(3); }},
        {"bowl", cltest::BowlInBlock}};
    for (const auto& [name, make] : kit)
        if (Listed(fixtureList, name))
            fixtures.push_back(make());
    for (const std::string& name : JaggedSeedsListed(fixtureList, kit))
        fixtures.push_back(cltest::JaggedTerrain(static_cast<unsigned>(std::stoul(name.substr(6)))));
    for (const char* path : models) {
        fixtures.push_back(FromStl(path, topCentre));
        if (fixtures.back().triangles.empty())
            return Usage("no triangles read: FILE.stl must be a binary STL");
    }

    const cltest::JobKind jobs[] = {cltest::JobKind::kParallel, cltest::JobKind::kWaterline, cltest::JobKind::kPencil,
                                    cltest::JobKind::kFinish, cltest::JobKind::kRough};
    const cltest::JobCutter cutters[] = {cltest::JobCutter::kBall, cltest::JobCutter::kFlat,
                                         cltest::JobCutter::kBullNose};
    using clock = std::chrono::steady_clock;
    for (const cltest::KitFixture& fixture : fixtures) {
        for (const cltest::JobKind job : jobs) {
            if (!Listed(jobList, cltest::JobKindName(job)))
                continue;
            for (const cltest::JobCutter cutter : cutters) {
                if (!Listed(cutterList, cltest::JobCutterName(cutter)))
                    continue;
                const auto op = cltest::MakeJob(job, cltest::JobTool(cutter, diameter), tolerance, step);
                const auto setup = cltest::MakeKitSetup(fixture, {op});
                const auto target = fixture.Geometry();
                std::wstring error;
                std::fflush(stdout);
                const auto start = clock::now();
                const bool ok = cltest::CalculateQuietly(setup, target, error);
                const double calc = std::chrono::duration<double>(clock::now() - start).count();
                if (!ok) {
                    std::printf("fixture \"%s\" job %s cutter %s not calculated\n", fixture.name.c_str(),
                                cltest::JobKindName(job), cltest::JobCutterName(cutter));
                    continue;
                }
                const auto checkStart = clock::now();
                cltest::ExactCheck check(cltest::TrianglesOf(*target), sample);
                cltest::WriteKitToolpaths(setup, &check);
                const cltest::ExactFinding& worst = check.Worst();
                const double checking = std::chrono::duration<double>(clock::now() - checkStart).count();
                std::printf("fixture \"%s\" job %s cutter %s worst_mm %.4f bound_mm %.4f within %d calc_s %.3f "
                            "check_s %.3f samples %zu at %.3f,%.3f,%.3f\n",
                            fixture.name.c_str(), cltest::JobKindName(job), cltest::JobCutterName(cutter),
                            worst.penetration, check.WorstBound().penetration, check.Within() ? 1 : 0, calc, checking,
                            check.SampleCount(), worst.at.x, worst.at.y, worst.at.z);
            }
        }
    }
    return 0;
}
