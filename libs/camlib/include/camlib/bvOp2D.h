#pragma once
// The cutout: frees the part from the stock along its silhouette. The path is
// traced on the cutter-location net where the cutter leaves the part's outer
// edge, so the operation takes the same inputs as the 3-D kinds, and each
// traced contour is cut from the top of the machining box to its bottom in
// depth passes, straight or ramped.

#include <memory>

#include "bv/BoundingBox.h"
#include "bv/dimension.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineRegion.h"
#include "camlib/OpCommon.h"

class CPolyline;
class PathLinker;
namespace pocket_sort {
struct pocket_node;
}

class bvOp2D : public OpSettings<CMachineOp3D> {
public:
    using CMachineOp::GetTool;
    using CMachineOp::SetFeedrate;
    using CMachineOp::SetPlungeRate;

    bvOp2D();
    bvOp2D(const bvOp2D& other) = default;
    bvOp2D& operator=(const bvOp2D& other) = default;
    ~bvOp2D() override = default;

    static const char* TypeKey() { return "twod"; }

    std::wstring GetDisplayName() const override;
    // Never hands out an empty or sizeless tool: such a one is replaced by the
    // default tool first.
    std::shared_ptr<CTool> GetTool() override;
    // An empty or sizeless tool becomes the default tool.
    void SetTool(std::shared_ptr<CTool> value) override;
    std::shared_ptr<CMachineOp> Clone() const override { return CloneOperation(*this); }
    const char* GetDefaultsKey() const override { return "twoDFinishDefaults"; }
    json_value ToJSON() const override;
    // False when a required key is missing or unreadable; the rest is still
    // read. A value that would make the passes loop (a step-down that is not
    // positive, a ramp angle outside 1..89, anything not finite) is refused
    // or clamped, and a "tool" that does not read as a usable tool is ignored.
    bool FromJSON(const json_value& value) override;
    const char* GetTypeKey() const override { return TypeKey(); }

    // False without a usable tool (logged) or when the run was cancelled (in
    // the net's build or in following its valleys); the toolpath is then empty and the operation still needs
    // calculation. A net too large for memory throws bv::Exception.
    bool Generate(std::shared_ptr<bv::cl_geometry> geometry, std::shared_ptr<bv::cl_net> net,
                  const BoundingBox& box, const MachineRegion::Polylines& region, const Point& origin,
                  std::shared_ptr<bv::progress> progress) override;
    bool SetRegion(const MachineRegion::Polylines& value) override;
    void ClearRegion() override;

    Dimension GetStepdown() const { return stepdown; }
    // Values not above 0 are ignored.
    void SetStepdown(const Dimension& value);
    double GetRampAngle() const { return rampAngle; }
    // Clamped to 1..89 degrees.
    void SetRampAngle(double degrees);
    bool GetRampEntry() const { return rampEntry; }
    void SetRampEntry(bool on);
    Dimension GetRampRate() const { return ramprate; }
    void SetRampRate(const Dimension& value);
    bool GetClimb() const { return climb; }
    void SetClimb(bool on);
    bool GetFullRetractsOnly() const { return fullRetractsOnly; }
    void SetFullRetractsOnly(bool on);
    // Stored and offered to the user; the cutout's moves are never arc-fitted.
    bool GetEnableArcFit() const { return enableArcFit; }
    void SetEnableArcFit(bool on);
    Dimension GetArcFitTolerance() const { return arcFitTolerance; }
    void SetArcFitTolerance(const Dimension& value);
    const MachineRegion::Polylines& GetRegion() const { return region; }

    // The depth passes of one contour (heights in mm, top a, bottom b), handed
    // to the linker as one path. Fewer than 2 points give nothing.
    void CutContour(const CPolyline& contour, double a, double b, PathLinker& linker) const;
    // Cuts the node's subtree first, then the paths placed in it, then its
    // outline, flushing the linker into the toolpath after each group.
    void CutPocketNode(const pocket_sort::pocket_node& node, double a, double b, PathLinker& linker);

protected:
    const char* PostTitle() const override { return "2D Cutout"; }

private:
    bool Trace(const std::shared_ptr<bv::cl_geometry>& geometry, const std::shared_ptr<bv::cl_net>& net,
               const BoundingBox& box, const MachineRegion::Polylines& setupRegion, const Point& origin,
               const std::shared_ptr<bv::progress>& netProgress, bv::progress& valleys);

    Dimension ramprate = Dimension::FromInch(2.0);
    Dimension stepdown = Dimension::FromInch(0.1);
    double rampAngle = 3.0;
    bool rampEntry = false;
    bool climb = true;
    MachineRegion::Polylines region;
    Dimension arcFitTolerance = Dimension::FromInch(0.001);
    bool enableArcFit = false;
    bool fullRetractsOnly = false;
};
