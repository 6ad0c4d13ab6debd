#pragma once
// A tree of boxes over the starts of the linker's pending paths that answers
// the greedy question exactly as a full scan would: the pending start nearest
// in 3-D to a point, the lowest index among equal distances. Paths leave the
// index as they are placed. The tree splits the starts where they are, so a
// start far from the others changes nothing for them, and a part of the tree
// whose paths are all placed is passed over whole.

#include <cstddef>
#include <cstdint>
#include <utility>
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
    // How many starts the queries so far have measured.
    std::size_t Measured() const { return measured_; }

private:
    struct Node {
        double lo[3], hi[3];
        std::uint32_t begin, end;  // the node's starts in order_
        std::int32_t left = -1, right = -1, parent = -1;
        std::uint32_t alive = 0;
    };
    double BoxDistance(const Node& node, const Point& p) const;

    const std::vector<Point>& starts_;
    std::vector<int> order_;
    std::vector<Node> nodes_;
    std::vector<std::int32_t> leafOf_;
    std::vector<char> alive_;
    int remaining_ = 0;
    mutable std::size_t measured_ = 0;
    // The nodes still to open in a query: one query at a time.
    mutable std::vector<std::pair<double, std::int32_t>> todo_;
};
