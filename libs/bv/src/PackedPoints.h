#pragma once
// A long list of single-precision points held in about half their size:
// each point is kept as the bits in which it differs from the point before
// (exclusive or, per coordinate, without its leading zero bytes), behind one
// byte saying how many bytes each coordinate took. Along a toolpath the
// neighbours share sign, exponent and the high mantissa bits, and y often
// stays as it is, so a point takes 5 to 6 bytes where it took 12. Every
// kGroup-th point is kept whole, so that any point is reached from the one
// kept whole before it; reading the points in order costs one step each.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bv/Point.h"

namespace bv::polyline_detail {

class PackedPoints {
public:
    PackedPoints();

    void Push(const Pointf& p);
    std::size_t Size() const { return count_; }
    const Pointf& Last() const { return last_; }
    std::size_t Bytes() const { return bytes_; }

    // Point k. Reading k after k - 1 on the same thread costs one step.
    Pointf At(std::size_t k) const;
    // Forgets the bytes of every point before k; none of them is read again.
    void DropBefore(std::size_t k);

private:
    // Where a point's bytes begin.
    struct Place {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
    };
    struct Mark {
        Pointf point;
        Place place;
    };
    struct Cursor;

    void Decode(Place& at, Pointf& p) const;
    std::uint8_t* Room(std::size_t bytes);

    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::vector<std::uint32_t> used_;  // bytes written in each block
    std::vector<std::uint32_t> sizes_;
    std::vector<Mark> marks_;          // one per group of points
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
    Pointf last_;
    std::uint64_t id_;
};

} // namespace bv::polyline_detail
