#include "bv/VertexHash.h"

#include "bv/crc32.h"

#include <cmath>
#include <limits>

namespace {

// Vertices per bucket on average before the bucket count doubles.
constexpr std::size_t kLoadLimit = 4;

// floor(0.5 + c / t) as a 32-bit key component. Coordinates beyond the key's
// range are clamped to its ends, and a coordinate that is not a number takes
// the lowest key, so no input reaches an undefined conversion.
int32_t Quantise(double c, double inverseTolerance)
{
    const double q = std::floor(0.5 + c * inverseTolerance);
    if (!(q >= static_cast<double>(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (q >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(q);
}

uint32_t HashInts(const int32_t* v, int n)
{
    uint32_t crc = 0;
    for (int i = 0; i < n; ++i)
        bv::Crc32Update(crc, static_cast<int>(v[i]));
    return crc;
}

template <class Key, class P>
int FindOrAddKey(bv::detail::VertexBuckets& buckets, std::vector<Key>& keys, std::vector<P>& points,
                 const Key& key, const P& p)
{
    const uint32_t hash = HashVertexKey(key);
    for (int32_t i = buckets.First(hash); i >= 0; i = buckets.Next(i))
        if (VertexKeyEqual(keys[static_cast<std::size_t>(i)], key))
            return i;
    points.push_back(p);
    keys.push_back(key);
    buckets.Add(hash);
    return static_cast<int>(points.size() - 1);
}

} // namespace

uint32_t HashVertexKey(const VertexKey& key)
{
    const int32_t v[3] = {key.x, key.y, key.z};
    return HashInts(v, 3);
}

uint32_t HashVertexKey(const VertexKey2d& key)
{
    const int32_t v[2] = {key.x, key.y};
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

VertexBuckets::VertexBuckets(int buckets) : head(static_cast<std::size_t>(buckets > 0 ? buckets : 1), -1) {}

void VertexBuckets::Add(uint32_t hash)
{
    const auto index = static_cast<int32_t>(next.size());
    const std::size_t b = hash % head.size();
    next.push_back(head[b]);
    head[b] = index;
    hashes.push_back(hash);
    if (next.size() > kLoadLimit * head.size())
        Grow();
}

void VertexBuckets::Grow()
{
    head.assign(head.size() * 2, -1);
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        const std::size_t b = hashes[i] % head.size();
        next[i] = head[b];
        head[b] = static_cast<int32_t>(i);
    }
}

} // namespace bv::detail

VertexHash::VertexHash(double tolerance, int buckets)
    : buckets(buckets), inverseTolerance(1.0 / tolerance)
{
}

VertexKey VertexHash::MakeKey(const Point& p) const
{
    return {Quantise(p.x, inverseTolerance), Quantise(p.y, inverseTolerance), Quantise(p.z, inverseTolerance)};
}

int VertexHash::FindOrAdd(const Point& p)
{
    return FindOrAddKey(buckets, keys, points, MakeKey(p), p);
}

int VertexHash::FindOrAdd(double x, double y, double z)
{
    return FindOrAdd(Point(x, y, z));
}

VertexHash2d::VertexHash2d(double tolerance, int buckets)
    : buckets(buckets), inverseTolerance(1.0 / tolerance)
{
}

VertexKey2d VertexHash2d::MakeKey(const Point2d& p) const
{
    return {Quantise(p.x, inverseTolerance), Quantise(p.y, inverseTolerance)};
}

int VertexHash2d::FindOrAdd(const Point2d& p)
{
    return FindOrAddKey(buckets, keys, points, MakeKey(p), p);
}

int VertexHash2d::FindOrAdd(double x, double y)
{
    return FindOrAdd(Point2d(x, y));
}
