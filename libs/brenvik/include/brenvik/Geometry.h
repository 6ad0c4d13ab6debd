#pragma once
// The document's model, whatever its kind: a change counter that caches compare
// against, an identifier, and the operations every kind answers. The kinds'
// own operations never tell the document's observers; the ...AndNotify
// wrappers do, once, after an edit that succeeded.

#include <memory>
#include <string>

#include "bv/changecount.h"

struct Point;
struct BoundingBox;
struct CoordFrame;
class json_value;
class CAMGeometry;

namespace bv {
class cl_geometry;
class progress;
} // namespace bv

class CGeometry : public std::enable_shared_from_this<CGeometry> {
public:
    CGeometry();
    // The count is carried over; the counter's id and the uuid are new, so a cache
    // of the source never mistakes the copy for it.
    CGeometry(const CGeometry& other);
    CGeometry& operator=(const CGeometry&) = delete;
    virtual ~CGeometry();

    virtual bool Is2D() const = 0;
    virtual void Transform(const CoordFrame& frame, bool toWorld) = 0;
    virtual std::shared_ptr<CGeometry> Clone() const = 0;
    virtual bool IsPolygonModel() const = 0;
    virtual BoundingBox GetBoundingBox(bool excludeSupports) = 0;
    // The box measured in the frame's coordinates.
    virtual BoundingBox GetBoundingBox(CoordFrame frame, bool excludeSupports) = 0;
    // Null when the work was cancelled.
    virtual std::shared_ptr<bv::cl_geometry> MakeCLGeometry(double toolSize, double pointSize, double lineTolerance,
                                                            std::shared_ptr<bv::progress> progress) = 0;
    virtual std::shared_ptr<CAMGeometry> MakeCAMGeometry() = 0;
    virtual bool IsEmpty() const = 0;
    virtual json_value ToJSON(double scale) = 0;
    virtual bool CalcExtents(Point& min, Point& max) = 0;
    // A refused edit returns false or throws, and leaves the model unchanged.
    virtual bool Translate(const Point& offset) = 0;
    virtual bool RotateX(const Point& centre, double degrees) = 0;
    virtual bool RotateY(const Point& centre, double degrees) = 0;
    virtual bool RotateZ(const Point& centre, double degrees) = 0;
    virtual bool Scale(double sx, double sy, double sz) = 0;

    bool GetExtents(Point& min, Point& max) { return CalcExtents(min, max); }
    // Counts as a change whatever the extents answer.
    bool UpdateExtents();
    int Changed() { return counter.Increment(); }
    // A locked snapshot: equal to the counter until the next change.
    changecount GetChangeCount() const { return changecount(counter, true); }
    std::string GetUUID() const { return uuid; }

    bool TranslateAndNotify(const Point& offset);
    bool RotateXAndNotify(const Point& centre, double degrees);
    bool RotateYAndNotify(const Point& centre, double degrees);
    bool RotateZAndNotify(const Point& centre, double degrees);
    bool ScaleAndNotify(double sx, double sy, double sz);

private:
    changecount counter;
    std::string uuid;
};
