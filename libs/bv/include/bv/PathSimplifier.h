#pragma once
// A path that arrives a point at a time, in single precision, and is thinned
// as CPolyline::SimplifyInChunks thins the same points widened to double:
// each piece of pieceSize points (the whole path when it is shorter, which is
// then CPolyline::Simplify exactly) loses its exact repeats and, when longer
// than 100,000 points, its collinear runs, then goes through
// Ramer-Douglas-Peucker splitting stretch by stretch. A long path is cut into
// its stretches as it arrives, so no more than a few stretches of it are held
// before they are simplified, and the stretches may be simplified on any
// threads while more points arrive.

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
    // Flush (or End) before adding more.
    void Add(const Pointf& p);
    bool PieceFull() const;
    // Ends the piece: what it holds becomes stretches ready to simplify, and
    // the next point starts a new piece.
    void End();

    // Stretches cut and not yet taken.
    std::size_t Ready() const;
    // Simplifies ready stretch i; distinct stretches may be simplified on
    // distinct threads at once, but not while points are added. False once
    // cancelled(done) says so (asked with the part of the stretch whose
    // fate is known).
    bool SimplifyReady(std::size_t i, const std::function<bool(double)>& cancelled);
    // Appends the points kept of the simplified stretches, in order, up to
    // the first one not simplified, and forgets them.
    void TakeSimplified(std::vector<Pointf>& out);

    // Ends the piece, simplifies everything held, appends what stays to out
    // and starts a new piece. False, with nothing appended, once
    // cancelled(done) says so; it is asked as often as a CPolyline's
    // simplification polls its progress (from any worker), with the part of
    // the points whose fate is known.
    bool Flush(std::vector<Pointf>& out, const std::function<bool(double)>& cancelled);

    // Points received since the last End, and whether there are none.
    std::size_t PieceCount() const { return received_; }
    bool Empty() const { return received_ == 0; }
    // What is held now.
    std::size_t HeldBytes() const;

private:
    struct Held;
    struct Stretch;
    void Store(const Point& p);
    void CutStretches();
    void StartThinning();

    double tolerance_;
    std::size_t pieceSize_;
    std::size_t received_ = 0;
    std::unique_ptr<Held> held_;
    std::vector<Stretch> ready_;
};

} // namespace bv
