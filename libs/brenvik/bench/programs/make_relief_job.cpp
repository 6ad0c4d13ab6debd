// make_relief_job JOB.bvf WIDTH HEIGHT [KEY=VALUE ...]
//
// Writes a sign maker's relief job for bench_job: a relief of WIDTH x HEIGHT
// millimetres (smooth hills with fine detail and a few raised strokes, heights
// straight into the relief's grid, not through an 8-bit picture) and one
// parallel finishing operation over it, the stock fitted and program zero on
// its top. Keys, with their defaults:
//   cell=0.5        relief cell size, mm
//   depth=12        highest relief height, mm
//   tool=ball       ball, flat or bull
//   diameter=3.175  tool diameter, mm
//   corner=0.5      corner radius of a bull nose, mm
//   stepover=0.3    mm
//   tolerance=0.01  mm
//   direction=0     0 along X, 1 along Y, 2 both
//   top=0           1 leaves out the flat top
//   angle=-1        0..90 leaves out surfaces steeper than that many degrees
//   slope=0         above 0, a pyramid whose sides rise at this slope (cut
//                   off at the depth) in place of the hills
//   noise=0         each cell raised by up to this many mm more, at random,
//                   as a relief traced from a photograph
// Prints "cells N".

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/ReliefModel.h"
#include "bv/dimension.h"
#include "bv/str.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpParallelFinish.h"
#include "bench_args.h"

namespace {

struct Settings {
    double width = 0, height = 0;
    double cell = 0.5, depth = 12.0;
    std::string tool = "ball";
    double diameter = 3.175, corner = 0.5;
    double stepover = 0.3, tolerance = 0.01;
    int direction = 0;
    bool top = false;
    double angle = -1.0;
    double slope = 0.0;
    double noise = 0.0;
};

// Heights as a fraction of the depth over world x, y in millimetres: hills a
// few hundred millimetres across, ripples a few millimetres across, and raised
// strokes with steep sides, as lettering on a sign.
double Shape(double x, double y)
{
    double h = 0.35 + 0.2 * std::sin(x / 61.0) * std::cos(y / 47.0) + 0.1 * std::sin((x + 2.0 * y) / 23.0);
    h += 0.02 * std::sin(x / 1.9) * std::cos(y / 2.3) + 0.01 * std::sin((x - y) / 0.9);
    const double u = std::fmod(std::fabs(x), 150.0), v = std::fmod(std::fabs(y), 110.0);
    if ((u > 20.0 && u < 28.0 && v > 15.0 && v < 90.0) || (v > 48.0 && v < 55.0 && u > 20.0 && u < 80.0))
        h += 0.25;
    return std::clamp(h, 0.0, 1.0);
}

// A pyramid over the whole relief, its sides at the slope, cut off at the depth.
double Pyramid(const Settings& s, double x, double y)
{
    const double fromEdge = std::min(std::min(x, s.width - x), std::min(y, s.height - y));
    return std::clamp(s.slope * fromEdge, 0.0, s.depth);
}

bool Read(const char* text, Settings& s)
{
    const char* eq = std::strchr(text, '=');
    if (!eq)
        return false;
    const std::string key(text, eq);
    const char* value = eq + 1;
    if (key == "tool") {
        s.tool = value;
        return s.tool == "ball" || s.tool == "flat" || s.tool == "bull";
    }
    double v = 0;
    if (!benchargs::ParseDouble(value, v) || !std::isfinite(v))
        return false;
    if (key == "cell")
        s.cell = v;
    else if (key == "depth")
        s.depth = v;
    else if (key == "diameter")
        s.diameter = v;
    else if (key == "corner")
        s.corner = v;
    else if (key == "stepover")
        s.stepover = v;
    else if (key == "tolerance")
        s.tolerance = v;
    else if (key == "direction")
        s.direction = static_cast<int>(v);
    else if (key == "top")
        s.top = v != 0;
    else if (key == "angle")
        s.angle = v;
    else if (key == "slope")
        s.slope = v;
    else if (key == "noise")
        s.noise = v;
    else
        return false;
    return true;
}

std::shared_ptr<bvReliefModel> Relief(const Settings& s)
{
    const int columns = static_cast<int>(std::lround(s.width / s.cell));
    const int rows = static_cast<int>(std::lround(s.height / s.cell));
    auto relief = std::make_shared<bvReliefModel>();
    if (!relief->SetImage(ReliefImage(columns, rows), s.cell, s.depth, false, nullptr))
        return nullptr;
    std::shared_ptr<ReliefGrid> grid = relief->CopyGrid();
    std::mt19937 random(1);
    std::uniform_real_distribution<double> noise(0.0, 1.0);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            grid->SetData(i, j, static_cast<ReliefPoint>((s.slope > 0 ? Pyramid(s, i * s.cell, j * s.cell)
                                                                     : s.depth * Shape(i * s.cell, j * s.cell)) +
                                                        s.noise * noise(random)));
    if (!relief->ReplaceGrid(grid))
        return nullptr;
    return relief;
}

std::shared_ptr<CTool> Tool(const Settings& s)
{
    const double inch = s.diameter / 25.4;
    if (s.tool == "flat")
        return MakeEndMill(1, inch, 1.0, inch, 2.5, 2);
    auto tool = MakeBallMill(1, inch, 1.0, inch, 2.5, 2);
    if (s.tool == "bull")
        tool->SetCornerRadius(s.corner / 25.4);
    return tool;
}

int Usage()
{
    std::fprintf(stderr, "usage: make_relief_job JOB.bvf WIDTH HEIGHT [cell= depth= tool=ball|flat|bull diameter= "
                         "corner= stepover= tolerance= direction= top= angle= slope= noise=]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Settings s;
    if (argc < 4 || !benchargs::ParseDouble(argv[2], s.width) || !benchargs::ParseDouble(argv[3], s.height))
        return Usage();
    for (int k = 4; k < argc; ++k)
        if (!Read(argv[k], s))
            return Usage();
    if (!(s.width > 0 && s.height > 0 && s.cell > 0 && s.width / s.cell < 20000 && s.height / s.cell < 20000))
        return Usage();

    RegisterMachineOps();
    auto doc = std::make_shared<CBrenvikDoc>();
    const std::shared_ptr<bvReliefModel> relief = Relief(s);
    if (!relief) {
        std::fprintf(stderr, "make_relief_job: cannot make the relief\n");
        return 1;
    }
    doc->SetGeometry(relief);
    FitStockAndZeroUndoable(doc);

    auto finish = std::make_shared<bvOpParallelFinish>();
    finish->SetTool(Tool(s));
    finish->SetStepover(Dimension::FromMM(s.stepover));
    finish->SetDirection(s.direction);
    finish->SetDontMachineTop(s.top);
    if (s.angle >= 0) {
        finish->SetLimitSurfaceAngle(true);
        finish->SetMaxAngle(s.angle);
    }
    // The job's tolerance is every operation's once the job is read.
    doc->GetJob()->SetTolerance(s.tolerance);
    doc->GetJob()->AddMachineOp(finish);

    if (!SaveJobFile(*doc, ToWide(argv[1]))) {
        std::fprintf(stderr, "make_relief_job: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("cells %d\n", relief->GetWidth() * relief->GetHeight());
    return 0;
}
