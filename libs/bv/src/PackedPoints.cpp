/*
 * Push appends each point to the newest block as its difference from last_, or as a mark when it
 * opens a group. At walks forward from a mark through Decode, which must mirror Push byte for
 * byte. Blocks never move once allocated, and used_ tells the reader where to step to the next
 * one. A cursor per thread, matched to a list by its id, makes reading in order cheap.
 */
#include "PackedPoints.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace bv::polyline_detail {

namespace {

constexpr std::size_t kGroup = 32;
constexpr std::size_t kFirstBlockBytes = std::size_t(1) << 10;
constexpr std::size_t kLargestBlockBytes = std::size_t(1) << 20;
// The tag of a point kept whole (some coordinate differs in all four bytes).
constexpr std::uint8_t kWhole = 0xC0;
constexpr std::size_t kMostBytes = 1 + 3 * sizeof(float);

// Ids start at 1, so a fresh cursor, whose id is 0, matches no list.
std::atomic<std::uint64_t> nextPackedId{1};

std::uint32_t BitsOf(float f)
{
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float FloatOf(std::uint32_t u)
{
    float f = 0.0f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

int BytesOf(std::uint32_t x) { return x == 0 ? 0 : x < 0x100u ? 1 : x < 0x10000u ? 2 : x < 0x1000000u ? 3 : 4; }

} // namespace

// Where the last point read on this thread came from, and what it was.
struct PackedPoints::Cursor {
    std::uint64_t id = 0;
    std::size_t k = 0;
    Pointf point;
    Place next;
};

PackedPoints::PackedPoints() : id_(nextPackedId++) {}

// Returns space for `bytes` in one block, so a record never straddles two. Blocks double from 1
// KiB up to 1 MiB. The caller advances used_ by what it really wrote.
std::uint8_t* PackedPoints::Room(std::size_t bytes)
{
    const std::size_t size = blocks_.empty() ? 0 : sizes_.back();
    if (blocks_.empty() || used_.back() + bytes > size) {
        const std::size_t next = blocks_.empty() ? kFirstBlockBytes : std::min(2 * size, kLargestBlockBytes);
        blocks_.push_back(std::make_unique<std::uint8_t[]>(next));
        used_.push_back(0);
        sizes_.push_back(static_cast<std::uint32_t>(next));
        bytes_ += next;
    }
    return blocks_.back().get() + used_.back();
}

void PackedPoints::Push(const Pointf& p)
{
    if (count_ % kGroup == 0) {
        // Kept whole; the next point's bytes begin where the last ended.
        Place at;
        if (!blocks_.empty()) {
            at.block = static_cast<std::uint32_t>(blocks_.size() - 1);
            at.offset = used_.back();
        }
        marks_.push_back({p, at});
        bytes_ += sizeof(Mark);
    } else {
        const std::uint32_t x = BitsOf(p.x) ^ BitsOf(last_.x);
        const std::uint32_t y = BitsOf(p.y) ^ BitsOf(last_.y);
        const std::uint32_t z = BitsOf(p.z) ^ BitsOf(last_.z);
        const int n[3] = {BytesOf(x), BytesOf(y), BytesOf(z)};
        std::uint8_t* w = Room(kMostBytes);
        std::size_t length = 1;
        if (n[0] == 4 || n[1] == 4 || n[2] == 4) {
            w[0] = kWhole;
            for (const float f : {p.x, p.y, p.z}) {
                std::memcpy(w + length, &f, sizeof f);
                length += sizeof f;
            }
        } else {
            // Two bits a coordinate hold counts 0 to 3, so this tag stays below kWhole. If only x
            // changes, from 1.0 to 1.5, the difference is 0x00400000: the tag is 3 and the bytes
            // 00 00 40 follow.
            w[0] = static_cast<std::uint8_t>(n[0] | (n[1] << 2) | (n[2] << 4));
            const std::uint32_t v[3] = {x, y, z};
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < n[c]; ++i)
                    w[length++] = static_cast<std::uint8_t>(v[c] >> (8 * i));
        }
        used_.back() += static_cast<std::uint32_t>(length);
    }
    last_ = p;
    ++count_;
}

void PackedPoints::Decode(Place& at, Pointf& p) const
{
    // A place may have been noted at the end of a block just before the next record opened a new
    // one.
    if (at.offset == used_[at.block]) {
        ++at.block;
        at.offset = 0;
    }
    const std::uint8_t* r = blocks_[at.block].get() + at.offset;
    std::size_t length = 1;
    if (r[0] == kWhole) {
        float f[3];
        for (float& v : f) {
            std::memcpy(&v, r + length, sizeof v);
            length += sizeof v;
        }
        p = Pointf(f[0], f[1], f[2]);
    } else {
        std::uint32_t bits[3] = {BitsOf(p.x), BitsOf(p.y), BitsOf(p.z)};
        for (int c = 0; c < 3; ++c) {
            const int n = (r[0] >> (2 * c)) & 3;
            std::uint32_t x = 0;
            for (int i = 0; i < n; ++i)
                x |= static_cast<std::uint32_t>(r[length++]) << (8 * i);
            bits[c] ^= x;
        }
        p = Pointf(FloatOf(bits[0]), FloatOf(bits[1]), FloatOf(bits[2]));
    }
    at.offset += static_cast<std::uint32_t>(length);
}

Pointf PackedPoints::At(std::size_t k) const
{
    static thread_local Cursor c;
    // The cursor only moves forward. An earlier point, another group or another list restarts from
    // the mark: point 70 starts at 64 and takes six steps.
    const bool onFrom = c.id == id_ && c.k <= k && c.k / kGroup == k / kGroup;
    if (!onFrom) {
        const Mark& m = marks_[k / kGroup];
        c.id = id_;
        c.k = k / kGroup * kGroup;
        c.point = m.point;
        c.next = m.place;
    }
    while (c.k < k) {
        Decode(c.next, c.point);
        ++c.k;
    }
    return c.point;
}

void PackedPoints::DropBefore(std::size_t k)
{
    if (k / kGroup >= marks_.size())
        return;
    // Reading point k starts at its group's mark, so the block named there must stay. Earlier
    // blocks are freed but keep their slots, since places refer to blocks by index.
    const std::uint32_t keep = marks_[k / kGroup].place.block;
    for (std::uint32_t b = 0; b < keep && b < blocks_.size(); ++b)
        if (blocks_[b]) {
            bytes_ -= sizes_[b];
            blocks_[b].reset();
        }
}

} // namespace bv::polyline_detail
