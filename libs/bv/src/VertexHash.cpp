#include "bv/VertexHash.h"

#include "bv/crc32.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

namespace {

// The first slot count honours the caller's hint up to this many slots
// (64 MB); beyond it the slots grow only as vertices arrive.
constexpr std::size_t kMaxFirstSlots = std::size_t(1) << 22;

// Where a key's run of slots starts. Neighbouring grid keys must spread over
// the table, so every bit of the key reaches the low bits of the result.
std::size_t SlotOf(const VertexKey& key, std::size_t mask)
{
    uint64_t h = uint64_t(key.x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(key.y) * 0xC2B2AE3D27D4EB4Full;
    h ^= uint64_t(key.z) * 0x165667B19E3779F9ull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return static_cast<std::size_t>(h) & mask;
}

// The ends of the key's range: far beyond any coordinate a file can mean
// (2^62 steps of the finest weld are 4.6e11 km), and exact in a double.
constexpr double kLowestKey = -4611686018427387904.0;
constexpr double kHighestKey = 4611686018427387904.0;

// floor(0.5 + c / t) as a key component. Coordinates beyond the key's range
// are clamped to its ends, and a coordinate that is not a number takes the
// lowest key, so no input reaches an undefined conversion.
int64_t Quantise(double c, double inverseTolerance)
{
    const double q = std::floor(0.5 + c * inverseTolerance);
    if (!(q >= kLowestKey))
        return static_cast<int64_t>(kLowestKey);
    if (q >= kHighestKey)
        return static_cast<int64_t>(kHighestKey);
    return static_cast<int64_t>(q);
}

uint32_t HashInts(const int64_t* v, int n)
{
    uint32_t crc = 0;
    for (int i = 0; i < n; ++i) {
        const auto low = static_cast<uint32_t>(static_cast<uint64_t>(v[i]));
        bv::Crc32Update(crc, static_cast<int>(low));
        if (v[i] < std::numeric_limits<int32_t>::min() || v[i] > std::numeric_limits<int32_t>::max())
            bv::Crc32Update(crc, static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v[i]) >> 32)));
    }
    return crc;
}

VertexKey AsTableKey(const VertexKey& key) { return key; }
VertexKey AsTableKey(const VertexKey2d& key) { return {key.x, key.y, 0}; }

template <class Key, class P>
int FindOrAddKey(bv::detail::VertexTable& table, std::vector<Key>& keys, std::vector<P>& points, const Key& key,
                 const P& p)
{
    const auto next = static_cast<int32_t>(points.size());
    const int32_t index = table.FindOrAdd(AsTableKey(key), next);
    if (index == next) {
        points.push_back(p);
        keys.push_back(key);
    }
    return index;
}

} // namespace

uint32_t HashVertexKey(const VertexKey& key)
{
    const int64_t v[3] = {key.x, key.y, key.z};
    return HashInts(v, 3);
}

uint32_t HashVertexKey(const VertexKey2d& key)
{
    const int64_t v[2] = {key.x, key.y};
    return HashInts(v, 2);
}

bool VertexKeyEqual(const VertexKey& a, const VertexKey& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool VertexKeyEqual(const VertexKey2d& a, const VertexKey2d& b)
{
    return a.x == b.x && a.y == b.y;
}

namespace bv::detail {

VertexTable::VertexTable(int capacityHint)
{
    const auto wanted = std::min(static_cast<std::size_t>(std::max(capacityHint, 16)), kMaxFirstSlots);
    slots.resize(std::bit_ceil(wanted));
}

int32_t VertexTable::FindOrAdd(const VertexKey& key, int32_t next)
{
    const std::size_t mask = slots.size() - 1;
    for (std::size_t s = SlotOf(key, mask);; s = (s + 1) & mask) {
        Slot& slot = slots[s];
        if (slot.index < 0) {
            slot.key = key;
            slot.index = next;
            if (++used * 4 > slots.size() * 3)
                Grow();
            return next;
        }
        if (VertexKeyEqual(slot.key, key))
            return slot.index;
    }
}

void VertexTable::Prefetch(const VertexKey& key) const
{
    [[maybe_unused]] const Slot* slot = &slots[SlotOf(key, slots.size() - 1)];
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(slot);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    _mm_prefetch(reinterpret_cast<const char*>(slot), _MM_HINT_T0);
#endif
}

void VertexTable::Grow()
{
    std::vector<Slot> old(slots.size() * 2);
    old.swap(slots);
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.index < 0)
            continue;
        std::size_t s = SlotOf(slot.key, mask);
        while (slots[s].index >= 0)
            s = (s + 1) & mask;
        slots[s] = slot;
    }
}

} // namespace bv::detail

VertexHash::VertexHash(double tolerance, int buckets)
    : table(buckets), inverseTolerance(1.0 / tolerance)
{
}

VertexKey VertexHash::MakeKey(const Point& p) const
{
    return {Quantise(p.x, inverseTolerance), Quantise(p.y, inverseTolerance), Quantise(p.z, inverseTolerance)};
}

int VertexHash::FindOrAdd(const Point& p)
{
    return FindOrAddKey(table, keys, points, MakeKey(p), p);
}

int VertexHash::FindOrAdd(double x, double y, double z)
{
    return FindOrAdd(Point(x, y, z));
}

VertexHash2d::VertexHash2d(double tolerance, int buckets)
    : table(buckets), inverseTolerance(1.0 / tolerance)
{
}

VertexKey2d VertexHash2d::MakeKey(const Point2d& p) const
{
    return {Quantise(p.x, inverseTolerance), Quantise(p.y, inverseTolerance)};
}

int VertexHash2d::FindOrAdd(const Point2d& p)
{
    return FindOrAddKey(table, keys, points, MakeKey(p), p);
}

int VertexHash2d::FindOrAdd(double x, double y)
{
    return FindOrAdd(Point2d(x, y));
}
