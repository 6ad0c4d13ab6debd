#pragma once
// How edge polylines cover a scene's known feature edges (edge_scenes.h):
// each polyline segment is walked along the scene's edges from one corner to
// the other, so that a segment spanning corners in line (a seam's cut the
// chain left out) covers each stretch it runs along. A segment no such walk
// finds runs where the mesh has no feature edge. The walk shares nothing
// with the edge finder: it knows the edges only as the scene drew them.
#include <cmath>
#include <cstddef>
#include <map>
#include <set>
#include <vector>

#include "bv/Polyline.h"
#include "edge_scenes.h"

namespace edge_scenes {

struct Coverage {
    std::size_t wanted = 0;
    // Stretches no polyline runs along, and those two or more do.
    std::size_t missed = 0;
    std::size_t twice = 0;
    // Polyline segments along no feature edge.
    std::size_t extra = 0;
    // The outlines each polyline runs along (-1 for other edges).
    std::vector<std::set<int>> regionsOf;
};

inline double Distance(const Corner& a, const Corner& b)
{
    const double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1], dz = double(a[2]) - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Distance of w from the line through p and q.
inline double OffLine(const Corner& p, const Corner& q, const Corner& w)
{
    const double d[3] = {double(q[0]) - p[0], double(q[1]) - p[1], double(q[2]) - p[2]};
    const double v[3] = {double(w[0]) - p[0], double(w[1]) - p[1], double(w[2]) - p[2]};
    const double c[3] = {d[1] * v[2] - d[2] * v[1], d[2] * v[0] - d[0] * v[2], d[0] * v[1] - d[1] * v[0]};
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / Distance(p, q);
}

inline Coverage CoverageOf(const Scene& scene, const std::vector<CPolylinef>& lines)
{
    Coverage out;
    out.wanted = scene.edges.size();
    std::map<Corner, std::vector<std::size_t>> at;
    for (std::size_t e = 0; e < scene.edges.size(); ++e) {
        at[scene.edges[e].first].push_back(e);
        at[scene.edges[e].second].push_back(e);
    }
    std::vector<int> covered(scene.edges.size(), 0);
    for (const CPolylinef& line : lines) {
        std::set<int> regions;
        for (std::size_t k = 0; k + 1 < line.points.size(); ++k) {
            const Corner p{line.points[k].x, line.points[k].y, line.points[k].z};
            const Corner q{line.points[k + 1].x, line.points[k + 1].y, line.points[k + 1].z};
            const double length = Distance(p, q);
            std::vector<std::size_t> path;
            Corner v = p;
            bool found = length > 0;
            while (found && v != q && path.size() <= scene.edges.size()) {
                found = false;
                const auto here = at.find(v);
                if (here == at.end())
                    break;
                std::size_t best = 0;
                double bestOff = 1e-3 * length;
                for (const std::size_t e : here->second) {
                    const Corner& w = scene.edges[e].first == v ? scene.edges[e].second : scene.edges[e].first;
                    const double off = OffLine(p, q, w);
                    if (Distance(w, q) < Distance(v, q) && off <= bestOff) {
                        best = e;
                        bestOff = off;
                        found = true;
                    }
                }
                if (found) {
                    path.push_back(best);
                    v = scene.edges[best].first == v ? scene.edges[best].second : scene.edges[best].first;
                }
            }
            if (!found || v != q) {
                ++out.extra;
                continue;
            }
            for (const std::size_t e : path) {
                ++covered[e];
                regions.insert(scene.regionOf[e]);
            }
        }
        out.regionsOf.push_back(std::move(regions));
    }
    for (const int c : covered) {
        out.missed += c == 0;
        out.twice += c > 1;
    }
    return out;
}

inline std::size_t OutlineCount(const Scene& scene)
{
    const std::set<int> regions(scene.regionOf.begin(), scene.regionOf.end());
    return regions.size() - regions.count(-1);
}

// The polylines that run along a flat outline and along something else too
// (another outline or a side edge), and where every outline is to be one
// polyline of its own, the outlines that are not.
inline std::size_t OutlinesNotTheirOwn(const Scene& scene, const Coverage& coverage)
{
    std::size_t wrong = 0;
    std::map<int, std::size_t> holding;
    for (const std::set<int>& regions : coverage.regionsOf) {
        const bool outline = !regions.empty() && *regions.rbegin() >= 0;
        wrong += outline && regions.size() != 1;
        for (const int region : regions)
            ++holding[region];
    }
    if (scene.wholeRegions)
        for (const int region : std::set<int>(scene.regionOf.begin(), scene.regionOf.end()))
            wrong += region >= 0 && holding[region] != 1;
    return wrong;
}

}  // namespace edge_scenes
