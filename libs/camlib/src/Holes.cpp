#include "camlib/Holes.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

#include "bv/BoundingBox.h"
#include "bv/JsonArchive.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"
#include "bv/str.h"

namespace {

double DistanceXY(const Point2d& a, const Point2d& b) { return (a - b).Length(); }

void WidenHeights(hole& into, const hole& from)
{
    into.zmin = std::min({into.zmin, from.zmin, from.zmax});
    into.zmax = std::max({into.zmax, from.zmin, from.zmax});
}

// Empty clusters are re-seeded from a generator of our own with a fixed
// start, so clustering does not depend on the C library or on other users
// of its shared generator; the sequence continues from call to call.
int NextSeed()
{
    static std::mutex lock;
    static std::minstd_rand generator(1);
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(generator() % 1000);
}

bool AcceptRadii(hole& record, const CPolylinef& loop, const Point2d& centre, const BoundingBox& box,
                 double tolerance, bool singlePrecision)
{
    double rmin = 0, rmax = 0;
    bool first = true;
    for (const Pointf& q : loop.points) {
        double r = DistanceXY(Point2d(q.x, q.y), centre);
        if (singlePrecision)
            r = static_cast<float>(std::hypot(static_cast<float>(q.x - centre.x), static_cast<float>(q.y - centre.y)));
        rmin = first ? r : std::min(rmin, r);
        rmax = first ? r : std::max(rmax, r);
        first = false;
    }
    const double spread = std::fabs(rmax - rmin);
    const double relative = spread / (rmax + rmin);
    if (!(tolerance >= spread || relative < 0.02))
        return false;
    record.p = centre;
    record.diameter = rmin + rmax;
    record.zmin = box.min.z;
    record.zmax = box.max.z;
    record.profiles.push_back(loop);
    return true;
}

} // namespace

double HoleCluster::MeanDiameter() const
{
    if (holes.empty())
        return 0.0;
    double sum = 0;
    for (const hole& h : holes)
        sum += h.diameter;
    return sum / static_cast<double>(holes.size());
}

double HoleCluster::MaxDeviation() const
{
    double worst = 0;
    for (const hole& h : holes)
        worst = std::max(worst, std::fabs(h.diameter - diameter));
    return worst;
}

void HoleCluster::SnapDiameter(int decimals)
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
    if (std::fabs(size.x - size.y) > 20 * tolerance)
        return false;
    const Point2d centre((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2);
    return AcceptRadii(record, loop, centre, box, tolerance, false);
}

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
    if (std::fabs(dx1) <= 1e-9 && std::fabs(dy2) <= 1e-9) {
        centre = Point2d((double(b.x) + c.x) / 2, (double(a.y) + b.y) / 2);
    } else {
        // A vertical chord has no slope; such loops give no usable centre.
        if (std::fabs(dx1) <= 1e-9 || std::fabs(dx2) <= 1e-9)
            return false;
        const double ma = dy1 / dx1, mb = dy2 / dx2;
        if (std::fabs(ma - mb) <= 1e-9)
            return false;
        double x = (ma * mb * (double(a.y) - c.y) + mb * (double(a.x) + b.x) - ma * (double(b.x) + c.x)) /
                   (2 * (mb - ma));
        double y = std::fabs(ma) > 1e-9 ? -(x - (double(a.x) + b.x) / 2) / ma + (double(a.y) + b.y) / 2
                                        : -(x - (double(b.x) + c.x) / 2) / mb + (double(b.y) + c.y) / 2;
        centre = Point2d(x, y);
    }
    return AcceptRadii(record, loop, centre, loop.GetBoundingBox(), tolerance, true);
}

void MergeHoles(hole& into, const hole& from)
{
    WidenHeights(into, from);
    into.profiles.insert(into.profiles.end(), from.profiles.begin(), from.profiles.end());
}

bool FilterHoles(std::vector<hole>& holes, double tolerance)
{
    for (std::size_t i = 0; i < holes.size(); ++i) {
        for (std::size_t j = 0; j < holes.size();) {
            if (j != i && DistanceXY(holes[i].p, holes[j].p) <= tolerance &&
                std::fabs(holes[i].diameter - holes[j].diameter) <= tolerance) {
                MergeHoles(holes[i], holes[j]);
                holes.erase(holes.begin() + static_cast<std::ptrdiff_t>(j));
                if (j < i)
                    --i;
                j = 0;
                continue;
            }
            ++j;
        }
    }
    return true;
}

bool FilterHoles(const std::shared_ptr<std::vector<hole>>& holes, double tolerance)
{
    return holes ? FilterHoles(*holes, tolerance) : true;
}

void MergeNearbyHoles(HoleCluster& cluster, double distance)
{
    auto& list = cluster.holes;
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (std::size_t j = i + 1; j < list.size();) {
            if (DistanceXY(list[i].p, list[j].p) <= distance) {
                WidenHeights(list[i], list[j]);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
}

double ClusterHoleDiameters(const std::vector<hole>& holes, int k, std::vector<HoleCluster>& clusters,
                            bool onlyEnabled, int iterations)
{
    if (holes.empty())
        return 0.0;
    double dmin = holes.front().diameter, dmax = holes.front().diameter;
    for (const hole& h : holes) {
        dmin = std::min(dmin, h.diameter);
        dmax = std::max(dmax, h.diameter);
    }
    clusters.assign(static_cast<std::size_t>(std::max(0, k)), HoleCluster());
    double result = 0;
    do {
        result = 0;
        for (const HoleCluster& c : clusters)
            result = std::max(result, c.MaxDeviation());
        double shift = 0;
        for (HoleCluster& c : clusters) {
            if (c.holes.empty()) {
                c.diameter = dmin + NextSeed() * (dmax - dmin) / 999;
                shift += c.diameter;
            } else {
                const double mean = c.MeanDiameter();
                shift += std::fabs(c.diameter - mean);
                c.diameter = mean;
            }
        }
        if ((dmax - dmin) * 1e-8 > shift)
            break;
        for (HoleCluster& c : clusters)
            c.holes.clear();
        if (!clusters.empty())
            for (const hole& h : holes) {
                if (onlyEnabled && !h.enabled)
                    continue;
                std::size_t best = 0;
                for (std::size_t c = 1; c < clusters.size(); ++c)
                    if (std::fabs(clusters[c].diameter - h.diameter) < std::fabs(clusters[best].diameter - h.diameter))
                        best = c;
                clusters[best].holes.push_back(h);
            }
        --iterations;
    } while (iterations > 0);
    return result;
}

void SortClustersAscending(std::vector<HoleCluster>& clusters)
{
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const HoleCluster& a, const HoleCluster& b) { return a.diameter < b.diameter; });
}

void SortClustersDescending(std::vector<HoleCluster>& clusters)
{
    SortClustersAscending(clusters);
    std::reverse(clusters.begin(), clusters.end());
}

void SnapClusterDiameters(std::vector<HoleCluster>& clusters, int decimals)
{
    for (HoleCluster& c : clusters)
        c.SnapDiameter(decimals);
}

void FindHoles(const std::shared_ptr<bvPolygonObject>& object, std::vector<hole>& holes, double tolerance)
{
    if (object)
        for (const PolygonEdge& edge : *object->GetEdges()) {
            hole record;
            if (HoleFromLoop(record, edge.polyline, tolerance, 10))
                holes.push_back(std::move(record));
        }
    FilterHoles(holes, tolerance);
}

bool JsonArchive(json_value& value, int mode, hole& record)
{
    constexpr int kRead = 1;
    if (mode == kRead && !value.IsObject())
        return false;
    json_value missing;
    const auto key = [&](const char* name) -> json_value& {
        if (mode == kRead && !value.HasMember(name)) {
            missing.Clear();
            return missing;
        }
        return value[name];
    };
    bool ok = JsonArchive(key("p"), mode, record.p);
    ok = JsonArchive(key("zmin"), mode, record.zmin) && ok;
    ok = JsonArchive(key("zmax"), mode, record.zmax) && ok;
    ok = JsonArchive(key("diameter"), mode, record.diameter) && ok;
    ok = JsonArchive(key("emabled"), mode, record.enabled) && ok;
    ok = JsonArchive(key("type"), mode, record.type) && ok;
    json_value& profiles = key("profiles");
    if (mode != kRead) {
        profiles.SetArray();
        for (CPolylinef& line : record.profiles) {
            json_value entry;
            JsonArchive(entry, mode, line);
            profiles.Append(std::move(entry));
        }
    } else {
        record.profiles.clear();
        if (!profiles.IsArray()) {
            ok = false;
        } else {
            for (int i = 0; i < profiles.Size(); ++i) {
                CPolylinef line;
                if (!JsonArchive(profiles[i], mode, line)) {
                    ok = false;
                    break;
                }
                record.profiles.push_back(std::move(line));
            }
        }
    }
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
