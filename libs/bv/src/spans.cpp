/*
 * Finds the stretches of the horizontal line at y that lie inside the outlines, by sorting the
 * crossings of all outlines together and pairing them, so an outline within another cuts a hole.
 */
#include "bv/spans"

#include <algorithm>

std::vector<polygon_span> polygon_spans::GetSpans(double y) const
{
    std::vector<double> crossings;
    for (const CPolyline& outline : outlines) {
        const std::vector<Point>& p = outline.points;
        const std::size_t n = p.size();
        if (n <= 2)
            continue;
        for (std::size_t j = 0; j < n; ++j) {
            const Point& a = p[j];
            const Point& b = p[(j + 1) % n];
            const Point& c = p[(j + 2) % n];
            // Strict comparisons leave a vertex on the line to the third case, so it is not
            // counted twice.
            if (a.y < y && y < b.y)
                crossings.push_back(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
            else if (b.y < y && y < a.y)
                crossings.push_back(b.x + (a.x - b.x) * (y - b.y) / (a.y - b.y));
            else if (b.y == y && ((a.y < y && y < c.y) || (c.y < y && y < a.y)))
                // The outline passes through this vertex: one crossing. A vertex
                // where it only touches the line counts none.
                crossings.push_back(b.x);
        }
    }
    std::vector<polygon_span> spans;
    // An edge lying on the line can leave an odd count, which has no pairing.
    if (crossings.size() % 2 != 0)
        return spans;
    std::sort(crossings.begin(), crossings.end());
    spans.reserve(crossings.size() / 2);
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
        spans.push_back({crossings[i], crossings[i + 1]});
    return spans;
}
