#pragma once
// A path that arrives a point at a time, in single precision, and is thinned
// as CPolyline::SimplifyInChunks thins the same points widened to double:
// each piece of pieceSize points (the whole path when it is shorter, which is
// then CPolyline::Simplify exactly) loses its exact repeats and, when longer
// than 100,000 points, its collinear runs, then goes through
// Ramer-Douglas-Peucker splitting. Meanwhile the path costs 12 bytes a point
// after the collinear runs are gone, where a CPolyline costs 24 before.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "bv/Point.h"

namespace bv {

class PathSimplifier {
public:
    // pieceSize 0 keeps the whole path as one piece.
    PathSimplifier(double tolerance, std::size_t pieceSize);
    ~PathSimplifier();
    PathSimplifier(PathSimplifier&&) noexcept;
    PathSimplifier& operator=(PathSimplifier&&) noexcept;

    // Appends a point. When a piece is full, the caller hands it on with
    // Flush before adding more.
    void Add(const Pointf& p);
    bool PieceFull() const;
    // Simplifies the points held (the piece so far), appends what stays to
    // out and starts a new piece. False, with nothing appended, once
    // cancelled(done) says so; it is asked as often as a CPolyline's
    // simplification polls its progress (from any worker), with the part of
    // the points whose fate is known.
    bool Flush(std::vector<Pointf>& out, const std::function<bool(double)>& cancelled);

    // Points received since the last Flush, and whether there are none.
    std::size_t PieceCount() const { return received_; }
    bool Empty() const { return received_ == 0; }
    // What is held now.
    std::size_t HeldBytes() const;

private:
    struct Held;
    void Store(const Point& p);
    void StartThinning();

    double tolerance_;
    std::size_t pieceSize_;
    std::size_t received_ = 0;
    std::unique_ptr<Held> held_;
};

} // namespace bv
