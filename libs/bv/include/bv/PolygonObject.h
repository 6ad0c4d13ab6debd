#pragma once

#include <cstddef>
#include <cstdint>
// One part of a polygon model: the triangles as read (each with its own
// corners and normal), the feature-edge polylines found on them, an edge list
// with identifiers for display and picking, a kind, a name, a cached box and a
// placement not yet applied.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Matrix.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"

class json_value;
struct json_deferred;
class json_face_lists;
class bvIndexedPolygonObject;
namespace bv {
class progress;
}

// A feature edge that a 2-D operation can pick. Operations store the uuid, so
// it is kept across rebuilds wherever the edge itself is unchanged.
struct PolygonEdge {
    CPolylinef polyline;
    std::string uuid;

    PolygonEdge();
    explicit PolygonEdge(const CPolylinef& line);
};

// Kind codes.
enum : int {
    kPolygonPart = 0,
    kPolygonHighlighted = 1,  // bit 0, only while the arrange command runs
    kPolygonSelected = 2,     // bit 1, likewise
    kPolygonSupport = 4,
    kPolygonCap = 5,
};

// Process-wide settings of the edge finder.
double GetEdgeAngle();
void SetEdgeAngle(double degrees);
bool GetShowEdges();
void SetShowEdges(bool show);
int GetEdgeTriangleLimit();
void SetEdgeTriangleLimit(int limit);

// An object of more faces than this writes them flat, twelve numbers a face,
// instead of as four point objects. A face takes some 296 bytes of a job's text
// as point objects: two million of them (0.6 GB) beside the largest edge and
// pick lists a job holds (some 0.9 GB) stay within a job file's 2 GiB, while
// the largest model the mesh readers give (ten million faces) fits only flat.
// Every smaller model keeps the point form that every job file has had.
std::size_t GetMostFacesWrittenAsPoints();
void SetMostFacesWrittenAsPoints(std::size_t most);

// A fresh edge identifier: 64 lower-case hexadecimal digits.
std::string MakeEdgeUUID();

class bvPolygonObject {
public:
    using EdgeList = std::vector<PolygonEdge>;

    explicit bvPolygonObject(int kind = kPolygonPart);
    bvPolygonObject(int kind, std::vector<CFace2> triangles);
    // With a progress, its cancel is polled as the edges are made and the
    // bounds found (millions of points and faces; bv::progress_exception).
    bvPolygonObject(int kind, std::vector<CFace2> triangles, std::vector<CPolylinef> open,
                    std::vector<CPolylinef> closed, bv::progress* progress = nullptr);
    bvPolygonObject(const bvPolygonObject& other);
    bvPolygonObject& operator=(const bvPolygonObject&) = delete;
    virtual ~bvPolygonObject() = default;

    // Queries
    std::size_t GetTriangleCount() const { return triangles.size(); }
    CFace2& GetTriangle(int i) { return triangles[static_cast<std::size_t>(i)]; }
    const CFace2& GetTriangle(int i) const { return triangles[static_cast<std::size_t>(i)]; }
    void GetTriangleVertices(int i, Pointf& p0, Pointf& p1, Pointf& p2) const;
    Pointf GetTriangleNormal(int i) const { return GetTriangle(i).normal; }
    std::vector<CFace2> GetTriangles() const { return triangles; }
    const std::vector<CFace2>& Triangles() const { return triangles; }
    bool IsEmpty() const { return triangles.empty(); }
    int GetKind() const { return kind; }
    void SetKind(int k) { kind = k; }
    bool IsSupport() const { return kind == kPolygonSupport; }
    void SetSupport(bool support) { kind = support ? kPolygonSupport : kPolygonPart; }
    bool IsHighlighted() const { return kind == 1 || kind == 3; }
    void SetHighlighted(bool on);
    bool IsSelected() const { return kind == 2 || kind == 3; }
    void SetSelected(bool on);
    const std::wstring& GetName() const { return name; }
    void SetName(const std::wstring& n) { name = n; }
    int GetRevision() const { return revision; }
    BoundingBox GetBounds();
    BoundingBox GetBoundsInFrame(const CoordFrame& frame) const;
    BoundingBox GetTransformedBounds();
    ObjectTransform GetObjectTransform() const { return placement; }
    void SetObjectTransform(const ObjectTransform& t) { placement = t; }
    std::shared_ptr<EdgeList> GetEdges() const;
    bool AppendEdgePolylines(std::vector<CPolylinef>& out) const;
    std::vector<CPolylinef> GetClosedPolylines() const { return closedPolylines; }
    std::vector<CPolylinef> GetOpenPolylines() const { return openPolylines; }
    std::shared_ptr<bvIndexedPolygonObject> ToIndexed() const;
    std::size_t GetMemorySize() const;
    bool ForEachTriangle(const std::function<bool(const CFace2&)>& f) const;
    void ForEachPlacedTriangle(
        const std::function<void(const Pointf&, const Pointf&, const Pointf&, const Pointf&)>& f);
    // The line through a and b against every triangle: the hits nearest to and
    // farthest from a along the line (a negative side counts as nearer).
    bool IntersectLine(const Point& a, const Point& b, Point& first, Point& last) const;

    // Edits
    // With a progress, its cancel is polled as the triangles are moved and
    // the edges rebuilt (bv::progress_exception, the object left part moved).
    void Transform(const CoordFrame& frame, bool toWorld, bv::progress* progress = nullptr);
    bool CheckModel();
    void Scale(double sx, double sy, double sz);
    void RotateX(double degrees, bv::progress* progress = nullptr);
    void RotateY(double degrees, bv::progress* progress = nullptr);
    void RotateZ(double degrees, bv::progress* progress = nullptr);
    void Translate(double dx, double dy, double dz, bv::progress* progress = nullptr);
    void ApplyPlacement();
    // Polls the progress's cancel (bv::progress_exception, the edge list left
    // as it was); its fraction is the caller's.
    void BuildEdges(bool force, bv::progress* progress = nullptr);
    void RecomputeBounds();
    void Clear();
    void Merge(const bvPolygonObject& other);

    std::shared_ptr<bvPolygonObject> CopyScaled(double sx, double sy, double sz) const;
    std::shared_ptr<bvPolygonObject> CopyRotatedX(double degrees) const;
    std::shared_ptr<bvPolygonObject> CopyRotatedY(double degrees) const;
    std::shared_ptr<bvPolygonObject> CopyRotatedZ(double degrees) const;
    std::shared_ptr<bvPolygonObject> CopyTranslated(double dx, double dy, double dz) const;

    friend bool JsonArchive(json_value& value, int mode, bvPolygonObject& object, json_deferred* deferred,
                            json_face_lists* faces, bv::progress* progress);

private:
    void Rotate(const Point& axis, double degrees, bv::progress* progress);
    void MapAllPolylines(const std::function<Pointf(const Pointf&)>& map);

    std::shared_ptr<EdgeList> edges;
    std::vector<CFace2> triangles;
    std::vector<CPolylinef> closedPolylines;
    std::vector<CPolylinef> openPolylines;
    int revision = 0;
    int kind = kPolygonPart;
    std::wstring name;
    BoundingBox bounds;
    ObjectTransform placement;
};

std::shared_ptr<bvPolygonObject> MakePolygonObject(int kind);
std::shared_ptr<bvPolygonObject> MakePolygonObject(int kind, std::vector<CFace2> triangles);
std::shared_ptr<bvPolygonObject> MakePolygonObject(int kind, std::vector<CFace2> triangles,
                                                   std::vector<CPolylinef> open, std::vector<CPolylinef> closed,
                                                   bv::progress* progress = nullptr);
std::shared_ptr<bvPolygonObject> MakePolygonObject(const bvPolygonObject& other);

// Joins chains that meet end to end (ends welded within 0.0005, or sixteen
// units in the last place of the chains' largest coordinate if less), each
// shared point taken once; those that close move to loops, each split where
// it passes a point twice (AddSimpleLoops); the rest stay in chains,
// simplified. Polls the progress's cancel.
// `pairOf`, when given, names the pair a chain end (its point and the
// chain's next point from it) belongs to, or 0: an end of a pair is joined
// with the other end of its pair alone.
using ChainEndPair = std::function<std::int64_t(const Pointf& end, const Pointf& next)>;
void JoinEdgeChains(std::vector<CPolylinef>& chains, std::vector<CPolylinef>& loops,
                    bv::progress* progress = nullptr, const ChainEndPair& pairOf = {});

// Adds the closed walk to loops as simple loops: wherever it passes a point
// twice it is split there into two loops, so that outlines touching at a
// point stay loops of their own and no loop repeats a point (but its closing
// one). A stretch that only goes out and comes back the same way is dropped.
void AddSimpleLoops(CPolylinef loop, std::vector<CPolylinef>& loops);

// Gives each edge of fresh the uuid of an edge of old with the same shape
// (same point count, every vertex within tolerance of the other polyline).
// Each old uuid is given at most once.
void CarryEdgeUUIDs(const std::vector<PolygonEdge>& old, std::vector<PolygonEdge>& fresh, double tolerance,
                    bv::progress* progress = nullptr);

// The job-file form. Writing an empty pointer yields false; reading into one
// first creates a plain part. A write given `deferred` leaves the triangle
// list empty in the tree and adds a writer for its text there instead; the
// object must then outlive the writing of the text. A read given `faces` takes
// the triangle list the parse read for it there, if any, in place of the tree's.
// A read polls the progress's cancel while it builds the edges.
bool JsonArchive(json_value& value, int mode, bvPolygonObject& object, json_deferred* deferred = nullptr,
                 json_face_lists* faces = nullptr, bv::progress* progress = nullptr);
bool JsonArchive(json_value& value, int mode, std::shared_ptr<bvPolygonObject>& object,
                 json_deferred* deferred = nullptr, json_face_lists* faces = nullptr,
                 bv::progress* progress = nullptr);
