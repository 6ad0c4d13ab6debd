#pragma once
// The largest error over the cells of a grid, kept exactly under changes of
// single cells: a complete binary tree whose nodes hold the cell with the
// largest error below them, the first in cell order among equals. Cells that
// may not be chosen carry a negative error.

#include <cstdint>
#include <functional>
#include <vector>

class ReliefErrorTree {
public:
    static constexpr std::int64_t kNone = -1;

    ReliefErrorTree() = default;
    explicit ReliefErrorTree(std::int64_t cells);

    // Makes the tree of `cells` cells, every error negative, asking `stop`
    // now and then on a large grid (never on one of half a million cells or
    // fewer); false when it said stop, the tree then unusable.
    bool Build(std::int64_t cells, const std::function<bool()>& stop);

    void Set(std::int64_t cell, double error);
    // Sets the errors of the cells first..last (inclusive) from errorOf(cell)
    // and mends their ancestors level by level: a run of k cells costs k plus
    // the tree's height, where k single Sets would cost k times the height.
    template <class ErrorOf>
    void SetRun(std::int64_t first, std::int64_t last, ErrorOf&& errorOf)
    {
        for (std::int64_t c = first; c <= last; ++c)
            errors[static_cast<std::size_t>(c)] = errorOf(c);
        for (std::int64_t lo = (leaves + first) / 2, hi = (leaves + last) / 2; lo >= 1; lo /= 2, hi /= 2)
            for (std::int64_t n = lo; n <= hi; ++n)
                nodes[static_cast<std::size_t>(n)] =
                    Better(nodes[static_cast<std::size_t>(2 * n)], nodes[static_cast<std::size_t>(2 * n + 1)]);
    }
    // The first cell of the largest error, or kNone when no error is positive.
    std::int64_t Best() const { return Positive(nodes[1]); }
    // The same over the cells before `end`.
    std::int64_t BestBefore(std::int64_t end) const;
    double Error(std::int64_t cell) const { return errors[static_cast<std::size_t>(cell)]; }

private:
    std::int64_t Better(std::int64_t a, std::int64_t b) const;
    std::int64_t Positive(std::int64_t cell) const { return cell != kNone && Error(cell) > 0 ? cell : kNone; }

    std::int64_t leaves = 1;
    std::vector<double> errors;
    std::vector<std::int64_t> nodes;
};
