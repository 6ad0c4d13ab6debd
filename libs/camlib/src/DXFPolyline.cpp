// LWPOLYLINE and POLYLINE: vertices with optional bulges, in the entity's own
// coordinate system.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include <spdlog/spdlog.h>

#include "camlib/DXFReader.h"

namespace {

// The flag of a VERTEX that is a point of a spline-fit polyline's frame.
constexpr int kSplineFrameVertex = 16;

int PolylineFlags(const DxfGroupList& groups)
{
    std::string text;
    return GetGroupText(groups, 70, text) ? ParseDxfInt(text) : 0;
}

// The vertices read so far in the entity's plane, with the bulge that the
// next segment carries.
struct PolylineBuilder {
    CPolyline points;
    Point first, previous;
    double previousBulge = 0.0;
    // How far each segment's chord strays from its arc (none for a straight
    // side), and the stray of the arc being cut, which its last chord to the
    // next vertex carries.
    CutStray stray;
    double arcStray = 0.0;
    std::size_t vertices = 0;
    bool closed = false;
    double tolerance = DXFReader::kChordToleranceMm;
    // What the drawing's points cost so far. Once this computer cannot hold
    // the polyline's, its points are counted only, so that the
    // refusal names the whole need.
    const bv::DrawingPointTally* tally = nullptr;
    bool over = false;
    std::size_t counted = 0;

    void Add(const Point& p)
    {
        ++counted;
        if (over)
            return;
        if (!points.Empty())
            stray.segments.push_back(CutStray::Up(arcStray));
        points.Add(p);
        arcStray = 0.0;
    }

    void AddArc(const Point& from, const Point& to, double bulge)
    {
        const int before = points.Size();
        arcStray = AddBulgeArc(from, to, bulge, tolerance, points);
        counted += static_cast<std::size_t>(points.Size() - before);
        if (over && points.Size() > before)
            points.Trim(before);
        if (!over)
            stray.segments.resize(static_cast<std::size_t>(std::max(points.Size() - 1, 0)), CutStray::Up(arcStray));
    }

    void AddVertex(const Point& p, double bulge)
    {
        if (!over && tally && !tally->Holds(counted)) {
            over = true;
            points.Clear();
            stray.segments.clear();
        }
        if (vertices++ == 0)
            first = p;
        else
            AddArc(previous, p, previousBulge);
        Add(p);
        previous = p;
        previousBulge = bulge;
    }

    void Close()
    {
        if (!closed || vertices <= 1)
            return;
        AddArc(previous, first, previousBulge);
        if (over || first != points.Last())
            Add(first);
    }

    void ToWorld(const DxfPlane& plane)
    {
        for (Point& p : points)
            p = plane.ToWorld(p.x, p.y, p.z);
    }
};

// The value line of the first number among the groups that cannot be read, or 0.
int FirstUnreadNumberLine(const DxfGroupList& groups)
{
    for (const DxfGroup& group : groups)
        if (((group.code >= 10 && group.code <= 42) || (group.code >= 210 && group.code <= 230)) &&
            !std::isfinite(ParseDxfDouble(group.text)))
            return group.line + 1;
    return 0;
}

// Closes what the builder drew and keeps it on the layer in world
// coordinates. False for a polyline past what this computer holds (counted
// for the refusal, not kept) or of fewer than two points.
bool KeepBuiltPolyline(PolylineBuilder& builder, const DxfPlane& plane, DxfLayer& target,
                       bv::DrawingPointTally& tally)
{
    builder.Close();
    if (builder.over) {
        tally.Take(builder.counted);
        return false;
    }
    if (builder.points.Size() < 2)
        return false;
    builder.ToWorld(plane);
    target.Add(std::move(builder.points), std::move(builder.stray));
    return true;
}

}  // namespace

bool DXFReader::ReadLwPolyline(DxfGroupList& list, DxfLayer& target)
{
    const DxfGroupList groups = CollectEntityGroups(list);
    const int nextLine = list.empty() ? 0 : list.front().line;
    GetGroupText(groups, 8, target.name);
    if (const int line = FirstUnreadNumberLine(groups); line > 0) {
        AddError("Number out of range", line);
        return false;
    }
    double elevation = 0.0;
    GetGroupDouble(groups, 38, elevation);
    DxfPlane plane;
    if (!ReadDxfPlane(groups, plane)) {
        AddError("Number out of range", nextLine);
        return false;
    }
    PolylineBuilder builder;
    builder.tolerance = tolerance;
    builder.tally = &tally;
    builder.closed = (PolylineFlags(groups) & 1) != 0;
    // Each vertex starts at its group 10; its y, widths and bulge follow in
    // any order up to the next.
    const double none = std::numeric_limits<double>::quiet_NaN();
    double x = none, y = none, bulge = 0.0;
    bool started = false, incomplete = false;
    const auto finish = [&] {
        if (!started)
            return;
        if (std::isnan(y)) {
            incomplete = true;
            return;
        }
        Poll(list);
        builder.AddVertex(Point(x, y, elevation), bulge);
    };
    for (const DxfGroup& group : groups) {
        if (group.code == 10) {
            finish();
            started = true;
            x = group.value;
            y = none;
            bulge = 0.0;
        } else if (group.code == 20 && started) {
            y = group.value;
        } else if (group.code == 42 && started) {
            bulge = group.value;
        }
    }
    finish();
    if (incomplete) {
        AddError("Polyline error", nextLine);
        return false;
    }
    return KeepBuiltPolyline(builder, plane, target, tally);
}

bool DXFReader::ReadPolyline(DxfGroupList& list, DxfLayer& target)
{
    spdlog::info("DXF ReadPolyline on line {}", list.empty() ? 0 : list.front().line);
    const DxfGroupList header = CollectEntityGroups(list);
    GetGroupText(header, 8, target.name);
    const int flags = PolylineFlags(header);
    // Meshes and polyface meshes are surfaces; their vertices draw no outline.
    const bool mesh = (flags & (16 | 64)) != 0;
    // A 3-D polyline's vertices are in world coordinates; a 2-D one's in its
    // plane, at its elevation (the z of its own point).
    const bool spatial = (flags & 8) != 0;
    double elevation = 0.0;
    const bool haveElevation = GetGroupDouble(header, 30, elevation);
    DxfPlane plane;
    int unreadLine = FirstUnreadNumberLine(header);
    if (unreadLine == 0 && !spatial && !ReadDxfPlane(header, plane))
        unreadLine = list.empty() ? 0 : list.front().line;
    PolylineBuilder builder;
    builder.tolerance = tolerance;
    builder.tally = &tally;
    builder.closed = (flags & 1) != 0;
    // A polyline smoothed into a spline keeps the frame it was fitted to
    // among its vertices; the frame is not drawn, the fitted vertices are.
    // They are told apart once all are read: a polyline of frame points
    // alone keeps them, as it has nothing else to draw.
    struct FrameVertex {
        Point p;
        double bulge;
    };
    std::vector<FrameVertex> frame;
    bool fitted = false;
    while (!list.empty() && IsGroup(list.front(), 0, "VERTEX")) {
        list.pop_front();
        const DxfGroupList vertex = CollectEntityGroups(list);
        Poll(list);
        if (mesh || unreadLine > 0)
            continue;
        unreadLine = FirstUnreadNumberLine(vertex);
        Point p;
        double bulge = 0.0;
        GetGroupDouble(vertex, 10, p.x);
        GetGroupDouble(vertex, 20, p.y);
        GetGroupDouble(vertex, 30, p.z);
        GetGroupDouble(vertex, 42, bulge);
        if (!spatial) {
            if (!haveElevation && builder.vertices == 0)
                elevation = p.z;
            p.z = elevation;
        } else {
            bulge = 0.0;
        }
        if (target.name.empty())
            GetGroupText(vertex, 8, target.name);
        if ((PolylineFlags(vertex) & kSplineFrameVertex) != 0) {
            if (!fitted)
                frame.push_back({p, bulge});
            continue;
        }
        fitted = true;
        frame.clear();
        builder.AddVertex(p, bulge);
    }
    for (const FrameVertex& v : frame)
        builder.AddVertex(v.p, v.bulge);
    if (!list.empty() && IsGroup(list.front(), 0, "SEQEND")) {
        list.pop_front();
        CollectEntityGroups(list);
    }
    if (mesh) {
        if (!readingBlock)
            ++unreadEntities["POLYLINE mesh"];
        return false;
    }
    if (unreadLine > 0) {
        AddError("Number out of range", unreadLine);
        return false;
    }
    return KeepBuiltPolyline(builder, plane, target, tally);
}
