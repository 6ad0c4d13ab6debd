#include "EdgeBoxTree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace bv::extrusion_detail {

namespace {

constexpr std::size_t kEntriesPerSortPiece = std::size_t(1) << 18;

double CentreX(const EdgeBox& b) { return 0.5 * b.x0 + 0.5 * b.x1; }
double CentreY(const EdgeBox& b) { return 0.5 * b.y0 + 0.5 * b.y1; }

// Merges the sorted runs [first, middle) and [middle, last) as
// std::inplace_merge does (of equal entries the first run's first), the
// first run taken out into `buffer`: a merge of two runs of millions takes
// seconds, and `poll` runs every so many entries of it.
template <class It, class Less>
void MergePolling(It first, It middle, It last, Less less, std::vector<typename It::value_type>& buffer,
                  const std::function<void()>& poll)
{
    buffer.clear();
    buffer.reserve(static_cast<std::size_t>(middle - first));
    for (It from = first; from != middle;) {
        const It to = from + std::min<std::ptrdiff_t>(middle - from, static_cast<std::ptrdiff_t>(kEntriesPerSortPiece));
        buffer.insert(buffer.end(), from, to);
        from = to;
        if (poll)
            poll();
    }
    auto a = buffer.begin();
    It b = middle, out = first;
    std::size_t sincePoll = 0;
    // Whatever is left of the second run once the first is placed is in place already.
    while (a != buffer.end()) {
        if (++sincePoll == kEntriesPerSortPiece) {
            sincePoll = 0;
            if (poll)
                poll();
        }
        if (b != last && less(*b, *a))
            *out++ = *b++;
        else
            *out++ = *a++;
    }
}

// Sorts in runs merged pairwise, so that `poll` runs every so many entries.
template <class It, class Less>
void SortPolling(It begin, It end, Less less, const std::function<void()>& poll)
{
    const auto size = static_cast<std::size_t>(end - begin);
    const auto at = [begin](std::size_t k) { return begin + static_cast<std::ptrdiff_t>(k); };
    for (std::size_t from = 0; from < size; from += kEntriesPerSortPiece) {
        if (poll)
            poll();
        std::sort(at(from), at(std::min(size, from + kEntriesPerSortPiece)), less);
    }
    std::vector<typename It::value_type> buffer;
    for (std::size_t run = kEntriesPerSortPiece; run < size; run *= 2)
        for (std::size_t from = 0; from + run < size; from += 2 * run) {
            if (poll)
                poll();
            MergePolling(at(from), at(from + run), at(std::min(size, from + 2 * run)), less, buffer, poll);
        }
}

}  // namespace

// Each level is packed by sort and tile: the entries sorted by their centres'
// x, cut into vertical slices of about the square root of the groups, each
// slice sorted by y and cut into groups of kFanout. Groups are then squat
// wherever the entries lie, whatever lies elsewhere.
EdgeBoxTree::EdgeBoxTree(std::size_t count, const std::function<EdgeBox(std::size_t)>& boxOf,
                         const std::function<void()>& poll)
{
    if (count >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many edges for the edge tree");
    // Filled as it grows: the pages of millions of entries take a good part
    // of a second to come.
    std::vector<Entry> level;
    level.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kEntriesPerSortPiece == kEntriesPerSortPiece - 1 && poll)
            poll();
        level.push_back({boxOf(i), static_cast<std::uint32_t>(i), 0});
    }
    // Ties are broken by the other centre: the level edges of nested squares
    // share one centre x, and must still fall into slices by their height.
    const auto byX = [](const Entry& a, const Entry& b) {
        const double ax = CentreX(a.box), bx = CentreX(b.box);
        return ax < bx || (ax == bx && CentreY(a.box) < CentreY(b.box));
    };
    const auto byY = [](const Entry& a, const Entry& b) {
        const double ay = CentreY(a.box), by = CentreY(b.box);
        return ay < by || (ay == by && CentreX(a.box) < CentreX(b.box));
    };
    for (;;) {
        const std::size_t groups = (level.size() + kFanout - 1) / kFanout;
        if (level.size() > kFanout) {
            SortPolling(level.begin(), level.end(), byX, poll);
            const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(groups))));
            const std::size_t perSlice = ((groups + slices - 1) / slices) * kFanout;
            for (std::size_t from = 0; from < level.size(); from += perSlice)
                SortPolling(level.begin() + static_cast<std::ptrdiff_t>(from),
                            level.begin() + static_cast<std::ptrdiff_t>(std::min(level.size(), from + perSlice)), byY,
                            poll);
        }
        if (levels.empty())
            for (std::size_t k = 0; k < level.size(); ++k)
                level[k].last = static_cast<std::uint32_t>(k);
        levels.push_back(std::move(level));
        const std::vector<Entry>& below = levels.back();
        if (below.size() <= kFanout)
            break;
        level.assign(groups, Entry{});
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t first = g * kFanout, end = std::min(below.size(), first + kFanout);
            Entry node{below[first].box, static_cast<std::uint32_t>(first), below[first].last};
            for (std::size_t k = first + 1; k < end; ++k) {
                const EdgeBox& b = below[k].box;
                node.box = {std::min(node.box.x0, b.x0), std::min(node.box.y0, b.y0), std::max(node.box.x1, b.x1),
                            std::max(node.box.y1, b.y1)};
                node.last = std::max(node.last, below[k].last);
            }
            level[g] = node;
        }
    }
}

std::size_t EdgeBoxTree::NearestLeft(double x, double y, const std::function<double(std::size_t)>& cross,
                                     const std::function<bool(std::size_t, std::size_t)>& nearer) const
{
    const std::size_t none = Size();
    if (levels.empty())
        return none;
    // Nodes by how near to x they may reach, nearest on top.
    struct Open {
        double reach;
        std::uint32_t level, index;
        bool operator<(const Open& o) const { return reach < o.reach; }
    };
    std::vector<Open> heap;
    const auto push = [&](std::size_t level, std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const EdgeBox& b = levels[level][k].box;
            if (b.x0 < x && b.y0 <= y && y <= b.y1) {
                heap.push_back({std::min(b.x1, x), static_cast<std::uint32_t>(level), static_cast<std::uint32_t>(k)});
                std::push_heap(heap.begin(), heap.end());
            }
        }
    };
    push(levels.size() - 1, 0, levels.back().size());
    std::size_t nearest = none;
    double nearestX = -HUGE_VAL;
    while (!heap.empty() && (heap.front().reach > nearestX || (nearer && heap.front().reach == nearestX))) {
        const Open open = heap.front();
        std::pop_heap(heap.begin(), heap.end());
        heap.pop_back();
        if (open.level == 0) {
            const double at = cross(open.index);
            if (at < x && (at > nearestX || (nearer && nearest != none && at == nearestX && nearer(open.index, nearest)))) {
                nearest = open.index;
                nearestX = at;
            }
            continue;
        }
        const std::size_t first = levels[open.level][open.index].id;
        push(open.level - 1, first, std::min(first + kFanout, levels[open.level - 1].size()));
    }
    return nearest;
}

}  // namespace bv::extrusion_detail
