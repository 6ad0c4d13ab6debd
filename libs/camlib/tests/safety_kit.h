#pragma once
// The toolpath safety kit: every machining operation's tests check its
// toolpaths with it, against equipment that shares no code with the operation.
//
//   auto fixture = cltest::SphereOnPlate();             // or BlockInStock, PocketWithIsland, ...
//   auto setup = cltest::MakeKitSetup(fixture, {op});   // the fixture's stock, depth to its bottom
//   const cltest::SafetyRun run = cltest::CheckSetup(fixture, setup);
//   EXPECT_TRUE(cltest::IsSafe(run));                   // no gouge beyond tolerance, no rapid
//                                                       // into the model or through material,
//                                                       // program accepted
//   EXPECT_LE(run.sim->HighestLeft(0.0, box).amount, scallop);   // where it claims to finish
//
// CheckSetup calculates the setup through the setup driver, writes it through
// the write protocol into the reference simulation (toolpath_sim.h), the exact
// gouge check (exact_check.h) and the RS-274 test writer (rs274_writer.h), and
// runs the real interpreter on the program (rs274_run.h). The simulation sees
// material left and rapids through the stock; the exact check sees a reach
// into the model, walls included, that a height raster cannot measure. Hand-made move lists go straight into a HeightGridSim
// or an Rs274Writer. A failure found here is a fault to mend in the operation,
// never a bound to widen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bv/BoundingBox.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/PolygonGeometry.h"
#include "cl_test_support.h"
#include "exact_check.h"
#include "rs274_run.h"
#include "rs274_writer.h"
#include "toolpath_sim.h"

class CMachineOp;

namespace cltest {

// A model of fixed size with the stock it is machined from (both mm).
struct KitFixture {
    std::string name;
    std::vector<Tri> triangles;
    BoundingBox stock;
    // Supports (tabs) holding the part: an auxiliary part of the target,
    // left out of the outline and flagged in the cutter-location geometry.
    std::vector<Tri> supports = {};
    // A fresh machining target of the triangles, one part, and the supports.
    std::shared_ptr<polygon_geometry> Geometry() const;
};

// A hemisphere of radius 20 about the origin on a 60 x 60 plate at z 0;
// stock to z 22.
KitFixture SphereOnPlate();
// A 40 x 30 x 15 block at the origin on a floor at z 0 that covers the stock
// (-10, -10, 0)-(50, 40, 20).
KitFixture BlockInStock();
// A 60 x 60 x 20 block with a 40 x 30 x 8 pocket in its top, centred, and a
// 10 x 10 island in its middle rising to 3 below the top; stock 1 above it.
KitFixture PocketWithIsland();
// A smooth 50 x 50 height field between z 2 and 8; stock to z 10.
KitFixture Terrain();
// Two facets meeting at a 90 degree line along y at x 20, z 0, rising to z 20
// at x 0 and x 40, 30 long; stock to z 21.
KitFixture VGroove();
// A 30 x 20 x 15 block standing on z 0 with no floor around it, its walls
// drafted 0.1 degrees inwards and the whole turned 17 degrees about Z about
// the origin; stock 1 above it and 10 around.
KitFixture DraftedBlock();
// A 30 x 30 height field of gentle waves broken by a winding cliff 5 high
// and about a millimetre wide, from z 2 to 11; stock to z 12.
KitFixture CliffTerrain();
// A 20 x 20 height field of 1 mm cells whose corners stand at heights
// scattered between z 2 and 7, a faceted terrain of ramps, ridges and peaks
// at every angle; stock to z 8. The seed scatters the heights: each seed is
// another terrain.
KitFixture JaggedTerrain(unsigned seed);

// A setup of the fixture's stock whose depth reaches the stock's bottom, with
// the operations in order.
std::shared_ptr<C3AxisSetup> MakeKitSetup(const KitFixture& fixture,
                                          const std::vector<std::shared_ptr<CMachineOp>>& ops);

struct SafetyRun {
    bool calculated = false;
    std::wstring error;     // the calculation's error text
    double tolerance = 0;   // the finest operation tolerance, the simulation's
    std::unique_ptr<HeightGridSim> sim;  // for further questions, e.g. HighestLeft
    SimFinding gouge;
    // The exact check against the model grown by the least stock to leave of
    // the operations (0 for finishing).
    std::unique_ptr<ExactCheck> exact;
    std::string program;
    Rs274Result interpreter;
    bool sameMoves = false;  // the interpreter read the path the moves describe
    std::string movesDiffer;
    double estimatedMinutes = 0;  // the inspection's time estimate of the setup
    double programMinutes = 0;    // the feed time of the program as the interpreter read it

    std::string Describe() const;
};

// Calculates the setup through the setup driver with no display; the target
// moves into program-zero coordinates, where the moves are.
bool CalculateQuietly(const std::shared_ptr<C3AxisSetup>& setup, const std::shared_ptr<polygon_geometry>& target,
                      std::wstring& error);
// Writes a calculated setup's toolpaths into the output, retracting 5 above
// the stock.
void WriteKitToolpaths(const std::shared_ptr<C3AxisSetup>& setup, COutput* output);

// Calculates, writes and checks the setup; retract height 5 above the stock.
SafetyRun CheckSetup(const KitFixture& fixture, const std::shared_ptr<C3AxisSetup>& setup, double cell = 0.05);

// No gouge beyond the tolerance in the simulation nor in the exact check, no
// rapid into the model (exact check) nor through material (simulation), no
// simulation problem, the program accepted and read as written.
::testing::AssertionResult IsSafe(const SafetyRun& run);

// The calculated setup's toolpaths written into the simulation of its stock
// (cells of `cell` mm): success when no rapid cut material the moves before
// it left. The exact check holds rapids clear of the model; stock to leave
// and material not yet cut are the simulation's to see.
::testing::AssertionResult RapidsMissTheStock(const std::shared_ptr<C3AxisSetup>& setup, double tolerance,
                                              double cell = 0.05);

// The time estimate within 2 % of the program's own feed time.
::testing::AssertionResult TimedAsWritten(const SafetyRun& run);

} // namespace cltest
