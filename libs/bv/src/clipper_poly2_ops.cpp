// Boolean operations, cleaning, simplification and offsets of clipper_poly2.

#include "bv/clipper_poly2.h"

#include "bv/Point.h"
#include "bv/Polyline.h"
#include "bv/Polyline2d.h"
#include "clipper_poly2_convert.h"

#include <cmath>

using namespace clipper_poly2_detail;

namespace {

// Both sets are filled by the even-odd rule, so input direction does not matter and areas covered
// twice within one set cancel out. The roles matter for a difference, where clip is taken away
// from subject.
ClipperLib::Paths Execute(ClipperLib::ClipType type, const ClipperLib::Paths& subject,
                          const ClipperLib::Paths& clip)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(type, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return solution;
}

clipper_poly2 FromPaths(ClipperLib::Paths&& paths)
{
    clipper_poly2 result;
    result.paths = std::move(paths);
    return result;
}

// A one-path set made from the outline, cleaned and simplified: the pieces that
// LargestPiece and UnitePieces choose from.
template <class Polyline>
clipper_poly2 CleanPiecesOf(const Polyline& outline)
{
    clipper_poly2 pieces = clipper_poly2(outline).Clean();
    pieces.Simplify();
    return pieces;
}

// Areas are compared without sign because holes have negative area, and a tie keeps the earlier
// piece. The chosen path is copied with its direction, so a hole stays a hole.
clipper_poly2 Largest(const clipper_poly2& pieces)
{
    // Also covers the empty set, for which there is no path to pick below.
    if (pieces.Size() <= 1)
        return pieces;
    int best = 0;
    double bestArea = std::fabs(pieces.GetArea(0));
    for (int i = 1; i < pieces.Size(); ++i) {
        const double area = std::fabs(pieces.GetArea(i));
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return clipper_poly2(pieces.paths[best]);
}

// Steps shared by both InsetPolyline forms once the outline is simplified.
ClipperLib::Paths InsetPath(ClipperLib::Path path, double d)
{
    // A positive d shrinks the outline: 0.5 mm becomes a delta of -500 units.
    const double delta = -(d * clipper_poly2::Scale);
    CheckScaled(delta);
    if (path.size() > 2)
        path.push_back(path.front());
    // The outline may have been drawn either way round; from here on it runs as an outer.
    if (!ClipperLib::Orientation(path))
        ClipperLib::ReversePath(path);
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    // Replaces the 0.25 given to the constructor, so chords on rounded corners may stray far less
    // from the true arc than in Offset.
    offset.ArcTolerance = 1.0 / 6000.0;
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offset.Execute(result, delta);
    return result;
}

// Applied to the outline in millimetres before scaling, where it amounts to a third of one integer
// unit.
constexpr double kInsetSimplifyTolerance = 1.0 / 3000.0;

} // namespace

// True when nothing of other remains after this set is taken away, so an empty other is always
// contained.
bool clipper_poly2::Contains(const clipper_poly2& other) const
{
    return other.Difference(*this).IsEmpty();
}

// Needs a shared area: sets that only touch along an edge or at a corner do not intersect.
bool clipper_poly2::Intersects(const clipper_poly2& other) const
{
    return !Intersection(other).IsEmpty();
}

// Compares the covered regions, so the order of paths, their starting points and their directions
// make no difference.
bool clipper_poly2::Equals(const clipper_poly2& other) const
{
    return Xor(other).IsEmpty();
}

clipper_poly2 clipper_poly2::Union(const clipper_poly2& other) const
{
    return FromPaths(Execute(ClipperLib::ctUnion, paths, other.paths));
}

clipper_poly2 clipper_poly2::Intersection(const clipper_poly2& other) const
{
    return FromPaths(Execute(ClipperLib::ctIntersection, paths, other.paths));
}

clipper_poly2 clipper_poly2::Difference(const clipper_poly2& other) const
{
    return FromPaths(Execute(ClipperLib::ctDifference, paths, other.paths));
}

clipper_poly2 clipper_poly2::Xor(const clipper_poly2& other) const
{
    return FromPaths(Execute(ClipperLib::ctXor, paths, other.paths));
}

clipper_poly2 clipper_poly2::Union(const CPolyline& a, const CPolyline& b)
{
    return clipper_poly2(a).Union(clipper_poly2(b));
}

clipper_poly2 clipper_poly2::Union(const CPolyline2d& a, const CPolyline2d& b)
{
    return clipper_poly2(a).Union(clipper_poly2(b));
}

clipper_poly2 clipper_poly2::Intersection(const CPolyline& a, const CPolyline& b)
{
    return clipper_poly2(a).Intersection(clipper_poly2(b));
}

clipper_poly2 clipper_poly2::Intersection(const CPolyline2d& a, const CPolyline2d& b)
{
    return clipper_poly2(a).Intersection(clipper_poly2(b));
}

clipper_poly2 clipper_poly2::Xor(const CPolyline& a, const CPolyline& b)
{
    return clipper_poly2(a).Xor(clipper_poly2(b));
}

clipper_poly2 clipper_poly2::Xor(const CPolyline2d& a, const CPolyline2d& b)
{
    return clipper_poly2(a).Xor(clipper_poly2(b));
}

// The distance is in integer units, about 0.0014 mm, slightly more than the diagonal of one grid
// cell. The result is a new set, whereas the member Simplify changes this one.
clipper_poly2 clipper_poly2::Clean() const
{
    clipper_poly2 result;
    ClipperLib::CleanPolygons(paths, result.paths, 1.415);
    return result;
}

// Resolves self-crossings under the even-odd rule, so a figure eight becomes two separate loops.
// The number and order of paths can change, which makes earlier indices useless.
void clipper_poly2::Simplify()
{
    ClipperLib::Paths simplified;
    ClipperLib::SimplifyPolygons(paths, simplified, ClipperLib::pftEvenOdd);
    paths.swap(simplified);
}

clipper_poly2 clipper_poly2::Simplify(const CPolyline& outline)
{
    clipper_poly2 result(outline);
    result.Simplify();
    return result;
}

clipper_poly2 clipper_poly2::Simplify(const CPolyline2d& outline)
{
    clipper_poly2 result(outline);
    result.Simplify();
    return result;
}

// Relies on direction to tell holes apart, as boolean operations and Simplify leave it. An island
// inside a hole is an outer too and is kept.
clipper_poly2 clipper_poly2::GetOuters() const
{
    clipper_poly2 result;
    CPolyline outline;
    bool hole = false;
    for (int i = 0; i < Size(); ++i) {
        GetPolyline(i, outline, hole);
        if (!hole)
            result.AddPolyline(outline, false);
    }
    return result;
}

// An outline that crosses itself falls into several pieces and only the one with the largest area
// survives; the result is empty if cleaning and simplifying leave nothing.
clipper_poly2 clipper_poly2::LargestPiece(const CPolyline& outline)
{
    return Largest(CleanPiecesOf(outline));
}

clipper_poly2 clipper_poly2::LargestPiece(const CPolyline2d& outline)
{
    return Largest(CleanPiecesOf(outline));
}

clipper_poly2 clipper_poly2::UnitePieces(const CPolyline& outline, double minArea)
{
    clipper_poly2 pieces = CleanPiecesOf(outline);
    // A single piece is returned as it is, without being measured against minArea.
    if (pieces.Size() <= 1)
        return pieces;
    clipper_poly2 result;
    for (const CPolyline2d& piece : pieces) {
        // Made as an outer, so a hole counts as a filled piece.
        clipper_poly2 filled(piece);
        // Square units are brought to square millimetres: 4000000 / (1000 * 1000) is 4, so a
        // minArea of 5 drops the piece.
        if (minArea > filled.GetArea() / (Scale * Scale))
            continue;
        // Pieces are added one at a time because, placed together in one set, a filled hole inside
        // its outer would cancel out under the even-odd rule.
        result = result.Union(filled);
    }
    return result;
}

// Positive d grows the set and negative d shrinks it, the opposite of InsetPolyline.
clipper_poly2 clipper_poly2::Offset(double d) const
{
    // Rounds to a whole unit: 0.0126 mm gives 12.6, then 13.1, then 13. A NaN or huge d passes
    // through floor and is refused by CheckScaled.
    const double delta = std::floor(d * Scale + 0.5);
    CheckScaled(delta);
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    clipper_poly2 result;
    offset.Execute(result.paths, delta);
    return result;
}

std::vector<CPolyline2d> clipper_poly2::ClipPolylines(const CPolyline2d& open) const
{
    ClipperLib::Clipper clipper;
    // The false marks the line as open. Clipper accepts open paths only as subject, and returns
    // them only through a PolyTree, hence the tree below.
    clipper.AddPath(PolylineToPath(open), ClipperLib::ptSubject, false);
    clipper.AddPaths(paths, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    ClipperLib::Paths pieces;
    ClipperLib::OpenPathsFromPolyTree(tree, pieces);
    std::vector<CPolyline2d> result;
    result.reserve(pieces.size());
    for (const ClipperLib::Path& piece : pieces)
        result.push_back(PathToPolyline2d(piece, false));
    return result;
}

// Appends to out without clearing it. A narrow outline may split into several results or vanish,
// and the call returns true in either case.
bool clipper_poly2::InsetPolyline(const CPolyline2d& outline, std::vector<CPolyline2d>& out, double d)
{
    CPolyline2d simplified(outline);
    simplified.Simplify(kInsetSimplifyTolerance);
    for (const ClipperLib::Path& path : InsetPath(ScaledPath2d(simplified), d))
        out.push_back(PathToPolyline2d(path, true));
    return true;
}

bool clipper_poly2::InsetPolyline(const CPolylinef& outline, std::vector<CPolylinef>& out, double d)
{
    CPolylinef simplified(outline);
    simplified.Simplify(kInsetSimplifyTolerance);
    // Taken from the outline as passed in: its lowest height becomes the height of every result,
    // replacing whatever Z the offset points carry.
    const float z = static_cast<float>(outline.GetBoundingBox().GetMin().z);
    for (const ClipperLib::Path& path : InsetPath(ScaledPath3d(simplified), d)) {
        CPolylinef result;
        result.Reserve(static_cast<int>(path.size()) + 1);
        for (const ClipperLib::IntPoint& p : path)
            result.Add(Pointf(static_cast<float>(ToMillimetres(p.X)), static_cast<float>(ToMillimetres(p.Y)),
                              static_cast<float>(ToMillimetres(p.Z))));
        if (result.Size() > 2)
            result.Add(Pointf(result.At(0)));
        result.SetZ(z);
        out.push_back(std::move(result));
    }
    return true;
}

// Follows the sign of InsetPolyline, so a positive d moves the outline inward.
bool OffsetPolyline(const CPolylinef& outline, std::vector<CPolylinef>& out, double d)
{
    return clipper_poly2::InsetPolyline(outline, out, d);
}
