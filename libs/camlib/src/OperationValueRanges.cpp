#include "camlib/OperationValueRanges.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "bv/dimension.h"
#include "bv/json.h"
#include "camlib/DrillHole.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/Tool.h"
#include "camlib/ToolChecks.h"
#include "camlib/ToolLimits.h"

namespace {

constexpr ValueRange kFileRate = EitherUnit(kMinRateMM, kMaxRateMM, kMinRateInch, kMaxRateInch);
// A plunge at 0 is fed at the feed rate.
constexpr ValueRange kFilePlunge = EitherUnit(kMinPlungeRateMM, kMaxRateMM, kMinPlungeRateInch, kMaxRateInch);
constexpr ValueRange kFileStepdown = EitherUnit(kMinStepdownMM, kMaxStepdownMM, kMinStepdownInch, kMaxStepdownInch);
constexpr ValueRange kFileSlopeAngle{kMinSlopeAngle, kMaxSlopeAngle};

OpValueField LengthField(const char* key, const char* name, ValueRange range) { return {key, name, "mm", range}; }
OpValueField AngleField(const char* key, const char* name, ValueRange range) { return {key, name, "°", range}; }

// The stepover the dialogs take as a share of the tool's diameter; nothing
// without a usable tool.
void AddStepoverField(const CMachineOp& op, std::vector<OpValueField>& fields)
{
    const std::shared_ptr<CTool> tool = op.GetTool();
    const double diameter = tool ? tool->GetDiameterMM() : 0.0;
    if (std::isfinite(diameter) && diameter > 0.0)
        fields.push_back(LengthField("stepover", "Stepover",
                                {diameter * kMinStepoverPercent / 100.0, diameter * kMaxStepoverPercent / 100.0}));
}

void AddStockPassFieldsOf(const CMachineOp& op, std::initializer_list<const char*> distanceKeys,
                        std::vector<OpValueField>& fields)
{
    AddStepoverField(op, fields);
    fields.push_back(LengthField("stepdown", "Step Down",
                            EitherUnit(0.0, kMaxStockPassStepdownMM, 0.0, kMaxStockPassStepdownInch)));
    for (const char* key : distanceKeys)
        fields.push_back(LengthField(key, "Distance",
                                EitherUnit(0.0, kMaxStockPassDistanceMM, 0.0, kMaxStockPassDistanceInch)));
    fields.push_back(LengthField("maxDepth", "Max Depth", EitherUnit(0.0, kMaxStockPassDepthMM, 0.0, kMaxStockPassDepthInch)));
}

void AddKindFieldsOf(const CMachineOp& op, const json_value& held, std::vector<OpValueField>& fields)
{
    const std::string_view kind = op.GetTypeKey();
    if (kind == "parallelfinish") {
        AddStepoverField(op, fields);
        // The limit angle is used, and asked for, only while the limit is on.
        bool limited = false;
        // A limit that does not read limits least: the least angle would leave
        // all but the flats uncut.
        if (held.Get("limitSurfaceAngle").GetBool(limited, true) && limited) {
            OpValueField angle = AngleField("maxAngle", "Angle", kFileSlopeAngle);
            angle.fallback = kFileSlopeAngle.max;
            fields.push_back(angle);
        }
    } else if (kind == "compositefinish") {
        AddStepoverField(op, fields);
        fields.push_back(LengthField("stepdown", "Depth per Pass", kFileStepdown));
        fields.push_back(AngleField("maxAngle", "Threshold Angle", {kMinThresholdAngle, kMaxSlopeAngle}));
    } else if (kind == "parallelrough") {
        AddStepoverField(op, fields);
        fields.push_back(LengthField("stepdown", "Step Down", kFileStepdown));
        fields.push_back(LengthField("stockToLeave", "Stock To Leave", EitherUnit(0.0, kMaxStockToLeaveMM, 0.0,
                                                                             kMaxStockToLeaveInch)));
        fields.push_back(AngleField("entryAngle", "Ramp Angle", {kMinEntryAngle, kMaxEntryAngle}));
    } else if (kind == "waterline") {
        fields.push_back(LengthField("stepdown", "Step Down", EitherUnit(kMinWaterlineStepdownMM, kMaxWaterlineStepdownMM,
                                                                    kMinWaterlineStepdownInch,
                                                                    kMaxWaterlineStepdownInch)));
        fields.push_back(AngleField("minAngle", "Angle", kFileSlopeAngle));
    } else if (kind == "twod") {
        fields.push_back(LengthField("stepdown", "Step Down", kFileStepdown));
        fields.push_back(AngleField("rampAngle", "Angle", {kMinCutoutAngle, kMaxCutoutAngle}));
        fields.push_back({"ramprate", "Feedrate", "mm/min", kFileRate});
    } else if (kind == "contour") {
        fields.push_back(LengthField("stepdown", "Step Down", kFileStepdown));
    } else if (kind == "pocket") {
        AddStepoverField(op, fields);
        fields.push_back(LengthField("stepdown", "Step Down", kFileStepdown));
    } else if (kind == "face") {
        AddStockPassFieldsOf(op, {"extraDistance"}, fields);
    } else if (kind == "stockEdgePrep") {
        AddStockPassFieldsOf(op, {"xMargin", "yMargin"}, fields);
    }
}

// The drill's plunge is its only rate, with a floor of its own.
ValueRange PlungeRangeOf(std::string_view kind) { return kind == "drilling" ? kDrillPlungeRange : kFilePlunge; }

ValueRange RpmRangeOf(std::string_view kind)
{
    return kind == "drilling" ? kDrillRpmRange : ValueRange{double(kMinRPM), double(kMaxRPM)};
}

std::vector<OpValueField> RangedFieldsOf(const CMachineOp& op, const json_value& held)
{
    std::vector<OpValueField> fields = {
        {"feedrate", "Feedrate", "mm/min", kFileRate},
        {"plungerate", "Plunge Rate", "mm/min", PlungeRangeOf(op.GetTypeKey())},
        {"rpm", "RPM", "rpm", RpmRangeOf(op.GetTypeKey()), true},
        LengthField("tolerance", "Tolerance", EitherUnit(kMinToleranceMM, kMaxToleranceMM, kMinToleranceInch,
                                                    kMaxToleranceInch)),
    };
    AddKindFieldsOf(op, held, fields);
    // A kind without a value (drilling has no feed rate of its own) has no range for it.
    fields.erase(std::remove_if(fields.begin(), fields.end(),
                                [&held](const OpValueField& field) { return !held.HasMember(field.key); }),
                 fields.end());
    return fields;
}

// A value the file gives as a number: a number, or a text that is one whole
// (as the readers take "0.5").
bool NumberInFile(const json_value& v, double& out)
{
    if (v.IsDouble() || v.IsInt() || v.IsLong())
        return v.GetDouble(out, true);
    std::string text;
    if (!v.GetString(text))
        return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // "nan" is no number; "inf" is one beyond every end.
    return first < last && std::from_chars(first, last, out).ptr == last && !std::isnan(out);
}

// The value as the file gave it, for the notice: its text, cut short.
std::string GivenValueText(const json_value& v)
{
    constexpr std::size_t kShown = 40;
    std::string text;
    if (v.IsString()) {
        v.GetString(text);
        text = "\"" + text.substr(0, kShown) + (text.size() > kShown ? "...\"" : "\"");
        return text;
    }
    double d = 0.0;
    if (v.IsDouble() || v.IsInt() || v.IsLong()) {
        v.GetDouble(d, true);
        return fmt::format("{}", d);
    }
    v.Write(text);
    return text.size() > kShown ? text.substr(0, kShown) + "..." : text;
}

// The stepdown an outline operation keeps unset until its tool's proposal.
bool IsUnsetStepdown(const OpValueField& field, double v)
{
    return std::string_view(field.key) == "stepdown" && v == BV_UNSET_VALUE;
}

// The nearer end of the user's own field, or of the range both units' fields
// take when the user's unit is not known.
double IntoRange(double v, const ValueRange& range, std::optional<bool> userInch = std::nullopt)
{
    return userInch ? range.NearestFor(v, *userInch) : range.Nearest(v);
}

// What a field keeps in place of a value outside its range: the file's own
// number held to the nearer end; without one, the kind's default when the
// range holds it, else the field's fallback, else the default held to it.
double KeptInPlace(const OpValueField& field, bool number, double given, const json_value& defaults,
                   std::optional<bool> userInch)
{
    if (number)
        return IntoRange(given, field.range, userInch);
    double standard = std::numeric_limits<double>::quiet_NaN();
    defaults.Get(field.key).GetDouble(standard, true);
    if (field.range.HoldsWritten(standard))
        return standard;
    return std::isnan(field.fallback) ? IntoRange(standard, field.range, userInch) : field.fallback;
}

// The settings of a few values each: a file's value that is none of them is
// taken as the operation's reader takes it, and said.
struct OpChoiceField {
    const char* key;
    const char* name;
    bool (*admits)(const json_value&);
};

// A number the file gives as one (not as text or a flag).
bool PlainNumberOf(const json_value& v, double& out)
{
    return !v.IsString() && !v.IsBool() && v.GetDouble(out, true);
}

bool AdmitsDirection(const json_value& v)
{
    double d = -1.0;
    return PlainNumberOf(v, d) && (d == 0.0 || d == 1.0 || d == 2.0);
}

bool AdmitsFlag(const json_value& v)
{
    double n = -1.0;
    return v.IsBool() || (PlainNumberOf(v, n) && (n == 0.0 || n == 1.0));
}

void SayChoicesTaken(const json_value& held, const json_value& entry, std::vector<OpValueRefusal>& refusals)
{
    static const OpChoiceField kChoices[] = {
        {"direction", "Direction", AdmitsDirection},
        {"enabled", "Enabled", AdmitsFlag},
        {"limitSurfaceAngle", "Limit Angle", AdmitsFlag},
        {"dontMachineTop", "Top of Stock", AdmitsFlag},
        {"spotDrill", "Spot Drill", AdmitsFlag},
    };
    for (const OpChoiceField& choice : kChoices) {
        const json_value& given = entry.Get(choice.key);
        if (!given.IsDefined() || !held.HasMember(choice.key) || choice.admits(given))
            continue;
        OpValueRefusal refusal{{choice.key, choice.name, "", {0.0, 0.0}}, GivenValueText(given)};
        refusal.choice = true;
        held.Get(choice.key).Write(refusal.kept);
        refusals.push_back(refusal);
    }
}

// Drilling locations beyond the positions a setup accepts are left out; true
// when any was.
bool BoundDrillLocationsOf(json_value& held, const json_value& entry, std::vector<OpValueRefusal>& refusals)
{
    json_value& list = held["locations"];
    if (!list.IsArray())
        return false;
    const OpValueField field{"locations", "Drilling Location", "mm", kSetupPositionRange};
    // Those the reader could not take (a coordinate that is no number) are
    // already out: said, not dropped again.
    const json_value& given = entry.Get("locations");
    if (given.IsArray() && given.Size() > list.Size()) {
        OpValueRefusal unread{field, "null"};
        unread.leftOut = true;
        unread.unreadable = true;
        unread.count = given.Size() - list.Size();
        refusals.push_back(unread);
    }
    // The kept locations are moved, not copied: a copied value holds a block
    // of its own, which for a hundred thousand locations is gigabytes.
    json_value kept = json_value::Array();
    kept.Reserve(list.Size());
    OpValueRefusal refusal{field};
    refusal.leftOut = true;
    for (int i = 0; i < list.Size(); ++i) {
        const json_value& item = list.Item(i);
        bool inside = true;
        for (const char* axis : {"x", "y", "z"}) {
            double v = 0.0;
            if (inside && item.Get(axis).GetDouble(v, true) && !refusal.field.range.HoldsWritten(v)) {
                inside = false;
                if (refusal.count == 0)
                    refusal.given = fmt::format("{}", v);
            }
        }
        if (inside)
            kept.Append(std::move(list[i]));
        else
            ++refusal.count;
    }
    list.Swap(kept);
    if (refusal.count == 0)
        return false;
    refusals.push_back(refusal);
    return true;
}

// The drill's depth at each measured hole, as the drill dialog takes it: the
// extra breakthrough below a hole's far end, or a spot drill's depth below its
// mouth. A depth beyond that range is brought to its nearer end; the first
// such is said. True when any was.
bool BoundDrillDepthsOf(json_value& held, std::vector<OpValueRefusal>& refusals, std::optional<bool> userInch)
{
    json_value& list = held["locations"];
    if (!list.IsArray())
        return false;
    bool spot = false;
    held.Get("spotDrill").GetBool(spot, true);
    const OpValueField field = LengthField("locations", spot ? "Max Drill Depth" : "Extra Breakthru", kDrillDepthRange);
    bool changed = false;
    const auto point = [](const json_value& p, Point& out) {
        return p.Get("x").GetDouble(out.x, true) && p.Get("y").GetDouble(out.y, true) &&
               p.Get("z").GetDouble(out.z, true);
    };
    for (int i = 0; i < list.Size(); ++i) {
        json_value& item = list[i];
        const json_value& hole = item.Get("hole");
        DrillHole measured;
        double z = 0.0;
        // A hole that no longer opens upwards is not drilled, whatever its depth.
        if (!hole.IsObject() || !item.Get("z").GetDouble(z, true) || !point(hole.Get("mouth"), measured.mouth) ||
            !point(hole.Get("far"), measured.far) || !measured.OpensToTop())
            continue;
        const double from = spot ? measured.mouth.z : measured.far.z;
        const double depth = from - z;
        if (field.range.HoldsWritten(depth))
            continue;
        const double put = IntoRange(depth, field.range, userInch);
        item["z"].SetDouble(from - put);
        if (!changed) {
            OpValueRefusal refusal{field, fmt::format("{}", depth)};
            refusal.put = put;
            refusals.push_back(refusal);
        }
        changed = true;
    }
    return changed;
}

// A kind without a default tool (drilling) keeps the tool the file gave, each
// value beyond its range brought to the range's nearer end and said; true
// when any was.
bool BoundOwnToolOf(std::string_view kind, json_value& held, const json_value& raw,
                    std::vector<OpValueRefusal>& refusals)
{
    bool changed = false;
    for (const OpValueField& field : ToolValueFieldsOf(kind, raw)) {
        double v = 0.0;
        if (!NumberInFile(raw.Get(field.key), v) || field.range.HoldsWritten(v))
            continue;
        OpValueRefusal refusal{field, GivenValueText(raw.Get(field.key))};
        refusal.put = IntoRange(v, field.range);
        json_value& value = held["tool"][field.key];
        if (field.whole)
            value.SetInt(static_cast<int>(std::lround(refusal.put)));
        else
            value.SetDouble(refusal.put);
        refusals.push_back(refusal);
        changed = true;
    }
    return changed;
}

// A length or rate of a tool kept in inches is told in inches, as its editor shows it.
void SayInToolUnit(const json_value& raw, double v, OpValueRefusal& refusal)
{
    bool inch = false;
    const std::string_view unit = refusal.field.unit;
    if ((unit != "mm" && unit != "mm/min") || !raw.Get("displayInch").GetBool(inch, true) || !inch)
        return;
    refusal.field.unit = unit == "mm" ? "in" : "in/min";
    refusal.field.range = {refusal.field.range.LeastFor(true) / 25.4, refusal.field.range.MostFor(true) / 25.4};
    refusal.given = fmt::format("{:.6g}", v / 25.4);
}

// The tool the operation keeps: one the file gave that does not read (which
// the reader already left out), or whose values the tool dialog would refuse,
// gives way to the kind's default tool (see BoundOwnToolOf for a kind without
// one). True when the tool was replaced or changed here.
bool BoundToolOf(std::string_view kind, json_value& held, const json_value& entry, const json_value& defaults,
                 std::vector<OpValueRefusal>& refusals)
{
    const json_value& raw = entry.Get("tool");
    if (!raw.IsObject())
        return false;
    OpValueRefusal refusal{{"tool", "Tool", "", {0.0, 0.0}}};
    refusal.ofTool = true;
    CTool read;
    if (!read.FromJSON(raw, &refusal.given)) {
        refusal.toolUnread = true;
        refusals.push_back(refusal);
        return false;
    }
    if (!defaults.Get("tool").IsObject())
        return BoundOwnToolOf(kind, held, raw, refusals);
    bool refused = false;
    for (const OpValueField& field : ToolValueFieldsOf(kind, raw)) {
        double v = 0.0;
        if (!refused && NumberInFile(raw.Get(field.key), v) && !field.range.HoldsWritten(v)) {
            refused = true;
            refusal.field = field;
            refusal.given = GivenValueText(raw.Get(field.key));
            SayInToolUnit(raw, v, refusal);
        }
    }
    if (!refused)
        return false;
    held["tool"].Assign(defaults.Get("tool"));
    refusals.push_back(refusal);
    return true;
}

}  // namespace

std::vector<OpValueField> ToolCuttingDataFields(const json_value& form)
{
    bool inch = false, automatic = false;
    form.Get("displayInch").GetBool(inch, true);
    form.Get("automaticParameters").GetBool(automatic, true);
    const auto rate = [inch](const char* key, const char* name, const ToolLengthLimits& limits) {
        return OpValueField{key, name, "mm/min", ToolRangeFor(limits, inch)};
    };
    const auto length = [inch](const char* key, const char* name, const ToolLengthLimits& limits) {
        return OpValueField{key, name, "mm", ToolRangeFor(limits, inch)};
    };
    if (automatic)
        return {rate("feedrate", "Feedrate", kAutomaticToolRateLimits),
                rate("plungerate", "Plunge Rate", kAutomaticToolRateLimits),
                {"rpm", "RPM", "rpm", kAutomaticToolRpmRange, true},
                length("stepover", "Stepover", kAutomaticToolStepLimits),
                length("depthPerPass", "Depth per Pass", kAutomaticToolStepLimits)};
    double diameter = 0.0;
    form.Get("diameter").GetDouble(diameter, true);
    std::vector<OpValueField> fields{rate("feedrate", "Feedrate", kToolFeedLimits),
                                     rate("plungerate", "Plunge Rate", kToolPlungeLimits),
                                     {"rpm", "RPM", "rpm", kToolRpmRange, true}};
    // A share of the diameter; a tool without one is refused for that.
    if (std::isfinite(diameter) && diameter > 0.0)
        fields.push_back({"stepover", "Stepover", "mm",
                          {diameter * kToolStepoverPercentRange.min / 100.0,
                           diameter * kToolStepoverPercentRange.max / 100.0}});
    fields.push_back(length("depthPerPass", "Depth per Pass", kToolDepthPerPassLimits));
    return fields;
}

std::vector<OpValueField> ToolValueFields()
{
    const auto length = [](const char* key, const char* name, ValueRange range) {
        return OpValueField{key, name, "mm", range};
    };
    return {
        {"toolNumber", "Tool Number", "", kToolNumberRange, true},
        length("diameter", "Flute Diameter", kToolDiameterRange),
        length("fluteLength", "Flute Length", kToolFluteLengthRange),
        length("overallLength", "Overall Length", kToolOverallLengthRange),
        length("shaftDiameter", "Shaft Diameter", kToolShaftRange),
        {"taperAngle", "Taper Angle", "°", kToolTaperRange},
    };
}

static_assert(kDrillDiameterRange.max <= kMaxToolLengthMM, "a drill's tool must read as a tool");

std::vector<OpValueField> ToolValueFieldsOf(std::string_view kind, const json_value& form)
{
    if (kind != "drilling") {
        std::vector<OpValueField> fields = ToolValueFields();
        for (OpValueField& field : ToolCuttingDataFields(form))
            fields.push_back(field);
        return fields;
    }
    // A drill's tool is made by the drill dialog from its diameter (the tip's
    // flat a fixed sliver of it), its tip angle (the taper is half of it) and
    // its tool number; its flute length follows from those.
    return {
        {"toolNumber", "Tool Number", "", kToolNumberRange, true},
        {"diameter", "Diameter", "mm", kDrillDiameterRange},
        {"shaftDiameter", "Diameter", "mm", kDrillDiameterRange},
        {"taperAngle", "Taper Angle", "°", kToolTaperRange},
    };
}

std::vector<OpValueField> OperationValueFields(const CMachineOp& op) { return RangedFieldsOf(op, op.ToJSON()); }

std::optional<OpValueOutside> FirstValueOutsideRange(const CMachineOp& op)
{
    const json_value held = op.ToJSON();
    for (const OpValueField& field : RangedFieldsOf(op, held)) {
        // A value its form cannot hold as a number (one not finite) is outside too.
        double now = std::numeric_limits<double>::quiet_NaN();
        const bool number = held.Get(field.key).GetDouble(now, true);
        if (!number || (!IsUnsetStepdown(field, now) && !field.range.HoldsWritten(now)))
            return OpValueOutside{field, now};
    }
    return std::nullopt;
}

std::optional<OpValueOutside> FirstToolValueOutsideRange(const CMachineOp& op)
{
    const std::shared_ptr<CTool> tool = op.GetTool();
    if (!tool)
        return std::nullopt;
    return FirstToolValueOutsideRange(*tool, op.GetTypeKey());
}

std::optional<OpValueOutside> FirstToolValueOutsideRange(const CTool& tool, std::string_view kind)
{
    const json_value form = tool.ToJSON();
    for (const OpValueField& field : ToolValueFieldsOf(kind, form)) {
        double now = std::numeric_limits<double>::quiet_NaN();
        if (!form.Get(field.key).GetDouble(now, true) || !field.range.HoldsWritten(now))
            return OpValueOutside{field, now};
    }
    // The shape the tool reader refuses, as its range in this tool.
    const double diameter = tool.GetDiameterMM(), overall = tool.GetOverallLengthMM();
    const char* key = nullptr;
    double value = 0.0;
    if (!ToolShapeProblem(diameter, tool.GetCornerRadiusMM(), tool.GetFluteLengthMM(), overall, key, value))
        return std::nullopt;
    if (std::string_view(key) == "cornerRadius")
        return OpValueOutside{{"cornerRadius", "Corner Radius", "mm", {0.0, diameter / 2.0}}, value};
    return OpValueOutside{{"fluteLength", "Flute Length", "mm", {kToolFluteLengthRange.min, overall}}, value};
}

std::shared_ptr<CMachineOp> BoundOperationValues(const std::shared_ptr<CMachineOp>& op, const json_value& entry,
                                                 std::vector<OpValueRefusal>& refusals, std::optional<bool> userInch)
{
    const std::shared_ptr<CMachineOp> fresh = CreateMachineOp(op->GetTypeKey());
    if (!fresh)
        return op;
    const json_value defaults = fresh->ToJSON();
    std::shared_ptr<CMachineOp> current = op;
    json_value held = op->ToJSON();
    // The tool first: the stepover's range follows the tool kept.
    if (BoundToolOf(op->GetTypeKey(), held, entry, defaults, refusals)) {
        current = CreateMachineOp(op->GetTypeKey());
        current->FromJSON(held);
        held = current->ToJSON();
    }
    bool changed = false;
    for (const OpValueField& field : RangedFieldsOf(*current, held)) {
        double now = 0.0;
        if (!held.Get(field.key).GetDouble(now, true))
            continue;
        const bool unset = IsUnsetStepdown(field, now);
        const json_value& raw = entry.Get(field.key);
        double given = 0.0;
        const bool number = NumberInFile(raw, given);
        // What the file gave, refused by the reader (kept out, or brought to
        // a limit) or taken though the dialogs would refuse it.
        // A whole value (a speed) given with a fraction is one its dialog refuses.
        const bool fraction = number && field.whole && std::isfinite(given) && given != std::floor(given);
        const bool givenRefused =
            raw.IsDefined() && (!number || fraction ||
                                (given != now && !field.range.HoldsWritten(given) && !IsUnsetStepdown(field, given)));
        const bool nowRefused = !unset && !field.range.HoldsWritten(now);
        if (!givenRefused && !nowRefused)
            continue;
        OpValueRefusal refusal{field, raw.IsDefined() ? GivenValueText(raw) : fmt::format("{}", now)};
        refusal.put = now;
        refusal.leftUnset = unset;
        // A speed the reader could not keep as an integer is held to the
        // nearer end as well, not left at what was there before.
        const bool heldToEnd = field.whole && !nowRefused && number && givenRefused && !unset;
        if (nowRefused || heldToEnd) {
            const double put = KeptInPlace(field, number, given, defaults, userInch);
            refusal.put = field.whole ? std::round(put) : put;
        }
        if (nowRefused || (heldToEnd && refusal.put != now)) {
            changed = true;
            if (field.whole)
                held[field.key].SetInt(static_cast<int>(std::lround(refusal.put)));
            else
                held[field.key].SetDouble(refusal.put);
        }
        refusals.push_back(refusal);
    }
    SayChoicesTaken(held, entry, refusals);
    if (std::string_view(op->GetTypeKey()) == "drilling") {
        changed = BoundDrillLocationsOf(held, entry, refusals) || changed;
        changed = BoundDrillDepthsOf(held, refusals, userInch) || changed;
    }
    if (!changed)
        return current;
    // Read again from its own form: the same operation but for the values put in.
    fresh->FromJSON(held);
    return fresh;
}
