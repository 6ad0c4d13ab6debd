#pragma once
// Raster finishing: straight passes one stepover apart along X, along Y or
// both, dropped onto the part with the cutter, refined where the surface
// bends, cut where the user excluded the flat top or surfaces steeper than a
// chosen angle, and joined into one toolpath with short links that follow
// the surface.

#include <memory>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/dimension.h"
#include "camlib/MachineOp.h"
#include "camlib/OpCommon.h"
#include "camlib/MachineRegion.h"
#include "camlib/PointHeap.h"
#include "camlib/ProjectedPoint.h"

class bvOpParallelFinish : public OpSettings<CMachineOp3D> {
public:

    // Directions: passes along X, along Y, or X passes then Y passes. Any
    // other stored value runs both and is saved as 0.
    enum { kAlongX = 0, kAlongY = 1, kBoth = 2 };

    bvOpParallelFinish();
    bvOpParallelFinish(const bvOpParallelFinish& other) = default;
    bvOpParallelFinish& operator=(const bvOpParallelFinish& other) = default;
    ~bvOpParallelFinish() override;

    static const char* TypeKey();

    std::wstring GetDisplayName() const override;
    std::shared_ptr<CMachineOp> Clone() const override { return CloneOperation(*this); }
    const char* GetDefaultsKey() const override { return "parallelFinishDefaults"; }
    json_value ToJSON() const override;
    // Keeps the operation whatever it reads; values that would make the
    // generator loop or explode are refused or raised, with a log line.
    bool FromJSON(const json_value& value) override;
    const char* GetTypeKey() const override { return TypeKey(); }

    // Refuses an invalid tool and a stepover or tolerance out of range with a
    // bv::Exception. False after a cancel, and the operation then still needs
    // calculation. The model's vertical-surface companions are gone and the
    // point heap released however it ends.
    bool Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> net, const BoundingBox& box,
                  const MachineRegion::Polylines& region, const Point& origin,
                  std::shared_ptr<bv::progress> progress) override;
    bool SetRegion(const MachineRegion::Polylines& value) override;
    void ClearRegion() override;

    // The dialog's and the composite operation's settings; stored as given.
    Dimension GetStepover() const { return stepover; }
    void SetStepover(const Dimension& value);
    double GetMaxAngle() const { return maxAngle; }
    void SetMaxAngle(double degrees);
    bool GetLimitSurfaceAngle() const { return limitSurfaceAngle; }
    void SetLimitSurfaceAngle(bool on);
    int GetDirection() const { return direction; }
    void SetDirection(int value);
    bool GetDontMachineTop() const { return dontMachineTop; }
    void SetDontMachineTop(bool on);

    const MachineRegion::Polylines& GetRegion() const { return region; }
    const BoundingBox& GetBox() const { return box; }
    bool HasPointHeap() const { return pointHeap.heap.IsPrivate(); }

    // What the last Generate did, for benchmarks: sizes and the seconds of
    // each stage, summed over its raster runs.
    struct RunFigures {
        int passes = 0;
        double estimateBytes = 0.0;  // what the check before the run estimated
        long long samples = 0;
        long long points = 0;  // after refinement
        int paths = 0;
        int bands = 0;
        double bandBytes = 0.0;      // the most one band held
        double openPathBytes = 0.0;  // the most a path held before it was simplified
        double regionSeconds = 0.0;
        double projectSeconds = 0.0;
        double refineSeconds = 0.0;
        double linkSeconds = 0.0;
    };
    const RunFigures& GetLastRunFigures() const { return figures; }

    // What a run holds at once besides its toolpath: the points of this many
    // samples as refinement typically makes them (camlib/RasterMemory.h).
    // Where each sample may become far more, a band has fewer samples; it
    // keeps enough ranges of refinement to share among the processors.
    static constexpr long long kBandSamples = 1LL << 19;
    // Tests run small jobs in many bands.
    void SetBandSamples(long long samples) { bandSamples = samples; }

    // The memory a run over the region needs, estimated from the samples its
    // passes take (camlib/RasterMemory.h); 0 when the run would be refused
    // for its values.
    double EstimateMemory(const MachineRegion::Polylines& setupRegion, const Point& origin) const;
    // Throws, naming the memory needed and the computer's, when the run needs
    // more than this computer has; returns the estimate. Generate checks it
    // first; an operation that runs this one after others checks it before.
    double CheckWork(const MachineRegion::Polylines& setupRegion, const Point& origin) const;

    // Steps of a raster run, open for tests.
    static void ClampToTop(ProjectedPointList& pass, double z);
    static void ExcludeTopPoints(ProjectedPointList& pass, double z);
    // Excludes points steeper than maxAngle, when the filter is on.
    void ExcludeSteepPoints(ProjectedPointList& pass) const;
    // Cuts a pass at its excluded points into paths of at least 3 points and
    // more than 2 step long; a run after a short gap continues the last path.
    static void SplitPaths(ProjectedPointList& pass, std::vector<ProjectedPointList>& paths, double step);

protected:
    const char* PostTitle() const override { return "Parallel Finish"; }
    const char* ProgressTitle() const override { return "Finish Pass"; }

private:
    // A copy of the operation never shares the heap of a running generator.
    struct HeapHandle {
        PointHeap heap;
        HeapHandle() = default;
        HeapHandle(const HeapHandle&) {}
        HeapHandle& operator=(const HeapHandle&) { return *this; }
    };

    void CreatePointHeap();
    void DestroyPointHeap();
    // The area the passes cover, in program coordinates.
    void MachinedArea(const MachineRegion::Polylines& setupRegion, const Point& origin,
                      std::vector<CPolyline>& outers, std::vector<CPolyline>& holes) const;
    bool GenerateRaster(const std::shared_ptr<bv::cl_geometry>& model, const MachineRegion::Polylines& setupRegion,
                        const Point& origin, bool alongX, const std::shared_ptr<bv::progress>& progress);

    HeapHandle pointHeap;
    Dimension stepover{Dimension::kInch, 0.1};
    int direction = kAlongX;
    double maxAngle = -1.0;
    bool limitSurfaceAngle = false;
    bool dontMachineTop = false;
    BoundingBox box;
    MachineRegion::Polylines region;
    RunFigures figures;
    long long bandSamples = kBandSamples;
};
