#pragma once
// A uniform XY grid over the starts of the linker's pending paths that answers
// the greedy question exactly as a full scan would: the pending start nearest
// in 3-D to a point, the lowest index among equal distances. Paths leave the
// index as they are placed.

#include <cstdint>
#include <vector>

#include "bv/Point.h"

class PendingStartIndex {
public:
    // starts[i] is pending path i; every coordinate must be finite.
    explicit PendingStartIndex(const std::vector<Point>& starts);

    // Index of the nearest remaining start (-1 when none) and its squared distance.
    int Nearest(const Point& p, double& distance) const;
    void Remove(int i);
    int Remaining() const { return remaining_; }

private:
    int CellX(double x) const;
    int CellY(double y) const;
    void ScanCell(int cx, int cy, const Point& p, int& best, double& bestDistance) const;

    const std::vector<Point>& starts_;
    std::vector<std::vector<int>> cells_;
    std::vector<char> alive_;
    int remaining_ = 0;
    int nx_ = 1;
    int ny_ = 1;
    double x0_ = 0.0;
    double y0_ = 0.0;
    double size_ = 1.0;
};
