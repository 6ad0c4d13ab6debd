#pragma once
// Waterline finishing: the steep walls of the part cut along contours of
// constant height, one step-down apart from the top of the machining box,
// linked wall by wall from the top down (depth first) or level by level.

#include <memory>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/dimension.h"
#include "camlib/MachineOp.h"
#include "camlib/OpCommon.h"
#include "camlib/MachineRegion.h"
#include "camlib/WaterlineLevels.h"
#include "camlib/WaterlineStacks.h"

struct OpPathContext;

class bvOpWaterline : public OpSettings<CMachineOp3D> {
public:
    using level_t = waterline::Level;
    using profile_t = waterline::Profile;
    using stack_t = waterline::Stack;

    bvOpWaterline();
    bvOpWaterline(const bvOpWaterline& other) = default;
    bvOpWaterline& operator=(const bvOpWaterline& other) = default;
    ~bvOpWaterline() override;

    static const char* TypeKey();

    std::wstring GetDisplayName() const override;
    // Also drops the levels, the net and the context of a run.
    void ClearToolpath() override;
    std::shared_ptr<CMachineOp> Clone() const override { return CloneOperation(*this); }
    const char* GetDefaultsKey() const override { return "waterlineFinishDefaults"; }
    json_value ToJSON() const override;
    // False when a required key is missing or of the wrong kind. Values that
    // would make the generator loop or explode (not finite, a step-down below
    // 0.001 mm) are refused with a log line and the member keeps its value.
    bool FromJSON(const json_value& value) override;
    const char* GetTypeKey() const override { return TypeKey(); }

    // False without a tool or after a cancel; the toolpath is then empty and
    // the operation still needs calculation. Throws bv::Exception for an
    // invalid tool, a step-down or tolerance out of range or no model; an
    // exception of a level worker passes with the run's state cleared.
    bool Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> net, const BoundingBox& box,
                  const MachineRegion::Polylines& region, const Point& origin,
                  std::shared_ptr<bv::progress> progress) override;
    bool SetRegion(const MachineRegion::Polylines& value) override;
    void ClearRegion() override;

    Dimension GetStepdown() const { return stepdown; }
    void SetStepdown(const Dimension& value);
    double GetMinAngle() const { return minAngle; }
    void SetMinAngle(double degrees);
    bool GetDepthFirst() const { return depthFirst; }
    void SetDepthFirst(bool on);
    double GetHelixAngle() const { return helixAngle; }
    void SetHelixAngle(double degrees);
    bool GetFullRetractsOnly() const { return fullRetractsOnly; }
    void SetFullRetractsOnly(bool on);
    int GetAdaptiveStep() const { return adaptiveStep; }
    // Clamped to 0..3.
    void SetAdaptiveStep(int value);
    bool GetEnableArcFit() const { return enableArcFit; }
    void SetEnableArcFit(bool on);
    Dimension GetArcFitTolerance() const { return arcFitTolerance; }
    void SetArcFitTolerance(const Dimension& value);

    const MoveList& GetMoves() const { return moves; }
    const MachineRegion::Polylines& GetRegion() const { return region; }
    const BoundingBox& GetBox() const { return bounds; }
    // Empty outside a run.
    const std::vector<level_t>& GetLevels() const { return levels; }
    bool HasRunState() const { return !levels.empty() || net || context; }

    // A length setting kept for the services list; no generator reads it.
    static Dimension GetWaterlineLength();
    static void SetWaterlineLength(const Dimension& value);

protected:
    const char* PostTitle() const override { return "Waterline Finish"; }
    const char* ProgressTitle() const override { return "Waterline Pass"; }

private:
    bool RunPhases(const std::shared_ptr<bv::cl_geometry>& model, std::shared_ptr<bv::cl_net> givenNet,
                   const BoundingBox& box, const MachineRegion::Polylines& setupRegion, const Point& origin,
                   const std::shared_ptr<bv::progress>& progress);

    std::vector<level_t> levels;
    bool depthFirst = true;
    Dimension stepdown{Dimension::kInch, 0.1};
    double minAngle = 45.0;
    bool fullRetractsOnly = false;
    int adaptiveStep = 0;
    MachineRegion::Polylines region;
    bool enableArcFit = false;
    Dimension arcFitTolerance{Dimension::kInch, 0.0005};
    double helixAngle = 0.0;
    std::shared_ptr<bv::cl_net> net;
    BoundingBox bounds;
    const OpPathContext* context = nullptr;
};
