#include "camlib/DrillPlan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <spdlog/spdlog.h>

#include "bv/dimension.h"
#include "bv/json.h"
#include "camlib/OperationLimits.h"
#include "camlib/Tool.h"
#include "camlib/ToolChecks.h"
#include "camlib/bvOpDrilling.h"

namespace {

constexpr double kInch = 25.4;
constexpr int kMaxGroups = 99;
constexpr int kPasses = 100;
constexpr double kGroupDeviation = 0.005;
constexpr double kTipFlat = 0.001 * kInch;

bool ReadNumber(const json_value& saved, const char* name, double& out)
{
    const json_value& value = saved.Get(name);
    if (!value.IsInt() && !value.IsDouble())
        return false;
    double read = 0;
    return value.GetDouble(read, true) && (out = read, true);
}

// Missing: the default. Present: the checked value, or the group's own.
template <class T, class Check>
void TakeSetting(const json_value& saved, const char* name, double fallback, Check ok, T& field,
                 const std::string& key)
{
    if (!saved.HasMember(name)) {
        field = static_cast<T>(fallback);
        return;
    }
    double value = 0;
    if (ReadNumber(saved, name, value) && std::isfinite(value) && ok(value)) {
        field = static_cast<T>(value);
        return;
    }
    spdlog::warn("Saved drill settings \"{}\": refused \"{}\"; the drill keeps its own value.", key, name);
}

// Holes are measured from above: a blind one opens at its top.
DrillHole MeasuredHole(const hole& h)
{
    DrillHole measured;
    measured.mouth = Point(h.p.x, h.p.y, h.zmax);
    measured.far = Point(h.p.x, h.p.y, h.zmin);
    measured.diameter = h.diameter;
    measured.through = h.type == kHoleThrough;
    return measured;
}

}  // namespace

std::vector<drill_group> GroupHoleDiameters(const std::vector<hole>& holes)
{
    std::vector<drill_group> groups;
    for (int k = 1; k <= kMaxGroups; ++k) {
        if (ClusterHoleDiameters(holes, k, groups, true, kPasses) < kGroupDeviation)
            break;
    }
    SortClustersDescending(groups);
    SnapClusterDiameters(groups, 2);
    return groups;
}

drill_group MakeSpotGroup(const std::vector<hole>& holes)
{
    drill_group spot;
    // 0.1 of the inch unit: a spot group of 0.1 mm would limit every spot to a sliver.
    spot.diameter = 0.1 * kInch;
    spot.spot = true;
    spot.tipAngle = 118;
    spot.spotDepth = 3.0;
    for (const hole& h : holes)
        if (h.enabled)
            spot.holes.push_back(h);
    MergeNearbyHoles(spot, 0.005 * kInch);
    return spot;
}

std::string DrillSettingsKey(const drill_group& group)
{
    return Dimension(Dimension::kMM, group.diameter).ToString(4, true) + (group.spot ? "-spot" : "");
}

void ReadDrillSettings(const json_value& saved, drill_group& group)
{
    if (!saved.IsObject())
        return;
    const std::string key = DrillSettingsKey(group);
    // The drill's tool tapers by half its tip angle, and a job keeps no tool steeper than the tool dialog's.
    TakeSetting(saved, "tipAngle", 0, [](double v) { return v >= 0 && v / 2 <= kMaxToolTaperAngle; }, group.tipAngle,
                key);
    // The speed and tool number as the drill dialog takes them, as a job holds its drills to them.
    TakeSetting(saved, "rpm", 5000, [](double v) { return kDrillRpmRange.Holds(v); }, group.rpm, key);
    // The depths and the rate as the drill dialog takes them.
    const auto depth = [](double v) { return kDrillDepthRange.Holds(v); };
    TakeSetting(saved, "breakThru", 0, depth, group.breakThru, key);
    TakeSetting(saved, "spotDepth", 0, depth, group.spotDepth, key);
    TakeSetting(saved, "toolNumber", 1, [](double v) { return v >= kMinToolNumber && v <= kMaxToolNumber; },
                group.toolNumber, key);
    TakeSetting(saved, "plungeRate", 100, [](double v) { return kDrillPlungeRange.Holds(v); }, group.plungeRate, key);
}

void WriteDrillSettings(const drill_group& group, json_value& saved)
{
    if (!saved.IsObject())
        saved.SetObject();
    saved["tipAngle"].SetDouble(group.tipAngle);
    saved["breakThru"].SetDouble(group.breakThru);
    saved["spotDepth"].SetDouble(group.spotDepth);
    saved["plungeRate"].SetDouble(group.plungeRate);
    saved["rpm"].SetInt(group.rpm);
    saved["toolNumber"].SetInt(group.toolNumber);
}

double DrillPointDepth(const drill_group& group, const hole& h)
{
    double z = h.type == kHoleThrough ? h.zmin - group.breakThru : h.zmin;
    if (group.spot) {
        const double t = std::tan((90.0 - group.tipAngle / 2) * std::numbers::pi / 180.0);
        const double reach = std::min({group.spotDepth, group.diameter / 2 * t, h.diameter / 2 * t});
        z = std::max(z, h.zmax - reach);
    }
    return z;
}

std::shared_ptr<CTool> MakeDrillTool(const drill_group& group)
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(Dimension::kMM);
    tool->SetDiameter(group.diameter);
    tool->SetFluteLength(1.0);
    tool->SetShaftDiameter(group.diameter);
    // The point's flute length is measured from the tip flat's width to the
    // drill's radius, as drills have always been made; a drill whose radius is
    // no more than that width stays flat, where the length would be none.
    if (group.tipAngle != 0 && group.diameter / 2 > kTipFlat) {
        tool->SetDiameter(kTipFlat);
        tool->SetTaperAngle(group.tipAngle / 2);
        tool->SetFluteLength(TaperLengthForRadius(kTipFlat, group.tipAngle / 2, group.diameter / 2));
    }
    tool->SetToolNumber(group.toolNumber);
    tool->SetPlungerate(Dimension(Dimension::kMM, group.plungeRate));
    tool->SetRPM(group.rpm);
    return tool;
}

std::shared_ptr<bvOpDrilling> MakeDrillOperation(const drill_group& group)
{
    if (!group.enabled || group.holes.empty())
        return nullptr;
    auto op = std::make_shared<bvOpDrilling>();
    int points = 0;
    for (const hole& h : group.holes)
        if (h.enabled) {
            op->AddLocation(h.p.x, h.p.y, DrillPointDepth(group, h), MeasuredHole(h));
            ++points;
        }
    if (points == 0)
        return nullptr;
    op->SetTool(MakeDrillTool(group));
    op->SetPlungeRate(Dimension(Dimension::kMM, group.plungeRate));
    op->SetEnabled(true);
    op->SetSpotDrill(group.spot);
    return op;
}
