#include "CornerWeld.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "ParallelPieces.h"
#include "bv/FaceAtFloatPrecision.h"
#include "bv/FirstTouchAllocator.h"
#include "bv/Primitives.h"
#include "bv/VertexHash.h"

namespace bv::detail {

namespace {

constexpr std::size_t kCornersPerPiece = std::size_t(1) << 16;
// Keys are split into this many shards, each welded on its own; a power of two.
constexpr int kShards = 64;

uint32_t FoldedKeyBits(int64_t c)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(c) ^ (static_cast<uint64_t>(c) >> 32));
}

uint8_t ShardOf(const VertexKey& key)
{
    uint32_t h = (FoldedKeyBits(key.x) * 0x9E3779B1u) ^ (FoldedKeyBits(key.y) * 0x85EBCA77u) ^ (FoldedKeyBits(key.z) * 0xC2B2AE3Du);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<uint8_t>(h & (kShards - 1));
}

} // namespace

WeldedCorners WeldCorners(const std::vector<CFace2>& triangles)
{
    const std::size_t corners = 3 * triangles.size();
    if (corners > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("too many corners to weld");
    // A corner's key is made again where it is looked up rather than kept:
    // 24 bytes a corner held for the whole weld cost more than making it twice.
    const WeldFloor floor = WeldFloorOf(triangles);
    const auto keyOf = [&](std::size_t c) { return FloatPrecisionKey(Point(triangles[c / 3].v[c % 3]), floor); };
    std::vector<uint8_t, FirstTouchAllocator<uint8_t>> shardOf(corners);
    const int pieces = PieceCount(corners, kCornersPerPiece);
    RunPieces(pieces, [&](int piece) {
        const std::size_t end = std::min(corners, (piece + 1) * kCornersPerPiece);
        for (std::size_t c = piece * kCornersPerPiece; c < end; ++c)
            shardOf[c] = ShardOf(keyOf(c));
    });

    // A key lives in one shard, so each shard finds the first corner of each
    // of its keys alone, taking its corners in increasing order.
    WeldedCorners out;
    out.vertexOf.resize(corners);
    const int shards = pieces > 1 ? kShards : 1;
    RunPieces(shards, [&](int shard) {
        VertexTable firstCorner(static_cast<int>(std::min<std::size_t>(corners / (4 * shards), 1u << 30)));
        for (std::size_t c = 0; c < corners; ++c)
            if (shards == 1 || shardOf[c] == shard)
                out.vertexOf[c] = firstCorner.FindOrAdd(keyOf(c), static_cast<int32_t>(c));
    });
    shardOf = {};

    // In corner order a first corner takes the next index and every later
    // corner of its key the index given to that first one. Each piece counts
    // its first corners, which places its indices; the numbers go to a list
    // of their own so that no piece reads what another is writing.
    std::vector<std::size_t> base(static_cast<std::size_t>(pieces) + 1, 0);
    RunPieces(pieces, [&](int piece) {
        const std::size_t end = std::min(corners, (piece + 1) * kCornersPerPiece);
        std::size_t count = 0;
        for (std::size_t c = piece * kCornersPerPiece; c < end; ++c)
            count += static_cast<std::size_t>(out.vertexOf[c]) == c;
        base[static_cast<std::size_t>(piece) + 1] = count;
    });
    for (std::size_t p = 0; p < static_cast<std::size_t>(pieces); ++p)
        base[p + 1] += base[p];
    std::vector<int32_t, FirstTouchAllocator<int32_t>> number(corners);
    out.points.resize(base.back());
    RunPieces(pieces, [&](int piece) {
        const std::size_t end = std::min(corners, (piece + 1) * kCornersPerPiece);
        std::size_t next = base[static_cast<std::size_t>(piece)];
        for (std::size_t c = piece * kCornersPerPiece; c < end; ++c)
            if (static_cast<std::size_t>(out.vertexOf[c]) == c) {
                out.points[next] = Point(triangles[c / 3].v[c % 3]);
                number[c] = static_cast<int32_t>(next++);
            }
    });
    RunPieces(pieces, [&](int piece) {
        const std::size_t end = std::min(corners, (piece + 1) * kCornersPerPiece);
        for (std::size_t c = piece * kCornersPerPiece; c < end; ++c)
            out.vertexOf[c] = number[static_cast<std::size_t>(out.vertexOf[c])];
    });
    return out;
}

} // namespace bv::detail
