#pragma once
// What facing and stock-edge preparation share: both cut the stock itself, from
// its top down to a depth, in equal passes; both keep their lengths and rates in
// millimetres and start with the default tool and the same cutting data.

#include "camlib/OpCommon.h"

class MachineDefinition;
class MaterialDefinition;

class OpStockPasses : public OpSettings<OpWithContours> {
public:
    using CMachineOp2D::SetStepdown;
    using CMachineOp2D::SetStepover;
    using CMachineOp::SetFeedrate;
    using CMachineOp::SetPlungeRate;

    // Rates and tolerance are kept in millimetres whatever unit they come in.
    void SetFeedrate(const Dimension& value) override { feedrate = Dimension::FromMM(value.GetMM()); }
    void SetPlungeRate(const Dimension& value) override { plungerate = Dimension::FromMM(value.GetMM()); }
    void SetTolerance(const Dimension& value) override;
    void SetStepdown(const Dimension& value) override;
    Dimension GetStepdown() const override { return Dimension::FromMM(stepdown); }
    void SetStepover(const Dimension& value) override;
    Dimension GetStepover() const override { return Dimension::FromMM(stepover); }

    // How far below the stock top the last pass cuts; an equal value changes nothing.
    void SetMaxDepth(double mm);
    double GetMaxDepth() const { return maxDepth; }
    double GetEntryAngle() const { return entryAngle; }

    // The clearing proposal for the operation's own tool, or for the one given,
    // which the operation then takes; a null tool changes nothing.
    void ApplyFeedsAndSpeeds(const MachineDefinition& machine, const MaterialDefinition& material);
    void ApplyFeedsAndSpeeds(const MachineDefinition& machine, const MaterialDefinition& material,
                             std::shared_ptr<CTool> withTool);

protected:
    OpStockPasses(double defaultStepdown);
    OpStockPasses(const OpStockPasses&) = default;
    OpStockPasses& operator=(const OpStockPasses&) = default;

    // The fields both dialog blocks share, copied in and out.
    template <class Block>
    void TakeBlock(const Block& block)
    {
        feedrate = Dimension::FromMM(block.feedrate);
        plungerate = Dimension::FromMM(block.plungerate);
        tolerance = Dimension::FromMM(block.tolerance);
        rpm = block.rpm;
        entryAngle = block.entryAngle;
        stepover = block.stepover;
        stepdown = block.stepdown;
        maxDepth = block.maxDepth;
        tool = block.tool;
        Invalidate();
    }
    template <class Block>
    void FillBlock(Block& block) const
    {
        block.feedrate = feedrate.GetMM();
        block.plungerate = plungerate.GetMM();
        block.tolerance = tolerance.GetMM();
        block.rpm = rpm;
        block.entryAngle = entryAngle;
        block.stepover = stepover;
        block.stepdown = stepdown;
        block.maxDepth = maxDepth;
        block.tool = tool;
    }

    // The keys both write and read; the kind adds its own.
    void WriteStockJSON(json_value& value) const;
    void ReadStockJSON(const json_value& value);
    // The passes from the box top down to the depth, never below the box
    // bottom; `step` of 0 or less counts as 1 mm.
    DepthPasses StockPasses(const BoundingBox& box, double step) const;
    // The generator's common start: needs calculation, no moves, a usable tool.
    bool StartGenerate();

    double stepover = 3.0;
    double stepdown;
    double maxDepth = 2.0;
    double entryAngle = 0.0;
};
