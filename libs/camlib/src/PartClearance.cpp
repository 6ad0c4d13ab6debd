#include "camlib/PartClearance.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "bv/progress.h"
#include "camlib/MachineOp.h"
#include "camlib/OpCommon.h"
#include "camlib/Output.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/Tool.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpPocket.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_geometry.h"

namespace {

// Meshes are stored in floats and outlines are simplified by a few microns
// before they are offset: a tool closer to the part than this touches it only
// by rounding.
constexpr double kClearanceSlackMM = 0.02;
// Places are this share of the tool's radius apart, but no closer than the
// least spacing: a narrower gouge than that is left to the finer checks.
constexpr double kPlaceShareOfRadius = 0.5;
constexpr double kLeastPlaceSpacingMM = 0.05;
// Higher than any part stands: where a toolpath's tool comes from.
constexpr double kFarAboveMM = 1.0e9;
// Longer than any part is deep.
constexpr double kReachMM = 100000.0;
// Arcs are followed by chords of this angle.
constexpr double kArcStepRadians = std::numbers::pi / 16;
// Each place is a drop of the cutter: a cancel is looked at every so many.
constexpr std::size_t kPlacesPerCancelPoll = 256;

struct FeedSegment {
    Point from, to;
};

// The lowest point the tool reaches within each square of the spacing.
class LowestPlaces {
public:
    explicit LowestPlaces(double spacing) : spacing(spacing) {}

    void Add(const FeedSegment& segment)
    {
        const Point along = segment.to - segment.from;
        const double length = std::hypot(along.x, along.y);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / spacing)));
        for (int i = 0; i <= steps; ++i)
            Keep(segment.from + along * (static_cast<double>(i) / steps));
    }

    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (const auto& [key, p] : places)
            visit(p);
    }

private:
    void Keep(const Point& p)
    {
        const long long key = (static_cast<long long>(std::floor(p.x / spacing)) << 32) ^
                              (static_cast<long long>(std::floor(p.y / spacing)) & 0xffffffffLL);
        const auto [found, added] = places.try_emplace(key, p);
        if (!added && p.z < found->second.z)
            found->second = p;
    }

    double spacing;
    std::unordered_map<long long, Point> places;
};


// Takes what an operation writes and hands its cutting moves, as segments, to
// the places as they come: a copy of the whole toolpath as segments would take
// four times the memory of the toolpath itself.
class FeedCollector : public COutput {
public:
    explicit FeedCollector(LowestPlaces& places) : places(places) {}

    bool any = false;
    double lowest = 0.0;

    void Retract() override { at.z = retractHeight; }
    void Plunge(double z) override { Feed(Point(at.x, at.y, z)); }
    void Rapid(const Point& target) override { at = target; }
    void RapidXY(const Point& target) override
    {
        at.x = target.x;
        at.y = target.y;
    }
    void RapidZ(double z) override { at.z = z; }
    void Linear(const Point& target) override { Feed(target); }
    void ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise) override
    {
        at = start;
        const double radius = std::hypot(start.x - center.x, start.y - center.y);
        const double a0 = std::atan2(start.y - center.y, start.x - center.x);
        double sweep = std::atan2(end.y - center.y, end.x - center.x) - a0;
        if (counterClockwise && sweep <= 0)
            sweep += 2 * std::numbers::pi;
        if (!counterClockwise && sweep >= 0)
            sweep -= 2 * std::numbers::pi;
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kArcStepRadians)));
        for (int i = 1; i < steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const double a = a0 + sweep * t;
            Feed(Point(center.x + radius * std::cos(a), center.y + radius * std::sin(a),
                       start.z + (end.z - start.z) * t));
        }
        Feed(end);
    }
    void RotaryMove(double) override {}
    void SetSpindleSpeed(int) override {}
    bool SupportsRotary() override { return false; }
    void SetPlungeRate(double) override {}
    void SetRapidRate(double) override {}
    void SetFeedrate(double) override {}
    void SetRetractHeight(double z) override { retractHeight = z; }
    double GetRetractHeight() override { return retractHeight; }
    bool WantsHeader() override { return false; }

private:
    void Feed(const Point& target)
    {
        lowest = any ? std::min({lowest, at.z, target.z}) : std::min(at.z, target.z);
        any = true;
        places.Add({at, target});
        at = target;
    }

    LowestPlaces& places;

    // Until an output is told otherwise, the tool comes from far above.
    Point at = Point(0.0, 0.0, kFarAboveMM);
    double retractHeight = kFarAboveMM;
};

}  // namespace

PartClearance SurveyPartClearance(CMachineOp& op, const bv::cl_geometry& geometry, bv::progress* cancel)
{
    PartClearance found;
    const std::shared_ptr<CTool> tool = op.GetTool();
    if (!tool)
        return found;
    const double tolerance = op.GetTolerance().GetMM();
    const double narrowing = tolerance + kClearanceSlackMM;
    const bv::cl_cutter full = tool->MakeCutter(Dimension::kMM, 0.0);
    if (!(full.GetRadius() > narrowing))
        return found;
    const bv::cl_cutter shrunk = ShrunkCutter(full, narrowing);
    // The cutting part alone, reaching up past any depth: a shank wider than
    // the cut is the holder's clearance, which this check is not about.
    const bv::cl_cutter cutter(shrunk.GetRadius(), shrunk.GetTipRadius(), shrunk.GetCornerRadius(), kReachMM,
                               shrunk.GetRadius(), 0.0);

    LowestPlaces places(std::max(kLeastPlaceSpacingMM, kPlaceShareOfRadius * full.GetRadius()));
    FeedCollector collector(places);
    // Writing the toolpath restarts the progress it is given: a child of the
    // caller's sees the caller's cancel.
    if (!op.Post(collector, cancel ? cancel->AddChild() : bv::progress::Create()) || !collector.any)
        return found;
    const double lowest = collector.lowest;

    int deepestPlaces = 0, deepestInside = 0;
    std::size_t visited = 0;
    bool stopped = false;
    places.ForEach([&](const Point& p) {
        if (stopped || (++visited % kPlacesPerCancelPoll == 0 && cancel && cancel->IsCancelled())) {
            stopped = true;
            return;
        }
        ProjectedPoint probe(p);
        const bool touches = geometry.DropCutter(probe, cutter, 1);
        const double depth = touches ? static_cast<double>(probe.p.z) - p.z : 0.0;
        const bool inside = depth > narrowing;
        const bool deepest = p.z <= lowest + narrowing;
        deepestPlaces += deepest ? 1 : 0;
        deepestInside += deepest && inside ? 1 : 0;
        if (inside) {
            ++found.placesInside;
            found.deepestMM = std::max(found.deepestMM, depth);
        }
    });
    if (stopped)
        return PartClearance();
    found.outlinesCovered = deepestPlaces > 0 && deepestInside == deepestPlaces;
    return found;
}

namespace {

template <class Op>
bool CheckPickedOutlines(CMachineOp& op, const bv::cl_geometry& geometry, bv::progress* cancel)
{
    auto* picked = dynamic_cast<Op*>(&op);
    if (!picked)
        return false;
    const PartClearance found = SurveyPartClearance(op, geometry, cancel);
    // A toolpath whose survey was cut short is no finished one.
    if (cancel && cancel->IsCancelled()) {
        op.ClearToolpath();
        return true;
    }
    picked->SetPartClearance(found);
    if (found.outlinesCovered)
        picked->DropToolpath();
    return true;
}

}  // namespace

void CheckFlatCutsAgainstPart(CMachineOp& op, const bv::cl_geometry& geometry, bv::progress* cancel)
{
    CheckPickedOutlines<bvOpContour>(op, geometry, cancel) || CheckPickedOutlines<bvOpPocket>(op, geometry, cancel);
}
