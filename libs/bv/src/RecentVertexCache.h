#pragma once
// A small table of recently welded vertices in front of a VertexHash. Mesh
// files list neighbouring triangles together, so most corners repeat a vertex
// seen a moment ago; finding it here saves the large table's cache misses.
// A key maps to one index for good, so the result is the hash's own.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bv/Primitives.h"
#include "bv/VertexHash.h"

namespace bv::detail {

class RecentVertexCache {
public:
    explicit RecentVertexCache(VertexHash& hash) : hash(hash), slots(kSize) {}

    int FindOrAdd(const Point& p)
    {
        const VertexKey key = hash.MakeKey(p);
        Slot& slot = SlotFor(key);
        if (slot.index >= 0 && VertexKeyEqual(slot.key, key))
            return slot.index;
        slot.key = key;
        slot.index = hash.FindOrAdd(p);
        return slot.index;
    }

    // The indices of the corners of triangles[i]. The large table's slots for
    // corners a few triangles on start loading now, so a run of new vertices
    // waits for memory about once instead of once each.
    void FindOrAddCorners(const std::vector<CFace2>& triangles, std::size_t i, int (&out)[3])
    {
        if (i + kAhead < triangles.size())
            for (const Pointf& c : triangles[i + kAhead].v) {
                const VertexKey key = hash.MakeKey(Point(c));
                const Slot& slot = SlotFor(key);
                if (slot.index < 0 || !VertexKeyEqual(slot.key, key))
                    hash.Prefetch(key);
            }
        for (int k = 0; k < 3; ++k)
            out[k] = FindOrAdd(Point(triangles[i].v[k]));
    }

private:
    // A megabyte of slots: with 64-bit keys a slot is 32 bytes.
    static constexpr uint32_t kSize = 1u << 15;
    static constexpr std::size_t kAhead = 8;
    struct Slot {
        VertexKey key;
        int32_t index = -1;
    };

    Slot& SlotFor(const VertexKey& key)
    {
        const uint32_t h = (uint32_t(key.x) * 0x9E3779B1u) ^ (uint32_t(key.y) * 0x85EBCA77u) ^
                           (uint32_t(key.z) * 0xC2B2AE3Du);
        return slots[(h ^ (h >> 16)) & (kSize - 1)];
    }

    VertexHash& hash;
    std::vector<Slot> slots;
};

} // namespace bv::detail
