// The entity readers: each turns one DXF entity into polylines or points of its
// target, in the entity's own coordinate system, flattening curves to the
// chord tolerance.

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "camlib/DXFReader.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

double Radians(double degrees) { return kTwoPi * degrees / 360.0; }

// The line of the group after an entity's own groups, where its errors are reported.
int NextLine(const DxfGroupList& list) { return list.empty() ? 0 : list.front().line; }

void SetNameFrom(const DxfGroupList& groups, DxfLayer& target)
{
    std::string name;
    if (GetGroupText(groups, 8, name) && !name.empty())
        target.name = name;
}

// Reads every listed code; false when one is missing.
bool GetRequired(const DxfGroupList& groups, std::initializer_list<std::pair<int, double*>> wanted)
{
    bool all = true;
    for (const auto& [code, value] : wanted)
        all = GetGroupDouble(groups, code, *value) && all;
    return all;
}

// The value line of the entity's first number that could not be read, for
// its refusal to name; the line after the entity when none is found.
int UnreadNumberLine(const DxfGroupList& groups, const DxfGroupList& list)
{
    for (const DxfGroup& group : groups)
        if (((group.code >= 10 && group.code <= 59) || (group.code >= 210 && group.code <= 239)) &&
            !std::isfinite(ParseDxfDouble(group.text)))
            return group.line + 1;
    return NextLine(list);
}

bool AllFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Appends the arc of the circle of centre (cx, cy, cz) and radius r in the
// plane, from `start` over `sweep` (radians, counter-clockwise about the
// plane's normal), vertices on the arc; a whole turn ends on its start.
// Returns how far its chords stray from it.
double AddPlaneArc(const DxfPlane& plane, double cx, double cy, double cz, double r, double start, double sweep,
                   double tolerance, CPolyline& arc)
{
    const int steps = ArcSteps(r, sweep, tolerance);
    for (int k = 0; k <= steps; ++k) {
        const double a = start + sweep * k / steps;
        arc.Add(plane.ToWorld(cx + r * std::cos(a), cy + r * std::sin(a), cz));
    }
    if (sweep == kTwoPi)
        arc.Last() = arc.First();
    return ArcChordStray(r, sweep, steps);
}

}  // namespace

bool DXFReader::ReadLineEntity(DxfGroupList& list, DxfLayer& target)
{
    const DxfGroupList groups = CollectEntityGroups(list);
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    if (!GetRequired(groups, {{10, &x1}, {20, &y1}, {11, &x2}, {21, &y2}})) {
        AddError("Line error", NextLine(list));
        return false;
    }
    GetGroupDouble(groups, 30, z1);
    GetGroupDouble(groups, 31, z2);
    if (!AllFinite({x1, y1, z1, x2, y2, z2})) {
        AddError("Number out of range", UnreadNumberLine(groups, list));
        return false;
    }
    SetNameFrom(groups, target);
    CPolyline line;
    line.Add(x1, y1, z1);
    line.Add(x2, y2, z2);
    target.Add(std::move(line));
    return true;
}

bool DXFReader::ReadCircle(DxfGroupList& list, DxfLayer& target)
{
    const DxfGroupList groups = CollectEntityGroups(list);
    SetNameFrom(groups, target);
    double cx = 0, cy = 0, cz = 0, r = 0;
    if (!GetRequired(groups, {{10, &cx}, {20, &cy}, {40, &r}})) {
        AddError("Circle error", NextLine(list));
        return false;
    }
    GetGroupDouble(groups, 30, cz);
    DxfPlane plane;
    if (!AllFinite({cx, cy, cz, r}) || !ReadDxfPlane(groups, plane)) {
        AddError("Number out of range", UnreadNumberLine(groups, list));
        return false;
    }
    CPolyline circle;
    const double stray = AddPlaneArc(plane, cx, cy, cz, r, 0.0, kTwoPi, tolerance, circle);
    target.Add(std::move(circle), stray);
    return true;
}

bool DXFReader::ReadArc(DxfGroupList& list, DxfLayer& target)
{
    const DxfGroupList groups = CollectEntityGroups(list);
    SetNameFrom(groups, target);
    double cx = 0, cy = 0, cz = 0, r = 0, start = 0, end = 0;
    if (!GetRequired(groups, {{10, &cx}, {20, &cy}, {40, &r}, {50, &start}, {51, &end}})) {
        AddError("Arc error", NextLine(list));
        return false;
    }
    GetGroupDouble(groups, 30, cz);
    DxfPlane plane;
    if (!AllFinite({cx, cy, cz, r, start, end}) || !ReadDxfPlane(groups, plane)) {
        AddError("Number out of range", UnreadNumberLine(groups, list));
        return false;
    }
    // An arc goes round at most once, whatever its angles say: a sweep past a
    // turn is reduced to what it ends on, so that no count of turns asks for
    // points (and the joining passes for time) the drawing does not need.
    const double sweep = Radians(DxfSweep(start, end, 360.0));
    if (sweep == 0.0)
        return true;
    CPolyline arc;
    const double stray = AddPlaneArc(plane, cx, cy, cz, r, Radians(std::fmod(start, 360.0)), sweep, tolerance, arc);
    target.Add(std::move(arc), stray);
    return true;
}

bool DXFReader::ReadEllipse(DxfGroupList& list, DxfLayer& target)
{
    const DxfGroupList groups = CollectEntityGroups(list);
    SetNameFrom(groups, target);
    // Centre and major axis are in world coordinates; the extrusion turns the
    // minor axis (and with it the direction the parameter runs).
    Point centre, major;
    double ratio = 1.0, t0 = 0.0, t1 = kTwoPi;
    if (!GetRequired(groups, {{10, &centre.x}, {20, &centre.y}, {11, &major.x}, {21, &major.y}})) {
        AddError("Ellipse error", NextLine(list));
        return false;
    }
    GetGroupDouble(groups, 30, centre.z);
    GetGroupDouble(groups, 31, major.z);
    GetGroupDouble(groups, 40, ratio);
    GetGroupDouble(groups, 41, t0);
    GetGroupDouble(groups, 42, t1);
    DxfPlane plane;
    if (!AllFinite({centre.x, centre.y, centre.z, major.x, major.y, major.z, ratio, t0, t1}) ||
        !ReadDxfPlane(groups, plane)) {
        AddError("Number out of range", UnreadNumberLine(groups, list));
        return false;
    }
    const Point across = plane.normal.Cross(major);
    const double acrossLength = across.Length();
    if (!(acrossLength > 0.0)) {
        // A major axis along the extrusion has no plane to lie in.
        AddError("Ellipse error", NextLine(list));
        return false;
    }
    const Point minor = across / acrossLength * (major.Length() * ratio);
    // The parameter sweeps at most one turn, from the start across 0 where the end is below it.
    const double sweep = DxfSweep(t0, t1, kTwoPi);
    if (sweep == 0.0)
        return true;
    // The ellipse is the image of a circle under its axes: a chord over the
    // parameter step lies from the curve at most what it lies from a circle
    // of the larger semi-axis.
    const double largest = std::max(major.Length(), minor.Length());
    const int steps = ArcSteps(largest, sweep, tolerance);
    const double first = std::fmod(t0, kTwoPi);
    CPolyline ellipse;
    for (int i = 0; i <= steps; ++i) {
        const double t = first + sweep * i / steps;
        ellipse.Add(centre + major * std::cos(t) + minor * std::sin(t));
    }
    if (sweep == kTwoPi)
        ellipse.Last() = ellipse.First();
    target.Add(std::move(ellipse), ArcChordStray(largest, sweep, steps));
    return true;
}

bool DXFReader::ReadPoint(DxfGroupList& list, DxfLayer& target)
{
    const DxfGroupList groups = CollectEntityGroups(list);
    SetNameFrom(groups, target);
    Point p;
    if (!GetRequired(groups, {{10, &p.x}, {20, &p.y}})) {
        AddError("Point error", NextLine(list));
        return false;
    }
    GetGroupDouble(groups, 30, p.z);
    if (!AllFinite({p.x, p.y, p.z})) {
        AddError("Number out of range", UnreadNumberLine(groups, list));
        return false;
    }
    target.points.push_back(p);
    return true;
}

bool DXFReader::ReadInsert(DxfGroupList& list, DxfLayer&)
{
    const int firstLine = list.empty() ? 0 : list.front().line;
    const DxfGroupList groups = CollectEntityGroups(list);
    if (!HasGroup(groups, 10) || !HasGroup(groups, 20) || !HasGroup(groups, 2)) {
        AddError("Insert Block Error", NextLine(list));
        return false;
    }
    std::string handle;
    GetGroupText(groups, 5, handle);
    AddError("INSERT BLOCK NOT IMPLEMENTED", NextLine(list));
    spdlog::info("INSERT BLOCK NOT IMPLEMENTED LINE:{} for HANDLE: {}, ", firstLine, handle);
    return true;
}
