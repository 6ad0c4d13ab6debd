#pragma once
// A reference cutting simulation for toolpath tests: an output that keeps the
// stock as a raster of heights and lowers it under the cutter's solid of
// revolution along every move it receives. It shares nothing with the
// product's cut simulation or the contact kernel: the profile comes from
// cltest::ProfileHeight and each move's swept envelope is solved per cell.
//
// Straight moves are swept exactly (the least of the envelope per cell, in
// closed form for ball and flat end, from a table of the least's position for
// other profiles); arcs become chords within a tenth of the tolerance. The
// cutter is modelled at most about radius / 30000 fatter than it is (its
// profile is tabulated and read at the lower end of each entry), so the
// simulation may report a cut a hair deeper than the real one, not shallower.
// Only the flutes are swept; a wider shaft above them is not.

#include <memory>
#include <string>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Point.h"
#include "camlib/Output.h"
#include "camlib/cl_cutter.h"
#include "cl_test_support.h"

namespace cltest {

// A cell of the raster with what was found there; depth or height in mm.
struct SimFinding {
    double amount = 0.0;  // gouge depth, material removed by a rapid, material left
    Point at;             // the cell's centre, z the stock height after the run
    double model = 0.0;   // the model's height there
    std::string move;     // the move that caused it (rapids only)
};

class HeightGridSim : public COutput {
public:
    // The stock box in the moves' coordinates; cells of `cell` mm cover its XY.
    // Arcs and sloped envelopes are sampled at a tenth of `tolerance` or finer.
    HeightGridSim(const BoundingBox& stock, double cell, double tolerance);

    // The cutter of the following moves; a ToolChange sets it from the tool.
    void SetCutter(const bv::cl_cutter& cutter);
    // The model's upper surface, raster at the cell centres; cells it does not
    // cover have no model and count for neither gouges nor material left.
    void SetModel(const std::vector<Tri>& triangles);

    // The deepest cell below the model surface eroded by a ball of the
    // tolerance's radius (one cell wider for the raster's own error), so a
    // sideways step within tolerance at a vertical wall is not a deep gouge;
    // on level ground the depth below the model. amount 0 when nothing is below.
    SimFinding DeepestGouge() const;
    // Every rapid (Rapid, RapidXY, RapidZ, Retract) that removed material, with
    // the deepest cut it made.
    const std::vector<SimFinding>& RapidCuts() const { return rapidCuts_; }
    // The highest material above the model offset by stockToLeave (grown by a
    // ball one cell wider, then lowered by that cell), over the cells of the
    // box's XY (all cells when the box is not valid). amount 0 when nothing
    // stands above.
    SimFinding HighestLeft(double stockToLeave, const BoundingBox& region = BoundingBox()) const;
    // Moves received before a cutter was known, and other misuse.
    const std::vector<std::string>& Problems() const { return problems_; }

    int Columns() const { return nx_; }
    int Rows() const { return ny_; }
    double Cell() const { return cell_; }
    double StockHeight(int i, int j) const { return heights_[Index(i, j)]; }
    double ModelHeight(int i, int j) const { return model_[Index(i, j)]; }
    Point CellCentre(int i, int j) const;
    size_t MoveCount() const { return moves_; }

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
    size_t Index(int i, int j) const { return static_cast<size_t>(j) * static_cast<size_t>(nx_) + i; }
    // Moves the cutter from the current position to `to`, lowering the stock.
    void MoveTo(const Point& to, bool rapid, const char* name);
    // Lowers the stock under the envelope of the cutter's tip moving from a to
    // b; with `measure`, returns the deepest cut and its cell. `continuing`: a
    // was the end of the last sweep with this cutter.
    double Sweep(const Point& a, const Point& b, bool continuing, bool measure, size_t& deepest);
    // For profiles without a closed form: how far behind a cell the least of
    // a sloped move's envelope lies, from a table over slope angle and the
    // half-chord of the cutter's reach at the cell's distance from the line;
    // LeadRow blends the table into leadRow_ for one move's slope.
    void BuildLeadTable();
    void LeadRow(double slopeAngle);
    static constexpr int kLeadAngles = 256, kLeadDistances = 512;
    double ProfileAt(double rhoSquared) const;

    double x0_, y0_, cell_, tolerance_;
    int nx_, ny_;
    std::vector<float> heights_;
    std::vector<float> model_;
    bool hasCutter_ = false;
    bv::cl_cutter cutter_;
    bool ball_ = false, flat_ = false;
    double reach_ = 0.0;                // flute radius
    double reachSq_ = 0.0;
    std::vector<float> profile_;  // height above the tip by squared radius
    std::vector<float> leads_;    // BuildLeadTable's table
    std::vector<float> leadRow_;  // its row for the current move's slope
    double profileScale_ = 0.0;   // entries per mm^2
    Point position_;
    bool xyKnown_ = false, zKnown_ = false;
    bool stamped_ = false;  // the cutter stands where the last sweep left it
    double retract_ = 0.0;
    size_t moves_ = 0;
    std::vector<SimFinding> rapidCuts_;
    std::vector<std::string> problems_;
};

} // namespace cltest
