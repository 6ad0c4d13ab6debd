// bench_rough_allowance [TOLERANCE [FLAT]]
//
// Z-level roughing with a 6 mm flat, bull-nose and ball cutter, step-down 2,
// at a stock to leave of 0, 0.1 and 1.27 mm, on the safety kit's fixtures
// of walls drafted and turned off the axes, islands, grooves and curved
// ground. Each job is calculated through a setup and its moves measured with
// the kit's exact check. One line per job:
//   fixture F cutter C leave L closest_mm A least_mm B short_mm S rough_s T
// closest_mm is the least distance from the cutter to the model's triangles,
// least_mm the least the stock to leave allows (leave - TOLERANCE - 0.002),
// short_mm how far closest falls below it (0 when it does not), rough_s the
// setup's calculation time. A last line gives the total of rough_s.
// TOLERANCE defaults to 0.01; FLAT given as "flat" turns conformal passes off.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bench_args.h"
#include "camlib/bvOpRough.h"
#include "exact_check.h"
#include "gouge_jobs.h"
#include "safety_kit.h"

int main(int argc, char** argv)
{
    double tolerance = 0.01;
    if (argc > 1 && (!benchargs::ParseDouble(argv[1], tolerance) || tolerance < 0.001)) {
        std::fprintf(stderr, "usage: bench_rough_allowance [TOLERANCE [flat]]\n");
        return 2;
    }
    const bool conformal = !(argc > 2 && std::strcmp(argv[2], "flat") == 0);
    constexpr double kMeasureSlack = 0.002;

    using Make = cltest::KitFixture (*)();
    const Make fixtures[] = {&cltest::DraftedBlock, &cltest::PocketWithIsland, &cltest::VGroove,
                             &cltest::SphereOnPlate, &cltest::Terrain};
    const cltest::JobCutter cutters[] = {cltest::JobCutter::kFlat, cltest::JobCutter::kBullNose,
                                         cltest::JobCutter::kBall};
    using clock = std::chrono::steady_clock;
    double total = 0.0;
    for (const Make make : fixtures) {
        const cltest::KitFixture fixture = make();
        for (const cltest::JobCutter cutter : cutters) {
            for (const double leave : {0.0, 0.1, 1.27}) {
                const auto op = std::dynamic_pointer_cast<bvOpRough>(
                    cltest::MakeJob(cltest::JobKind::kRough, cltest::JobTool(cutter, 6.0), tolerance, 2.0));
                op->SetStockToLeave(Dimension::FromMM(leave));
                op->SetConformal(conformal);
                const auto setup = cltest::MakeKitSetup(fixture, {op});
                const auto target = fixture.Geometry();
                std::wstring error;
                std::fflush(stdout);
                const auto start = clock::now();
                const bool ok = cltest::CalculateQuietly(setup, target, error);
                const double seconds = std::chrono::duration<double>(clock::now() - start).count();
                if (!ok) {
                    std::printf("fixture \"%s\" cutter %s leave %.2f not calculated\n", fixture.name.c_str(),
                                cltest::JobCutterName(cutter), leave);
                    continue;
                }
                total += seconds;
                cltest::ExactCheck check(cltest::TrianglesOf(*target), tolerance, leave);
                cltest::WriteKitToolpaths(setup, &check);
                const double closest = leave - check.Worst().penetration;
                const double least = leave - tolerance - kMeasureSlack;
                std::printf("fixture \"%s\" cutter %s leave %.2f closest_mm %.4f least_mm %.4f short_mm %.4f "
                            "rough_s %.3f\n",
                            fixture.name.c_str(), cltest::JobCutterName(cutter), leave, closest, least,
                            closest < least ? least - closest : 0.0, seconds);
            }
        }
    }
    std::printf("total rough_s %.3f\n", total);
    return 0;
}
