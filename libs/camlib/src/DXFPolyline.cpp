// LWPOLYLINE and POLYLINE: vertices with optional bulges, read group by group.

#include <cmath>
#include <cstddef>

#include <spdlog/spdlog.h>

#include "camlib/DXFReader.h"

namespace {

bool IsOdd(double flags) { return std::isfinite(flags) && (static_cast<long long>(std::fmod(flags, 1e15)) & 1) != 0; }

// The vertices read so far, with the bulge that the next segment carries.
struct PolylineBuilder {
    CPolyline points;
    Point previous;
    double previousBulge = kDxfNotGiven;
    bool closed = false;
    bool badNumber = false;
    double tolerance = 0.001;
    // What the drawing's points cost so far. Once this computer cannot hold
    // the polyline's, its points are counted only, so that the
    // refusal names the whole need.
    const bv::DrawingPointTally* tally = nullptr;
    bool over = false;
    std::size_t counted = 0;

    void Add(const Point& p)
    {
        ++counted;
        if (!over)
            points.Add(p);
    }

    void AddArc(const Point& from, const Point& to, double bulge)
    {
        const int before = points.Size();
        AddBulgeArc(from, to, bulge, tolerance, points);
        counted += static_cast<std::size_t>(points.Size() - before);
        if (over && points.Size() > before)
            points.Trim(before);
    }

    void AddVertex(const Point& p, double bulge)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(bulge)) {
            badNumber = true;
            return;
        }
        if (!over && tally && !tally->Holds(counted)) {
            over = true;
            points.Clear();
        }
        if (previousBulge != kDxfNotGiven)
            AddArc(previous, p, previousBulge);
        Add(p);
        previous = p;
        previousBulge = bulge;
    }

    void Close(const Point& first)
    {
        if (!closed || counted <= 1)
            return;
        if (previousBulge != kDxfNotGiven)
            AddArc(previous, first, previousBulge);
        if (over || first != points.Last())
            Add(first);
    }
};

void NoteUnreadNumber(const DxfGroup& group, int& line)
{
    if (line == 0)
        line = group.line + 1;
}

}  // namespace

bool DXFReader::ReadPolyline(DxfGroupList& list, DxfLayer& target)
{
    spdlog::info("DXF ReadPolyline on line {}", list.empty() ? 0 : list.front().line);
    PolylineBuilder builder;
    builder.tolerance = tolerance;
    builder.tally = &tally;
    Point first;
    bool haveFirst = false;
    int unreadLine = 0;  // the value line of the first number that could not be read
    while (true) {
        if (list.empty())
            return false;
        if (list.front().code == 0)
            break;
        const DxfGroup group = std::move(list.front());
        list.pop_front();
        if (group.code == 8) {
            target.name = group.text;
        } else if (IsGroup(group, 100, "AcDbPolyline") || group.code == 70 || group.code == 90) {
            // Lightweight form: the vertices follow as groups 10, 20 and 42.
            if (group.code == 70 && IsOdd(group.value))
                builder.closed = true;
            double x = kDxfNotGiven, y = kDxfNotGiven, bulge = kDxfNotGiven;
            while (true) {
                if (list.empty())
                    return false;
                if (list.front().code == 0)
                    break;
                const DxfGroup item = std::move(list.front());
                list.pop_front();
                if ((item.code == 10 || item.code == 20 || item.code == 42) && !std::isfinite(item.value))
                    NoteUnreadNumber(item, unreadLine);
                if (item.code == 70 && IsOdd(item.value))
                    builder.closed = true;
                else if (item.code == 10)
                    x = item.value;
                else if (item.code == 20)
                    y = item.value;
                else if (item.code == 42)
                    bulge = item.value;
                if (!list.empty() && list.front().code == 42)
                    continue;
                if (x == kDxfNotGiven || y == kDxfNotGiven)
                    continue;
                Poll(list);
                if (!haveFirst)
                    first = Point(x, y, 0.0);
                haveFirst = true;
                builder.AddVertex(Point(x, y, 0.0), bulge);
                x = y = bulge = kDxfNotGiven;
            }
            break;
        } else if (IsGroup(group, 100, "AcDb2dPolyline") || group.code == 66) {
            // Vertex form: VERTEX entities up to SEQEND.
            while (true) {
                if (list.empty())
                    return false;
                if (IsGroup(list.front(), 0, "SEQEND"))
                    break;
                const DxfGroup item = std::move(list.front());
                list.pop_front();
                if (item.code == 70 && IsOdd(item.value)) {
                    builder.closed = true;
                } else if (item.code == 8) {
                    target.name = item.text;
                } else if (IsGroup(item, 100, "AcDb2dVertex") || IsGroup(item, 0, "VERTEX")) {
                    const DxfGroupList vertex = CollectEntityGroups(list);
                    for (const DxfGroup& number : vertex)
                        if (number.code >= 10 && number.code <= 42 && !std::isfinite(number.value))
                            NoteUnreadNumber(number, unreadLine);
                    std::string name;
                    if (GetGroupText(vertex, 8, name))
                        target.name = name;
                    Point p;
                    GetGroupDouble(vertex, 10, p.x);
                    GetGroupDouble(vertex, 20, p.y);
                    GetGroupDouble(vertex, 30, p.z);
                    double bulge = kDxfNotGiven;
                    GetGroupDouble(vertex, 42, bulge);
                    Poll(list);
                    if (!haveFirst)
                        first = p;
                    haveFirst = true;
                    builder.AddVertex(p, bulge);
                }
            }
            break;
        } else if (IsGroup(group, 100, "AcDb3dPolyline")) {
            spdlog::info("UNIMPLEMENTED: AcDb3dPolyline");
        }
    }
    if (builder.badNumber) {
        AddError("Number out of range", unreadLine > 0 ? unreadLine : list.empty() ? 0 : list.front().line);
        return false;
    }
    builder.Close(first);
    if (builder.over) {
        // Past what this computer holds: counted for the refusal, not kept.
        tally.Take(builder.counted);
        return false;
    }
    target.polylines.push_back(std::move(builder.points));
    return true;
}
