/*
 * Gives tests a fixture with a known box and no outlines, plus ways to capture job state and
 * compare it. A test sets a stock, runs a command, then checks the recorded boxes or two settings
 * snapshots taken before and after. Boxes and points are compared within a tolerance, whereas
 * snapshots are compared exactly.
 */
#pragma once
// What the tests of the stock, depth and program zero commands share: the
// document of the operation tests with a chosen stock, and a watcher that
// records every stock change the program announces.

#include <memory>
#include <vector>

#include "brenvik/EventWatcher.h"
#include "camlib/bvOpFinish.h"
#include "bv/BoundingBox.h"
#include "camlib/Stock.h"
#include "operation_command_support.h"

class StockRecorder : public CEventWatcher {
public:
    // Keeps the box as it stood at the announcement, so later changes to the stock do not alter
    // earlier entries.
    void OnStockChanged(std::shared_ptr<CStock> stock) override { boxes.push_back(stock->GetBoundingBox()); }
    std::vector<BoundingBox> boxes;
};

inline bool SameBox(const BoundingBox& a, const BoundingBox& b, double tolerance = 1e-9)
{
    const Point d1 = a.GetMin() - b.GetMin();
    const Point d2 = a.GetMax() - b.GetMax();
    // A difference equal to the tolerance still passes; one coordinate beyond it is enough to
    // fail.
    for (double d : {d1.x, d1.y, d1.z, d2.x, d2.y, d2.z})
        if (std::abs(d) > tolerance)
            return false;
    return true;
}

inline ::testing::AssertionResult PointsNear(const Point& a, const Point& b, double tolerance = 1e-9)
{
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// What the job's summary leaves out: anchors, depth, job-wide settings and
// the outlines, point by point.
struct JobSettings {
    int anchors[3] = {0, 0, 0};
    double maxDepth = 0, retract = 0, tolerance = 0, margin = 0;
    bool wholeStock = false;
    std::vector<std::vector<double>> boundary, exclusion;
    // Doubles are compared exactly, which suits settings a command must leave untouched. Outline
    // order and each outline's starting point count too.
    bool operator==(const JobSettings& o) const
    {
        return anchors[0] == o.anchors[0] && anchors[1] == o.anchors[1] && anchors[2] == o.anchors[2] &&
               maxDepth == o.maxDepth && retract == o.retract && tolerance == o.tolerance && margin == o.margin &&
               wholeStock == o.wholeStock && boundary == o.boundary && exclusion == o.exclusion;
    }
};

inline std::vector<std::vector<double>> Coordinates(const std::vector<CPolyline>& list)
{
    std::vector<std::vector<double>> out;
    for (const CPolyline& line : list) {
        // Added before the points are read, so an outline without points still counts as an empty
        // entry. Points (0, 0, 0) and (5, 0, 0) become the single list 0, 0, 0, 5, 0, 0.
        out.emplace_back();
        for (int i = 0; i < line.Size(); ++i)
            out.back().insert(out.back().end(), {line.At(i).x, line.At(i).y, line.At(i).z});
    }
    return out;
}

inline JobSettings TakeSettings(CJob& job)
{
    JobSettings s;
    job.GetProgramZeroAnchors(s.anchors[0], s.anchors[1], s.anchors[2]);
    s.maxDepth = job.GetMaxDepth();
    s.retract = job.GetRetractHeight();
    s.tolerance = job.GetTolerance();
    s.margin = job.GetMachiningMargin();
    s.wholeStock = job.GetMachineWholeStock();
    s.boundary = Coordinates(job.GetMachineBoundary());
    s.exclusion = Coordinates(job.GetMachineExclusion());
    return s;
}

class JobSetupTest : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        // The base fixture reuses the controller's document and does not clear these lists itself,
        // so an earlier test's outlines could remain.
        job().GetMachineBoundary().clear();
        job().GetMachineExclusion().clear();
    }
    void SetStock(const Point& min, const Point& max) { job().SetStock(MakeRectStock(min, max)); }
    static BoundingBox StockBox() { return job().GetStock()->GetBoundingBox(); }
    static void Anchors(int (&a)[3]) { job().GetProgramZeroAnchors(a[0], a[1], a[2]); }
};
