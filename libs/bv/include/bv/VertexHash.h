#pragma once
// Welds the corners of loose triangles into indexed vertices: corners whose
// coordinates round to the same multiples of a tolerance get the same index.
// A vertex is found by its integer key alone (no distance test, no search of
// neighbouring cells); indices count from 0 in order of first appearance and
// each vertex keeps the first point that produced its key. Key components
// are 64-bit: with 32 the finest weld (0.0001) ran out of keys 214 m from the
// origin and the usual one (0.0025) at 5.4 km, where every farther corner
// fell into the last key and meshes of survey coordinates collapsed.
#include "bv/Point.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct VertexKey {
    int64_t x = 0, y = 0, z = 0;
};

struct VertexKey2d {
    int64_t x = 0, y = 0;
};

// CRC-32 of the key's components as 4-byte little-endian integers, x first;
// a component beyond 32 bits gives its low four bytes, then its high four.
uint32_t HashVertexKey(const VertexKey& key);
uint32_t HashVertexKey(const VertexKey2d& key);
bool VertexKeyEqual(const VertexKey& a, const VertexKey& b);
bool VertexKeyEqual(const VertexKey2d& a, const VertexKey2d& b);

namespace bv::detail {

// Vertex indices by key, in open addressing with each key stored beside its
// index: a lookup reads one run of neighbouring slots, usually one cache line,
// instead of following a chain through the vertex arrays. The slots double
// when three quarters are used, which keeps runs short at 16 bytes a slot;
// indices do not depend on the slot count. Planar keys are stored with z = 0.
// A slot holds the key as its 32-bit offset from the table's first key; the
// few keys farther than that from it (a stray corner kilometres away) are
// kept whole in a side table.
class VertexTable {
public:
    explicit VertexTable(int capacityHint);
    // The index stored for key, or next once it is stored for key.
    int32_t FindOrAdd(const VertexKey& key, int32_t next);
    // Starts loading the slots where key would be looked up.
    void Prefetch(const VertexKey& key) const;
    std::size_t BucketCount() const { return slots.size(); }

private:
    struct Offset {
        int32_t x = 0, y = 0, z = 0;
    };
    struct Slot {
        Offset key;
        int32_t index = -1;
    };
    struct FarKeyHash {
        std::size_t operator()(const VertexKey& key) const;
    };
    struct FarKeyEqual {
        bool operator()(const VertexKey& a, const VertexKey& b) const { return VertexKeyEqual(a, b); }
    };
    // The key's offset from the first key, when it fits in a slot.
    bool OffsetOf(const VertexKey& key, Offset& offset) const;
    void Grow();

    std::vector<Slot> slots;
    std::size_t used = 0;
    bool started = false;
    VertexKey first;
    std::unordered_map<VertexKey, int32_t, FarKeyHash, FarKeyEqual> far;
};

} // namespace bv::detail

// How many units in the last place of a single-precision coordinate's own
// magnitude make one cell of a weld at a file's own precision.
inline constexpr int kFileWeldUlps = 4;

// The narrowest cell of a model's weld at its own precision: kFileWeldUlps
// units in the last place of the magnitude of the model's typical corner, a
// power of two (0: none). Float cells shrink towards zero without end, while
// the author's arithmetic does not: a corner drawn on an axis plane came out
// of it as 1e-20 in one facet and -3.6e-16 in the next, and stayed two
// corners. Below the floor a model's floats are only that arithmetic's noise.
struct WeldFloor {
    double cell = 0.0;
    double perCell = 0.0; // 1 / cell, exact
};
WeldFloor WeldFloorFor(double typicalMagnitude);

// The key of a corner in a weld at a file's own precision (see
// VertexHash::AtFloatPrecision); two corners with equal keys are one corner
// of the model at any scale, and every later weld of a model goes by it,
// with the floor of the model's own corners (WeldFloorOf).
VertexKey FloatPrecisionKey(const Point& p, WeldFloor floor);
bool SameAtFloatPrecision(const Pointf& a, const Pointf& b, WeldFloor floor);

class VertexHash {
public:
    VertexHash(double tolerance, int buckets);
    // A weld at the precision of single-precision corners: each coordinate is
    // rounded to its float, whose magnitude is cut to cells of kFileWeldUlps
    // units in its last place, none narrower than the floor (below it, cells
    // of the floor's width centred on its multiples). Equal floats always
    // weld, and floats that differ by more than twice the wider of their own
    // cells and the floor never do, at any scale: a model drawn in metres
    // keeps the corners its file holds apart, and corners its author drew as
    // one near zero are one.
    static VertexHash AtFloatPrecision(int buckets, WeldFloor floor);

    int FindOrAdd(const Point& p);
    int FindOrAdd(double x, double y, double z);
    VertexKey MakeKey(const Point& p) const;
    // A hint that key is looked up soon: its lookup then waits less for memory.
    void Prefetch(const VertexKey& key) const { table.Prefetch(key); }

    const std::vector<Point>& GetPoints() const { return points; }
    // The vertices' keys in index order, made again from their points (each
    // point made its vertex's key), so that a weld holds no copy of them.
    std::vector<VertexKey> GetKeys() const;
    std::size_t size() const { return points.size(); }
    std::size_t BucketCount() const { return table.BucketCount(); }

private:
    bv::detail::VertexTable table;
    std::vector<Point> points;
    double inverseTolerance;
    bool floatCells = false;
    WeldFloor floor;
};

class VertexHash2d {
public:
    VertexHash2d(double tolerance, int buckets);

    int FindOrAdd(const Point2d& p);
    int FindOrAdd(double x, double y);
    VertexKey2d MakeKey(const Point2d& p) const;

    const std::vector<Point2d>& GetPoints() const { return points; }
    std::vector<VertexKey2d> GetKeys() const;
    std::size_t size() const { return points.size(); }
    std::size_t BucketCount() const { return table.BucketCount(); }

private:
    bv::detail::VertexTable table;
    std::vector<Point2d> points;
    double inverseTolerance;
};
