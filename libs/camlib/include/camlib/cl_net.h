#pragma once
// The cutter-location surface of the whole part sampled on a square grid: X
// fibres (rows at constant y) and Y fibres (columns at constant x) of dropped
// points, each refined to follow the surface between the grid samples.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bv/BoundingBox.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/cl_cutter.h"

class iarea_model;

namespace bv {

class cl_geometry;
class progress;

class cl_net {
public:
    explicit cl_net(double chordTolerance);
    ~cl_net();
    cl_net(const cl_net&) = delete;
    cl_net& operator=(const cl_net&) = delete;

    void Reset();
    // Samples and refines the net, or reuses it when geometry, box, spacing,
    // cutter and start height are unchanged and flatDeviation is not smaller;
    // a build that was cancelled or threw is never reused.
    // False when the progress was cancelled. Throws bv::Exception, before
    // allocating anything, for a spacing, cutter or refinement length that is
    // not positive and finite, and for fibres too long for the computer to
    // hold a few in the making; and, with the net left unbuilt, when the
    // computer cannot hold what the fibres made so far say the whole net will
    // take, or what halving a fibre's steep ground may add.
    bool Build(std::shared_ptr<cl_geometry> geometry, BoundingBox box, double spacing, double refineLength,
               const cl_cutter* cutter, double startZ, double flatDeviation, std::shared_ptr<progress> progress);
    bool IsBuilt() const;
    // How many times Build sampled the net rather than reusing it.
    std::uint64_t GetBuildCount() const { return buildCount; }

    // Points where a fibre passes through height z (kind 1/2 rising/falling
    // along an X fibre, 3/4 along a Y fibre). `cancel` (may be null) is looked
    // at before each fibre: once it is cancelled, bv::progress_exception, with
    // out partly filled.
    bool FindLevelCrossings(ProjectedPointChain& out, double z, progress* cancel = nullptr) const;
    // Valley corners sharper than angle; each point is reported once.
    // `perFibre` (may be null) is given a step per fibre: once it is
    // cancelled, bv::progress_exception, with out partly filled and the
    // fibres read so far marked (ClearBends before another search).
    bool FindBends(ProjectedPointChain& out, double angleDegrees, progress* perFibre = nullptr);
    // Forgets which points were reported as bends, for a fresh bend search on a reused net.
    void ClearBends();
    // The spans of every fibre at or above z; false, with fibres left out,
    // once `cancel` (looked at before each fibre, may be null) is cancelled.
    bool FillAreaModel(iarea_model& model, double z, progress* cancel = nullptr) const;
    bool GetZRange(double& minZ, double& maxZ, bool skipMarked, BoundingBox box) const;
    std::uint32_t GetMemoryUse() const;

    // The bytes the fibres of a build would take before refinement were no
    // two neighbouring samples alike.
    static double EstimateBytes(const BoundingBox& box, double spacing);
    // What the refinement may add to a fibre's samples where it is not steep,
    // as a factor of their bytes: the points it inserts where a fibre bends
    // or steps. Measured on a hemisphere and a block at the finest tolerance
    // (the net's memory test): the refined points are 1.18 and 1.11 times the
    // grid's; the rest is margin.
    static constexpr double kRefinementGrowth = 2.0;
    // What the last build held at most, by its own count: the fibres and the
    // rows' runs it kept, and what its workers held while making them.
    double GetMemoryEstimate() const { return memoryEstimate; }

    // Fibres of grid samples (IsGridSample) and of the points the refinement
    // put between them, save where neighbouring samples are alike: of a run of
    // samples at one height with the same facts only the two ends are kept.
    std::vector<std::vector<ProjectedPoint>> xFibres;
    std::vector<std::vector<ProjectedPoint>> yFibres;
    double chordTolerance;
    double spacing = 0.0;
    double gridSpacing = 0.0;
    Point origin;
    std::shared_ptr<cl_geometry> geometry;
    BoundingBox requestBox;
    BoundingBox netBox;
    double buildSpacing = 1.0;
    double refineLength = 0.0;
    cl_cutter cutter;
    double startZ = 0.0;
    double flatDeviation = 0.0001;

private:
    std::uint64_t buildCount = 0;
    double memoryEstimate = 0.0;
};

} // namespace bv

// Prints "name: S seconds" (4 decimals) for the time since start.
void PrintElapsed(std::chrono::steady_clock::time_point start, const char* name);
