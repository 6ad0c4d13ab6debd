#pragma once
// Puts the separate cutting paths of a generator into one toolpath. Paths are
// placed greedily: the next one is the pending path whose start lies nearest
// (in 3-D) to the end of one of the most recently placed chains, and the link
// methods, tried in order, decide whether the two are joined with the tool
// down. A path no method joins starts a chain of its own, written as a rapid
// above its start, a plunge, its moves and a retract.
//
// Use: add the link methods; add every path in generation order; optionally
// Link between groups; Output into the operation's moves; Clear before the
// next group. One linker serves one thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "bv/Point.h"
#include "camlib/LinkMethods.h"
#include "camlib/Moves.h"

class CPolyline;
namespace bv {
class progress;
}

class PathLinker {
public:
    struct Entry {
        Point start;
        Point end;
        MoveList moves;
    };

    // How many of the most recently placed chains may be extended: keeps each
    // placement's search bounded when chains multiply.
    std::int64_t lookBack = 15;
    // When set, Link and Output stop at its cancel, between two placements:
    // linking a fine raster takes seconds. Output then writes nothing.
    bv::progress* cancel = nullptr;
    // When set, stepped once for each placement.
    bv::progress* steps = nullptr;

    // The first method added is tried first.
    void AddLinkMethod(std::shared_ptr<link_method> method);
    // The polyline as one multi-point feed; an empty polyline adds nothing.
    void AddPath(const CPolyline& path);
    // The points as one multi-point feed, taken over; none adds nothing.
    void AddPath(std::vector<Pointf>&& points);
    // The moves (shared, not copied) between the given ends.
    void AddPath(const MoveList& moves, const Point& start, const Point& end);
    // Places every pending path.
    void Link();
    // Finishes the linking (a second greedy pass joins chains whose ends
    // meet) and appends the toolpath to moves. Called again without new
    // paths, it writes the same chains again.
    void Output(MoveList& moves, int unused = 0);
    // Forgets every path and chain; the methods stay.
    void Clear();

    const std::vector<Entry>& GetPending() const { return pending; }
    const std::vector<Entry>& GetLinked() const { return linked; }

private:
    void Place(std::size_t chain, std::size_t path);
    bool Cancelled() const;

    std::vector<std::shared_ptr<link_method>> methods;
    std::vector<Entry> pending;
    std::vector<Entry> linked;
    bool isLinked = false;
};

// Replaces runs of a path's points that lie on circular arcs (in XY, at one
// height) by arc moves before the path goes to the linker; the rest becomes
// straight feeds simplified at a fraction of lineTolerance. Arcs are fitted
// within arcTolerance, with radii and lengths in proportion to the cutter's.
class ArcFitPathAdder {
public:
    ArcFitPathAdder(double lineTolerance, double arcTolerance, double epsilon, double cutterRadius,
                    PathLinker* linker)
        : lineTolerance(lineTolerance), arcTolerance(arcTolerance), epsilon(epsilon), cutterRadius(cutterRadius),
          linker(linker)
    {
    }
    void SetEnabled(int on) { enabled = on != 0; }
    // Fitting on: nothing for fewer than 2 points. Fitting off: the path as it is.
    void Add(const CPolyline& path);

    double lineTolerance;
    double arcTolerance;
    double epsilon;  // largest height range of an arc's points
    double cutterRadius;
    PathLinker* linker;
    bool enabled = true;
};

void AddArcFittedPath(const CPolyline& path, double lineTolerance, double arcTolerance, double epsilon,
                      double cutterRadius, PathLinker* linker);
