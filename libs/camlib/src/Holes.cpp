/*
 * Recognises round loops among a polygon object's edges as holes, merges records of the same hole
 * and groups holes by diameter. FindHoles tests each loop with HoleFromLoop, drops those with
 * material inside, and runs FilterHoles over the caller's whole list, so records already in it
 * take part in the merging. ClusterHoleDiameters copies records into drill_group clusters, which
 * can then be sorted, snapped to rounded diameters or thinned by MergeNearbyHoles. Those later
 * steps change the clusters' copies, not the list they came from.
 */
#include "camlib/Holes.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <unordered_map>

#include "bv/BoundingBox.h"
#include "bv/JsonArchive.h"
#include "bv/JsonArchiveList.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"
#include "bv/str.h"
#include "LoopMaterialSide.h"
#include "LoopPinches.h"

namespace {

// A loop that passes within this of itself touches itself there: the
// mesh's weld, and the float its faces are kept in.
constexpr double kLoopPinch = 0.003;

double DistanceXY(const Point2d& a, const Point2d& b) { return (a - b).Length(); }

// Both heights of the other record go into the minimum and the maximum, so the result holds even
// if its zmin lies above its zmax.
void WidenHeights(hole& into, const hole& from)
{
    into.zmin = std::min({into.zmin, from.zmin, from.zmax});
    into.zmax = std::max({into.zmax, from.zmin, from.zmax});
}

// Empty clusters are re-seeded from a generator of their own clustering with
// a fixed start, so the same holes always give the same clusters, whatever
// ran before.
int NextSeed(std::minstd_rand& generator) { return static_cast<int>(generator() % 1000); }

// Judges roundness by the nearest and farthest loop points from the centre. The record is written
// only on acceptance, and the loop is appended to its profiles rather than replacing them.
bool AcceptRadii(hole& record, const CPolylinef& loop, const Point2d& centre, const BoundingBox& box,
                 double tolerance, bool singlePrecision)
{
    double rmin = 0, rmax = 0;
    bool first = true;
    for (const Pointf& q : loop.points) {
        double r = DistanceXY(Point2d(q.x, q.y), centre);
        // The offsets and the distance are rounded to float here, so a loop near the limit can be
        // judged differently than in double.
        if (singlePrecision)
            r = static_cast<float>(std::hypot(static_cast<float>(q.x - centre.x), static_cast<float>(q.y - centre.y)));
        rmin = first ? r : std::min(rmin, r);
        rmax = first ? r : std::max(rmax, r);
        first = false;
    }
    const double spread = std::fabs(rmax - rmin);
    const double relative = spread / (rmax + rmin);
    // Either test is enough. Radii of 4.9 and 5.0 spread by 0.1, which fails a tolerance of 0.01,
    // but 0.1 / 9.9 is about 0.0101 and passes. The negated form also rejects a spread that is
    // NaN.
    if (!(tolerance >= spread || relative < 0.02))
        return false;
    record.p = centre;
    // The sum of the two extreme radii is twice their midpoint: 4.9 and 5.0 give a diameter of
    // 9.9.
    record.diameter = rmin + rmax;
    record.zmin = box.min.z;
    record.zmax = box.max.z;
    record.profiles.push_back(loop);
    return true;
}

} // namespace

double drill_group::MeanDiameter() const
{
    if (holes.empty())
        return 0.0;
    double sum = 0;
    for (const hole& h : holes)
        sum += h.diameter;
    return sum / static_cast<double>(holes.size());
}

// Measured from the stored diameter, not from the mean of the holes, so the result depends on when
// the diameter was last set.
double drill_group::MaxDeviation() const
{
    double worst = 0;
    for (const hole& h : holes)
        worst = std::max(worst, std::fabs(h.diameter - diameter));
    return worst;
}

// Overwrites the measured diameter of each hole in the group, after which MaxDeviation gives 0.
void drill_group::SnapDiameter(int decimals)
{
    diameter = RoundTo(diameter, decimals);
    for (hole& h : holes)
        h.diameter = diameter;
}

bool HoleFromLoop(hole& record, const CPolylinef& loop, double tolerance, int minPoints)
{
    if (loop.Size() < minPoints || loop.Empty())
        return false;
    const BoundingBox box = loop.GetBoundingBox();
    const Point size = box.GetSize();
    // A cheap rejection of elongated loops before the radii are measured. With a tolerance of 0.01
    // the box's sides may differ by up to 0.2.
    if (std::fabs(size.x - size.y) > 20 * tolerance)
        return false;
    const Point2d centre((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2);
    return AcceptRadii(record, loop, centre, box, tolerance, false);
}

// Takes the centre from the circle through three loop points instead of from the bounding box,
// then applies the same radius test. At least ten points are needed whatever minPoints says; with
// ten, the points used are 1, 5 and 8.
bool HoleFromLoopByCircle(hole& record, const CPolylinef& loop, double tolerance, int minPoints)
{
    const int n = loop.Size();
    if (n < minPoints || n <= 9)
        return false;
    const Pointf& a = loop.At(1);
    const Pointf& b = loop.At(n / 2);
    const Pointf& c = loop.At(n - 2);
    const double dx1 = double(b.x) - a.x, dy1 = double(b.y) - a.y;
    const double dx2 = double(c.x) - b.x, dy2 = double(c.y) - b.y;
    Point2d centre;
    // With the first chord vertical and the second horizontal, the centre is read straight from
    // their midpoints: (0,0), (0,4), (6,4) give (3,2). The slope formula below would divide by
    // zero here.
    if (std::fabs(dx1) <= 1e-9 && std::fabs(dy2) <= 1e-9) {
        centre = Point2d((double(b.x) + c.x) / 2, (double(a.y) + b.y) / 2);
    } else {
        // A vertical chord has no slope; such loops give no usable centre.
        if (std::fabs(dx1) <= 1e-9 || std::fabs(dx2) <= 1e-9)
            return false;
        const double ma = dy1 / dx1, mb = dy2 / dx2;
        // Equal slopes mean the three points lie on one line, whose perpendicular bisectors never
        // meet.
        if (std::fabs(ma - mb) <= 1e-9)
            return false;
        double x = (ma * mb * (double(a.y) - c.y) + mb * (double(a.x) + b.x) - ma * (double(b.x) + c.x)) /
                   (2 * (mb - ma));
        // The centre lies on both chords' perpendicular bisectors. The first gives y unless its
        // chord is level; then the second is used, whose slope cannot be zero because the two
        // differ by more than 1e-9.
        double y = std::fabs(ma) > 1e-9 ? -(x - (double(a.x) + b.x) / 2) / ma + (double(a.y) + b.y) / 2
                                        : -(x - (double(b.x) + c.x) / 2) / mb + (double(b.y) + c.y) / 2;
        centre = Point2d(x, y);
    }
    return AcceptRadii(record, loop, centre, loop.GetBoundingBox(), tolerance, true);
}

// The centre and diameter of the receiving record stay as they are; only heights and profiles
// grow. The two arguments must be different records, since a vector may not insert its own range
// into itself.
void MergeHoles(hole& into, const hole& from)
{
    WidenHeights(into, from);
    into.profiles.insert(into.profiles.end(), from.profiles.begin(), from.profiles.end());
}

bool Matches(const hole& a, const hole& b, double tolerance)
{
    return DistanceXY(a.p, b.p) <= tolerance && std::fabs(a.diameter - b.diameter) <= tolerance;
}

// Each surviving record, visited in list order, takes every other remaining
// record that matches it, in list order. Matching depends only on centres and
// diameters, which merging never changes, so this is the same as comparing
// again from the start of the list after every merge; the records are found
// through a grid of tolerance-sized cells instead of a scan of the list.
bool FilterHoles(std::vector<hole>& holes, double tolerance)
{
    const std::size_t n = holes.size();
    if (n < 2)
        return true;
    // With cells as wide as the tolerance, two matching centres lie in the same or adjoining
    // cells. A zero tolerance still needs a cell size to divide by.
    const double cell = tolerance > 0 ? tolerance : 1.0;
    bool gridUsable = true;
    // Cell numbers below 1e15 fit int64_t and are exact in a double. A larger or NaN coordinate
    // fails the comparison and sends the whole list to the plain scan.
    for (const hole& h : holes)
        gridUsable = gridUsable && std::fabs(h.p.x / cell) < 1e15 && std::fabs(h.p.y / cell) < 1e15;

    std::vector<char> gone(n, 0);
    std::unordered_map<uint64_t, std::vector<uint32_t>> grid;
    const auto cellOf = [&](const Point2d& p) {
        return std::pair<int64_t, int64_t>(int64_t(std::floor(p.x / cell)), int64_t(std::floor(p.y / cell)));
    };
    const auto key = [](int64_t x, int64_t y) { return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y); };
    if (gridUsable)
        for (uint32_t j = 0; j < n; ++j) {
            const auto [x, y] = cellOf(holes[j].p);
            grid[key(x, y)].push_back(j);
        }

    std::vector<uint32_t> found;
    for (uint32_t i = 0; i < n; ++i) {
        if (gone[i])
            continue;
        found.clear();
        if (gridUsable) {
            const auto [x, y] = cellOf(holes[i].p);
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy) {
                    // Different cells may share a key, so a bucket can hold distant holes, which
                    // Matches turns away.
                    const auto it = grid.find(key(x + dx, y + dy));
                    if (it != grid.end())
                        for (uint32_t j : it->second)
                            if (j != i && !gone[j] && Matches(holes[i], holes[j], tolerance))
                                found.push_back(j);
                }
            // Sorting restores list order across the nine cells. Removing repeats matters when two
            // of those cells share a key: the same record would otherwise be merged twice and its
            // profiles doubled.
            std::sort(found.begin(), found.end());
            found.erase(std::unique(found.begin(), found.end()), found.end());
        } else {
            for (uint32_t j = 0; j < n; ++j)
                if (j != i && !gone[j] && Matches(holes[i], holes[j], tolerance))
                    found.push_back(j);
        }
        // Matches are not chained. With tolerance 0.1 and equal diameters at x = 0, 0.08 and 0.16,
        // the first takes the second, but the third is 0.16 away and survives.
        for (uint32_t j : found) {
            MergeHoles(holes[i], holes[j]);
            gone[j] = 1;
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!gone[i]) {
            // Skips moving a record onto itself, which could empty its profiles.
            if (kept != i)
                holes[kept] = std::move(holes[i]);
            ++kept;
        }
    holes.resize(kept);
    return true;
}

bool FilterHoles(const std::shared_ptr<std::vector<hole>>& holes, double tolerance)
{
    return holes ? FilterHoles(*holes, tolerance) : true;
}

// Compares centres only, so holes of different diameters merge too. The earlier hole survives with
// widened heights, and the profiles of the erased one are dropped.
void MergeNearbyHoles(drill_group& cluster, double distance)
{
    auto& list = cluster.holes;
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (std::size_t j = i + 1; j < list.size();) {
            // After an erase the next hole has moved into position j, so j advances only when
            // nothing was removed.
            if (DistanceXY(list[i].p, list[j].p) <= distance) {
                WidenHeights(list[i], list[j]);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
}

// Groups diameters by k-means: each pass moves the clusters to the mean of their holes, then
// assigns the holes afresh to the nearest cluster. At least one pass runs, even when iterations is
// zero or less.
double ClusterHoleDiameters(const std::vector<hole>& holes, int k, std::vector<drill_group>& clusters,
                            bool onlyEnabled, int iterations)
{
    if (holes.empty())
        return 0.0;
    // The range covers disabled holes as well, even when onlyEnabled keeps them out of the
    // clusters.
    double dmin = holes.front().diameter, dmax = holes.front().diameter;
    for (const hole& h : holes) {
        dmin = std::min(dmin, h.diameter);
        dmax = std::max(dmax, h.diameter);
    }
    clusters.assign(static_cast<std::size_t>(std::max(0, k)), drill_group());
    std::minstd_rand generator(1);
    double result = 0;
    do {
        // Taken before the means are updated, so it measures holes against the diameters they were
        // assigned by. On the first pass the clusters are empty and it is 0.
        result = 0;
        for (const drill_group& c : clusters)
            result = std::max(result, c.MaxDeviation());
        double shift = 0;
        for (drill_group& c : clusters) {
            if (c.holes.empty()) {
                // Seeds run from 0 to 999, so dividing by 999 covers the range with both ends: for
                // diameters 3 to 8, seed 0 gives 3 and seed 999 gives 8.
                c.diameter = dmin + NextSeed(generator) * (dmax - dmin) / 999;
                shift += c.diameter;
            } else {
                const double mean = c.MeanDiameter();
                shift += std::fabs(c.diameter - mean);
                c.diameter = mean;
            }
        }
        // Leaving here keeps the last assignment together with its fresh means. When all diameters
        // are equal the left side is 0, so this never ends the loop early and the iteration count
        // does.
        if ((dmax - dmin) * 1e-8 > shift)
            break;
        for (drill_group& c : clusters)
            c.holes.clear();
        if (!clusters.empty())
            for (const hole& h : holes) {
                if (onlyEnabled && !h.enabled)
                    continue;
                std::size_t best = 0;
                // The strict comparison gives a hole midway between two clusters to the one with
                // the lower index.
                for (std::size_t c = 1; c < clusters.size(); ++c)
                    if (std::fabs(clusters[c].diameter - h.diameter) < std::fabs(clusters[best].diameter - h.diameter))
                        best = c;
                clusters[best].holes.push_back(h);
            }
        --iterations;
    } while (iterations > 0);
    return result;
}

void SortClustersAscending(std::vector<drill_group>& clusters)
{
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const drill_group& a, const drill_group& b) { return a.diameter < b.diameter; });
}

// Reversing the stable order also reverses clusters of equal diameter relative to each other.
void SortClustersDescending(std::vector<drill_group>& clusters)
{
    SortClustersAscending(clusters);
    std::reverse(clusters.begin(), clusters.end());
}

void SnapClusterDiameters(std::vector<drill_group>& clusters, int decimals)
{
    for (drill_group& c : clusters)
        c.SnapDiameter(decimals);
}

void FindHoles(const std::shared_ptr<bvPolygonObject>& object, std::vector<hole>& holes, double tolerance)
{
    if (object) {
        std::vector<hole> found;
        std::vector<const CPolylinef*> loops;
        // Loops cut from a longer one, kept here for the side test.
        std::deque<CPolylinef> pieces;
        // found and loops grow together, so one index serves a record, its loop and its side-test
        // result.
        for (const PolygonEdge& edge : *object->GetEdges()) {
            hole record;
            if (HoleFromLoop(record, edge.polyline, tolerance, 10)) {
                found.push_back(std::move(record));
                loops.push_back(&edge.polyline);
                continue;
            }
            // Holes that touch at a point, which the mesh's rounding left
            // a hair apart, are one loop: each is a hole of its own.
            std::vector<CPolylinef> cut = LoopsCutAtPinches(edge.polyline, kLoopPinch);
            if (cut.size() < 2)
                continue;
            for (CPolylinef& piece : cut) {
                hole part;
                if (!HoleFromLoop(part, piece, tolerance, 10))
                    continue;
                pieces.push_back(std::move(piece));
                found.push_back(std::move(part));
                // A deque keeps its elements in place when it grows at the end, so this pointer
                // stays valid; a vector could move them.
                loops.push_back(&pieces.back());
            }
        }
        // A round loop with the material within it is an outline of the
        // part (a round plate, a boss's top, a ring's outer side), not a hole.
        const std::vector<char> outer = LoopsWithMaterialInside(loops, object->Triangles());
        for (std::size_t i = 0; i < found.size(); ++i)
            if (!outer[i])
                holes.push_back(std::move(found[i]));
    }
    FilterHoles(holes, tolerance);
}

bool JsonArchive(json_value& value, int mode, hole& record)
{
    if (mode == kJsonArchiveRead && !value.IsObject())
        return false;
    json_value missing;
    const auto key = [&](const char* name) -> json_value& { return JsonArchiveMember(value, mode, name, missing); };
    // The call stands before "&& ok" in the lines that follow, so one failed member does not stop
    // the others from being archived.
    bool ok = JsonArchive(key("p"), mode, record.p);
    ok = JsonArchive(key("zmin"), mode, record.zmin) && ok;
    ok = JsonArchive(key("zmax"), mode, record.zmax) && ok;
    ok = JsonArchive(key("diameter"), mode, record.diameter) && ok;
    ok = JsonArchive(key("emabled"), mode, record.enabled) && ok;
    ok = JsonArchive(key("type"), mode, record.type) && ok;
    ok = JsonArchiveList(key("profiles"), mode, record.profiles,
                         [](json_value& v, int m, CPolylinef& line) { return JsonArchive(v, m, line); }) &&
         ok;
    return ok;
}

int GetHoleMemorySize(const hole& record)
{
    std::size_t size = sizeof(hole);
    for (const CPolylinef& line : record.profiles)
        size += line.GetMemorySize();
    return static_cast<int>(size);
}

std::shared_ptr<std::vector<hole>> MakeHoleList() { return std::make_shared<std::vector<hole>>(); }
