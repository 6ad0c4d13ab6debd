/*
 * Posts a job's operations into three kinds of output: one adds up time, one collects polylines
 * and one cuts a simulated stock. Each output gets its retract height and a retract before the
 * first Post. Timing uses a new output per operation, while the display and the simulation carry
 * one output through a whole setup. The other functions read the job for values shared by saved
 * files and for the questions before a calculation.
 */
#include "InspectPipeline.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "brenvik/Job.h"
#include "bv/Matrix.h"
#include "bv/progress.h"
#include "camlib/CalcTimeOutput.h"
#include "camlib/CamSetup.h"
#include "camlib/CutsimOutput.h"
#include "camlib/MachineOp.h"
#include "camlib/PolylineOutput.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"

double EstimateOperationTime(CMachineOp& op, double safeZ, int units)
{
    // A new output per operation keeps one operation's minutes out of the next one's total.
    CCalcTimeOutput output;
    output.SetUnits(units);
    output.SetRetractHeight(safeZ);
    output.Retract();
    // Both rates are converted to the units the output was given, and must be set before Post
    // produces the moves they time.
    output.SetFeedrate(op.GetFeedrate().GetValue(units));
    output.SetPlungeRate(op.GetPlungeRate().GetValue(units));
    op.Post(output, bv::progress::Create());
    return output.GetTime();
}

MachiningTimeTable EstimateMachiningTimes(const CJob& job, int units)
{
    MachiningTimeTable table;
    for (const auto& setup : job.GetSetups()) {
        const double safeZ = job.GetSafeZ(setup->GetProgramZero());
        // Added before the inner loop, also for a setup without operations, so that table[i]
        // belongs to setup i. The reference holds because the table does not grow until the next
        // setup.
        std::vector<double>& times = table.emplace_back();
        for (const auto& op : setup->GetOps())
            times.push_back(EstimateOperationTime(*op, safeZ, units));
    }
    return table;
}

std::vector<OperationPaths> BuildDisplayPaths(const CJob& job, const cam_setup& setup)
{
    std::vector<OperationPaths> paths;
    PolylineOutput output;
    const double safeZ = job.GetSafeZ(setup.GetProgramZero());
    output.SetRetractHeight(safeZ);
    // The tool starts above program zero: the first path leaves from there.
    output.SetPosition(Pointf(0.0f, 0.0f, static_cast<float>(safeZ)));
    output.Retract();
    for (const auto& op : setup.GetOps()) {
        if (!op->IsEnabled() || !op->IsSelected())
            continue;
        op->Post(output, bv::progress::Create());
        // Taking the paths after every Post keeps one operation's moves in one entry. Skipped
        // operations get no entry, so an index here is not an index into the setup.
        OperationPaths& drawn = paths.emplace_back();
        output.TakePaths(drawn.rapids, drawn.feeds);
    }
    return paths;
}

glm::mat4 ProgramZeroMatrix(const cam_setup& setup)
{
    return setup.GetProgramZero().GetFrame().GetMatrix().ToGlm();
}

bool SimulateSetupFaces(const CJob& job, const cam_setup& setup, int units, bv::progress& progress,
                        std::vector<CFace2>& faces)
{
    // The faces are filled only after the last cancel check, so every early return leaves them
    // empty.
    faces.clear();
    const std::shared_ptr<CStock> stock = setup.GetStock();
    if (!stock)
        return false;
    // Measured in the program-zero frame, the coordinates the toolpaths are in.
    const BoundingBox box = stock->GetBoundingBox(setup.GetProgramZero().GetFrame());
    CCutsimOutput output(box.min, box.max, units);
    // Above the stock by the job's retract height, as the writers lift the tool.
    const double retract = job.GetRetractHeight() >= 0 ? job.GetRetractHeight() : GetDefaultRetractHeight(&job);
    // With the stock's top at z = 2 and a job retract height of 5, the tool lifts to 7. A job
    // height of zero is used as it is; only a negative one falls back to the default.
    output.SetRetractHeight(box.max.z + retract);
    output.Retract();

    const std::size_t count = setup.GetOpCount();
    progress.CreateChildren(static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<CMachineOp> op = setup.GetOp(i);
        const std::shared_ptr<bv::progress> child = progress.GetChild(static_cast<int>(i));
        if (!op)
            continue;
        output.SetFeedrate(op->GetFeedrate().GetValue(units));
        output.SetPlungeRate(op->GetPlungeRate().GetValue(units));
        // The output is handed a clone, not the job's own tool.
        if (const std::shared_ptr<CTool> tool = op->GetTool())
            output.ToolChange(tool->Clone());
        op->Post(output, child);
        child->Finish();
        if (progress.IsCancelled())
            return false;
    }
    progress.Finish();

    // The mesh of a large stock takes a while of its own: a cancel meanwhile
    // ends it, and the cut never counts as simulated.
    const std::shared_ptr<bv::kill_flag_t> cancel = progress.MakeKillFlag();
    std::vector<tri> mesh;
    output.GetMesh(mesh, cancel.get());
    // Checked before any face is made, because a cancelled GetMesh may have stopped partway
    // through the mesh.
    if (progress.IsCancelled())
        return false;
    faces.reserve(mesh.size());
    for (const tri& t : mesh) {
        CFace2& face = faces.emplace_back();
        face.v[0] = t.a;
        face.v[1] = t.b;
        face.v[2] = t.c;
        // For a = (0,0,0), b = (1,0,0), c = (0,1,0) this is (-1,1,0) x (-1,0,0) = (0,0,1): the
        // side from which a, b, c run counter-clockwise. It is not scaled to unit length here.
        face.normal = (t.c - t.b).Cross(t.a - t.b);
    }
    return true;
}

Dimension SaveArcTolerance(const CJob& job)
{
    // Only the first setup is asked: if it has no operations the default is used, even when a
    // later setup has some.
    if (const std::shared_ptr<cam_setup> first = job.GetSetup(0)) {
        const auto ops = first->GetOperations();
        if (!ops.empty())
            return ops.front()->GetTolerance();
    }
    return Dimension::FromInch(0.001);
}

Point SaveHomePosition(const CJob& job)
{
    // Without a setup there is no program zero to measure from, so the job's own safe height is
    // taken.
    const std::shared_ptr<cam_setup> first = job.GetSetup(0);
    return Point(0, 0, first ? job.GetSafeZ(first->GetProgramZero()) : job.GetSafeZ());
}

CalculationNeeds SurveyOperations(const CJob& job)
{
    CalculationNeeds needs;
    for (const auto& setup : job.GetSetups())
        for (const auto& op : setup->GetOps()) {
            // IsEnabled is not asked here: NeedsCalculation's answer alone decides the count.
            if (op->NeedsCalculation())
                ++needs.outOfDate;
            if (const std::shared_ptr<CTool> tool = op->GetTool())
                needs.largestDiameterMM = std::max(needs.largestDiameterMM, tool->GetDiameterMM());
        }
    return needs;
}

bool ShouldAskMargin(const CJob& job, double largestDiameterMM)
{
    // Strictly greater, both in millimetres: a 6.35 tool brings up the question with a margin of
    // 6, but not with a margin of 6.35.
    return !job.GetMachineWholeStock() && largestDiameterMM > job.GetMachiningMargin();
}

std::wstring MarginQuestion(double diameterMM, bool displayMM)
{
    return fmt::format(L" {:0.3f} {}?", displayMM ? diameterMM : diameterMM / 25.4, displayMM ? L"mm" : L"in");
}
