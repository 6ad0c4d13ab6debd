#include "camlib/bvOpDrilling.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "bv/Exception.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/CheckedCount.h"
#include "camlib/MachineRegion.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/Tool.h"
#include "camlib/ToolpathMemory.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_geometry.h"

namespace {

void WritePoint(const Point& p, json_value& out)
{
    out.SetObject();
    out["x"].SetDouble(p.x);
    out["y"].SetDouble(p.y);
    out["z"].SetDouble(p.z);
}

bool ReadPoint(const json_value& in, Point& p)
{
    return in.Get("x").GetDouble(p.x, true) && in.Get("y").GetDouble(p.y, true) && in.Get("z").GetDouble(p.z, true);
}

void WriteHole(const DrillHole& hole, json_value& out)
{
    out.SetObject();
    WritePoint(hole.mouth, out["mouth"]);
    WritePoint(hole.far, out["far"]);
    out["diameter"].SetDouble(hole.diameter);
    out["through"].SetBool(hole.through);
}

// A hole that is missing or does not read whole is no hole: the position is
// then drilled as it is, as older files had it.
std::optional<DrillHole> ReadHole(const json_value& in)
{
    if (!in.IsObject())
        return std::nullopt;
    DrillHole hole;
    if (!ReadPoint(in.Get("mouth"), hole.mouth) || !ReadPoint(in.Get("far"), hole.far) ||
        !in.Get("diameter").GetDouble(hole.diameter, true) || !in.Get("through").GetBool(hole.through, true) ||
        !UsableDrillHole(hole))
        return std::nullopt;
    return hole;
}

// The narrow probe stands in for the drill's axis: a drill wider than its
// hole is named on its own, so only what lies over the hole's middle counts.
constexpr double kDrillProbeShare = 0.1;
constexpr double kDrillProbeLeastMM = 0.01;
constexpr double kDrillProbeLengthMM = 254.0;
// Meshes are stored in floats: a rest this little above the drill's depth is the hole's own bottom.
constexpr double kDrillProbeSlackMM = 0.01;

// True when part material stands above the drill point p (program
// coordinates, as the geometry is): a narrow cutter dropped there rests
// higher than the drill goes.
bool MaterialAboveDrillPoint(const bv::cl_geometry& geometry, const DrillLocation& location, const Point& p,
                             double toolDiameter, double tolerance)
{
    const double width = location.hole ? location.hole->diameter : toolDiameter;
    const double radius = std::max(kDrillProbeLeastMM, kDrillProbeShare * width / 2);
    const bv::cl_cutter probe(radius, radius, 0.0, kDrillProbeLengthMM, radius, 0.0);
    ProjectedPoint at(p);
    return geometry.DropCutter(at, probe, 1) &&
           static_cast<double>(at.p.z) > p.z + tolerance + kDrillProbeSlackMM;
}

}  // namespace

std::wstring bvOpDrilling::GetDisplayName() const
{
    if (spotDrill)
        return bv::Translate("Spot Drill");
    // Without a drill there is no size to show.
    if (!tool)
        return bv::Translate("Drill");
    return bv::TranslateFormat("{:.3f} Drill", tool->GetShaftDiameter());
}

void bvOpDrilling::SetTool(std::shared_ptr<CTool> value)
{
    tool = value;
    if (tool)
        SetRPM(tool->GetRPM());
    Invalidate();
}

void bvOpDrilling::AddLocation(double x, double y, double z)
{
    locations.push_back({x, y, z});
    Invalidate();
}

void bvOpDrilling::AddLocation(double x, double y, double z, const DrillHole& hole)
{
    locations.push_back({x, y, z, hole});
    Invalidate();
}

int bvOpDrilling::CountHolesClosedFromAbove() const
{
    int count = 0;
    for (const DrillLocation& location : locations)
        count += location.hole && !location.hole->OpensToTop() ? 1 : 0;
    return count;
}

int bvOpDrilling::CountHolesNarrowerThanTool() const
{
    // Measured diameters are rounded to hundredths when grouped, and a spot's
    // cone reaches the hole's edge by design; neither is a misfit.
    constexpr double kSlackMM = 0.05;
    if (!tool)
        return 0;
    int count = 0;
    for (const DrillLocation& location : locations) {
        if (!location.hole || !location.hole->OpensToTop())
            continue;
        const double depth = location.hole->mouth.z - location.z;
        if (ToolWidthAtDepthMM(*tool, depth) > location.hole->diameter + kSlackMM)
            ++count;
    }
    return count;
}

void bvOpDrilling::MapLocations(const std::function<Point(const Point&)>& map)
{
    if (locations.empty())
        return;
    for (DrillLocation& location : locations) {
        Point moved(location.x, location.y, location.z);
        if (location.hole)
            MapDrillHole(*location.hole, moved, map);
        else
            moved = map(moved);
        location.x = moved.x;
        location.y = moved.y;
        location.z = moved.z;
    }
    Invalidate();
}

void bvOpDrilling::SetSpotDrill(bool spot)
{
    spotDrill = spot;
    Invalidate();
}

bool bvOpDrilling::Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net>,
                            const BoundingBox&, const MachineRegion::Polylines& region, const Point& origin,
                            std::shared_ptr<bv::progress> progress)
{
    Invalidate();
    moves.clear();
    pointsOffHoles.clear();
    const double toolDiameter = tool ? tool->GetDiameterMM() : 0.0;
    // Starting the steps clears a cancel, so one that came first is taken here.
    if (progress->IsCancelled())
        return false;
    // Each hole is a rapid over it, the drill and a retract, and the ordering
    // works on a copy of the positions.
    const double holes = static_cast<double>(locations.size());
    RequireToolpathMemory(GetDisplayName(), holes, 3.0 * holes, holes * sizeof(DrillLocation));
    // The progress counts its two steps a hole in an int.
    CheckedCount(2.0 * holes, 1e9, "Drilling: more hole positions than can be counted");
    // Offsetting takes one step per position, ordering one per kept position.
    progress->SetSteps(2 * static_cast<int>(locations.size()), bv::Translate("Offsetting Drill Locations"));
    std::vector<DrillLocation> kept;
    for (const DrillLocation& location : locations) {
        const Point p = Point(location.x, location.y, location.z) - origin;
        if (!progress->Step())
            return false;
        // From above the drill would only meet solid material there.
        if (location.hole && !location.hole->OpensToTop())
            continue;
        if (!region.IsInside(p))
            continue;
        if (model && MaterialAboveDrillPoint(*model, location, p, toolDiameter, GetTolerance().GetMM()))
            pointsOffHoles.emplace_back(location.x, location.y, location.z);
        else
            kept.push_back({p.x, p.y, p.z});
    }
    const std::size_t dropped = locations.size() - kept.size();
    if (!OrderDrillLocations(kept, [&](std::size_t n) { return progress->Step(static_cast<int>(n)); }) ||
        !progress->Step(static_cast<int>(dropped)))
        return false;
    for (const DrillLocation& hole : kept) {
        moves.push_back(std::make_shared<CXYRapidMove>(
            Pointf(static_cast<float>(hole.x), static_cast<float>(hole.y), 0.0f)));
        moves.push_back(std::make_shared<CDrillMove>(hole.z));
        moves.push_back(std::make_shared<CRetractMove>());
    }
    // A cancel that came after the last step still leaves an unfinished toolpath.
    if (progress->IsCancelled()) {
        ReleaseMoves(moves);
        return false;
    }
    progress->Finish();
    MarkCalculated();
    return true;
}

json_value bvOpDrilling::ToJSON() const
{
    json_value value = json_value::Object();
    WriteCommonJSON(value, false);
    WriteEnabled(value, enabled);
    json_value& list = value["locations"];
    list.SetArray();
    for (const DrillLocation& location : locations) {
        json_value item = json_value::Object();
        item["x"].SetDouble(location.x);
        item["y"].SetDouble(location.y);
        item["z"].SetDouble(location.z);
        if (location.hole)
            WriteHole(*location.hole, item["hole"]);
        list.Append(std::move(item));
    }
    value["spotDrill"].SetBool(spotDrill);
    return value;
}

bool bvOpDrilling::FromJSON(const json_value& value)
{
    ReadSharedKeys(value, false);
    ReadEnabled(value, enabled);
    const json_value& list = value.Get("locations");
    if (list.IsArray()) {
        locations.clear();
        for (int i = 0; i < list.Size(); ++i) {
            const json_value& item = list.Item(i);
            DrillLocation location;
            // A position without all three numbers is no hole to drill.
            if (item.Get("x").GetDouble(location.x, true) && item.Get("y").GetDouble(location.y, true) &&
                item.Get("z").GetDouble(location.z, true) && std::isfinite(location.x) &&
                std::isfinite(location.y) && std::isfinite(location.z)) {
                location.hole = ReadHole(item.Get("hole"));
                locations.push_back(location);
            }
        }
    }
    bool spot = false;
    if (value.Get("spotDrill").GetBool(spot, true))
        spotDrill = spot;
    return true;
}
