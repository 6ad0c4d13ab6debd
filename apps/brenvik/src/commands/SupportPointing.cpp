/*
 * Finds the outline point nearest the cursor in XY, and pulls a cursor point back to the stock's
 * edge along its line to such a point.
 */
#include "SupportPointing.h"

std::optional<OutlinePoint> NearestOutlinePoint(const std::vector<CPolyline2d>& outlines, const Point& p)
{
    const Point2d at(p.x, p.y);
    std::optional<OutlinePoint> best;
    for (const CPolyline2d& outline : outlines) {
        if (outline.Size() < 2)
            continue;
        const Point2d closest = outline.ClosestPoint(at);
        const double distance = closest.Distance(at);
        if (!best || distance < best->distance)
            best = OutlinePoint{Point(closest.x, closest.y, 0.0), distance};
    }
    return best;
}

Point ClipToStock(Point p, const Point& q, const BoundingBox& stock)
{
    const Point& lo = stock.min;
    const Point& hi = stock.max;
    // Requiring q strictly inside this edge keeps the divisor above zero. With q.x 80, p.x 120 and
    // hi.x 100 the factor is 0.5, halving the whole offset.
    if (p.x > hi.x && hi.x > q.x)
        p = q + (p - q) * ((hi.x - q.x) / (p.x - q.x));
    if (lo.x > p.x && q.x > lo.x)
        p = p + (q - p) * ((lo.x - p.x) / (q.x - p.x));
    if (p.y > hi.y && hi.y > q.y)
        p = q + (p - q) * ((hi.y - q.y) / (p.y - q.y));
    if (lo.y > p.y && q.y > lo.y)
        p = p + (q - p) * ((lo.y - p.y) / (q.y - p.y));
    return p;
}
