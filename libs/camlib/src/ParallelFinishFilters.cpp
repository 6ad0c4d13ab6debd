// What a raster run does to its dropped passes before they are linked: the
// top clamp, the two exclusions and the cutting into paths.
#include <cmath>

#include "camlib/bvOpParallelFinish.h"

void bvOpParallelFinish::ClampToTop(ProjectedPointList& pass, double z)
{
    for (ProjectedPoint* p : pass)
        if (static_cast<double>(p->p.z) > z)
            p->p.z = static_cast<float>(z);
}

void bvOpParallelFinish::ExcludeTopPoints(ProjectedPointList& pass, double z)
{
    for (ProjectedPoint* p : pass)
        if (static_cast<double>(p->p.z) >= z)
            p->SetExcluded(true);
}

void bvOpParallelFinish::ExcludeSteepPoints(ProjectedPointList& pass) const
{
    if (!limitSurfaceAngle || !(maxAngle >= 0.0 && maxAngle < 90.0) || pass.empty())
        return;
    const double c = std::cos(maxAngle * 0.017453292519943295);
    const double s = std::sin(maxAngle * 0.017453292519943295);
    Point previous(0.0, 0.0, 0.0);
    bool first = true;
    for (ProjectedPoint* p : pass) {
        const Point here(p->p);
        if (p->IsMarked()) {
            p->SetExcluded(true);  // nothing under the cutter, or only a vertical wall's companion
        } else if (p->IsUUnset() || p->GetU() < c) {
            p->SetExcluded(true);  // the surface is steeper than the limit
        } else if (!first) {
            // The travel from the previous point climbs or falls too steeply.
            Point v = here - previous;
            if (v.Normalize() && std::fabs(v.z) > s)
                p->SetExcluded(true);
        }
        previous = here;
        first = false;
    }
    if (pass.size() > 1) {
        // The first point has no predecessor; its slope is the one to the second.
        const Point a(pass.front()->p);
        auto second = pass.begin();
        ++second;
        const Point b((*second)->p);
        const double h = a.DistanceXY(b), dz = std::fabs(a.z - b.z);
        if (h > 0.0 || dz > 0.0) {
            if (h / std::sqrt(h * h + dz * dz) < c)
                pass.front()->SetExcluded(true);
        }
    }
}

namespace {

// Whether every skipped point lies on or below the straight move from a to b
// (its height taken where the point projects onto the move in XY).
bool GapBelowMove(const Point& a, const Point& b, ProjectedPointList::iterator first,
                  ProjectedPointList::iterator last)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    for (auto it = first; it != last; ++it) {
        const Point q((*it)->p);
        double t = len2 > 0.0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0.0;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        if (q.z > a.z + t * (b.z - a.z) + 1e-9)
            return false;
    }
    return true;
}

} // namespace

void bvOpParallelFinish::SplitPaths(ProjectedPointList& pass, std::vector<ProjectedPointList>& paths, double step)
{
    auto it = pass.begin();
    while (it != pass.end()) {
        bool skipped = false;
        const auto gap = it;
        while (it != pass.end() && (*it)->IsExcluded()) {
            ++it;
            skipped = true;
        }
        if (it == pass.end())
            break;
        const auto first = it;
        int count = 0;
        double length = 0.0;
        Point previous((*it)->p);
        for (; it != pass.end() && !(*it)->IsExcluded(); ++it, ++count) {
            const Point here((*it)->p);
            length += previous.Distance(here);
            previous = here;
        }
        if (count < 3 || !(length > 2.0 * step))
            continue;
        // A run after a short gap continues the last path (which may come
        // from the previous pass) instead of lifting the tool; the straight
        // move across the gap must not pass below what the gap's points
        // found there, or it would cut into a wall the filter left out.
        const bool join = skipped && count > 3 && !paths.empty() &&
                          Point((*first)->p).DistanceXY(Point(paths.back().back()->p)) < step &&
                          GapBelowMove(Point(paths.back().back()->p), Point((*first)->p), gap, first);
        ProjectedPointList& target = join ? paths.back() : paths.emplace_back();
        for (auto k = first; k != it; ++k)
            target.push_back(*k);
    }
}
