#pragma once
// The strays of outlines a drawing's reading makes of curves cut into chords
// (NearCopies.h), carried through the simplification and the joining.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bv/Polyline.h"
#include "camlib/NearCopies.h"

// The stray of `simplified`, which keeps some of the points of `drawn` in
// their order, from the stray of `drawn`: each new chord strays as far as
// the farthest of the chords it took the place of, and the farthest point it
// dropped (each drawn chord lies within that of the new one, its distance
// being greatest at an end). `fallback` is added to every segment where the
// kept points cannot be followed.
CutStray SimplifiedStray(const std::vector<Point>& drawn, const CutStray& stray,
                         const std::vector<Point>& simplified, double fallback);

// Pieces cut from curves, for the strays of the outlines the joining makes of
// them. The joining keeps the points of the pieces, splits a piece where
// another's end lands on it, and moves ends onto the node they meet at: a
// segment of an outline strays as far as the piece it lies along, which one
// of its ends inside that piece tells; a piece of one chord has no point
// inside, and is found by its ends, within the farthest the joining moves
// one onto a node. Pieces of straight lines are not kept, and their segments stray by
// nothing.
class StrayOfPieces {
public:
    // `moved`: the farthest the joining moves an end onto a node (its
    // tolerance; an end it joins across a wider gap to another is not
    // followed).
    explicit StrayOfPieces(double moved) : moved_(moved > 0.0 && moved < HUGE_VAL ? moved : 0.0) {}

    void AddPiece(const CPolyline& piece, const CutStray& stray);

    CutStray Of(const CPolyline& outline);

private:
    using PointKey = std::pair<double, double>;
    // A point inside a piece: the strays of the chords before and after it
    // (rounded up), and a hash of the point after it, which tells which of
    // the two a segment of an outline through it is. A point inside two
    // pieces takes the larger of all four and no point after.
    struct InnerPoint {
        PointKey at;
        float before, after;
        std::uint32_t next;
    };
    struct OneChord {
        Point a, b;
        double stray;
    };
    using Cell = std::pair<long long, long long>;
    struct CellHash {
        std::size_t operator()(const Cell& c) const
        {
            return std::hash<long long>()(c.first) * 1000003u ^ std::hash<long long>()(c.second);
        }
    };

    // -0 and 0 are one point.
    static PointKey Key(const Point& p) { return {p.x + 0.0, p.y + 0.0}; }

    Cell CellOf(const Point& p) const;

    void Prepare();

    static std::uint32_t HashOf(const Point& p);
    // The point inside a piece, or null for a point inside none.
    const InnerPoint* Inner(const Point& p) const;
    // The stray of the segment from p to q, one of them at least inside a piece.
    static double Between(const InnerPoint* a, const Point& p, const InnerPoint* b, const Point& q);

    // The stray of a piece of one chord that the segment from p to q lies
    // along, its ends moved by up to the tolerance (either way round), with
    // how far they moved: the curve lies that much farther off. One whose
    // ends met at one node leaves none of its own: the segments leaving that
    // node take its stray and its length; a segment shorter than the
    // tolerance from an end to the node it meets takes its stray and its own
    // length. None when no piece of one chord is near. The pieces are filed
    // by the cells of both their ends.
    double Chord(const Point& p, const Point& q) const;

    double moved_;
    std::vector<InnerPoint> inner_;
    bool sorted_ = true;
    std::vector<OneChord> chords_;
    std::unordered_map<Cell, std::vector<std::size_t>, CellHash> cells_;
};

