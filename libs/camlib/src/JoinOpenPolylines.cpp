#include "camlib/JoinOpenPolylines.h"

#include <algorithm>

#include "camlib/DXFReader.h"

namespace {

bool IsCloserThan(const Point& a, const Point& b, double tolerance)
{
    return a.DistanceXYSquared(b) < tolerance * tolerance;
}

// Joins b onto a by the first pair of ends that meet; false when none does.
bool JoinIfMeeting(CPolyline& a, CPolyline& b, double tolerance)
{
    if (IsCloserThan(a.Last(), b.First(), tolerance)) {
    } else if (IsCloserThan(a.Last(), b.Last(), tolerance)) {
        b.Reverse();
    } else if (IsCloserThan(a.First(), b.First(), tolerance)) {
        a.Reverse();
    } else if (IsCloserThan(a.First(), b.Last(), tolerance)) {
        a.Reverse();
        b.Reverse();
    } else {
        return false;
    }
    a.Append(b);
    b.Clear();
    return true;
}

// One pass over the open list; true when anything moved or joined.
bool JoinPass(std::vector<CPolyline>& open, std::vector<CPolyline>& closed, double tolerance)
{
    bool changed = false;
    for (std::size_t i = 0; i < open.size(); ++i) {
        CPolyline& a = open[i];
        if (a.Empty())
            continue;
        if (a.First() == a.Last()) {
            closed.push_back(a);
            a.Clear();
            changed = true;
            continue;
        }
        if (a.Size() > 2 && IsCloserThan(a.First(), a.Last(), tolerance)) {
            a.Close();
            closed.push_back(a);
            a.Clear();
            changed = true;
            continue;
        }
        for (std::size_t j = 0; j < open.size(); ++j) {
            if (j == i || open[j].Empty())
                continue;
            if (JoinIfMeeting(a, open[j], tolerance))
                changed = true;
        }
    }
    return changed;
}

void DropEmpty(std::vector<CPolyline>& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const CPolyline& p) { return p.Empty(); }), list.end());
}

// Closed outlines reach the caller without their repeated last point.
void MoveClosedOut(std::vector<CPolyline>& closed, std::vector<CPolyline>& closedOut)
{
    for (CPolyline& outline : closed) {
        if (outline.Size() > 1 && outline.First() == outline.Last())
            outline.Trim(outline.Size() - 1);
        if (outline.Size() >= 3)
            closedOut.push_back(std::move(outline));
    }
    closed.clear();
}

}  // namespace

void JoinOpenPolylines(std::vector<CPolyline>& open, std::vector<CPolyline>& closed, double tolerance)
{
    RemoveDuplicatePolylines(closed, tolerance);
    RemoveDuplicatePolylines(open, tolerance);
    while (JoinPass(open, closed, tolerance)) {
    }
    DropEmpty(open);
    RemoveDuplicatePolylines(closed, tolerance);
    RemoveDuplicatePolylines(open, tolerance);
    for (CPolyline& polyline : open)
        polyline.Simplify(tolerance / 5.0);
    for (CPolyline& polyline : closed)
        polyline.Simplify(tolerance / 5.0);
}

void CollectDrawingOutlines(const std::vector<DxfLayer>& layers, double tolerance, std::vector<CPolyline>& closedOut,
                            std::vector<CPolyline>& openOut)
{
    std::vector<CPolyline> gathered;
    for (const DxfLayer& layer : layers) {
        std::vector<CPolyline> open, closed;
        for (CPolyline polyline : layer.polylines) {
            if (polyline.Size() < 2)
                continue;
            polyline.Simplify(tolerance / 5.0);
            if (polyline.First() == polyline.Last())
                closed.push_back(std::move(polyline));
            else
                open.push_back(std::move(polyline));
        }
        JoinOpenPolylines(open, closed, tolerance);
        MoveClosedOut(closed, closedOut);
        for (CPolyline& piece : open)
            gathered.push_back(std::move(piece));
    }
    std::vector<CPolyline> closed;
    for (double factor : {1.0, 2.0, 4.0, 8.0})
        JoinOpenPolylines(gathered, closed, tolerance * factor);
    MoveClosedOut(closed, closedOut);
    openOut = std::move(gathered);
}
