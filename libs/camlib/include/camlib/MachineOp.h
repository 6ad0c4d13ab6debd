#pragma once
// The base of every machining operation. The base holds only the identity of an
// operation and whether its stored toolpath still matches its settings; each kind
// keeps its tool, rates, tolerance, flags and toolpath behind the virtual
// interface, which is all the setup, its calculation and its writer ever see.
//
// Settings that change the toolpath's geometry (tool, tolerance, region, paths,
// step-down, stepover) mark the operation for recalculation; rates, speed, the
// enabled and selected flags and the description do not, because they are applied
// when the toolpath is written, not when it is computed.

#include <memory>
#include <string>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Point.h"
#include "bv/dimension.h"
#include "camlib/Moves.h"

class COutput;
class CPolyline;
class CTool;
class OpContour;
class json_value;
namespace bv {
class progress;
class cl_geometry;
class cl_net;
}  // namespace bv
namespace MachineRegion {
class Polylines;
}

// The finest tolerance any operation computes with: 0.001 mm.
Dimension MinimumTolerance();
// The value, or exactly the minimum when it is finer (compared in millimetres).
Dimension ApplyMinimumTolerance(const Dimension& tolerance);

// A kind that overrides GetTool, SetFeedrate or SetPlungeRate brings the base's
// other forms back with a using-declaration, or C++ hides them.
class CMachineOp {
public:
    CMachineOp();
    virtual ~CMachineOp() = default;

    // A text shorter than 6 characters gives a fresh uuid instead.
    void SetUUID(const std::string& text);
    void NewUUID() { SetUUID(std::string()); }
    std::string GetUUID() const { return uuid; }
    // The user's name, or the kind's display name when the user gave none.
    std::wstring GetDescription() const;
    void SetDescription(const std::wstring& text) { description = text; }
    void Invalidate() { needsCalculation = true; }
    bool NeedsCalculation() const { return needsCalculation; }
    // Only a generator that finished successfully calls this.
    void MarkCalculated() { needsCalculation = false; }

    // Writes the kind's comment and every move into the output when the operation
    // is enabled and selected; false when the progress was cancelled meanwhile.
    virtual bool Post(COutput& output, std::shared_ptr<bv::progress> progress) = 0;
    virtual std::wstring GetDisplayName() const = 0;
    // Empties the toolpath and marks the operation for recalculation.
    virtual void ClearToolpath() = 0;
    std::shared_ptr<CTool> GetTool() const { return const_cast<CMachineOp*>(this)->GetTool(); }
    virtual std::shared_ptr<CTool> GetTool() = 0;
    // A non-null tool replaces the operation's and brings its spindle speed; a
    // null one changes nothing. Either way the operation needs calculation.
    virtual void SetTool(std::shared_ptr<CTool> tool) = 0;
    virtual int GetRPM() const = 0;
    virtual void SetRPM(int rpm) = 0;
    // Same kind, settings, uuid and description; empty toolpath, needs calculation.
    virtual std::shared_ptr<CMachineOp> Clone() const = 0;
    virtual Dimension GetFeedrate() const = 0;
    virtual void SetFeedrate(const Dimension& rate) = 0;
    void SetFeedrate(double mmPerMinute) { SetFeedrate(Dimension::FromMM(mmPerMinute)); }
    virtual Dimension GetPlungeRate() const = 0;
    virtual void SetPlungeRate(const Dimension& rate) = 0;
    void SetPlungeRate(double mmPerMinute) { SetPlungeRate(Dimension::FromMM(mmPerMinute)); }
    virtual Dimension GetTolerance() const = 0;
    // Raises values below MinimumTolerance to it; marks for recalculation.
    virtual void SetTolerance(const Dimension& tolerance) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetSelected(bool selected) = 0;
    virtual bool IsSelected() const = 0;
    virtual bool IsNotRoughing() const = 0;
    // Where the user's last values of this kind are kept in the preferences.
    virtual const char* GetDefaultsKey() const = 0;
    virtual json_value ToJSON() const = 0;
    // False when a value the kind requires is missing or of the wrong type; what
    // could be read stays in the operation.
    virtual bool FromJSON(const json_value& value) = 0;
    // The registry key of the kind, also written as "type".
    virtual const char* GetTypeKey() const = 0;
    virtual bool IsThreeD() const = 0;

protected:
    CMachineOp(const CMachineOp&) = default;
    // Kinds copy themselves with their own assignment, which begins with this one.
    CMachineOp& operator=(const CMachineOp&) = default;

    // The writing step every kind shares: the pass text on the progress, the
    // comment, then every move, one progress step each.
    bool PostToolpath(COutput& output, const std::shared_ptr<bv::progress>& progress, const MoveList& moves,
                      const std::wstring& passText, const char* comment);
    // The keys all kinds share; a kind without a feed rate leaves "feedrate" out.
    // The reader applies "tool" before "rpm", so the stored speed wins over the
    // tool's, and replaces the tool only when "tool" reads as a tool. It returns
    // whether every shared key was present and of its type.
    void WriteCommonJSON(json_value& value, bool withFeedrate = true) const;
    bool ReadCommonJSON(const json_value& value, bool withFeedrate = true);

private:
    std::string uuid;
    std::wstring description;
    bool needsCalculation = true;
};

// Operations that work against the model surface.
class CMachineOp3D : public CMachineOp {
public:
    bool IsThreeD() const override { return true; }
    // Replaces the toolpath; true (after MarkCalculated) on success, false when
    // it failed or was cancelled. Allocation failures pass as exceptions.
    virtual bool Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> net,
                          const BoundingBox& box, const MachineRegion::Polylines& region, const Point& origin,
                          std::shared_ptr<bv::progress> progress) = 0;
    virtual bool SetRegion(const MachineRegion::Polylines& region) = 0;
    virtual void ClearRegion() = 0;

protected:
    CMachineOp3D() = default;
    CMachineOp3D(const CMachineOp3D&) = default;
    CMachineOp3D& operator=(const CMachineOp3D&) = default;
};

// Operations that work on flat outlines of the stock or of picked paths.
class CMachineOp2D : public CMachineOp {
public:
    bool IsThreeD() const override { return false; }
    virtual bool Generate(const BoundingBox& box, const Point& origin, std::shared_ptr<bv::progress> progress) = 0;
    virtual void AddContour(const OpContour& contour) = 0;
    virtual std::vector<OpContour>& GetContours() = 0;
    virtual void ClearContours() = 0;
    // Kinds without a step-down or stepover keep these: the setters ignore the
    // value and the getters answer 0 inch.
    virtual void SetStepdown(const Dimension& value);
    void SetStepdown(double mm) { SetStepdown(Dimension::FromMM(mm)); }
    virtual Dimension GetStepdown() const;
    virtual void SetStepover(const Dimension& value);
    void SetStepover(double mm) { SetStepover(Dimension::FromMM(mm)); }
    virtual Dimension GetStepover() const;
    // The setup calls this before Generate with the stock's own box in program-zero
    // coordinates, which the machining box widens by the margin; only kinds that
    // cut the stock's sides use it.
    virtual void SetStockBox(const BoundingBox&) {}

protected:
    CMachineOp2D() = default;
    CMachineOp2D(const CMachineOp2D&) = default;
    CMachineOp2D& operator=(const CMachineOp2D&) = default;
};

CMachineOp3D* AsMachineOp3D(CMachineOp* op);
CMachineOp2D* AsMachineOp2D(CMachineOp* op);
std::shared_ptr<CMachineOp3D> AsMachineOp3D(const std::shared_ptr<CMachineOp>& op);
std::shared_ptr<CMachineOp2D> AsMachineOp2D(const std::shared_ptr<CMachineOp>& op);

// The effective area of a 3-D operation whose own region narrows the setup's:
// the union of the setup's boundaries, intersected with the union of the own
// boundaries when there are any, less every island of both. The result's paths
// go to the islands when they are holes, else to the outers.
void CombineRegions(const MachineRegion::Polylines& setupRegion, const MachineRegion::Polylines& ownRegion,
                    std::vector<CPolyline>& outers, std::vector<CPolyline>& islands,
                    const std::shared_ptr<bv::progress>& progress);

namespace MachineRegion {
inline void Combine(const Polylines& setupRegion, const Polylines& ownRegion, std::vector<CPolyline>& outers,
                    std::vector<CPolyline>& islands, const std::shared_ptr<bv::progress>& progress)
{
    CombineRegions(setupRegion, ownRegion, outers, islands, progress);
}
}  // namespace MachineRegion
