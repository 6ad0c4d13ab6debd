#pragma once
// The exact gouge check of the toolpath safety kit: an output that samples
// every move it receives (rapids included) at half the tolerance or finer and
// measures, at each sample, how far the cutter reaches into the model's
// triangles. It needs no grid and shares no code with the contact kernel.
//
// The cutter (flutes only) is a vertical core, a cylinder or a cone frustum
// of the flat radius, grown by a ball of the corner radius; so its signed
// distance is the core's less the corner radius, and growing or shrinking it
// by any amount stays exact. At a sample the clearance is the least signed
// distance from the cutter to any point of any triangle; the penetration is
// the allowance (stock to leave) less the clearance. A toolpath keeps within
// its tolerance when no sample's penetration exceeds the tolerance: the cutter
// grown by (allowance - tolerance) touches no triangle. For a ball this is the
// centre's distance to the model against radius + allowance - tolerance.
//
//   ExactCheck check(triangles, tolerance, allowance);
//   WriteSetupToolpaths(setup, &check, ...);         // or moves by hand
//   EXPECT_TRUE(check.Within()) << check.Describe();

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bv/Point.h"
#include "camlib/Output.h"
#include "camlib/PolygonGeometry.h"
#include "camlib/cl_cutter.h"
#include "cl_test_support.h"

namespace cltest {

// The worst sample of a run.
struct ExactFinding {
    // allowance - clearance (mm): positive is a reach into the model beyond
    // the stock to leave; -infinity when no triangle came within reach.
    double penetration = -std::numeric_limits<double>::infinity();
    Point at;          // the cutter's tip
    std::string move;  // the kind of move it lies on ("Linear", "Rapid", ...)
    size_t moveIndex = 0;  // counted from 0 over every move received
};

// The least signed distance (mm) from the cutter, tip at `tip`, to the
// triangle: negative when they overlap, by how far the cutter must shrink
// to clear it. The flutes only; a shaft above them is not part of it.
double CutterClearance(const bv::cl_cutter& cutter, const Tri& tri, const Point& tip);

// Every triangle of every part of the geometry.
std::vector<Tri> TrianglesOf(const polygon_geometry& geometry);

class ExactCheck : public COutput {
public:
    // The model in the moves' coordinates. Samples lie at most half the
    // tolerance apart along every move.
    ExactCheck(std::vector<Tri> model, double tolerance, double allowance = 0.0);
    ~ExactCheck() override;

    // The cutter of the following moves; a ToolChange sets it from the tool.
    void SetCutter(const bv::cl_cutter& cutter);

    // The deepest sample over every move received so far.
    const ExactFinding& Worst() const;
    // No sample deeper than the tolerance, and no problem.
    bool Within() const;
    // Moves received before a tool or a height was known, and other misuse.
    const std::vector<std::string>& Problems() const { return problems_; }
    std::string Describe() const;
    double Tolerance() const { return tolerance_; }
    double Allowance() const { return allowance_; }
    size_t SampleCount() const { return samples_; }

    void Retract() override;
    void Plunge(double z) override;
    void Rapid(const Point& target) override;
    void RapidXY(const Point& target) override;  // at the current height
    void RapidZ(double z) override;
    void Linear(const Point& target) override;
    // At the centre's height, from the current position if it is not the start.
    void ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise) override;
    void RotaryMove(double) override { problems_.push_back("rotary move"); }
    void SetSpindleSpeed(int) override {}
    bool SupportsRotary() override { return false; }
    void SetPlungeRate(double) override {}
    void SetRapidRate(double) override {}
    void SetFeedrate(double) override {}
    void SetRetractHeight(double z) override { retract_ = z; }
    double GetRetractHeight() override { return retract_; }
    bool ToolChange(std::shared_ptr<CTool> tool) override;
    bool WantsHeader() override { return false; }

private:
    struct Index;
    struct Piece {
        std::vector<Point> points;  // the move as straight pieces, ends included
        size_t cutter;
        size_t move;
        const char* name;
    };
    void MoveTo(const Point& to, const char* name);
    void Add(std::vector<Point> points, const char* name);
    // Samples the pieces not yet measured.
    void Measure() const;

    std::vector<Tri> model_;
    double tolerance_, allowance_;
    std::vector<bv::cl_cutter> cutters_;
    std::unique_ptr<Index> index_;
    mutable std::vector<Piece> pending_;
    mutable ExactFinding worst_;
    mutable size_t samples_ = 0;
    Point position_;
    bool xyKnown_ = false, zKnown_ = false;
    double retract_ = 0.0;
    size_t moves_ = 0;
    std::vector<std::string> problems_;
};

} // namespace cltest
