/*
 * Divides a polyline into arcs, where FitArc finds them, and line segments for the stretches
 * between. From each start it takes the first arc found, tries later starts within a window for a
 * better one, and resumes at the chosen arc's last point. Neighbouring segments therefore share a
 * point index.
 */
#include "bv/arcselect.h"

#include "bv/Polyline.h"

#include <algorithm>

namespace {

// An arc spanning more points wins whatever its error; rmsError only settles ties, and a full tie
// keeps the current best.
bool IsBetter(const ArcFitResult& candidate, const ArcFitResult& best)
{
    const int c = candidate.last - candidate.first;
    const int b = best.last - best.first;
    return c > b || (c == b && candidate.rmsError < best.rmsError);
}

}  // namespace

std::vector<ArcFitSegment> SelectArcs(const CPolyline& polyline, const ArcFitParams& params)
{
    std::vector<ArcFitSegment> segments;
    const int n = static_cast<int>(polyline.points.size());
    if (n < 2)
        return segments;

    int lineStart = 0;
    ArcFitResult best{};
    while (lineStart < n - 1 && FitArc(params, polyline, lineStart, best)) {
        // Fixed from the first arc found, so a better candidate does not push the search further
        // along.
        const int bound = std::min(best.last, best.first + params.window);
        ArcFitResult candidate{};
        for (int k = best.first + 1; k <= bound; ++k) {
            if (!FitArc(params, polyline, k, candidate) || candidate.first > bound)
                break;
            if (IsBetter(candidate, best))
                best = candidate;
            // Every start from k up to the one found gives that same arc.
            k = std::max(k, candidate.first);
        }
        if (best.first > lineStart)
            segments.push_back({false, lineStart, best.first, {}});
        segments.push_back({true, best.first, best.last, best});
        lineStart = best.last;
    }
    if (lineStart < n - 1)
        segments.push_back({false, lineStart, n - 1, {}});
    return segments;
}
