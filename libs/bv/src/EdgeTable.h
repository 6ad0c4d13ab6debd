#pragma once
// Distinct edges of an indexed triangle list in the order of an ordered map
// keyed by (smaller index, larger index), built in linear time.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "ParallelPieces.h"
#include "bv/FirstTouchAllocator.h"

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
    // Vertices are taken in pieces of this many, here and by callers that
    // walk the table in ranges on the workers.
    static constexpr std::size_t kVerticesPerPiece = std::size_t(1) << 15;
    static constexpr std::size_t kTrianglesPerPiece = std::size_t(1) << 15;

    template <class Triples>
    EdgeTable(const Triples& triangles, std::size_t vertexCount)
    {
        // Counted and filed on the workers: the entries of one vertex land
        // in any order, and sorting them by (other vertex, triangle) gives
        // the order of one pass in triangle order.
        const int trianglePieces = PieceCount(triangles.size(), kTrianglesPerPiece);
        const auto forTriangles = [&](auto&& edge) {
            RunPieces(trianglePieces, [&](int piece) {
                const std::size_t t0 = static_cast<std::size_t>(piece) * kTrianglesPerPiece;
                const std::size_t t1 = std::min(triangles.size(), t0 + kTrianglesPerPiece);
                for (std::size_t t = t0; t < t1; ++t)
                    ForEdges(triangles[t], [&](uint32_t a, uint32_t b) { edge(a, b, static_cast<uint32_t>(t)); });
            });
        };
        first.assign(vertexCount + 1, 0);
        forTriangles([&](uint32_t a, uint32_t, uint32_t) {
            std::atomic_ref<std::size_t>(first[a + 1]).fetch_add(1, std::memory_order_relaxed);
        });
        for (std::size_t v = 0; v < vertexCount; ++v)
            first[v + 1] += first[v];
        entries.resize(first[vertexCount]);
        std::vector<std::size_t, FirstTouchAllocator<std::size_t>> fill(first.begin(), first.end() - 1);
        forTriangles([&](uint32_t a, uint32_t b, uint32_t t) {
            entries[std::atomic_ref<std::size_t>(fill[a]).fetch_add(1, std::memory_order_relaxed)] = {b, t};
        });
        fill = {};
        RunPieces(PieceCount(vertexCount, kVerticesPerPiece), [&](int piece) {
            const auto [v0, v1] = PieceRange(piece);
            for (std::size_t v = v0; v < v1; ++v)
                SortGroup(entries.begin() + first[v], entries.begin() + first[v + 1]);
        });
    }

    std::size_t VertexCount() const { return first.size() - 1; }

    // The vertices of one piece of kVerticesPerPiece.
    std::pair<std::size_t, std::size_t> PieceRange(int piece) const
    {
        const std::size_t v0 = static_cast<std::size_t>(piece) * kVerticesPerPiece;
        return {v0, std::min(VertexCount(), v0 + kVerticesPerPiece)};
    }

    // How many distinct edges have their smaller vertex in [v0, v1).
    std::size_t CountEdges(std::size_t v0, std::size_t v1) const
    {
        std::size_t count = 0;
        for (std::size_t v = v0; v < v1; ++v)
            for (std::size_t i = first[v]; i < first[v + 1]; ++i)
                count += i == first[v] || entries[i].other != entries[i - 1].other;
        return count;
    }

    // Calls f(key, triangles) for every distinct edge in key order, the
    // triangles that have it in triangle order.
    template <class F>
    void ForEachEdge(F f) const
    {
        ForEachEdge(0, VertexCount(), f);
    }

    // The same for the edges whose smaller vertex is in [v0, v1).
    template <class F>
    void ForEachEdge(std::size_t v0, std::size_t v1, F f) const
    {
        std::vector<uint32_t> tris;
        for (std::size_t v = v0; v < v1; ++v) {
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

    // Calls f(triangle) for every triangle that has the edge (a, b), a < b,
    // in triangle order.
    template <class F>
    void ForTrianglesOf(uint32_t a, uint32_t b, F f) const
    {
        if (a >= VertexCount())
            return;
        const auto begin = entries.begin() + static_cast<std::ptrdiff_t>(first[a]);
        const auto end = entries.begin() + static_cast<std::ptrdiff_t>(first[a + 1]);
        for (auto it = std::lower_bound(begin, end, b, [](const Entry& e, uint32_t other) { return e.other < other; });
             it != end && it->other == b; ++it)
            f(it->triangle);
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

    // By (other vertex, triangle): an insertion sort for a small group, which
    // needs no buffer, and the library's for a large one.
    template <class It>
    static void SortGroup(It begin, It end)
    {
        const auto less = [](const Entry& x, const Entry& y) {
            return x.other != y.other ? x.other < y.other : x.triangle < y.triangle;
        };
        if (end - begin > 16) {
            std::sort(begin, end, less);
            return;
        }
        for (auto i = begin; i != end; ++i)
            for (auto j = i; j != begin && less(*j, *(j - 1)); --j)
                std::iter_swap(j, j - 1);
    }

    std::vector<std::size_t, FirstTouchAllocator<std::size_t>> first;
    std::vector<Entry, FirstTouchAllocator<Entry>> entries;
};

} // namespace bv::detail
