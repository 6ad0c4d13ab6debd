/*
 * Checks CTool and what is derived from it: labels, the APT line, validity, unit handling, the
 * JSON form and the cutter geometry. A tool holds its lengths in its own unit while its JSON is in
 * millimetres, so many checks write a value in one unit and expect it in the other. Ball builds a
 * ball mill, and ToolJson gives a complete document that reads successfully, which tests then
 * alter to see which change is accepted. A refused document must leave the tool as it was. The
 * tests that replace the translator, the numeric locale or the default logger put the old one
 * back, because these are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "bv/json.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"
#include "camlib/cl_cutter.h"

namespace {

// The diameter is taken in the given unit, since SetUnits sets the unit without converting
// anything. A corner radius of half the diameter is what makes the tool a ball; the fields not set
// here keep their defaults.
CTool Ball(double diameter, int unit, int number)
{
    CTool t;
    t.SetUnits(unit);
    t.SetDiameter(diameter);
    t.SetCornerRadius(diameter / 2);
    t.SetToolNumber(number);
    return t;
}

// The JSON of a tool as a file would hold it; callers remove or replace members.
json_value ToolJson()
{
    // Lengths are millimetres and rates millimetres per minute although displayInch is true: 3.175
    // reads back as 0.125 in, 12.7 as 0.5 in and 1270 as 50 in/min.
    json_value v;
    std::wstring error;
    const bool ok = v.Parse(R"({"displayInch":true,"diameter":3.175,"cornerRadius":0,"taperAngle":0,)"
                            R"("numFlutes":2,"fluteLength":12.7,"shaftDiameter":3.175,"overallLength":38.1,)"
                            R"("toolNumber":7,"feedrate":1270,"plungerate":635,"stepover":1.27,)"
                            R"("depthPerPass":0.635,"rpm":18000,"uuid":"abcdefgh","automaticParameters":true,)"
                            R"("description":"quarter flat"})",
                            error);
    EXPECT_TRUE(ok);
    return v;
}

}  // namespace

TEST(Tool, LabelsNameShapeSizeAndNumber)
{
    EXPECT_EQ(Ball(0.125, Dimension::kInch, 101).GetLabel(), L"Ball 0.125 in, #101");

    // A corner radius between 0 and half the diameter, here 1 against 3, makes a bull mill, and
    // the label then shows that radius as a second size. No length was set, so the description
    // gives 0.000.
    CTool bull;
    bull.SetUnits(Dimension::kMM);
    bull.SetDiameter(6);
    bull.SetCornerRadius(1);
    bull.SetToolNumber(3);
    EXPECT_EQ(bull.GetLabel(), L"Bull 6.000 mm, 1.000 mm, #3");
    EXPECT_EQ(bull.GetTypeName(), L"Bull Mill");
    EXPECT_EQ(bull.GetDescriptionText(), L"Bull Mill Diameter=6.000, Corner Rad=1.000, Length=0.000, Index=3");

    CTool flat;
    flat.SetUnits(Dimension::kMM);
    flat.SetDiameter(6);
    // Number 0 is still printed as #0; a negative number, which can come from JSON, leaves the #
    // part out.
    flat.SetToolNumber(0);
    EXPECT_EQ(flat.GetLabel(), L"End 6.000 mm, #0");
    EXPECT_EQ(flat.GetTypeName(), L"End Mill");

    // A corner radius within 1e-8 of half the diameter makes a ball; diameter and
    // corner radius both 0 too, since the ball test comes first.
    CTool nearBall = Ball(6, Dimension::kMM, 1);
    nearBall.SetCornerRadius(3 + 5e-9);
    EXPECT_TRUE(nearBall.IsBall());
    EXPECT_EQ(nearBall.GetTypeName(), L"Ball Mill");
    EXPECT_TRUE(CTool().IsBall());
}

TEST(Tool, LabelWordsGoThroughTheInstalledTranslator)
{
    // The translator receives narrow text and returns wide text. The brackets show which part
    // passes through it: the shape word does, the unit and the number do not.
    bv::SetTranslator([](const char* text) { return std::wstring(L"<") + std::wstring(text, text + std::char_traits<char>::length(text)) + L">"; });
    const std::wstring label = Ball(0.125, Dimension::kInch, 101).GetLabel();
    // Null brings back the untranslated words, which the last check and later tests in the process
    // rely on.
    bv::SetTranslator(nullptr);
    EXPECT_EQ(label, L"<Ball> 0.125 in, #101");
    EXPECT_EQ(Ball(0.125, Dimension::kInch, 101).GetLabel(), L"Ball 0.125 in, #101");
}

TEST(Tool, AptLineInTheCallersUnit)
{
    // The numbers are diameter, corner radius, flute length and taper angle. Asked in millimetres,
    // each length is multiplied by 25.4: 0.125 gives 3.1750, 0.0625 gives 1.58750 and 0.5 gives
    // 12.700.
    CTool ball = Ball(0.125, Dimension::kInch, 1);
    ball.SetFluteLength(0.5);
    EXPECT_EQ(ball.GetAPTLine(Dimension::kInch), L"TOOL/MILL,0.1250,0.06250,0.500,0.0");
    EXPECT_EQ(ball.GetAPTLine(Dimension::kMM), L"TOOL/MILL,3.1750,1.58750,12.700,0.0");

    CTool flat;
    flat.SetUnits(Dimension::kMM);
    flat.SetDiameter(6);
    flat.SetTaperAngle(10);
    // The format depends on the shape: a flat prints its corner radius as a bare 0, and flats and
    // bulls give the flute length four decimals where a ball has three.
    EXPECT_EQ(flat.GetAPTLine(Dimension::kMM), L"TOOL/MILL,6.0000,0,1.0000,10.0");  // flute 0 becomes 1

    CTool bull;
    bull.SetUnits(Dimension::kMM);
    bull.SetDiameter(6);
    bull.SetCornerRadius(1);
    bull.SetFluteLength(20);
    EXPECT_EQ(bull.GetAPTLine(Dimension::kMM), L"TOOL/MILL,6.0000,1.00000,20.0000,0.0");
}

TEST(Tool, TextsIgnoreACommaDecimalLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text that the returned pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // A failed call returns null and leaves the locale as it was, so the skip has nothing to
    // restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 not installed";
    CTool ball = Ball(0.125, Dimension::kInch, 101);
    ball.SetFluteLength(0.5);
    const std::wstring apt = ball.GetAPTLine(Dimension::kInch);
    const std::wstring label = ball.GetLabel();
    std::string json;
    ball.ToJSON().Write(json);
    // The texts are all produced by now, so the locale goes back before the checks and their
    // messages run.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(apt, L"TOOL/MILL,0.1250,0.06250,0.500,0.0");
    EXPECT_EQ(label, L"Ball 0.125 in, #101");
    // JSON holds millimetres, so the 0.125 in diameter appears as 3.175, with a point even under a
    // comma locale.
    EXPECT_NE(json.find("\"diameter\":3.175"), std::string::npos) << json;
}

TEST(Tool, ValidityLimits)
{
    CTool t = Ball(6, Dimension::kMM, 1);
    EXPECT_TRUE(t.IsValid());
    // The taper limit is inclusive: 80 degrees is valid, 80.01 is not.
    t.SetTaperAngle(80);
    EXPECT_TRUE(t.IsValid());
    t.SetTaperAngle(80.01);
    EXPECT_FALSE(t.IsValid());
    t.SetTaperAngle(0);
    t.SetCornerRadius(-0.001);
    EXPECT_FALSE(t.IsValid());
    t.SetCornerRadius(0);
    // Above zero but still too small: the diameter needs more than a positive sign.
    t.SetDiameter(5e-9);
    EXPECT_FALSE(t.IsValid());
    // NaN compares false with everything, so a check that only rejects diameters below a limit
    // would let it through.
    t.SetDiameter(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(t.IsValid());
}

TEST(Tool, SettersAndUnits)
{
    CTool t;
    // The setters raise negative numbers to 0. FromJSON does not do this for the tool number, as
    // JsonReadingRules shows.
    t.SetToolNumber(-3);
    EXPECT_EQ(t.GetToolNumber(), 0);
    t.SetRPM(-1);
    EXPECT_EQ(t.GetRPM(), 0);

    t.SetDiameterMM(3.175);  // an inch tool stores inches
    EXPECT_NEAR(t.GetDiameter(), 0.125, 1e-12);
    EXPECT_NEAR(t.GetDiameterMM(), 3.175, 1e-12);
    EXPECT_NEAR(t.GetDiameterIn(Dimension::kMM), 3.175, 1e-12);
    // A new tool is in inches, so a feed rate given in millimetres is converted on the way in: 254
    // / 25.4 = 10.
    t.SetFeedrate(Dimension::FromMM(254));
    EXPECT_NEAR(t.GetFeedrate().GetValue(), 10.0, 1e-12);
    EXPECT_EQ(t.GetFeedrate().GetUnit(), Dimension::kInch);

    // The stored number stays 0.125 and now means millimetres. Code that wants to convert a tool
    // has to convert its values itself.
    t.SetUnits(Dimension::kMM);  // the code only
    EXPECT_NEAR(t.GetDiameter(), 0.125, 1e-12);

    t.SetDiameter(10);
    // The percentage is a share of the diameter, 10 here. Zero still leaves a stepover of 0.01,
    // and 250 is cut to the full diameter.
    t.SetStepoverPercent(0);
    EXPECT_DOUBLE_EQ(t.GetStepover().GetValue(), 0.01);
    t.SetStepoverPercent(250);
    EXPECT_DOUBLE_EQ(t.GetStepover().GetValue(), 10.0);
    t.SetStepoverPercent(40);
    EXPECT_DOUBLE_EQ(t.GetStepoverPercent(), 40.0);
}

TEST(Tool, CloneAndSameness)
{
    CTool a = Ball(6, Dimension::kMM, 4);
    // A clone keeps the uuid of its source, while a newly constructed tool gets one of its own.
    const auto copy = a.Clone();
    EXPECT_EQ(copy->GetUUID(), a.GetUUID());
    EXPECT_NE(CTool().GetUUID(), a.GetUUID());
    EXPECT_TRUE(a.IsSame(*copy));

    // Sameness is about shape within a tolerance: a diameter 0.0004 off still matches and 0.0006
    // does not, while speed and shaft diameter are not compared.
    CTool b = a;
    b.SetDiameter(6.0004);
    b.SetRPM(100);
    b.SetShaftDiameter(9);
    EXPECT_TRUE(a.IsSame(b));
    b.SetDiameter(6.0006);
    EXPECT_FALSE(a.IsSame(b));
    b = a;
    // The numbers are equal, but in another unit they describe another tool.
    b.SetUnits(Dimension::kInch);
    EXPECT_FALSE(a.IsSame(b));
}

TEST(Tool, JsonKeepsMillimetresWhateverTheDisplayUnit)
{
    CTool t;
    ASSERT_TRUE(t.FromJSON(ToolJson()));
    EXPECT_EQ(t.GetUnits(), Dimension::kInch);
    EXPECT_NEAR(t.GetDiameter(), 0.125, 1e-12);
    EXPECT_NEAR(t.GetFluteLength(), 0.5, 1e-12);
    EXPECT_NEAR(t.GetFeedrate().GetValue(), 50.0, 1e-9);
    EXPECT_EQ(t.GetToolNumber(), 7);
    EXPECT_EQ(t.GetRPM(), 18000);
    EXPECT_EQ(t.GetUUID(), "abcdefgh");
    EXPECT_EQ(t.GetDescription(), L"quarter flat");
    EXPECT_TRUE(t.GetAutomaticParameters());

    // Writing converts back to millimetres, and displayInch records the unit to restore on the
    // next read.
    const json_value out = t.ToJSON();
    double d = 0;
    ASSERT_TRUE(out.Get("diameter").GetDouble(d));
    EXPECT_NEAR(d, 3.175, 1e-12);
    bool inch = false;
    ASSERT_TRUE(out.Get("displayInch").GetBool(inch));
    EXPECT_TRUE(inch);

    CTool back;
    ASSERT_TRUE(back.FromJSON(out));
    EXPECT_TRUE(back.IsSame(t));
    EXPECT_EQ(back.GetUUID(), t.GetUUID());
}

TEST(Tool, JsonReadingRules)
{
    struct Case {
        const char* key;
        json_value value;
        bool accepted;
    };
    // Each case replaces one member of a document that otherwise reads, so the outcome depends on
    // that member alone.
    const Case cases[] = {
        {"rpm", json_value::Double(1000.2), true},
        {"uuid", json_value::String(""), true},
        {"uuid", json_value::String("abcd"), true},
        {"uuid", json_value::String("abcde"), true},
        {"toolNumber", json_value::Long(-5), true},
        {"diameter", json_value::String("3.175"), true},  // numbers convert, texts too
        {"uuid", json_value::Int(12345), false},          // the uuid must be a text
        {"feedrate", json_value::Null(), false},
    };
    for (const Case& c : cases) {
        json_value v = ToolJson();
        v[c.key] = c.value;
        CTool t;
        // A new tool already has a uuid; after a refusal it must still be the same one.
        const std::string before = t.GetUUID();
        EXPECT_EQ(t.FromJSON(v), c.accepted) << c.key;
        if (!c.accepted) {
            EXPECT_EQ(t.GetUUID(), before) << c.key;
        }
    }

    json_value v = ToolJson();
    v["rpm"] = json_value::Double(1000.2);
    CTool t;
    ASSERT_TRUE(t.FromJSON(v));
    // A fractional speed is rounded up: 1000.2 becomes 1001.
    EXPECT_EQ(t.GetRPM(), 1001);

    v = ToolJson();
    // A uuid of four characters is accepted but not used, so the tool keeps its own; one of five
    // characters replaces it.
    v["uuid"].SetString("abcd");
    t = CTool();
    std::string own = t.GetUUID();
    ASSERT_TRUE(t.FromJSON(v));
    EXPECT_EQ(t.GetUUID(), own);
    v["uuid"].SetString("abcde");
    ASSERT_TRUE(t.FromJSON(v));
    EXPECT_EQ(t.GetUUID(), "abcde");

    v = ToolJson();
    v["toolNumber"].SetLong(-5);
    ASSERT_TRUE(t.FromJSON(v));
    // The value is kept as read, without the clamping that SetToolNumber does, and the label omits
    // the number.
    EXPECT_EQ(t.GetToolNumber(), -5);
    EXPECT_EQ(t.GetLabel().find(L'#'), std::wstring::npos);

    v = ToolJson();
    // This member is optional. The tool still has the flag on from the reads before, so the check
    // also proves that a missing member turns it off instead of leaving it alone.
    v.RemoveMember("automaticParameters");
    ASSERT_TRUE(t.FromJSON(v));
    EXPECT_FALSE(t.GetAutomaticParameters());
}

TEST(Tool, JsonSnapsTheCornerRadiusOfBallsAndFlats)
{
    json_value v = ToolJson();
    v["cornerRadius"].SetDouble(1.5875);  // half of 3.175 mm, read back in inches
    CTool t;
    ASSERT_TRUE(t.FromJSON(v));
    EXPECT_TRUE(t.IsBall());
    // Exact equality on purpose: converting the radius and the diameter to inches separately may
    // differ in the last bits, so the reader has to set the radius to half the diameter itself.
    // Likewise a radius of 1e-10 becomes exactly 0.
    EXPECT_EQ(t.GetCornerRadius(), t.GetDiameter() / 2);

    v["cornerRadius"].SetDouble(1e-10);
    ASSERT_TRUE(t.FromJSON(v));
    EXPECT_EQ(t.GetCornerRadius(), 0.0);
}

TEST(Tool, JsonRefusalsLeaveTheToolUnchanged)
{
    const char* removed[] = {"displayInch", "diameter", "uuid", "rpm", "numFlutes"};
    // Besides zero and negative values these include a speed too large for a 32-bit int (3e10) and
    // sizes that are positive but too small to use, such as a diameter of 1e-7.
    const struct {
        const char* key;
        double value;
    } unusable[] = {
        {"diameter", 0.0},      {"diameter", -3.0},     {"stepover", 0.0},
        {"stepover", -1.0},     {"depthPerPass", 0.0},  {"depthPerPass", -0.5},
        {"fluteLength", -1.0},  {"shaftDiameter", -1.0}, {"diameter", std::numeric_limits<double>::infinity()},
        {"rpm", 3e10},          {"diameter", 1e-7},     {"stepover", 1e-7},
        {"depthPerPass", 5e-5},
    };

    CTool reference = Ball(6, Dimension::kMM, 9);
    reference.SetDescription(L"keep me");
    // The JSON text serves as a snapshot, so a change to any member that is written shows up in
    // one string comparison.
    const std::string before = [&] {
        std::string s;
        reference.ToJSON().Write(s);
        return s;
    }();
    auto unchanged = [&](const CTool& t) {
        std::string s;
        t.ToJSON().Write(s);
        return s == before;
    };

    for (const char* key : removed) {
        json_value v = ToolJson();
        v.RemoveMember(key);
        // Starts from a copy of the reference each time, so a partial write in one case cannot
        // carry over to the next.
        CTool t = reference;
        EXPECT_FALSE(t.FromJSON(v)) << key;
        EXPECT_TRUE(unchanged(t)) << key;
    }
    for (const auto& c : unusable) {
        json_value v = ToolJson();
        // The stepover and depth of a tool that hands them to its operations.
        v["automaticParameters"].SetBool(false);
        v[c.key].SetDouble(c.value);
        CTool t = reference;
        EXPECT_FALSE(t.FromJSON(v)) << c.key << " " << c.value;
        EXPECT_TRUE(unchanged(t)) << c.key;
    }
    // One whose automatic flag is on hands them to none: kept as its editor
    // left them, though never negative.
    for (const char* key : {"stepover", "depthPerPass"}) {
        json_value v = ToolJson();
        // ToolJson has the automatic flag on, so zero is accepted here, although the same zero is
        // refused in the loop above with the flag off.
        v[key].SetDouble(0);
        CTool t = reference;
        EXPECT_TRUE(t.FromJSON(v)) << key;
        v[key].SetDouble(-0.5);
        EXPECT_FALSE(t.FromJSON(v)) << key;
    }
}

// What a tool dialog would never let through, from a shared library: refused
// with a log line that names the tool and the reason.
TEST(Tool, JsonToolsNoCutterCouldBeAreRefusedByName)
{
    // The lengths are judged against the rest of the document: 1.6 is just over half of 3.175
    // (1.5875), and a flute length of 127 exceeds the overall length of 38.1. The last column is a
    // part of the expected log message.
    const struct {
        const char* key;
        const char* value;  // JSON text
        const char* why;
    } cases[] = {
        {"cornerRadius", "3.3e14", "beyond the size of a cutting tool"},
        {"cornerRadius", "1.6", "more than half the diameter"},
        {"fluteLength", "127", "longer than the tool"},
        {"overallLength", "1000.5", "beyond the size of a cutting tool"},
        {"diameter", "2000", "beyond the size of a cutting tool"},
        {"numFlutes", "\"\"", "\"numFlutes\" is missing or not a whole number"},
        {"numFlutes", "0", "at least one flute"},
        {"numFlutes", "2.5", "not a whole number"},
        {"numFlutes", "true", "not a whole number"},
        {"diameter", "\"abc\"", "\"diameter\" is missing or not a number"},
        {"stepover", "\"\"", "\"stepover\" is missing or not a number"},
        {"feedrate", "-1000", "a rate cannot be negative"},
        {"plungerate", "-0.5", "a rate cannot be negative"},
        {"rpm", "-18000", "a rate cannot be negative"},
        {"feedrate", "100001", "beyond the feed rate of any machine"},
        {"plungerate", "1e300", "beyond the feed rate of any machine"},
        {"rpm", "150001", "beyond the range of a spindle speed"},
        {"rpm", "2147483647", "beyond the range of a spindle speed"},
        {"numFlutes", "101", "more flutes than any cutter has"},
        {"numFlutes", "2147483647", "more flutes than any cutter has"},
    };
    std::ostringstream log;
    const auto saved = spdlog::default_logger();
    // The sink keeps a reference to the local stream, so the saved logger has to be back in place
    // before this function ends.
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_st>(log)));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        json_value v = ToolJson();
        json_value value;
        // Parsing the text keeps its JSON type, so an empty string, true or 2.5 reaches the reader
        // as such and not as a converted number.
        ASSERT_TRUE(value.Parse(c.value));
        v[c.key] = std::move(value);
        // Emptied for each case, so that a message from an earlier one cannot satisfy the checks.
        log.str("");
        CTool t;
        EXPECT_FALSE(t.FromJSON(v));
        EXPECT_NE(log.str().find("Tool \"quarter flat\" refused"), std::string::npos) << log.str();
        EXPECT_NE(log.str().find(c.why), std::string::npos) << log.str();
    }
    spdlog::set_default_logger(saved);

    // Numbers written as whole texts, and the edges of each bound, still read.
    json_value v = ToolJson();
    // The bounds are inclusive: a corner radius of exactly half the diameter, a flute as long as
    // the tool, a feed rate of 100000 and a speed of 150000 all read. A plunge rate of 0 passes
    // too, since only negative rates are refused.
    v["numFlutes"].SetString("3");
    v["cornerRadius"].SetDouble(3.175 / 2);
    v["fluteLength"].SetDouble(38.1);
    v["feedrate"].SetDouble(100000);
    v["plungerate"].SetDouble(0);
    v["rpm"].SetDouble(150000);
    CTool t;
    EXPECT_TRUE(t.FromJSON(v));
    EXPECT_EQ(t.GetNumFlutes(), 3);
    EXPECT_EQ(t.GetRPM(), 150000);
    EXPECT_TRUE(t.IsBall());
}

TEST(Tool, TaperLength)
{
    // The length over which a taper widens from the first radius to the third argument: (2 - 0) /
    // tan 45 = 2, and (2 - 1) / tan 30 = 1.732.
    EXPECT_NEAR(TaperLengthForRadius(0, 45, 2), 2.0, 1e-12);
    EXPECT_NEAR(TaperLengthForRadius(1, 30, 2), 1.0 / std::tan(30 * 3.14159265358979323846 / 180), 1e-12);
    // Angles of 0, 90 or below 0 give no usable taper, and the result is 0 instead of a quotient
    // by the tangent.
    EXPECT_EQ(TaperLengthForRadius(0, 0, 2), 0.0);
    EXPECT_EQ(TaperLengthForRadius(0, 90, 2), 0.0);
    EXPECT_EQ(TaperLengthForRadius(0, -5, 2), 0.0);
}

TEST(Tool, CutterInTheCallersUnit)
{
    // The first eight members describe the tool and the request; the last four are the expected
    // cutter, in the unit asked for.
    struct Case {
        const char* name;
        double diameter, corner, flute, shaft, taper, offset;
        int toolUnit, unit;
        double radius, cornerRadius, top, fluteLength;
    };
    const double tan10 = std::tan(10 * 3.14159265358979323846 / 180);
    // The offset is added to the tip radius and to the corner radius, so a flat with offset 0.5
    // gets a corner of 0.5. In the last row the taper starts at radius 3 and meets the shank
    // radius 5 after 2 / tan 10 = 11.34, which replaces the flute length of 20.
    const Case cases[] = {
        {"flat with offset", 6, 0, 20, 6, 0, 0.5, Dimension::kMM, Dimension::kMM, 3.5, 0.5, 3.5, 20},
        {"ball with offset", 6, 3, 20, 6, 0, 0.5, Dimension::kMM, Dimension::kMM, 3.5, 3.5, 3.5, 20},
        {"bull", 6, 1, 20, 6, 0, 0, Dimension::kMM, Dimension::kMM, 3, 1, 3, 20},
        {"flute 0 gives 2R", 6, 0, 0, 6, 0, 0, Dimension::kMM, Dimension::kMM, 3, 0, 3, 6},
        {"inch tool asked in mm", 0.25, 0.125, 1, 0.25, 0, 0, Dimension::kInch, Dimension::kMM, 3.175, 3.175, 3.175,
         25.4},
        {"mm tool asked in inches", 25.4, 0, 50.8, 25.4, 0, 0, Dimension::kMM, Dimension::kInch, 0.5, 0, 0.5, 2},
        {"taper cut off at the shank", 6, 0, 20, 10, 10, 0, Dimension::kMM, Dimension::kMM, 3, 0, 5, 2 / tan10},
    };
    for (const Case& c : cases) {
        CTool t;
        t.SetUnits(c.toolUnit);
        t.SetDiameter(c.diameter);
        t.SetCornerRadius(c.corner);
        t.SetFluteLength(c.flute);
        t.SetShaftDiameter(c.shaft);
        t.SetTaperAngle(c.taper);
        const bv::cl_cutter cutter = t.MakeCutter(c.unit, c.offset);
        EXPECT_NEAR(cutter.GetTipRadius(), c.radius, 1e-9) << c.name;
        EXPECT_NEAR(cutter.GetCornerRadius(), c.cornerRadius, 1e-9) << c.name;
        // This is the radius at the upper end of the flute. It equals the tip radius except in the
        // tapered row, where it is 5 against 3.
        EXPECT_NEAR(cutter.GetRadius(), c.top, 1e-9) << c.name;
        EXPECT_NEAR(cutter.GetFluteLength(), c.fluteLength, 1e-9) << c.name;
        EXPECT_NEAR(cutter.GetOffset(), c.offset, 1e-12) << c.name;
    }
}
