// An operation read from a file is held to the ranges its dialog accepts:
// every kind, every ranged value, at both ends and beyond any range.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bv/json.h"
#include "camlib/DrillPlan.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/OperationValueRanges.h"
#include "camlib/Tool.h"
#include "hostile_numbers.h"

namespace {

const char* const kKinds[] = {"drilling", "face",       "stockEdgePrep", "contour",         "pocket",       "parallelfinish",
                              "waterline", "pencil",    "compositefinish", "twod",          "parallelrough"};

std::shared_ptr<CMachineOp> Fresh(const char* kind)
{
    RegisterMachineOps();
    auto op = CreateMachineOp(kind);
    EXPECT_TRUE(op) << kind;
    return op;
}

// The operation read from `entry` as the job reader reads it, then bounded.
std::shared_ptr<CMachineOp> ReadBounded(const char* kind, const json_value& entry, std::vector<OpValueRefusal>& refusals)
{
    auto op = Fresh(kind);
    op->FromJSON(entry);
    return BoundOperationValues(op, entry, refusals);
}

double Held(const CMachineOp& op, const char* key)
{
    double v = 0.0;
    EXPECT_TRUE(op.ToJSON().Get(key).GetDouble(v, true)) << key;
    return v;
}

}  // namespace

TEST(OperationValueRanges, EveryKindsDefaultsPassUntouched)
{
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        auto op = Fresh(kind);
        ASSERT_TRUE(op);
        const json_value saved = op->ToJSON();
        auto read = Fresh(kind);
        read->FromJSON(saved);
        std::vector<OpValueRefusal> refusals;
        EXPECT_EQ(BoundOperationValues(read, saved, refusals), read);
        for (const OpValueRefusal& r : refusals)
            ADD_FAILURE() << r.field.key << " " << r.given;
    }
}

// Each value of each kind given beyond its range, below it, and as what is no
// number: refused naming its key, and what the operation keeps lies within.
TEST(OperationValueRanges, EveryValueBeyondItsRangeIsRefusedAndReplacedWithinIt)
{
    for (const char* kind : kKinds) {
        const std::vector<OpValueField> fields = OperationValueFields(*Fresh(kind));
        // Rates and speed at least (drilling has no feed rate of its own).
        EXPECT_GE(fields.size(), 3u) << kind;
        for (const OpValueField& field : fields) {
            const json_value given[] = {json_value::Double(1e308), json_value::Double(-1e308),
                                        json_value::Double(field.range.min - 1.0 - std::abs(field.range.min)),
                                        json_value::Double(field.range.max * 2 + 1), json_value::String("mm")};
            for (const json_value& value : given) {
                std::string text;
                value.Write(text);
                SCOPED_TRACE(std::string(kind) + " " + field.key + " " + text);
                json_value entry = Fresh(kind)->ToJSON();
                entry[field.key] = value;
                std::vector<OpValueRefusal> refusals;
                const auto op = ReadBounded(kind, entry, refusals);
                ASSERT_EQ(refusals.size(), 1u);
                EXPECT_STREQ(refusals[0].field.key, field.key);
                EXPECT_FALSE(refusals[0].given.empty());
                const double kept = Held(*op, field.key);
                EXPECT_EQ(kept, refusals[0].put);
                EXPECT_TRUE(field.range.Holds(kept) || refusals[0].leftUnset) << kept;
            }
        }
    }
}

TEST(OperationValueRanges, ValuesAtTheEndsOfTheirRangesAreKept)
{
    for (const char* kind : kKinds) {
        for (const OpValueField& field : OperationValueFields(*Fresh(kind))) {
            for (const double v : {field.range.min, field.range.max}) {
                SCOPED_TRACE(std::string(kind) + " " + field.key + " " + std::to_string(v));
                json_value entry = Fresh(kind)->ToJSON();
                if (field.whole)
                    entry[field.key] = json_value::Int(static_cast<int>(v));
                else
                    entry[field.key] = json_value::Double(v);
                std::vector<OpValueRefusal> refusals;
                const auto op = ReadBounded(kind, entry, refusals);
                EXPECT_TRUE(refusals.empty()) << (refusals.empty() ? "" : refusals[0].field.key);
                // A reader may keep a value nearer the middle (a tolerance finer than
                // any calculation, a ramp steeper than a cutter takes), never one outside.
                EXPECT_TRUE(field.range.Holds(Held(*op, field.key)));
            }
        }
    }
}

TEST(OperationValueRanges, AStepoverFollowsItsToolsDiameter)
{
    json_value entry = Fresh("parallelfinish")->ToJSON();
    entry["tool"]["diameter"] = json_value::Double(6.0);
    entry["stepover"] = json_value::Double(6.5);
    std::vector<OpValueRefusal> refusals;
    auto op = ReadBounded("parallelfinish", entry, refusals);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].field.range.max, 6.0);
    EXPECT_NEAR(refusals[0].field.range.min, 0.06, 1e-12);

    entry["stepover"] = json_value::Double(5.9);
    refusals.clear();
    op = ReadBounded("parallelfinish", entry, refusals);
    EXPECT_TRUE(refusals.empty());
    EXPECT_EQ(op->ToJSON().Get("stepover").IsDouble(), true);
    EXPECT_EQ(Held(*op, "stepover"), 5.9);
}

TEST(OperationValueRanges, AToolTheToolDialogWouldRefuseGivesWayToTheDefaultTool)
{
    const auto standard = Fresh("pocket")->GetTool();
    struct Case {
        const char* key;
        double value;
        bool unread;  // refused by the tool's own reader already
    } cases[] = {
        {"diameter", 500.0, false},     {"diameter", 1e308, true}, {"toolNumber", 0, false},
        {"toolNumber", 1e6, false},     {"shaftDiameter", 0.5, false}, {"taperAngle", 85.0, false},
        {"overallLength", 900.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        json_value entry = Fresh("pocket")->ToJSON();
        entry["tool"][c.key] = json_value::Double(c.value);
        std::vector<OpValueRefusal> refusals;
        const auto op = ReadBounded("pocket", entry, refusals);
        ASSERT_FALSE(refusals.empty());
        EXPECT_TRUE(refusals[0].ofTool);
        EXPECT_EQ(refusals[0].toolUnread, c.unread);
        if (!c.unread)
            EXPECT_STREQ(refusals[0].field.key, c.key);
        EXPECT_NE(refusals[0].given.find(c.unread ? c.key : ""), std::string::npos) << refusals[0].given;
        EXPECT_EQ(op->GetTool()->GetDiameterMM(), standard->GetDiameterMM());
    }
}

// A drilling operation's tool is the drill dialog's: a drill of any diameter
// it takes, flat or pointed, keeps its tool. Drilling has no default tool: a
// tool that does not read is said; a value beyond its range is brought to the
// range's end in the drill's own tool, and said.
TEST(OperationValueRanges, ADrillsToolIsHeldToTheDrillDialogsRanges)
{
    struct Case {
        double diameter, tipAngle;
        int toolNumber;
        const char* refused;  // the field named ("tool" when its reader refuses it), or null when it is kept
    } cases[] = {
        {0.001, 0, 1, nullptr},       {0.5, 0, 1, nullptr},         {0.5, 118, 1, nullptr},
        {0.2, 135, 1, nullptr},       {60, 90, 1, nullptr},         {1000, 135, 10000, nullptr},
        {1000.5, 0, 1, "tool"}, {6, 118, 10001, "toolNumber"}, {6, 170, 1, "taperAngle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.diameter) + " " + std::to_string(c.tipAngle));
        drill_group group;
        group.diameter = c.diameter;
        group.tipAngle = c.tipAngle;
        group.toolNumber = c.toolNumber;
        group.holes.resize(1);
        const auto made = MakeDrillOperation(group);
        ASSERT_TRUE(made);
        json_value entry = made->ToJSON();
        std::vector<OpValueRefusal> refusals;
        const auto op = ReadBounded("drilling", entry, refusals);
        if (!c.refused) {
            EXPECT_TRUE(refusals.empty()) << refusals[0].field.key << " " << refusals[0].given;
            EXPECT_TRUE(op->GetTool()->IsSame(*made->GetTool()));
            continue;
        }
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_STREQ(refusals[0].field.key, c.refused);
        if (std::string(c.refused) == "tool") {
            EXPECT_TRUE(refusals[0].toolUnread);
            continue;
        }
        EXPECT_FALSE(refusals[0].ofTool);
        const OpValueField& field = refusals[0].field;
        EXPECT_EQ(refusals[0].put, field.range.max);
        EXPECT_EQ(op->GetTool()->ToJSON().Get(field.key).IsDefined(), true);
        double kept = 0;
        ASSERT_TRUE(op->GetTool()->ToJSON().Get(field.key).GetDouble(kept, true));
        EXPECT_EQ(kept, field.range.max);
        EXPECT_EQ(op->GetTool()->GetShaftDiameter(), made->GetTool()->GetShaftDiameter());
    }
}

TEST(OperationValueRanges, DrillingLocationsBeyondASetupsReachAreLeftOut)
{
    json_value entry = Fresh("drilling")->ToJSON();
    json_value& list = entry["locations"];
    list.SetArray();
    for (const double x : {1.0, 1e308, 2.0, -2e5, 3.0}) {
        json_value p = json_value::Object();
        p["x"].SetDouble(x);
        p["y"].SetDouble(0.0);
        p["z"].SetDouble(-3.0);
        list.Append(std::move(p));
    }
    // The depth of an infinite breakthrough, as a file holds it.
    list[4]["z"].SetNull();
    std::vector<OpValueRefusal> refusals;
    const auto op = ReadBounded("drilling", entry, refusals);
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_TRUE(refusals[0].leftOut && refusals[1].leftOut);
    EXPECT_EQ(refusals[0].count, 1);
    EXPECT_TRUE(refusals[0].unreadable);
    EXPECT_EQ(refusals[1].count, 2);
    EXPECT_EQ(refusals[1].given, "1e+308");
    EXPECT_EQ(op->ToJSON().Get("locations").Size(), 2);
}

namespace {

// A drilling operation read from its text as a job holds it: one location
// over a measured hole whose far end is at 0 and mouth at 5 (through), the
// drill point's z written as `z`. Null when the reader refuses the text.
std::shared_ptr<CMachineOp> ReadDrillDepth(bool spot, const std::string& z, std::vector<OpValueRefusal>& refusals)
{
    json_value entry = Fresh("drilling")->ToJSON();
    entry["spotDrill"].SetBool(spot);
    std::string text;
    entry.Write(text);
    const std::string location = R"({"x":1,"y":2,"z":)" + z +
                                 R"(,"hole":{"mouth":{"x":1,"y":2,"z":5},"far":{"x":1,"y":2,"z":0},"diameter":3,)"
                                 R"("through":true}})";
    text.replace(text.find("\"locations\":[]"), 14, "\"locations\":[" + location + "]");
    json_value parsed;
    if (!parsed.Parse(text))
        return nullptr;
    return ReadBounded("drilling", parsed, refusals);
}

double DrillPointZ(const CMachineOp& op)
{
    const json_value list = op.ToJSON().Get("locations");
    double z = 0.0;
    EXPECT_EQ(list.Size(), 1);
    EXPECT_TRUE(list.Size() == 1 && list.Item(0).Get("z").GetDouble(z, true));
    return z;
}

}  // namespace

// The drill's depth as its dialog takes it: the extra breakthrough below a
// through hole's far end, a spot drill's depth below the mouth, each of any
// sign (a negative one stops short) within a machine's travel, 10 m, either
// way; beyond, it is brought to the nearer end both units' fields take
// (393.7 in, within the millimetre field's 10000) and said with the dialog's
// name for it. The drill's plunge rate is its dialog's too.
TEST(OperationValueRanges, DrillingDepthsAreHeldToTheDrillDialogsRange)
{
    const double held = 393.7 * 25.4;
    const struct {
        bool spot;
        const char* z;
        bool refused;
        double depth;  // of the drill point kept, below the far end (the mouth for a spot drill)
    } cases[] = {
        {false, "0", false, 0.0},           {false, "-1016", false, 1016.0},    {false, "-1016.1", false, 1016.1},
        {false, "2", false, -2.0},          {false, "10000", false, -10000.0}, {false, "-10000", false, 10000.0},
        {false, "-10000.1", true, held},    {false, "10500", true, -held},      {false, "-50000", true, held},
        {true, "-3", false, 8.0},           {true, "7", false, -2.0},           {true, "-10100", true, held},
        {true, "20000", true, -held},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.spot ? "spot " : "") + c.z);
        std::vector<OpValueRefusal> refusals;
        const auto op = ReadDrillDepth(c.spot, c.z, refusals);
        ASSERT_TRUE(op);
        ASSERT_EQ(refusals.size(), c.refused ? 1u : 0u);
        EXPECT_DOUBLE_EQ((c.spot ? 5.0 : 0.0) - DrillPointZ(*op), c.depth);
        if (!c.refused)
            continue;
        EXPECT_STREQ(refusals[0].field.name, c.spot ? "Max Drill Depth" : "Extra Breakthru");
        EXPECT_EQ(refusals[0].put, c.depth);
        EXPECT_EQ(refusals[0].field.range.min, -10000.0);
        EXPECT_EQ(refusals[0].field.range.max, 10000.0);
        // An inch user is told the ends the inch dialog takes, 393.7 in either way.
        EXPECT_NEAR(refusals[0].field.range.LeastFor(true) / 25.4, -393.7, 1e-9);
        EXPECT_NEAR(refusals[0].field.range.MostFor(true) / 25.4, 393.7, 1e-9);
    }

    // The drill dialog's slowest plunge reopens as it was saved.
    json_value entry = Fresh("drilling")->ToJSON();
    entry["plungerate"] = json_value::Double(0.1);
    std::vector<OpValueRefusal> refusals;
    EXPECT_EQ(Held(*ReadBounded("drilling", entry, refusals), "plungerate"), 0.1);
    EXPECT_TRUE(refusals.empty());
}

// Every hostile number as the drill point's height, above or below the hole:
// refused by the reader, left out as no number, or kept with a finite depth
// within the dialog's range, said when it was not.
TEST(OperationValueRanges, HostileDrillDepthsKeepAFiniteDepthInRange)
{
    for (const HostileNumber& number : HostileNumbers()) {
        for (const std::string& z : {number.text, "-" + number.text}) {
            SCOPED_TRACE(std::string(number.label) + ": " + z);
            std::vector<OpValueRefusal> refusals;
            const auto op = ReadDrillDepth(false, z, refusals);
            if (!op)
                continue;  // the whole text refused, as the job reader names it
            if (op->ToJSON().Get("locations").Size() == 0) {
                ASSERT_EQ(refusals.size(), 1u);
                EXPECT_TRUE(refusals[0].leftOut);
                continue;
            }
            const double depth = -DrillPointZ(*op);
            EXPECT_TRUE(kDrillDepthRange.HoldsWritten(depth)) << depth;
            // The height as the reader took it, below the far end at 0.
            json_value read;
            double given = 0.0;
            const bool inRange = read.Parse("[" + z + "]") && read.Item(0).GetDouble(given, true) &&
                                 kDrillDepthRange.HoldsWritten(-given);
            EXPECT_EQ(refusals.size(), inRange ? 0u : 1u);
            for (const OpValueRefusal& r : refusals)
                EXPECT_STREQ(r.field.name, "Extra Breakthru");
        }
    }
}

// A limit angle beyond its range is held to the nearer end, and one that is no
// number limits least: never the least angle, which would leave all but the
// flats uncut.
TEST(OperationValueRanges, ALimitAngleOutsideItsRangeNeverLeavesAllButTheFlatsUncut)
{
    const struct {
        json_value given;
        double kept;
    } cases[] = {
        {json_value::Double(89.5), 89.0}, {json_value::Double(90), 89.0},   {json_value::Double(1e308), 89.0},
        {json_value::Double(-5), 0.1},    {json_value::String("mm"), 89.0}, {json_value::String("nan"), 89.0},
        {json_value::Double(45), 45.0},
    };
    for (const auto& c : cases) {
        std::string text;
        c.given.Write(text);
        SCOPED_TRACE(text);
        json_value entry = Fresh("parallelfinish")->ToJSON();
        entry["limitSurfaceAngle"].SetBool(true);
        entry["maxAngle"] = c.given;
        std::vector<OpValueRefusal> refusals;
        const auto op = ReadBounded("parallelfinish", entry, refusals);
        EXPECT_EQ(Held(*op, "maxAngle"), c.kept);
        EXPECT_EQ(refusals.size(), c.kept == 45.0 ? 0u : 1u);
        for (const OpValueRefusal& r : refusals)
            EXPECT_EQ(r.put, c.kept);
    }
}
