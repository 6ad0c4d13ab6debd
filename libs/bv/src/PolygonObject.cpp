/*
 * Stores a triangle mesh with its open and closed polylines, an edge list derived from those
 * polylines, and a cached bounding box. Transform first runs CheckModel over the faces, then moves
 * faces, polylines and old edges and rebuilds the edge list; Scale changes the points in place and
 * needs no rebuild. The placement stays apart from the stored corners until ApplyPlacement writes
 * it into them. Code that moves corners has to refresh the bounds afterwards, because the
 * placement's matrix is worked out from them.
 */
#include "bv/PolygonObject.h"

#include <cmath>
#include <utility>

#include <glm/glm.hpp>

#include "InternalCheck.h"
#include "bv/FaceAtFloatPrecision.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/PollEvery.h"
#include "bv/progress.h"

namespace {

// The points or face corners taken between two looks at the Cancel.
constexpr std::size_t kObjectPointsPerPoll = std::size_t(1) << 18;

// Makes one edge per polyline, closed ones first, without joining open chains as BuildEdges does.
std::shared_ptr<bvPolygonObject::EdgeList> EdgesOf(const std::vector<CPolylinef>& closed,
                                                   const std::vector<CPolylinef>& open, bv::progress* progress)
{
    auto list = std::make_shared<bvPolygonObject::EdgeList>();
    list->reserve(closed.size() + open.size());
    bv::detail::PollEvery every([progress] { if (progress) progress->CheckCancel(); }, kObjectPointsPerPoll);
    for (const auto* lines : {&closed, &open})
        for (const CPolylinef& line : *lines) {
            // The extra one lets lines without points count towards the next look too.
            every.Done(static_cast<std::size_t>(line.Size()) + 1);
            list->emplace_back(line);
        }
    return list;
}

BoundingBox BoundsOf(const std::vector<CFace2>& triangles, bv::progress* progress)
{
    BoundingBox bounds;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        // The look comes at the last index of each block, first at 262143, so a smaller mesh is
        // boxed without one.
        if (progress && i % kObjectPointsPerPoll == kObjectPointsPerPoll - 1)
            progress->CheckCancel();
        for (const Pointf& p : triangles[i].v)
            bounds.Extend(Point(p));
    }
    return bounds;
}

// The 1 in the fourth place lets the matrix's translation act on the point. The result's own
// fourth component is dropped without a division, so the matrix has to be affine.
Pointf MapThrough(const glm::mat4& m, const Pointf& p)
{
    const glm::vec4 q = m * glm::vec4(p.x, p.y, p.z, 1.0f);
    return Pointf(q.x, q.y, q.z);
}

// A zero or non-finite normal gives the corners no direction to disagree with.
bool HasDirection(const Pointf& n)
{
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) && (n.x != 0 || n.y != 0 || n.z != 0);
}

} // namespace

// The list starts empty but not null, which an unforced BuildEdges takes as already built.
bvPolygonObject::bvPolygonObject(int kind) : edges(std::make_shared<EdgeList>()), kind(kind) {}

bvPolygonObject::bvPolygonObject(int kind, std::vector<CFace2> faces)
    : edges(std::make_shared<EdgeList>()), triangles(std::move(faces)), kind(kind)
{
    RecomputeBounds();
}

bvPolygonObject::bvPolygonObject(int kind, std::vector<CFace2> faces, std::vector<CPolylinef> open,
                                 std::vector<CPolylinef> closed, bv::progress* progress)
    : triangles(std::move(faces)), closedPolylines(std::move(closed)), openPolylines(std::move(open)), kind(kind)
{
    // Reads the members, not the parameters, whose contents have been moved away by now.
    edges = EdgesOf(closedPolylines, openPolylines, progress);
    bounds = BoundsOf(triangles, progress);
}

// The edge list is copied, not shared, because Transform and Scale move edge points in place and
// would otherwise move the other object's edges as well. A missing list becomes an empty one.
bvPolygonObject::bvPolygonObject(const bvPolygonObject& other)
    : edges(std::make_shared<EdgeList>(other.edges ? *other.edges : EdgeList())),
      triangles(other.triangles),
      closedPolylines(other.closedPolylines),
      openPolylines(other.openPolylines),
      revision(other.revision),
      kind(other.kind),
      name(other.name),
      bounds(other.bounds),
      placement(other.placement)
{
}

std::shared_ptr<bvPolygonObject> MakePolygonObject(int kind) { return std::make_shared<bvPolygonObject>(kind); }

std::shared_ptr<bvPolygonObject> MakePolygonObject(int kind, std::vector<CFace2> triangles)
{
    return std::make_shared<bvPolygonObject>(kind, std::move(triangles));
}

std::shared_ptr<bvPolygonObject> MakePolygonObject(int kind, std::vector<CFace2> triangles,
                                                   std::vector<CPolylinef> open, std::vector<CPolylinef> closed,
                                                   bv::progress* progress)
{
    return std::make_shared<bvPolygonObject>(kind, std::move(triangles), std::move(open), std::move(closed),
                                             progress);
}

std::shared_ptr<bvPolygonObject> MakePolygonObject(const bvPolygonObject& other)
{
    return std::make_shared<bvPolygonObject>(other);
}

void bvPolygonObject::GetTriangleVertices(int i, Pointf& p0, Pointf& p1, Pointf& p2) const
{
    GetTriangle(i).GetVertices(p0, p1, p2);
}

// The lowest bit of kind carries the highlight, but only for kinds 0 to 3: 2 becomes 3 when
// switched on and 3 goes back to 2. Other kinds are left alone, as their low bit does not mean
// this.
void bvPolygonObject::SetHighlighted(bool on)
{
    if (on && (kind == 0 || kind == 2))
        kind |= 1;
    else if (!on && (kind == 1 || kind == 3))
        kind &= ~1;
}

// The same scheme with the second bit: 1 becomes 3 when switched on, and 3 goes back to 1, so the
// highlight survives.
void bvPolygonObject::SetSelected(bool on)
{
    if (on && (kind == 0 || kind == 1))
        kind |= 2;
    else if (!on && (kind == 2 || kind == 3))
        kind &= ~2;
}

// Not const, since a box that is not valid, as after Clear, is worked out here on demand.
BoundingBox bvPolygonObject::GetBounds()
{
    if (!bounds.IsValid())
        RecomputeBounds();
    return bounds;
}

// Boxes the stored corners as seen from the frame; neither the placement nor the polylines take
// part.
BoundingBox bvPolygonObject::GetBoundsInFrame(const CoordFrame& frame) const
{
    // As the frame's InverseTransform, with its inverse made once rather than
    // for every corner of millions of triangles.
    const Matrix3x3 inverse = frame.GetAxes().Inverse(0.0);
    BoundingBox box;
    for (const CFace2& f : triangles)
        for (const Pointf& p : f.v)
            box.Extend(MultiplyRowVector(Point(p) - frame.GetOrigin(), inverse));
    return box;
}

// Each placed corner is boxed by itself: turning the stored box and boxing its corners could give
// a larger box than the mesh fills.
BoundingBox bvPolygonObject::GetTransformedBounds()
{
    const glm::mat4 m = placement.GetMatrix(GetBounds());
    BoundingBox box;
    for (const CFace2& f : triangles)
        for (const Pointf& p : f.v)
            box.Extend(Point(MapThrough(m, p)));
    return box;
}

// Hands out the object's own list, so changes made through it show in the object. When there is
// none, the caller gets a new empty list that the object does not keep.
std::shared_ptr<bvPolygonObject::EdgeList> bvPolygonObject::GetEdges() const
{
    return edges ? edges : std::make_shared<EdgeList>();
}

// Adds copies behind whatever out already holds. False means there is no list at all; an empty
// list still answers true.
bool bvPolygonObject::AppendEdgePolylines(std::vector<CPolylinef>& out) const
{
    if (!edges)
        return false;
    out.reserve(out.size() + edges->size());
    for (const PolygonEdge& e : *edges)
        out.push_back(e.polyline);
    return true;
}

std::shared_ptr<bvIndexedPolygonObject> bvPolygonObject::ToIndexed() const
{
    return BuildIndexedPolygonObject(triangles, kind != kPolygonPart);
}

// An estimate: a flat 48 bytes for each triangle in use, not for the vector's capacity, plus what
// the edges' polylines report.
std::size_t bvPolygonObject::GetMemorySize() const
{
    std::size_t size = sizeof(*this) + 48 * triangles.size();
    if (edges)
        for (const PolygonEdge& e : *edges)
            size += e.polyline.GetMemorySize();
    return size;
}

// Stops at the first triangle for which f answers false; an empty mesh answers true.
bool bvPolygonObject::ForEachTriangle(const std::function<bool(const CFace2&)>& f) const
{
    for (const CFace2& t : triangles)
        if (!f(t))
            return false;
    return true;
}

void bvPolygonObject::ForEachPlacedTriangle(
    const std::function<void(const Pointf&, const Pointf&, const Pointf&, const Pointf&)>& f)
{
    const glm::mat4 m = placement.GetMatrix(GetBounds());
    for (const CFace2& t : triangles) {
        // The 0 in the fourth place keeps the translation out of the normal. The length is not set
        // back to one, so a scale in the placement shows in it.
        const glm::vec4 n = m * glm::vec4(t.normal.x, t.normal.y, t.normal.z, 0.0f);
        f(MapThrough(m, t.v[0]), MapThrough(m, t.v[1]), MapThrough(m, t.v[2]), Pointf(n.x, n.y, n.z));
    }
}

// Finds the hits furthest apart along the direction from a to b, whatever order the triangles are
// stored in. A single hit is both first and last; without a hit, or when a and b coincide, both
// outputs stay untouched.
bool bvPolygonObject::IntersectLine(const Point& a, const Point& b, Point& first, Point& last) const
{
    const Point ab = b - a;
    const double length2 = ab.LengthSquared();
    if (length2 <= 0)
        return false;
    bool hit = false;
    double tFirst = 0, tLast = 0;
    for (const CFace2& f : triangles) {
        Point x;
        if (!IntersectLineTriangle(f.v[0], f.v[1], f.v[2], a, b, x))
            continue;
        // The hit's place along the line, 0 at a and 1 at b: with a at the origin, b at (10,0,0)
        // and x at (4,0,0) it is 40 / 100 = 0.4.
        const double t = (x - a).Dot(ab) / length2;
        if (!hit || t < tFirst) {
            tFirst = t;
            first = x;
        }
        if (!hit || t > tLast) {
            tLast = t;
            last = x;
        }
        hit = true;
    }
    return hit;
}

void bvPolygonObject::RecomputeBounds() { bounds = BoundsOf(triangles, nullptr); }

// Drops collapsed faces, settles the corner order and normals of the rest, and sees that an edge
// list exists. It answers false only when there were no triangles to begin with, not when all of
// them were dropped.
bool bvPolygonObject::CheckModel()
{
    if (triangles.empty())
        return false;
    bool erased = false;
    std::size_t kept = 0;
    // Taken once before the loop, so that every face is judged by the same floor while the vector
    // is being rewritten.
    const WeldFloor floor = WeldFloorOf(triangles);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        CFace2 f = triangles[i];
        // Only a face two of whose corners are one at the precision of their
        // floats goes, as the file's weld dropped them: a tolerance in
        // millimetres took most faces of a part drawn in metres.
        if (RepeatsACorner(f, floor)) {
            erased = true;
            continue;
        }
        // A face whose corners lie on one line has no side to order them by
        // and is kept as it is. A face whose normal gives no side (none, or
        // one along the face) faces the way its corners turn: testing the
        // order against it would turn the face inside out.
        if (HasArea(f)) {
            // The reversed order is tried on a copy, as swapping two corners turns the face over;
            // it replaces the stored order only if CheckOrder accepts it against the stored
            // normal.
            CFace2 turned = f;
            std::swap(turned.v[0], turned.v[1]);
            if (HasDirection(f.normal) && turned.CheckOrder())
                f = turned;
            // Made from the order just settled, so the stored normal serves only to choose the
            // side.
            f.ComputeNormal();
        }
        // Since kept never passes i, no unread face is overwritten: with face 1 of three dropped,
        // face 2 goes to slot 1 and the resize leaves two.
        triangles[kept++] = f;
    }
    triangles.resize(kept);
    // Turning a face moves no corner, so the bounds need a refresh only when faces were dropped.
    if (erased) {
        ++revision;
        RecomputeBounds();
    }
    // With no face dropped, this builds only where the list is missing, as after Clear or Merge.
    BuildEdges(erased);
    return true;
}

// Covers the stored polylines only. The edges hold copies of their points, so callers move those
// separately.
void bvPolygonObject::MapAllPolylines(const std::function<Pointf(const Pointf&)>& map)
{
    for (auto* list : {&openPolylines, &closedPolylines})
        for (CPolylinef& line : *list)
            for (Pointf& p : line.points)
                p = map(p);
}

// Moves the mesh out of the frame, or into it when toWorld is false. The mesh must not be empty,
// because CheckModel's false answer counts as a failed internal check.
void bvPolygonObject::Transform(const CoordFrame& frame, bool toWorld, bv::progress* progress)
{
    if (!CheckModel())
        InternalCheckFailed("CheckModel()", __FILE__, __LINE__);
    // Millions of triangles take a good part of a second.
    constexpr std::size_t kTrianglesPerPoll = std::size_t(1) << 16;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        if (progress && i % kTrianglesPerPoll == 0)
            progress->CheckCancel();
        triangles[i].Transform(frame, toWorld);
    }
    const auto map = [&](const Pointf& p) { return toWorld ? frame.Transform(p) : frame.InverseTransform(p); };
    MapAllPolylines(map);
    // The edges are rebuilt from the moved polylines; moving the old ones too
    // lets the rebuild recognise them and keep their uuids.
    if (edges)
        for (PolygonEdge& e : *edges)
            for (Pointf& p : e.polyline.points)
                p = map(p);
    ++revision;
    // Forced, because CheckModel has left a list in place and an unforced build would return at
    // once.
    BuildEdges(true, progress);
    RecomputeBounds();
}

void bvPolygonObject::Scale(double sx, double sy, double sz)
{
    // Edges and polylines stay on the corners they run along only when their
    // points are scaled as the corners are: a reopened job finds its edges on
    // the corners.
    const auto scaled = [sx, sy, sz](const Pointf& p) {
        // Multiplied in double and rounded to float once, the same way for corners and edges, so
        // points that were equal before stay equal.
        return Pointf(float(p.x * sx), float(p.y * sy), float(p.z * sz));
    };
    for (CFace2& f : triangles)
        for (Pointf& p : f.v)
            p = scaled(p);
    // The edges are scaled where they are, not rebuilt, and so keep their uuids.
    if (edges)
        for (PolygonEdge& e : *edges)
            for (Pointf& p : e.polyline.points)
                p = scaled(p);
    MapAllPolylines(scaled);
    ++revision;
    RecomputeBounds();
}

void bvPolygonObject::Rotate(const Point& axis, double degrees, bv::progress* progress)
{
    CoordFrame frame;
    frame.SetRotation(axis, degrees * M_PI / 180.0);
    Transform(frame, true, progress);
    // Transform has already raised the revision, so one turn adds two, or three when CheckModel
    // drops faces. Compare revisions for a difference, not to count edits.
    ++revision;
}

void bvPolygonObject::RotateX(double degrees, bv::progress* progress) { Rotate(Point(1, 0, 0), degrees, progress); }
void bvPolygonObject::RotateY(double degrees, bv::progress* progress) { Rotate(Point(0, 1, 0), degrees, progress); }
void bvPolygonObject::RotateZ(double degrees, bv::progress* progress) { Rotate(Point(0, 0, 1), degrees, progress); }

// A move is a Transform by a frame with only its origin set, so the faces are checked and the
// edges rebuilt here too.
void bvPolygonObject::Translate(double dx, double dy, double dz, bv::progress* progress)
{
    CoordFrame frame;
    frame.SetOrigin(Point(dx, dy, dz));
    Transform(frame, true, progress);
    ++revision;
}

void bvPolygonObject::ApplyPlacement()
{
    // Has to come before the placement is reset and before any corner moves, since the matrix
    // depends on both the placement and the old bounds.
    const glm::mat4 m = placement.GetMatrix(GetBounds());
    placement = ObjectTransform();
    ++revision;
    for (CFace2& f : triangles) {
        f.v[0] = MapThrough(m, f.v[0]);
        f.v[1] = MapThrough(m, f.v[1]);
        f.v[2] = MapThrough(m, f.v[2]);
        // In double precision: the float product could turn a sliver's
        // normal over, and the next check would then turn the sliver inside out.
        Point n = ExactEdgeCross(f);
        // A cross product of no length leaves a zero normal, which HasDirection later reads as
        // giving no side.
        if (!n.Normalize())
            n = Point(0, 0, 0);
        f.normal = Pointf(n);
    }
    MapAllPolylines([&](const Pointf& p) { return MapThrough(m, p); });
    // Moved through the same matrix as the corners, the edges stay on them and keep their uuids
    // without a rebuild.
    if (edges)
        for (PolygonEdge& e : *edges)
            for (Pointf& p : e.polyline.points)
                p = MapThrough(m, p);
    RecomputeBounds();
}

void bvPolygonObject::Clear()
{
    triangles.clear();
    bounds.Reset();
    // Letting go of the list, not emptying it, leaves it whole for anyone still holding it from
    // GetEdges.
    edges.reset();
    ++revision;
}

void bvPolygonObject::Merge(const bvPolygonObject& other)
{
    triangles.insert(triangles.end(), other.triangles.begin(), other.triangles.end());
    openPolylines.insert(openPolylines.end(), other.openPolylines.begin(), other.openPolylines.end());
    closedPolylines.insert(closedPolylines.end(), other.closedPolylines.begin(), other.closedPolylines.end());
    // Neither old list covers the joined polylines. With none left to match against, the next
    // BuildEdges gives its edges new uuids.
    edges.reset();
    ++revision;
    RecomputeBounds();
}

// Works on a full copy and leaves this object as it is. Scale does not run CheckModel, so an empty
// mesh can be copied this way.
std::shared_ptr<bvPolygonObject> bvPolygonObject::CopyScaled(double sx, double sy, double sz) const
{
    auto copy = MakePolygonObject(*this);
    copy->Scale(sx, sy, sz);
    return copy;
}

// The copy is turned through Transform, so unlike CopyScaled this needs at least one triangle, and
// collapsed faces are missing from the copy.
std::shared_ptr<bvPolygonObject> bvPolygonObject::CopyRotatedX(double degrees) const
{
    auto copy = MakePolygonObject(*this);
    copy->RotateX(degrees);
    return copy;
}

std::shared_ptr<bvPolygonObject> bvPolygonObject::CopyRotatedY(double degrees) const
{
    auto copy = MakePolygonObject(*this);
    copy->RotateY(degrees);
    return copy;
}

std::shared_ptr<bvPolygonObject> bvPolygonObject::CopyRotatedZ(double degrees) const
{
    auto copy = MakePolygonObject(*this);
    copy->RotateZ(degrees);
    return copy;
}

// Like the turned copies this runs through Transform; the copied edges are moved along, which lets
// the rebuild hand their uuids on.
std::shared_ptr<bvPolygonObject> bvPolygonObject::CopyTranslated(double dx, double dy, double dz) const
{
    auto copy = MakePolygonObject(*this);
    copy->Translate(dx, dy, dz);
    return copy;
}
