#pragma once
// A small table of recently welded vertices in front of a VertexHash. Mesh
// files list neighbouring triangles together, so most corners repeat a vertex
// seen a moment ago; finding it here saves the large table's cache misses.
// A key maps to one index for good, so the result is the hash's own.
#include <cstdint>
#include <vector>

#include "bv/VertexHash.h"

namespace bv::detail {

class RecentVertexCache {
public:
    explicit RecentVertexCache(VertexHash& hash) : hash(hash), slots(kSize) {}

    int FindOrAdd(const Point& p)
    {
        const VertexKey key = hash.MakeKey(p);
        const uint32_t h = (uint32_t(key.x) * 0x9E3779B1u) ^ (uint32_t(key.y) * 0x85EBCA77u) ^
                           (uint32_t(key.z) * 0xC2B2AE3Du);
        Slot& slot = slots[(h ^ (h >> 16)) & (kSize - 1)];
        if (slot.index >= 0 && VertexKeyEqual(slot.key, key))
            return slot.index;
        slot.key = key;
        slot.index = hash.FindOrAdd(p);
        return slot.index;
    }

private:
    static constexpr uint32_t kSize = 1u << 16;
    struct Slot {
        VertexKey key;
        int32_t index = -1;
    };
    VertexHash& hash;
    std::vector<Slot> slots;
};

} // namespace bv::detail
