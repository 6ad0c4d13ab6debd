/*
 * Writes the toolpaths of one setup to an output, operation by operation. Both public functions
 * lead to WriteSetup, and WriteSetupToolpaths does so without indexing the fourth axis. Retract
 * height and starting rates go out first, then the optional header, then a tool change, rates and
 * moves for each operation written, and last a spindle speed of 0.
 */
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/Output.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"

namespace {

// The one writer of a setup's toolpaths; every output sees this order of calls.
bool WriteSetup(const cam_setup& setup, COutput& output, double retractHeight, bool header, bool index4th,
                bv::progress& progress)
{
    const std::vector<std::shared_ptr<const CMachineOp>> ops = setup.GetOperations();
    if (ops.empty()) {
        progress.Finish();
        return false;
    }
    output.SetRetractHeight(retractHeight);
    // The first listed operation lends its rates until the loop sets those of the operation being
    // written.
    output.SetFeedrate(ops.front()->GetFeedrate().GetMM());
    output.SetPlungeRate(ops.front()->GetPlungeRate().GetMM());

    const ProgramZero programZero = setup.GetProgramZero();
    if (output.WantsHeader() && header) {
        const std::shared_ptr<CStock> stock = setup.GetStock();
        const BoundingBox box = stock->GetBoundingBox();
        // Start takes no arguments, so the extents and the stock have to be set before it.
        output.SetExtents(box.min, box.max);
        output.SetStock(programZero.GetFrame(), stock);
        output.Start();
    }

    progress.CreateChildren(static_cast<int>(ops.size()));
    bool first = true;
    for (size_t i = 0; i < ops.size(); ++i) {
        // Post is not const: it steps the operation's own progress child.
        const auto op = std::const_pointer_cast<CMachineOp>(ops[i]);
        const std::shared_ptr<bv::progress> child = progress.GetChild(static_cast<int>(i));
        if (!op->IsSelected() || !op->IsEnabled()) {
            // Children match operations by index, so a skipped operation must still finish its
            // own, or its share of the progress would stay open.
            child->Finish();
            continue;
        }
        const std::shared_ptr<CTool> tool = op->GetTool();
        if (!tool) {
            // Moves without a tool change would run with whatever tool is loaded.
            spdlog::warn("Operation \"{}\" has no tool and is not written", ToUtf8(op->GetDescription()));
            child->Finish();
            continue;
        }
        // The operation's speed goes on a clone, because the tool itself may be shared and must
        // keep its own RPM.
        std::shared_ptr<CTool> copy = tool->Clone();
        copy->SetRPM(op->GetRPM());
        output.ToolChange(copy);
        // Marks the first operation written, not index 0: if operation 0 is skipped, the retract
        // and the indexing follow the tool change of operation 1. The retract comes before the
        // rotation so that the tool is lifted before the part turns.
        if (first) {
            output.Retract();
            if (index4th) {
                const double angle = programZero.GetIndexAngle();
                output.Comment(fmt::format("Indexing 4th axis to {} degrees", angle));
                output.RotaryMove(angle);
            }
        }
        output.SetFeedrate(op->GetFeedrate().GetMM());
        output.SetPlungeRate(op->GetPlungeRate().GetMM());
        first = false;
        op->Post(output, child);
        // Looked at after Post returns; false then tells the caller that the output holds just
        // part of the setup.
        if (progress.IsCancelled()) {
            progress.Finish();
            return false;
        }
    }
    progress.Finish();
    output.SetSpindleSpeed(0);
    return true;
}

}  // namespace

bool C3AxisSetup::WriteToolpaths(COutput* output, double retractHeight, bool header, bool index4th,
                                 bv::progress* progress) const
{
    return WriteSetup(*this, *output, retractHeight, header, index4th, *progress);
}

bool WriteSetupToolpaths(const std::shared_ptr<cam_setup>& setup, COutput* output, double retractZ,
                         bool writeHeader, bv::progress* progress)
{
    return WriteSetup(*setup, *output, retractZ, writeHeader, false, *progress);
}
