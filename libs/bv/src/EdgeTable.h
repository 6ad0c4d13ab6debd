#pragma once
// Distinct edges of an indexed triangle list in the order of an ordered map
// keyed by (smaller index, larger index), built in linear time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bv::detail {

// A mesh edge as (smaller, larger) vertex index.
struct EdgeKey {
    uint32_t a = 0;
    uint32_t b = 0;
};

struct Triple {
    uint32_t v[3];
};

// The edges of every triangle, grouped by their smaller vertex and, within a
// vertex, sorted by the larger one: the order of an ordered map keyed by
// (a, b), reached in linear time. Each group of equal keys lists its
// triangles in triangle order.
class EdgeTable {
public:
    EdgeTable(const std::vector<Triple>& triangles, std::size_t vertexCount)
    {
        first.assign(vertexCount + 1, 0);
        for (const Triple& t : triangles)
            ForEdges(t, [&](uint32_t a, uint32_t) { ++first[a + 1]; });
        for (std::size_t v = 0; v < vertexCount; ++v)
            first[v + 1] += first[v];
        entries.resize(first[vertexCount]);
        std::vector<uint32_t> fill(first.begin(), first.end() - 1);
        for (uint32_t t = 0; t < triangles.size(); ++t)
            ForEdges(triangles[t], [&](uint32_t a, uint32_t b) { entries[fill[a]++] = {b, t}; });
        for (std::size_t v = 0; v < vertexCount; ++v)
            std::stable_sort(entries.begin() + first[v], entries.begin() + first[v + 1],
                             [](const Entry& x, const Entry& y) { return x.other < y.other; });
    }

    // Calls f(key, triangles) for every distinct edge in key order, the
    // triangles that have it in triangle order.
    template <class F>
    void ForEachEdge(F f) const
    {
        std::vector<uint32_t> tris;
        for (std::size_t v = 0; v + 1 < first.size(); ++v) {
            std::size_t i = first[v];
            const std::size_t end = first[v + 1];
            while (i < end) {
                std::size_t j = i;
                tris.clear();
                while (j < end && entries[j].other == entries[i].other)
                    tris.push_back(entries[j++].triangle);
                f(EdgeKey{static_cast<uint32_t>(v), entries[i].other}, tris);
                i = j;
            }
        }
    }

private:
    struct Entry {
        uint32_t other;
        uint32_t triangle;
    };

    template <class F>
    static void ForEdges(const Triple& t, F f)
    {
        const uint32_t pairs[3][2] = {{t.v[0], t.v[1]}, {t.v[1], t.v[2]}, {t.v[2], t.v[0]}};
        for (const auto& p : pairs)
            f(std::min(p[0], p[1]), std::max(p[0], p[1]));
    }

    std::vector<std::size_t> first;
    std::vector<Entry> entries;
};

} // namespace bv::detail
