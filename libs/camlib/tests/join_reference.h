#pragma once
// The joining of open pieces as plainly as it can be written: every piece
// compared with every other in index order, pass after pass. The library's
// version must give exactly the same lists.

#include <algorithm>
#include <cmath>
#include <vector>

#include "bv/Polyline.h"
#include "camlib/NearCopies.h"

// Repeats are dropped as the library drops them: every copy of an outline, and
// every copy of a piece.
inline void DropRepeatsReference(std::vector<CPolyline>& open, std::vector<CPolyline>& closed, double tau)
{
    RemoveNearDuplicatePolylines(closed, tau);
    open.erase(std::remove_if(open.begin(), open.end(), [](const CPolyline& p) { return p.Empty(); }), open.end());
    for (std::size_t size = 0; size != open.size();) {
        size = open.size();
        RemoveDuplicatePolylines(open, tau);
    }
}

inline void JoinOpenPolylinesReference(std::vector<CPolyline>& open, std::vector<CPolyline>& closed, double tau)
{
    auto near = [tau](const Point& a, const Point& b) { return a.DistanceXYSquared(b) < tau * tau; };
    DropRepeatsReference(open, closed, tau);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < open.size(); ++i) {
            CPolyline& a = open[i];
            if (a.Empty())
                continue;
            if (a.First() == a.Last() || (a.Size() > 2 && near(a.First(), a.Last()))) {
                a.Close();
                closed.push_back(a);
                a.Clear();
                changed = true;
                continue;
            }
            for (std::size_t j = 0; j < open.size(); ++j) {
                CPolyline& b = open[j];
                if (j == i || b.Empty())
                    continue;
                if (near(a.Last(), b.First())) {
                } else if (near(a.Last(), b.Last())) {
                    b.Reverse();
                } else if (near(a.First(), b.First())) {
                    a.Reverse();
                } else if (near(a.First(), b.Last())) {
                    a.Reverse();
                    b.Reverse();
                } else {
                    continue;
                }
                a.Append(b);
                b.Clear();
                changed = true;
            }
        }
    }
    open.erase(std::remove_if(open.begin(), open.end(), [](const CPolyline& p) { return p.Empty(); }), open.end());
    DropRepeatsReference(open, closed, tau);
    for (CPolyline& p : open)
        p.Simplify(tau / 5);
    // An outline the simplification would flatten (to fewer than four
    // points, or to less than half what it enclosed) keeps its points.
    const auto area = [](const CPolyline& p) {
        double twice = 0;
        for (int i = 0; i + 1 < p.Size(); ++i)
            twice += p.At(i).x * p.At(i + 1).y - p.At(i + 1).x * p.At(i).y;
        return std::abs(twice) / 2;
    };
    for (CPolyline& p : closed) {
        CPolyline simpler = p;
        simpler.Simplify(tau / 5);
        if (simpler.Size() >= 4 && area(simpler) >= area(p) / 2)
            p = simpler;
    }
}
