// The entity readers: each turns one DXF entity into polylines or points of its
// target, flattening curves with fixed point counts or the chord tolerance.

#include <cmath>

#include <spdlog/spdlog.h>

#include "camlib/DXFReader.h"

namespace {

constexpr double kTwoPi = 6.28318530718;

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
    target.polylines.push_back(std::move(line));
    return true;
}

bool DXFReader::ReadCircle(DxfGroupList& list, DxfLayer& target)
{
    const DxfGroupList groups = CollectEntityGroups(list);
    SetNameFrom(groups, target);
    double cx = 0, cy = 0, cz = 0, r = 0;
    if (!GetRequired(groups, {{10, &cx}, {20, &cy}, {30, &cz}, {40, &r}})) {
        AddError("Circle error", NextLine(list));
        return false;
    }
    if (!AllFinite({cx, cy, cz, r})) {
        AddError("Number out of range", UnreadNumberLine(groups, list));
        return false;
    }
    CPolyline circle;
    for (int i = 0; i < 200; ++i) {
        const double a = kTwoPi * i / 199.0;
        circle.Add(cx + r * std::cos(a), cy + r * std::sin(a), cz);
    }
    target.polylines.push_back(std::move(circle));
    return true;
}

bool DXFReader::ReadArc(DxfGroupList& list, DxfLayer& target)
{
    const DxfGroupList groups = CollectEntityGroups(list);
    SetNameFrom(groups, target);
    double cx = 0, cy = 0, cz = 0, r = 0, start = 0, end = 0;
    if (!GetRequired(groups, {{10, &cx}, {20, &cy}, {30, &cz}, {40, &r}, {50, &start}, {51, &end}})) {
        AddError("Arc error", NextLine(list));
        return false;
    }
    Point normal(0, 0, 1);
    if (HasGroup(groups, 210) && HasGroup(groups, 220) && HasGroup(groups, 230)) {
        GetGroupDouble(groups, 210, normal.x);
        GetGroupDouble(groups, 220, normal.y);
        GetGroupDouble(groups, 230, normal.z);
    }
    if (!AllFinite({cx, cy, cz, r, start, end, normal.x, normal.y, normal.z})) {
        AddError("Number out of range", UnreadNumberLine(groups, list));
        return false;
    }
    if (start > end)
        end += 360.0;
    // An arc goes round at most once, whatever its angles say: a sweep past a
    // turn is reduced to what it ends on, so that no count of turns asks for
    // points (and the joining passes for time) the drawing does not need.
    double degrees = end - start;
    if (!std::isfinite(degrees))
        degrees = std::fmod(end, 360.0) - std::fmod(start, 360.0);
    if (degrees > 360.0 || degrees < 0.0) {
        degrees = std::fmod(degrees, 360.0);
        if (degrees <= 0.0)
            degrees += 360.0;
    }
    start = Radians(std::fmod(start, 360.0));
    const double sweep = Radians(degrees);
    if (tolerance > r)
        return true;
    double count = std::fabs(sweep) / std::acos(1.0 - tolerance / r);
    if (!(count >= 200.0))
        count = 200.0;
    // Whole points, the last exactly on the end angle; a huge radius would ask for
    // more points than any drawing needs.
    if (count > kMaxArcPoints)
        count = kMaxArcPoints;
    const int n = static_cast<int>(std::ceil(count));
    Point ax, ay;
    ArbitraryAxes(normal, ax, ay);
    CPolyline arc;
    for (int k = 0; k < n; ++k) {
        const double a = start + sweep * k / (n - 1);
        const double qx = cx + r * std::cos(a), qy = cy + r * std::sin(a);
        arc.Add(ax * qx + ay * qy);
    }
    target.polylines.push_back(std::move(arc));
    return true;
}

bool DXFReader::ReadEllipse(DxfGroupList& list, DxfLayer& target)
{
    const DxfGroupList groups = CollectEntityGroups(list);
    SetNameFrom(groups, target);
    double cx = 0, cy = 0, cz = 0, mx = 0, my = 0, ratio = 0, t0 = 0, t1 = 0;
    if (!GetRequired(groups,
                     {{10, &cx}, {20, &cy}, {30, &cz}, {11, &mx}, {21, &my}, {40, &ratio}, {41, &t0}, {42, &t1}})) {
        AddError("Ellipse error", NextLine(list));
        return false;
    }
    if (!AllFinite({cx, cy, cz, mx, my, ratio, t0, t1})) {
        AddError("Number out of range", UnreadNumberLine(groups, list));
        return false;
    }
    const double theta = std::atan2(my, mx);
    const double a = std::sqrt(mx * mx + my * my);
    const double b = ratio * a;
    const double c = std::cos(theta), s = std::sin(theta);
    CPolyline ellipse;
    for (int i = 0; i < 200; ++i) {
        const double t = t0 + (t1 - t0) * i / 199.0;
        const double u = a * std::cos(t), v = b * std::sin(t);
        ellipse.Add(cx + u * c - v * s, cy + u * s + v * c, 0.0);
    }
    target.polylines.push_back(std::move(ellipse));
    return true;
}

bool DXFReader::ReadPoint(DxfGroupList& list, DxfLayer& target)
{
    const DxfGroupList groups = CollectEntityGroups(list);
    SetNameFrom(groups, target);
    Point p;
    if (!GetRequired(groups, {{10, &p.x}, {20, &p.y}, {30, &p.z}})) {
        AddError("Point error", NextLine(list));
        return false;
    }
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
    if (!HasGroup(groups, 10) || !HasGroup(groups, 20) || !HasGroup(groups, 30) || !HasGroup(groups, 2)) {
        AddError("Insert Block Error", NextLine(list));
        return false;
    }
    std::string handle;
    GetGroupText(groups, 5, handle);
    AddError("INSERT BLOCK NOT IMPLEMENTED", NextLine(list));
    spdlog::info("INSERT BLOCK NOT IMPLEMENTED LINE:{} for HANDLE: {}, ", firstLine, handle);
    return true;
}
