/*
 * Takes triangles with no area out of a mesh without opening gaps along its shared sides. Such a
 * triangle has one corner between the ends of its long side, so the neighbour across that side is
 * split at the corner, or, on the boundary, the triangle is dropped and its short sides become
 * boundary. Neighbours are found through a map from directed side to triangle, which works when
 * adjoining triangles run their common side in opposite directions with exactly equal coordinates.
 * Each repair has to keep the triangles, their boundary bits and that map in step, as later
 * repairs read all three.
 */
#include "CapSlivers.h"

#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "ExactPredicates.h"

namespace bv::extrusion_detail {

namespace {

struct SideKey {
    double ax, ay, bx, by;
    bool operator==(const SideKey& o) const { return ax == o.ax && ay == o.ay && bx == o.bx && by == o.by; }
};

struct SideHash {
    std::size_t operator()(const SideKey& k) const
    {
        std::uint64_t h = 1469598103934665603ull;
        // Adding 0.0 turns -0.0 into 0.0: the two compare equal in SideKey but differ in their
        // bits, and equal keys must hash alike.
        for (const double v : {k.ax, k.ay, k.bx, k.by})
            h = (h ^ std::bit_cast<std::uint64_t>(v + 0.0)) * 1099511628211ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

std::array<Point, 3> Corners(const PointTriangle& t) { return {t.vertex0, t.vertex1, t.vertex2}; }

SideKey Side(const std::array<Point, 3>& c, int k)
{
    const Point& a = c[static_cast<std::size_t>(k)];
    const Point& b = c[static_cast<std::size_t>((k + 1) % 3)];
    return {a.x, a.y, b.x, b.y};
}

SideKey Reversed(const SideKey& k) { return {k.bx, k.by, k.ax, k.ay}; }

// The sign is exact, so a thin triangle that still has area is not taken for a flat one.
bool NoArea(const std::array<Point, 3>& c)
{
    return Orient2dSign(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y) == 0;
}

// The side whose opposite corner lies strictly between its ends; -1 where two
// corners coincide.
int LongSide(const std::array<Point, 3>& c)
{
    for (int k = 0; k < 3; ++k) {
        const Point& a = c[static_cast<std::size_t>(k)];
        const Point& b = c[static_cast<std::size_t>((k + 1) % 3)];
        const Point& r = c[static_cast<std::size_t>((k + 2) % 3)];
        if ((a.x == r.x && a.y == r.y) || (b.x == r.x && b.y == r.y))
            return -1;
        // The dot product places r along a to b, scaled by the squared length. With a = (0,0), b =
        // (4,0), r = (1,0), along is 4 and length 16, so r lies between them and k is the long
        // side.
        const double along = (r.x - a.x) * (b.x - a.x) + (r.y - a.y) * (b.y - a.y);
        const double length = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        if (along > 0 && along < length)
            return k;
    }
    return -1;
}

bool Bit(unsigned char bits, int k) { return (bits >> k & 1) != 0; }

}  // namespace

// `from` must not exceed the size of `triangles`, and `boundary` holds one entry per triangle
// counted from `from`, bit k standing for the side from corner k to the next. Returns how many
// flat triangles could not be mended, including those with coinciding corners.
std::size_t RemoveZeroAreaTriangles(std::vector<PointTriangle>& triangles, std::size_t from,
                                    std::vector<unsigned char>& boundary)
{
    const std::size_t n = triangles.size() - from;
    std::deque<std::uint32_t> pending;
    for (std::size_t i = 0; i < n; ++i)
        if (NoArea(Corners(triangles[from + i])))
            pending.push_back(static_cast<std::uint32_t>(i));
    if (pending.empty())
        return 0;
    // Each directed side to its triangle and corner (3 * triangle + corner).
    std::unordered_map<SideKey, std::uint32_t, SideHash> sides;
    sides.reserve(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = Corners(triangles[from + i]);
        for (int k = 0; k < 3; ++k)
            sides[Side(c, k)] = static_cast<std::uint32_t>(3 * i + static_cast<std::size_t>(k));
    }
    std::vector<char> dropped(n, 0);
    // Reads the corners still stored, so it must run before `place` overwrites the triangle.
    const auto forget = [&](std::size_t i) {
        const auto c = Corners(triangles[from + i]);
        for (int k = 0; k < 3; ++k)
            sides.erase(Side(c, k));
    };
    const auto place = [&](std::size_t i, const Point& a, const Point& b, const Point& c, unsigned char bits) {
        triangles[from + i] = PointTriangle{a, b, c};
        boundary[i] = bits;
        const auto corners = Corners(triangles[from + i]);
        for (int k = 0; k < 3; ++k)
            sides[Side(corners, k)] = static_cast<std::uint32_t>(3 * i + static_cast<std::size_t>(k));
    };
    // A triangle whose neighbour has no area yet waits for it; once a whole
    // round mends nothing, what is left stays.
    std::size_t left = pending.size(), mended = 0, round = pending.size();
    while (!pending.empty()) {
        const std::uint32_t i = pending.front();
        pending.pop_front();
        // `round` counts the tries left before every waiting triangle has had its turn; a mend in
        // that time may have given a neighbour area, so another round is worthwhile.
        if (round-- == 0) {
            if (mended == 0)
                break;
            mended = 0;
            round = pending.size();
        }
        const auto c = Corners(triangles[from + i]);
        const int k = LongSide(c);
        if (k < 0)
            continue;
        const Point& p = c[static_cast<std::size_t>(k)];
        const Point& q = c[static_cast<std::size_t>((k + 1) % 3)];
        const Point& r = c[static_cast<std::size_t>((k + 2) % 3)];
        const unsigned char bits = boundary[i];
        const bool qrBit = Bit(bits, (k + 1) % 3), rpBit = Bit(bits, (k + 2) % 3);
        const auto across = sides.find(Reversed(Side(c, k)));
        if (across == sides.end()) {
            // The long side is on the boundary: the triangles on the short
            // sides take it over.
            const auto qr = sides.find(SideKey{r.x, r.y, q.x, q.y});
            const auto rp = sides.find(SideKey{p.x, p.y, r.x, r.y});
            if (!Bit(bits, k) || qr == sides.end() || rp == sides.end()) {
                pending.push_back(i);
                continue;
            }
            boundary[qr->second / 3] |= static_cast<unsigned char>(1u << (qr->second % 3));
            boundary[rp->second / 3] |= static_cast<unsigned char>(1u << (rp->second % 3));
            forget(i);
            dropped[i] = 1;
        } else {
            const std::uint32_t u = across->second / 3;
            const int j = static_cast<int>(across->second % 3);
            const auto d = Corners(triangles[from + u]);
            // With s off the line through p and q, both halves get area and neither needs
            // queueing.
            if (NoArea(d)) {
                pending.push_back(i);
                continue;
            }
            // The neighbour (q, p, s) split at r into (q, r, s) and (r, p, s).
            const Point s = d[static_cast<std::size_t>((j + 2) % 3)];
            const unsigned char neighbourBits = boundary[u];
            const bool psBit = Bit(neighbourBits, (j + 1) % 3), sqBit = Bit(neighbourBits, (j + 2) % 3);
            forget(i);
            forget(u);
            // Side q to r keeps its bit as bit 0 and s to q as bit 2; r to s is the new inner side
            // and gets none.
            place(i, q, r, s, static_cast<unsigned char>((qrBit ? 1 : 0) | (sqBit ? 4 : 0)));
            place(u, r, p, s, static_cast<unsigned char>((rpBit ? 1 : 0) | (psBit ? 2 : 0)));
        }
        --left;
        ++mended;
    }
    // Closes the gaps in place and in order, moving each boundary entry with its triangle.
    std::size_t kept = from;
    for (std::size_t i = 0; i < n; ++i)
        if (!dropped[i]) {
            triangles[kept] = triangles[from + i];
            boundary[kept - from] = boundary[i];
            ++kept;
        }
    triangles.resize(kept);
    boundary.resize(kept - from);
    return left;
}

}  // namespace bv::extrusion_detail
