#pragma once
// Composite finishing: one entry in the setup that finishes the part with
// waterline passes on the steep walls, raster passes over the rest and
// pencil passes in the corners, under one set of settings. The composite
// keeps no toolpath of its own: it passes its settings down to the three
// operations it owns, generates them in that order and writes their
// toolpaths one after another.

#include <memory>

#include "bv/dimension.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineRegion.h"

class bvOpWaterline;
class bvOpParallelFinish;
class bvOpPencil;

class bvOpFinish : public CMachineOp3D {
public:
    using CMachineOp::GetTool;
    using CMachineOp::SetFeedrate;
    using CMachineOp::SetPlungeRate;

    // The variants; any other stored value is kept, runs all three and is
    // shown as the 2-D variant.
    enum { k3D = 0, k2D = 1, k25D = 2 };

    bvOpFinish();
    // A copy owns copies of the three operations.
    bvOpFinish(const bvOpFinish& other);
    bvOpFinish& operator=(const bvOpFinish&) = delete;
    ~bvOpFinish() override;

    static const char* TypeKey();

    bool Post(COutput& output, std::shared_ptr<bv::progress> progress) override;
    std::wstring GetDisplayName() const override;
    // Empties the three toolpaths.
    void ClearToolpath() override;
    std::shared_ptr<CTool> GetTool() override { return tool; }
    // Reaches the three operations, except a null tool, which changes nothing.
    void SetTool(std::shared_ptr<CTool> value) override;
    int GetRPM() const override { return rpm; }
    void SetRPM(int value) override;
    std::shared_ptr<CMachineOp> Clone() const override;
    Dimension GetFeedrate() const override { return feedrate; }
    void SetFeedrate(const Dimension& value) override;
    Dimension GetPlungeRate() const override { return plungerate; }
    void SetPlungeRate(const Dimension& value) override;
    Dimension GetTolerance() const override { return tolerance; }
    void SetTolerance(const Dimension& value) override;
    bool IsEnabled() const override { return enabled; }
    void SetEnabled(bool value) override { enabled = value; }
    void SetSelected(bool value) override;
    bool IsSelected() const override { return selected; }
    bool IsNotRoughing() const override { return true; }
    const char* GetDefaultsKey() const override { return "compositeFinishDefaults"; }
    json_value ToJSON() const override;
    // Always true. Values that would make a sub-operation loop or explode
    // (not finite, a step of less than 0.001 mm) are refused with a log line
    // and the setting keeps its value; a tolerance below the minimum is raised.
    bool FromJSON(const json_value& value) override;
    const char* GetTypeKey() const override { return TypeKey(); }

    // Waterline, then parallel (unless finishType is 1), then pencil; false as
    // soon as one fails or the progress is cancelled, and the composite then
    // still needs calculation.
    bool Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> net, const BoundingBox& box,
                  const MachineRegion::Polylines& region, const Point& origin,
                  std::shared_ptr<bv::progress> progress) override;
    // The composite's own region is kept, copied and cleared, but not saved
    // and not read by the generator.
    bool SetRegion(const MachineRegion::Polylines& value) override;
    void ClearRegion() override;

    Dimension GetStepover() const { return stepover; }
    void SetStepover(const Dimension& value);
    Dimension GetStepdown() const { return stepdown; }
    void SetStepdown(const Dimension& value);
    // The waterline's least angle and the raster's greatest.
    double GetMaxAngle() const { return maxAngle; }
    void SetMaxAngle(double degrees);
    int GetDirection() const { return direction; }
    void SetDirection(int value);
    bool GetDontMachineTop() const { return dontMachineTop; }
    void SetDontMachineTop(bool on);
    int GetFinishType() const { return finishType; }
    // Chooses what Generate runs; the toolpath of the others stays valid.
    void SetFinishType(int value) { finishType = value; }

    const MachineRegion::Polylines& GetRegion() const { return region; }
    bvOpWaterline& GetWaterline() { return *waterlineOp; }
    const bvOpWaterline& GetWaterline() const { return *waterlineOp; }
    bvOpParallelFinish& GetParallel() { return *parallelOp; }
    const bvOpParallelFinish& GetParallel() const { return *parallelOp; }
    bvOpPencil& GetPencil() { return *pencilOp; }
    const bvOpPencil& GetPencil() const { return *pencilOp; }

private:
    // Each setting reaches the operations in this order.
    template <class F>
    void ForEachOp(F&& apply);

    std::unique_ptr<bvOpWaterline> waterlineOp;
    std::unique_ptr<bvOpParallelFinish> parallelOp;
    std::unique_ptr<bvOpPencil> pencilOp;
    Dimension feedrate = Dimension::FromInch(10.0);
    Dimension plungerate = Dimension::FromInch(10.0);
    Dimension tolerance = Dimension::FromInch(0.001);
    Dimension stepover = Dimension::FromInch(0.1);
    Dimension stepdown = Dimension::FromInch(0.1);
    int rpm = 5000;
    int direction = 0;
    int finishType = k3D;
    bool enabled = true;
    bool selected = true;
    double maxAngle = -1.0;
    bool dontMachineTop = false;
    std::shared_ptr<CTool> tool;
    MachineRegion::Polylines region;
};
