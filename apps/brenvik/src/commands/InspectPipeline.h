#pragma once
// The inspection's work on a calculated job, apart from any window: machining
// times, the polylines the view draws for one setup, the simulated stock and the
// values every G-code file of a save shares. The inspect command and the
// inspection benchmark both run these.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "bv/dimension.h"

class CJob;
class CMachineOp;
class cam_setup;
namespace bv {
class progress;
}

// Minutes per operation: one list per setup, one entry per operation of the
// setup (disabled ones included) in list order. Operations that are disabled or
// out of the display post nothing and so take 0.
using MachiningTimeTable = std::vector<std::vector<double>>;
MachiningTimeTable EstimateMachiningTimes(const CJob& job, int units);
// One operation's minutes from the safe height; rapid moves take no time.
double EstimateOperationTime(CMachineOp& op, double safeZ, int units);

// The moves the view draws for one operation.
struct OperationPaths {
    std::vector<CPolylinef> rapids;
    std::vector<CPolylinef> feeds;
};
// The enabled and selected operations of the setup, in list order, the first
// starting from a retract to the setup's safe height.
std::vector<OperationPaths> BuildDisplayPaths(const CJob& job, const cam_setup& setup);

// The setup's program-zero frame as the view's matrix: toolpaths and the
// simulated stock are in program-zero coordinates.
glm::mat4 ProgramZeroMatrix(const cam_setup& setup);

// Cuts the setup's enabled and selected operations out of an uncut stock and
// gives the remaining stock's faces, normal (c - b) x (a - b). False, faces
// empty, when the progress was cancelled; allocation failures pass as exceptions.
bool SimulateSetupFaces(const CJob& job, const cam_setup& setup, int units, bv::progress& progress,
                        std::vector<CFace2>& faces);

// The arc tolerance of every file of a save: the first operation's of the first
// setup, 0.001 inch without one.
Dimension SaveArcTolerance(const CJob& job);
// The home position of every file of a save: above program zero at the first
// setup's safe height, in millimetres.
Point SaveHomePosition(const CJob& job);

// What the calculation step looks at before it starts.
struct CalculationNeeds {
    int outOfDate = 0;            // operations that need calculation, all setups
    double largestDiameterMM = 0; // of every operation's tool, enabled or not
};
CalculationNeeds SurveyOperations(const CJob& job);
// True when the margin question is to be asked: the margin is used and smaller
// than the largest tool.
bool ShouldAskMargin(const CJob& job, double largestDiameterMM);
// " 6.350 mm?" or " 0.250 in?" after the question's sentence.
std::wstring MarginQuestion(double diameterMM, bool displayMM);
