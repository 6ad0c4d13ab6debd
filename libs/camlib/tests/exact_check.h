#pragma once
// The exact gouge check of the toolpath safety kit: an output that walks
// every move it receives (rapids included) and bounds, along the whole move,
// how far the cutter reaches into the model's triangles. It needs no grid and
// shares no code with the contact kernel.
//
// The cutter (flutes only) is a vertical core, a cylinder or a cone frustum
// of the flat radius, grown by a ball of the corner radius; so its signed
// distance is the core's less the corner radius, and growing or shrinking it
// by any amount stays exact. At a sample the clearance is the least signed
// distance from the cutter to any point of any triangle; the reach
// (penetration) is the allowance (stock to leave) less the clearance.
//
// The reach changes by no more than the distance the tip moves, so between
// two samples a distance h apart, reaching r0 and r1, it reaches at most
// (r0 + r1 + h) / 2. The walk advances conservatively: from a sample below
// the move's limit the next lies (limit - reach) further on, and a gap whose
// bound still exceeds the limit is split, so a move passes only when the
// reach along all of it stays within its limit, not just at its samples.
//
// The limits: a feed may reach the tolerance; a rapid must stay clear of the
// model (clearance 0: it may not reach the stock to leave's thickness), except
// a vertical rapid leaving a feed (a retract) or ending where one starts (the
// plunge point), whose contact is the cut's and is held to the tolerance like
// it. Uncut stock is not the model's: the simulation (toolpath_sim.h) sees
// rapids through it.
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

// A reach found on a run: the deepest sample, or the bound nearest its limit.
struct ExactFinding {
    // allowance - clearance (mm): positive is a reach into the model beyond
    // the stock to leave; -infinity when no triangle came within reach.
    double penetration = -std::numeric_limits<double>::infinity();
    Point at;          // the cutter's tip
    std::string move;  // the kind of move it lies on ("Linear", "Rapid", ...)
    size_t moveIndex = 0;  // counted from 0 over every move received
    double limit = 0.0;    // the most that move may reach
};

// The least signed distance (mm) from the cutter, tip at `tip`, to the
// triangle: negative when they overlap, by how far the cutter must shrink
// to clear it. The flutes only; a shaft above them is not part of it.
double CutterClearance(const bv::cl_cutter& cutter, const Tri& tri, const Point& tip);

// Every triangle of every part of the geometry.
std::vector<Tri> TrianglesOf(const polygon_geometry& geometry);

class ExactCheck : public COutput {
public:
    // The model in the moves' coordinates.
    ExactCheck(std::vector<Tri> model, double tolerance, double allowance = 0.0);
    ~ExactCheck() override;

    // The cutter of the following moves; a ToolChange sets it from the tool.
    void SetCutter(const bv::cl_cutter& cutter);

    // The deepest sample over every move received so far.
    const ExactFinding& Worst() const;
    // The bound between samples that comes nearest its move's limit or
    // furthest beyond it: `penetration` is the most the reach can be there.
    const ExactFinding& WorstBound() const;
    // Every move's reach bounded within its limit, and no problem.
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
    struct Walk;
    struct Piece {
        std::vector<Point> points;  // the move as straight pieces, ends included
        size_t cutter;
        size_t move;
        const char* name;
        bool rapid;
        // A vertical rapid that leaves a feed or ends where one starts.
        bool contact = false;
        double sag = 0.0;  // how far the move strays from its straight pieces
    };
    void MoveTo(const Point& to, const char* name, bool rapid);
    void Add(std::vector<Point> points, const char* name, bool rapid, double sag = 0.0);
    // Samples the pieces not yet measured.
    void Measure() const;

    std::vector<Tri> model_;
    double tolerance_, allowance_;
    std::vector<bv::cl_cutter> cutters_;
    std::unique_ptr<Index> index_;
    mutable std::vector<Piece> pending_;
    mutable ExactFinding worst_, bound_;
    mutable size_t samples_ = 0;
    Point position_;
    bool xyKnown_ = false, zKnown_ = false;
    double retract_ = 0.0;
    size_t moves_ = 0;
    bool lastWasFeed_ = false;  // the move just received was a feed
    std::vector<std::string> problems_;
};

} // namespace cltest
