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
uint64_t MixKey(uint64_t x, uint64_t y, uint64_t z)
{
    uint64_t h = x * 0x9E3779B97F4A7C15ull;
    h ^= y * 0xC2B2AE3D27D4EB4Full;
    h ^= z * 0x165667B19E3779F9ull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

// The ends of the key's range: far beyond any coordinate a file can mean
// (2^61 steps of the finest weld are 2.3e11 km), exact in a double, and
// near enough to zero that the difference of two keys is a 64-bit number.
constexpr double kLowestKey = -2305843009213693952.0;
constexpr double kHighestKey = 2305843009213693952.0;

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

// The keys of the points in order, as the key maker makes them.
template <class P, class MakeKeyOf>
auto KeysOf(const std::vector<P>& points, MakeKeyOf makeKey)
{
    std::vector<decltype(makeKey(points.front()))> keys;
    keys.reserve(points.size());
    for (const P& p : points)
        keys.push_back(makeKey(p));
    return keys;
}

template <class Key, class P>
int FindOrAddKey(bv::detail::VertexTable& table, std::vector<P>& points, const Key& key, const P& p)
{
    const auto next = static_cast<int32_t>(points.size());
    const int32_t index = table.FindOrAdd(AsTableKey(key), next);
    if (index == next)
        points.push_back(p);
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

bool VertexTable::OffsetOf(const VertexKey& key, Offset& offset) const
{
    const auto fits = [](int64_t d) {
        return d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max();
    };
    const int64_t dx = key.x - first.x, dy = key.y - first.y, dz = key.z - first.z;
    if (!fits(dx) || !fits(dy) || !fits(dz))
        return false;
    offset = {static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(dz)};
    return true;
}

std::size_t VertexTable::FarKeyHash::operator()(const VertexKey& key) const
{
    return static_cast<std::size_t>(MixKey(uint64_t(key.x), uint64_t(key.y), uint64_t(key.z)));
}

namespace {

std::size_t SlotOf(int32_t x, int32_t y, int32_t z, std::size_t mask)
{
    return static_cast<std::size_t>(MixKey(uint32_t(x), uint32_t(y), uint32_t(z))) & mask;
}

bool SameOffset(int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz)
{
    return ax == bx && ay == by && az == bz;
}

} // namespace

int32_t VertexTable::FindOrAdd(const VertexKey& key, int32_t next)
{
    if (!started) {
        started = true;
        first = key;
    }
    Offset offset;
    if (!OffsetOf(key, offset))
        return far.try_emplace(key, next).first->second;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t s = SlotOf(offset.x, offset.y, offset.z, mask);; s = (s + 1) & mask) {
        Slot& slot = slots[s];
        if (slot.index < 0) {
            slot.key = offset;
            slot.index = next;
            if (++used * 4 > slots.size() * 3)
                Grow();
            return next;
        }
        if (SameOffset(slot.key.x, slot.key.y, slot.key.z, offset.x, offset.y, offset.z))
            return slot.index;
    }
}

void VertexTable::Prefetch(const VertexKey& key) const
{
    Offset offset;
    if (!started || !OffsetOf(key, offset))
        return;
    [[maybe_unused]] const Slot* slot = &slots[SlotOf(offset.x, offset.y, offset.z, slots.size() - 1)];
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
        std::size_t s = SlotOf(slot.key.x, slot.key.y, slot.key.z, mask);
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

VertexHash VertexHash::AtFloatPrecision(int buckets, WeldFloor floor)
{
    VertexHash hash(1.0, buckets);
    hash.floatCells = true;
    hash.floor = floor;
    return hash;
}

WeldFloor WeldFloorFor(double typicalMagnitude)
{
    const float typical = static_cast<float>(std::fabs(typicalMagnitude));
    if (!(typical > 0.0f) || !std::isfinite(typical))
        return {};
    // The float's unit in the last place, from its exponent (frexp gives
    // typical = m 2^e with m in [0.5, 1)), never below the least denormal.
    int exponent = 0;
    std::frexp(typical, &exponent);
    constexpr int kDigits = std::numeric_limits<float>::digits;
    const int lastPlace = std::max(exponent - kDigits, std::numeric_limits<float>::min_exponent - kDigits);
    return {std::ldexp(double(kFileWeldUlps), lastPlace), std::ldexp(1.0 / kFileWeldUlps, -lastPlace)};
}

namespace {

// The float's magnitude as its bit pattern (which orders magnitudes as it
// orders integers) rounded to cells of kFileWeldUlps steps, signed as the
// float; both zeros give 0. A magnitude where those cells are narrower than
// the floor is first rounded to the floor's multiples: those are floats, at
// least twice kFileWeldUlps steps apart there, so each keeps a cell of its
// own, and the first binade whose own cells are as wide as the floor has
// them centred on the same multiples, so the two kinds of cell meet seamlessly.
int64_t FloatCell(double value, WeldFloor floor)
{
    static_assert((kFileWeldUlps & (kFileWeldUlps - 1)) == 0, "cells of a power of two steps");
    const float f = static_cast<float>(value);
    float magnitude = std::fabs(f);
    // Cells of kFileWeldUlps steps are the floor's width from this magnitude on.
    const double wide = floor.cell * double(1 << (std::numeric_limits<float>::digits - 1)) / kFileWeldUlps;
    if (magnitude < wide)
        magnitude = static_cast<float>(floor.cell * std::floor(0.5 + double(magnitude) * floor.perCell));
    const uint32_t bits = std::bit_cast<uint32_t>(magnitude);
    const int64_t cell = (int64_t(bits) + kFileWeldUlps / 2) / kFileWeldUlps;
    return std::signbit(f) ? -cell : cell;
}

} // namespace

VertexKey FloatPrecisionKey(const Point& p, WeldFloor floor)
{
    return {FloatCell(p.x, floor), FloatCell(p.y, floor), FloatCell(p.z, floor)};
}

bool SameAtFloatPrecision(const Pointf& a, const Pointf& b, WeldFloor floor)
{
    return VertexKeyEqual(FloatPrecisionKey(Point(a), floor), FloatPrecisionKey(Point(b), floor));
}

VertexKey VertexHash::MakeKey(const Point& p) const
{
    if (floatCells)
        return FloatPrecisionKey(p, floor);
    return {Quantise(p.x, inverseTolerance), Quantise(p.y, inverseTolerance), Quantise(p.z, inverseTolerance)};
}

int VertexHash::FindOrAdd(const Point& p)
{
    return FindOrAddKey(table, points, MakeKey(p), p);
}

std::vector<VertexKey> VertexHash::GetKeys() const
{
    return KeysOf(points, [this](const Point& p) { return MakeKey(p); });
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
    return FindOrAddKey(table, points, MakeKey(p), p);
}

std::vector<VertexKey2d> VertexHash2d::GetKeys() const
{
    return KeysOf(points, [this](const Point2d& p) { return MakeKey(p); });
}

int VertexHash2d::FindOrAdd(double x, double y)
{
    return FindOrAdd(Point2d(x, y));
}
