#include <algorithm>
#include <chrono>
#include <string>
#include <iostream>
#include <new>
#include <stdexcept>

#include "bv/platform/ProcessPriorityGuard.h"
#include "bv/progress.h"
#include "camlib/CAMGeometry.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/PartClearance.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"
#include "SetupRegion.h"
#include "bv/str.h"

#include <spdlog/spdlog.h>

namespace {

constexpr double kCoarsestRunTolerance = 0.25;
constexpr double kFinestRunTolerance = 0.0025;
constexpr double kNetChordTolerance = 0.001;

// What the tool survey found among the operations that will be generated.
struct ToolSurvey {
    bool anyThreeD = false;
    std::shared_ptr<CTool> smallest;
    std::shared_ptr<CTool> largest;
    double runTolerance = kCoarsestRunTolerance;
    // Some tool has a flat tip (flat or bull-nose).
    bool flatRim = false;
    // Operations to generate whose tool is missing or has no size.
    std::vector<std::shared_ptr<CMachineOp>> withoutTool;
};

Dimension DiameterOf(const CTool& tool) { return Dimension(tool.GetUnits(), tool.GetDiameter()); }

ToolSurvey SurveyTools(const std::vector<std::shared_ptr<CMachineOp>>& ops)
{
    ToolSurvey survey;
    for (const auto& op : ops) {
        if (!op->IsEnabled() || !op->NeedsCalculation())
            continue;
        const std::shared_ptr<CTool> tool = op->GetTool();
        if (!tool) {
            survey.withoutTool.push_back(op);
            continue;
        }
        if (op->IsThreeD())
            survey.anyThreeD = true;
        const Dimension diameter = DiameterOf(*tool);
        if (!(diameter.GetValue() > 0.0)) {
            survey.withoutTool.push_back(op);
            continue;
        }
        survey.flatRim = survey.flatRim || tool->MakeCutter(Dimension::kMM, 0.0).GetFlatRadius() > 0.0;
        if (!survey.smallest || diameter < DiameterOf(*survey.smallest))
            survey.smallest = tool;
        if (!survey.largest || diameter > DiameterOf(*survey.largest))
            survey.largest = tool;
        survey.runTolerance = std::min(survey.runTolerance, op->GetTolerance().GetMM());
    }
    survey.runTolerance = std::max(survey.runTolerance, kFinestRunTolerance);
    return survey;
}

// Edges and facets smaller than this enter the cutter-location geometry by
// their corners only. Under a round profile a short edge left out hides a
// sliver far below the tolerance; a flat tip's rim, though, rests on an edge
// anywhere between its ends' heights, so the corners alone may lie an edge's
// whole rise lower, and a finer size is kept then.
double SmallestFeature(const ToolSurvey& survey, const bv::cl_cutter& smallest)
{
    const double size = smallest.RadiusAtHeight(survey.runTolerance) / 3.0;
    return survey.flatRim ? std::min(size, survey.runTolerance / GetSampleDivisor()) : size;
}

}  // namespace

std::wstring OperationNames(const std::vector<std::shared_ptr<CMachineOp>>& ops)
{
    std::wstring names;
    for (const auto& op : ops)
        names += (names.empty() ? L"" : L", ") + op->GetDescription();
    return names;
}

std::vector<std::shared_ptr<CMachineOp>> OperationsWithoutTool(const cam_setup& setup)
{
    return SurveyTools(setup.GetOps()).withoutTool;
}

bool cam_setup::Calculate(std::shared_ptr<CAMGeometry> target, std::shared_ptr<bv::progress> root, int* code)
{
    int ignoredCode = 0;
    if (!code)
        code = &ignoredCode;

    const std::vector<std::shared_ptr<CMachineOp>> list = GetOps();
    if (list.empty()) {
        *code = kNoOperations;
        root->Finish();
        return false;
    }
    *code = kOther;
    // No Reset here: it would clear a cancel the display passed on before the
    // worker got this far. New children start with the root's cancelled state.
    root->CreateChildren(3);
    root->SetChildText(0, L"Analyzing Geometry");
    root->SetChildText(1, L"Calculating Boundary");
    root->SetChildText(2, L"Toolpath Operations");
    const std::shared_ptr<bv::progress> analyzing = root->GetChild(0);
    const std::shared_ptr<bv::progress> bounding = root->GetChild(1);
    const std::shared_ptr<bv::progress> operations = root->GetChild(2);

    ProcessPriorityGuard priority;
    // Every parallel step of the calculation made on this thread runs on one
    // set of workers. A pool of its own for each would start and join its
    // workers each time: dozens of times while the geometry is built, and on
    // a busy machine every start waits for the scheduler to run each worker.
    SharedParallelPool workers;

    const CoordFrame& frame = programZero.GetFrame();
    target->Transform(frame, false);
    const BoundingBox box = stock->GetBoundingBox(frame);

    const ToolSurvey survey = SurveyTools(list);
    if (!survey.smallest) {
        root->MarkDone();
        // Operations left ungenerated for want of a tool are not a finished calculation.
        if (survey.withoutTool.empty())
            return true;
        *code = kNoUsableTool;
        spdlog::warn("Setup calculation: no operation has a usable tool; skipped: {}",
                     ToUtf8(OperationNames(survey.withoutTool)));
        return false;
    }
    const double runTolerance = survey.runTolerance;
    const auto net = std::make_shared<bv::cl_net>(kNetChordTolerance);

    // Each stage's seconds go to the console with the net's, for the benchmarks.
    auto stageStart = std::chrono::steady_clock::now();
    std::shared_ptr<bv::cl_geometry> geometry;
    try {
        const bv::cl_cutter cutter = survey.smallest->MakeCutter(Dimension::kMM, 0.0);
        const double toolWidth =
            std::max(survey.largest->GetShaftDiameterMM(), survey.largest->GetDiameterMM());
        geometry = target->MakeCLGeometry(toolWidth, SmallestFeature(survey, cutter), runTolerance, analyzing);
        if (geometry)
            std::cout << "CLGeometry memory use: " << geometry->GetMemoryUse() / 1048576.0 << "MB\n";
    } catch (const std::bad_alloc&) {
        *code = kOutOfMemory;
        geometry.reset();
    } catch (const std::length_error&) {
        *code = kOutOfMemory;
        geometry.reset();
    }
    if (!geometry || root->IsCancelled()) {
        root->MarkDone();
        return false;
    }
    PrintElapsed(stageStart, "Setup geometry");
    stageStart = std::chrono::steady_clock::now();

    SetupRegionInput input{box, frame.GetOrigin(), boundaries, exclusions, machineMargin, maxDepth,
                           machineEntireStock || !survey.anyThreeD, runTolerance};
    const MachineRegion::Polylines region = MakeSetupRegion(input, *target, *bounding);
    if (root->IsCancelled()) {
        root->MarkDone();
        return false;
    }
    PrintElapsed(stageStart, "Setup region");

    const BoundingBox machiningBox(Point(box.min.x - machineMargin, box.min.y - machineMargin, box.max.z - maxDepth),
                                   Point(box.max.x + machineMargin, box.max.y + machineMargin, box.max.z));
    const Point origin = programZero.GetOrigin();
    operations->CreateChildren(static_cast<int>(list.size()));
    bool success = true;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::shared_ptr<CMachineOp>& op = list[i];
        const std::shared_ptr<bv::progress> child = operations->GetChild(static_cast<int>(i));
        if (!op->IsEnabled() || !op->NeedsCalculation()) {
            child->Finish();
            continue;
        }
        op->ClearToolpath();
        stageStart = std::chrono::steady_clock::now();
        bool generated = false;
        try {
            if (const auto op3d = AsMachineOp3D(op))
                generated = op3d->Generate(geometry, net, machiningBox, region, origin, child);
            else if (const auto op2d = AsMachineOp2D(op)) {
                op2d->SetStockBox(box);
                generated = op2d->Generate(machiningBox, origin, child);
                // Picked outlines are cut from the top whatever lies above
                // them: the part is asked before the toolpath is kept, and a
                // cancel before the answer leaves no toolpath.
                if (generated)
                    CheckFlatCutsAgainstPart(*op2d, *geometry, child.get());
            }
            success = generated;
        } catch (const std::bad_alloc&) {
            *code = kOutOfMemory;
            success = false;
        } catch (const std::length_error&) {
            *code = kOutOfMemory;
            success = false;
        }
        // A cancel seen here, however late it came, stops the operation before
        // its toolpath is taken: one the generator finished is dropped whole
        // (an operation holds a whole toolpath only while it counts as
        // calculated); one it cut short keeps what the generator chose to show
        // (roughing, its finished levels) and stays to calculate.
        if (root->IsCancelled()) {
            if (generated)
                op->ClearToolpath();
            else
                op->Invalidate();
            success = false;
        }
        child->MarkDone();
        PrintElapsed(stageStart, (std::string("Operation ") + op->GetTypeKey()).c_str());
        if (!success)
            break;
    }
    root->MarkDone();
    if (success)
        *code = kAllSucceeded;
    return success;
}
