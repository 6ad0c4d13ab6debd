#pragma once
// The machinery shared by the two zig-zag clearings: outline and pass lists of
// linked points, the crossings of a pass with an outline, the order of the
// points and the walk that joins pass pieces along the boundary into paths.
// Internal to the library (and its tests).

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Point.h"
#include "bv/Polyline.h"

namespace bv {
class progress;
}

namespace cam {

struct path_point;
using PathPointList = std::list<std::shared_ptr<path_point>>;

// One point of a working list. Each point is owned by its list alone; the twin
// of a crossing is reached through a plain pointer and the twin's own position.
struct path_point {
    Point pt;
    int32_t index = 0;
    double param = 0.0;
    PathPointList* owner = nullptr;
    path_point* partner = nullptr;
    PathPointList::iterator self{};
    bool crossing = false;
    bool visited = false;
    bool onPass = false;
    bool passForward = false;
    bool island = false;

    explicit path_point(const Point& p) : pt(p) {}
    path_point(const Point& p, double param_) : pt(p), param(param_), crossing(true) {}
};

struct PathPointLess {
    bool operator()(const std::shared_ptr<path_point>& a, const std::shared_ptr<path_point>& b) const
    {
        if (a->index != b->index)
            return a->index < b->index;
        return a->param < b->param;
    }
};

// std::list::sort is stable, which the order of equal crossings relies on.
inline void SortPoints(PathPointList& list) { list.sort(PathPointLess()); }

// The line of one pass. c is the coordinate across the line (y when horizontal),
// c' the one along it.
struct ScanLine {
    bool horizontal = true;
    double tolerance = 0.0;
    Point start;
    Point end;

    double Across(const Point& p) const { return horizontal ? p.y : p.x; }
    double Along(const Point& p) const { return horizontal ? p.x : p.y; }

    double Distance(const Point& p) const { return Across(p) - Across(start); }
    bool OnLine(const Point& p) const;
    double Param(const Point& p) const { return (Along(p) - Along(start)) / (Along(end) - Along(start)); }
    bool Crosses(const Point& a, const Point& b) const;
    // The crossing x of segment a-b, its fraction t along a-b and its fraction
    // along the line; false unless the segment crosses the line.
    bool Intersection(const Point& a, const Point& b, Point& x, double& t, double& lineParam) const;
};

// Sets owner and self on every point and numbers the plain points 0, 1, 2, ...;
// crossings keep their number, which ties them to the vertex before them.
void RenumberPoints(PathPointList& list);

// Inserts the crossings of pass list `pass` with outline list `outline`, the
// pass's at its end and the outline's at their sorted place (so the outline
// stays sorted). Returns the number of crossings.
int IntersectOutline(PathPointList& pass, PathPointList& outline, const ScanLine& line);

// One step along the list of the point at `it`; an outline wraps round, a pass
// does not (false at its ends).
bool AdvancePoint(PathPointList& list, bool isPass, PathPointList::iterator& it, bool forward);

// What the walk does after a start that leads nowhere (a path of one point).
enum class SinglePointWalk {
    Skip,     // mark it used and search on: every crossing is walked
    EndWalk,  // stop walking at once, leaving later crossings uncut
};

// Joins the pass pieces into paths, appended to `paths`. Takes one progress step
// per path start and per point collected when a progress is given, and stops,
// the paths unfinished, once it is cancelled.
void WalkPaths(std::vector<PathPointList>& passes, std::vector<CPolyline>& paths, bv::progress* progress,
               SinglePointWalk rule = SinglePointWalk::Skip);

// The outline lists of a run with their points' box, the box grown by 1 in X and
// Y on each side so that every pass starts and ends outside all outlines.
struct OutlineLists {
    std::vector<PathPointList> lists;
    BoundingBox grownBox;
    int64_t outerPoints = 0;  // points of counter-clockwise (or flat) outlines
    int64_t inputPoints = 0;
};
// Every point is first turned about Z by `degrees`; the orientation of the
// original tells islands apart.
OutlineLists BuildOutlineLists(const std::vector<CPolyline>& contours, double degrees);

// A list of plain points, one per polyline point.
PathPointList MakeOutlineList(const CPolyline& polyline, bool island);
// A pass list holding its start and end.
PathPointList MakePassList(const Point& start, const Point& end);

// What one pass holds from its cutting to the toolpath it leaves: facing at a
// step-over of 0.0001 mm, 920,000 passes, peaked at 449 MB (bench_job), some
// 490 bytes a pass.
inline constexpr double kZigZagBytesPerPass = 512.0;

// Refuses, with a bv::Exception, a step-over that is not a positive finite number.
void CheckStepover(double stepover, const char* caller);
// Refuses a region whose extent along or across the passes is not finite and,
// with a step-over, one whose passes need more memory than this computer has.
void CheckPassCount(double along, double extent, double stepover, const char* caller);

// Cuts every pass with every outline, in order, leaving both sorted and the
// pass points marked with their pass's direction. False, the passes half cut,
// once `cancel` (when given) is cancelled: a file's step-over may ask for a
// million passes.
bool CrossPassesWithOutlines(std::vector<PathPointList>& passes, std::vector<PathPointList>& outlines,
                             bool horizontal, bv::progress* cancel = nullptr);

// Simplifies a copy of the outline, turns it to the wanted orientation and
// appends it; with dropShort an outline left with fewer than 3 points is not kept.
void AppendContour(std::vector<CPolyline>& contours, const CPolyline& outline, bool island, bool dropShort);

// Appends the outlines to the paths, each closed.
void AppendClosedContours(const std::vector<CPolyline>& contours, std::vector<CPolyline>& paths);

}  // namespace cam

// The first zig-zag clearing names its working types at global scope.
using cam::path_point;
using cam::ScanLine;
