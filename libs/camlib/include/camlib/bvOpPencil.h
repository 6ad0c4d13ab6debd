#pragma once
// Pencil finishing: the cutter follows the valleys of its own offset surface,
// where it touches two faces at once (inside corners the raster and waterline
// passes cannot reach) and where it rolls off the model's edge onto the floor
// of the machining box (outlines). The valleys are the bends of the shared
// fibre net, traced into contours and linked; outlines nested in one another
// are cut from the inside out.

#include <memory>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/dimension.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineRegion.h"
#include "camlib/OpCommon.h"
#include "camlib/PencilContours.h"

class PathLinker;
class ArcFitPathAdder;
namespace pocket_sort {
struct pocket_node;
}

class bvOpPencil : public OpSettings<CMachineOp3D> {
public:
    bvOpPencil();
    bvOpPencil(const bvOpPencil& other) = default;
    bvOpPencil& operator=(const bvOpPencil& other) = default;
    ~bvOpPencil() override;

    static const char* TypeKey();

    std::wstring GetDisplayName() const override;
    std::shared_ptr<CMachineOp> Clone() const override { return CloneOperation(*this); }
    const char* GetDefaultsKey() const override { return "pencilFinishDefaults"; }
    json_value ToJSON() const override;
    // False when one of the operation's own keys is missing or of the wrong
    // kind ("arcFitTolerance" must be written as a real number). A tolerance
    // that is not finite or not above 0 is refused with a log line; one below
    // the minimum is raised to it.
    bool FromJSON(const json_value& value) override;
    const char* GetTypeKey() const override { return TypeKey(); }

    // False without a tool (the toolpath stays as it was) or when the run
    // was cancelled, in the net's build or in following its valleys (the
    // toolpath is then empty and still to calculate). Throws bv::Exception
    // for an invalid tool or a tolerance out of range.
    bool Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> net, const BoundingBox& box,
                  const MachineRegion::Polylines& region, const Point& origin,
                  std::shared_ptr<bv::progress> progress) override;
    bool SetRegion(const MachineRegion::Polylines& value) override;
    void ClearRegion() override;

    bool GetFullRetractsOnly() const { return fullRetractsOnly; }
    void SetFullRetractsOnly(bool on);
    // Kept and saved; the generator never fits arcs.
    bool GetEnableArcFit() const { return enableArcFit; }
    void SetEnableArcFit(bool on);
    // Replaced by twice the tolerance at every generation.
    Dimension GetArcFitTolerance() const { return arcFitTolerance; }
    void SetArcFitTolerance(const Dimension& value);
    bool GetCutoutOnly() const { return cutoutOnly; }
    void SetCutoutOnly(bool on);

    const MachineRegion::Polylines& GetRegion() const { return region; }

    // What the last Generate found, for tests and benchmarks.
    struct RunFigures {
        int bends = 0;
        int contours = 0;   // traced
        int corners = 0;    // kept corner contours
        int outlines = 0;   // kept outline contours, closed and open
    };
    const RunFigures& GetLastRunFigures() const { return figures; }

protected:
    const char* PostTitle() const override { return "Pencil Finish"; }
    const char* ProgressTitle() const override { return "Pencil Toolpath"; }

private:
    // Children first, then the open outlines inside the node, then its own
    // outline; each batch is linked on its own.
    static void LinkOutlineNode(const pocket_sort::pocket_node& node, PathLinker& linker, ArcFitPathAdder& adder,
                                MoveList& out);
    // The run once the net is built: its bends traced into contours, followed
    // and linked into the moves, stepping the three children of `valleys`.
    // Throws bv::progress_exception on a cancel, leaving the moves as they were.
    bool FollowValleys(const std::shared_ptr<bv::cl_geometry>& model, const std::shared_ptr<bv::cl_net>& net,
                       const BoundingBox& box, const MachineRegion::Polylines& setupRegion, const Point& origin,
                       const bv::cl_cutter& cutter, double s, bv::progress& valleys);

    Dimension arcFitTolerance = Dimension::FromInch(0.001);
    bool enableArcFit = false;
    bool fullRetractsOnly = false;
    bool cutoutOnly = false;
    MachineRegion::Polylines region;
    RunFigures figures;
};
