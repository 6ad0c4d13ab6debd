// An operation read from a file is held to the ranges its dialog accepts:
// every kind, every ranged value, at both ends and beyond any range.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bv/json.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/OperationValueRanges.h"
#include "camlib/Tool.h"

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
