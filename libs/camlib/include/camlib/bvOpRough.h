#pragma once
// Z-level roughing: the material above the part, plus a layer of stock to
// leave, is cleared level by level from the top of the machining box down.
// Each level finds where the cutter can reach it, cuts that area with the
// machining region into pockets, fills them with passes (along X or offset
// rings), optionally lets the passes follow the part within the level, and
// enters every pass by a plunge, a ramp or a helix.

#include <memory>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/dimension.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineRegion.h"
#include "camlib/OpCommon.h"
#include "camlib/cl_cutter.h"

class CPolyline;
namespace pocket_sort {
struct pocket_node;
}
struct RoughLevelPlan;
struct RoughPocketPlan;

class bvOpRough : public OpSettings<CMachineOp3D> {
public:
    bvOpRough();
    bvOpRough(const bvOpRough& other) = default;
    bvOpRough& operator=(const bvOpRough& other) = default;
    ~bvOpRough() override;

    static const char* TypeKey();
    // The bytes a run over a box of the size holds at most, with its levels
    // each zig-zagging over open stock `stepoverMM` apart; a conformal run
    // gives the net spacing its passes are projected at (0 otherwise). A run
    // refuses what this computer cannot hold (ToolpathMemory.h).
    static double ToolpathBytes(const Point& size, double levels, double stepoverMM, double conformalSpacing);
    // The finest step-down and stepover: passes or levels no distance apart never end.
    static constexpr double kMinimumStepMM = 0.001;

    std::wstring GetDisplayName() const override;
    std::shared_ptr<CMachineOp> Clone() const override { return CloneOperation(*this); }
    bool IsNotRoughing() const override { return false; }
    const char* GetDefaultsKey() const override { return "roughDefaults"; }
    json_value ToJSON() const override;
    // False when a required key is missing or of the wrong kind. Lengths that
    // would make the generator loop or explode (not finite, a step below
    // 0.001 mm) are refused with a log line and the member keeps its value.
    bool FromJSON(const json_value& value) override;
    const char* GetTypeKey() const override { return TypeKey(); }

    // Throws bv::Exception for a missing or sizeless tool and for settings out
    // of range. False when cancelled: the levels cut so far stay for display,
    // but the operation still needs calculation.
    bool Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> net, const BoundingBox& box,
                  const MachineRegion::Polylines& region, const Point& origin,
                  std::shared_ptr<bv::progress> progress) override;
    bool SetRegion(const MachineRegion::Polylines& value) override;
    void ClearRegion() override;

    Dimension GetStepover() const { return stepover; }
    void SetStepover(const Dimension& value);
    Dimension GetStepdown() const { return stepdown; }
    void SetStepdown(const Dimension& value);
    Dimension GetStockToLeave() const { return stockToLeave; }
    void SetStockToLeave(const Dimension& value);
    int GetMillType() const { return millType; }
    void SetMillType(int value);
    bool GetConformal() const { return conformal; }
    void SetConformal(bool on);
    bool GetContourPath() const { return contourPath; }
    void SetContourPath(bool on);
    double GetEntryAngle() const { return entryAngle; }
    // Kept within 1 to 89 degrees; only a change invalidates.
    void SetEntryAngle(double degrees);
    bool GetEnableRamping() const { return enableRamping; }
    void SetEnableRamping(bool on);

    const MachineRegion::Polylines& GetRegion() const { return region; }
    // The cutter of the last run: the tool widened by the stock to leave, and
    // by three tolerances more when conformal.
    const bv::cl_cutter& GetCutter() const { return cutter; }
    double GetNetSpacing() const { return netSpacing; }
    bool HoldsRunState() const { return net || geometry; }

    // A conformal pass's single points lying more than the dip limit below
    // neighbours that are both at the band's top are raised to the first
    // neighbour's height. Open for tests.
    static void LiftLoneDips(CPolyline& pass, double top, double tolerance);

protected:
    const char* PostTitle() const override { return "Parallel Rough"; }
    const char* ProgressTitle() const override { return "Roughing Pass"; }

private:
    // True when the levels were cancelled.
    bool GenerateLevels(const std::shared_ptr<bv::progress>& progress);
    // How a wave of levels ended: whole, or cut short by a cancel before a
    // level was planned or a pass was fitted.
    enum class WaveEnd { kWhole, kLevelUnplanned, kPassUnfitted };
    // Fills, plans and fits the levels of one wave, the first of them level
    // `first` of the run, and gathers their moves in order.
    WaveEnd RunWave(std::vector<RoughLevelPlan>& wave, int first, double levelStep, double approach,
                    const std::shared_ptr<bv::progress>& progress);
    // The height whose free area a level at z cuts.
    double SliceZ(double z, double bandHeight) const;
    // The pockets of plan.z, in plan.area, with their passes; false, planning nothing, when
    // cancelled before the pockets are known.
    bool PlanLevel(const bv::cl_net& levelNet, double bandHeight, double tolerance,
                   const std::shared_ptr<bv::progress>& progress, RoughLevelPlan& plan) const;
    // A cancel of progress leaves the pocket without passes.
    void PlanPocket(const pocket_sort::pocket_node& pocket, double tolerance,
                    const std::shared_ptr<bv::progress>& progress, RoughPocketPlan& plan) const;
    // Pass k of the pocket fitted to the part, with its entry, cut and retract.
    void FitPass(RoughLevelPlan& level, RoughPocketPlan& pocket, std::size_t k, double bandHeight, double approach,
                 double tolerance, const bv::cl_cutter& levelCutter) const;
    // False when the progress was cancelled, leaving the pass partly adjusted.
    bool AdjustPass(CPolyline& pass, double z, double bandHeight, double tolerance, const bv::cl_cutter& levelCutter,
                    const std::shared_ptr<bv::progress>& progress) const;
    void EmitPass(const CPolyline& pass, const std::vector<CPolyline>& walls, double z, double bandHeight,
                  double approach, double tolerance, const bv::cl_cutter& levelCutter, MoveList& out) const;
    bool RefineProjectedPass(CPolyline& pass, double z, double tolerance, const bv::cl_cutter& levelCutter,
                             const std::shared_ptr<bv::progress>& progress) const;
    // The widest part of the tool, shaft included: what a helix must leave room for.
    double EntryWidth() const;
    bool HelixFits(const Point& centre, const std::vector<CPolyline>& walls, double tolerance,
                   const bv::cl_cutter& levelCutter) const;
    void CheckSettings() const;

    Dimension stepover{Dimension::kInch, 0.1};
    Dimension stepdown{Dimension::kInch, 0.01};
    Dimension stockToLeave{Dimension::kInch, 0.01};
    double entryAngle = 3.0;
    int millType = 1;
    bool conformal = true;
    bool contourPath = false;
    bool enableRamping = false;
    std::shared_ptr<bv::cl_net> net;
    std::shared_ptr<bv::cl_geometry> geometry;
    BoundingBox bounds;
    bv::cl_cutter cutter;
    double toleranceMM = 0.0;
    MachineRegion::Polylines region;
    MachineRegion::Polylines runRegion;
    double netSpacing = 0.0;
};
