// One range per value, whatever the way in: a job file, the saved drill
// settings and the calculation's own check each take a value exactly when its
// dialog would, and say so when they do not, keeping a value the dialog takes.
// The oracle is each dialog's rule as its description gives it, written out
// here by hand (no constant of the program's is used for it); values with no
// upper limit in their dialog are held to the travel of the largest machine,
// 10 m, and positions to ten such travels.
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "bv/compress.h"
#include "bv/fileutil.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/DrillPlan.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/SetupValueCheck.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/ToolLibrary.h"
#include "camlib/bvOpParallelFinish.h"

#include "../../bv/tests/hostile_numbers.h"
#include "../../bv/tests/temp_dir.h"
#include "DocTestSupport.h"
#include "finish_job_text.h"
#include "tool_editor_rules.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// A dialog's rule for one value, in millimetres (per minute for rates): the
// widest of its millimetre and inch ranges.
struct DialogRule {
    const char* name;  // the dialog's name for it
    double least, most;
    bool leastExcluded = false;
    bool whole = false;
    // The millimetre dialog's own ends, where they are narrower: what a value
    // beyond is held to for a millimetre user, who is never handed one their
    // own field refuses.
    double mmLeast = std::numeric_limits<double>::quiet_NaN(), mmMost = std::numeric_limits<double>::quiet_NaN();
    double HeldTo(double v) const
    {
        return std::clamp(v, std::isnan(mmLeast) ? least : mmLeast, std::isnan(mmMost) ? most : mmMost);
    }
    bool Admits(double v) const
    {
        if (!std::isfinite(v) || (whole && v != std::floor(v)))
            return false;
        return (leastExcluded ? v > least : v >= least) && v <= most;
    }
};

// Transcribed from the dialogs' descriptions.
const DialogRule kDialogRetract{"Retract Height", 0.0, 10000.0, true};           // "greater than zero"
const DialogRule kDialogProgramZero{"Program Zero", -100000.0, 100000.0};        // a position
const DialogRule kDialogLimitAngle{"Angle", 0.1, 89.0};                          // 0.1 to 89
const DialogRule kDialogFeedrate{"Feedrate", 1.0, 25400.0, false, false, 1.0, 10000.0};  // 1 to 10000 mm, 0.1 to 1000 in
const DialogRule kDialogPlungeRate{"Plunge Rate", 0.0, 25400.0, false, false, 0.0, 10000.0};  // 0 to 10000 mm, 0 to 1000 in
const DialogRule kDialogRpm{"RPM", 100.0, 100000.0, false, true};               // 100 to 100000, whole
const DialogRule kDialogDrillDepth{"Extra Breakthru", -10000.0, 10000.0};        // any, negative included
const DialogRule kDialogDrillPlunge{"Plunge Rate", 0.1, 25400.0};                // not below 0.1

// The values tried: the shared hostile set, each rule's ends and their
// neighbours, and values drawn across and beyond the range by a seeded
// generator.
std::vector<std::string> DialogRuleValuesFor(const DialogRule& rule, unsigned seed)
{
    std::vector<std::string> values;
    for (const HostileNumber& n : HostileNumbers())
        values.push_back(n.text);
    for (const double end : {rule.least, rule.most})
        for (const double v : {end, end - 0.001, end + 0.001, end * 2 + 1, -end})
            values.push_back(fmt::format("{}", v));
    std::mt19937 random(seed);
    const double span = rule.most - rule.least;
    std::uniform_real_distribution<double> across(rule.least - span, rule.most + span);
    for (int i = 0; i < 12; ++i) {
        const double v = across(random);
        values.push_back(fmt::format("{}", rule.whole ? std::round(v) : v));
    }
    return values;
}

// The value the text spells when it is a whole JSON number; nothing else.
std::optional<double> DialogRuleNumberSpelled(const std::string& text)
{
    json_value parsed;
    double v = 0.0;
    if (text.empty() || !parsed.Parse("[" + text + "]") || parsed.Size() != 1 || !parsed.Item(0).GetDouble(v, true) ||
        parsed.Item(0).IsString())
        return std::nullopt;
    // The reader takes what a strict reader would too, nothing left over.
    const char* end = text.data() + text.size();
    double strict = 0.0;
    const auto read = std::from_chars(text.data(), end, strict);
    if (read.ptr != end || (read.ec != std::errc() && read.ec != std::errc::result_out_of_range))
        return std::nullopt;
    return v;
}

std::string DialogRuleJobText(bool limitAngle)
{
    return FinishJobText([limitAngle](CJob& job, bvOpParallelFinish& finish) {
        job.SetRetractHeight(2.5);
        finish.SetLimitSurfaceAngle(limitAngle);
        finish.SetMaxAngle(45);
    });
}

std::string DialogRuleWithValue(const std::string& text, const std::string& member, const std::string& value)
{
    const std::size_t at = text.find(member);
    EXPECT_NE(at, std::string::npos) << member;
    const std::size_t start = at + member.size();
    std::string out = text;
    out.replace(start, text.find_first_of(",\n", start) - start, value);
    return out;
}

struct JobFileField {
    const char* member;  // where its value stands in the text
    DialogRule rule;
    std::function<double(CBrenvikDoc&)> kept;
    bool negativeUnset = false;  // a negative value stands for "not set"
    // A number outside is held to the nearer end of the user's field (else the current value stays).
    bool heldToNearest = false;
};

double DialogRuleOpValue(CBrenvikDoc& doc, const char* key)
{
    double v = std::numeric_limits<double>::quiet_NaN();
    doc.GetJob()->GetSetup(0)->GetOps().at(0)->ToJSON().Get(key).GetDouble(v, true);
    return v;
}

}  // namespace

// A job file: a value the dialog takes opens as it was and without a word; any
// other is refused (the file, naming the line, when it is no JSON number) or
// said naming the field, and what is kept is one the dialog takes.
TEST(ValueRangesFromTheDialogs, AJobFileTakesWhatTheDialogTakesAndSaysWhatItDoesNot)
{
    const std::string plain = DialogRuleJobText(false), limited = DialogRuleJobText(true);
    const JobFileField fields[] = {
        {"\n\"retract\":", kDialogRetract, [](CBrenvikDoc& d) { return d.GetJob()->GetRetractHeight(); }, true},
        {"\n\"programZero\":{\n\t\"x\":", kDialogProgramZero,
         [](CBrenvikDoc& d) { return d.GetJob()->GetProgramZero().x; }},
        {"\n\t\t\"maxAngle\":", kDialogLimitAngle, [](CBrenvikDoc& d) { return DialogRuleOpValue(d, "maxAngle"); }, false,
         true},
        {"\n\t\t\"feedrate\":", kDialogFeedrate, [](CBrenvikDoc& d) { return DialogRuleOpValue(d, "feedrate"); }, false,
         true},
        {"\n\t\t\"plungerate\":", kDialogPlungeRate, [](CBrenvikDoc& d) { return DialogRuleOpValue(d, "plungerate"); },
         false, true},
        {"\n\t\t\"rpm\":", kDialogRpm, [](CBrenvikDoc& d) { return DialogRuleOpValue(d, "rpm"); }, false, true},
    };
    unsigned seed = 1;
    for (const JobFileField& field : fields) {
        const std::string& text = std::string(field.member).find("maxAngle") != std::string::npos ? limited : plain;
        for (const std::string& value : DialogRuleValuesFor(field.rule, seed++)) {
            SCOPED_TRACE(std::string(field.rule.name) + " " + value.substr(0, 40));
            CBrenvikDoc doc;
            JobFileReport report;
            const std::optional<double> number = DialogRuleNumberSpelled(value);
            if (!LoadJobFromBytes(doc, DialogRuleWithValue(text, field.member, value), report)) {
                EXPECT_FALSE(number) << ToUtf8(report.error);
                EXPECT_NE(report.error.find(L"line "), std::wstring::npos) << ToUtf8(report.error);
                continue;
            }
            ASSERT_FALSE(doc.GetJob()->GetSetup(0)->GetOps().empty());
            const double kept = field.kept(doc);
            const bool unset = field.negativeUnset && number && std::isfinite(*number) && *number < 0;
            if (number && (field.rule.Admits(*number) || unset)) {
                EXPECT_TRUE(report.warnings.empty()) << ToUtf8(report.warnings.at(0));
                EXPECT_NEAR(kept, *number, 1e-6 * std::max(1.0, std::abs(*number)));
                continue;
            }
            ASSERT_EQ(report.warnings.size(), 1u);
            EXPECT_NE(report.warnings[0].find(ToWide(field.rule.name)), std::wstring::npos)
                << ToUtf8(report.warnings[0]);
            EXPECT_TRUE(field.rule.Admits(kept) || (field.negativeUnset && kept < 0)) << kept;
            if (field.heldToNearest && number) {
                const double nearest = field.rule.HeldTo(*number);
                EXPECT_EQ(kept, field.rule.whole ? std::round(nearest) : nearest);
            }
        }
    }
}

// The saved drill settings: a value the drill dialog takes is taken, any
// other leaves the drill its own.
TEST(ValueRangesFromTheDialogs, SavedDrillSettingsTakeWhatTheDrillDialogTakes)
{
    struct Setting {
        const char* key;
        DialogRule rule;
        std::function<double(const drill_group&)> value;
    } settings[] = {
        {"breakThru", kDialogDrillDepth, [](const drill_group& g) { return g.breakThru; }},
        {"spotDepth", kDialogDrillDepth, [](const drill_group& g) { return g.spotDepth; }},
        {"plungeRate", kDialogDrillPlunge, [](const drill_group& g) { return g.plungeRate; }},
    };
    unsigned seed = 100;
    for (const Setting& setting : settings)
        for (const std::string& value : DialogRuleValuesFor(setting.rule, seed++)) {
            SCOPED_TRACE(std::string(setting.key) + " " + value.substr(0, 40));
            json_value saved;
            if (!saved.Parse(fmt::format("{{\"{}\": {}}}", setting.key, value)))
                continue;  // no JSON: the preferences are not read at all
            drill_group group;
            group.breakThru = 0.5;
            group.spotDepth = 0.5;
            group.plungeRate = 50;
            ReadDrillSettings(saved, group);
            const std::optional<double> number = DialogRuleNumberSpelled(value);
            if (number && setting.rule.Admits(*number))
                EXPECT_EQ(setting.value(group), *number);
            else
                EXPECT_EQ(setting.value(group), setting.key == std::string("plungeRate") ? 50 : 0.5);
        }
}

// The calculation's check refuses exactly what the dialog refuses, naming it.
TEST(ValueRangesFromTheDialogs, TheCalculationsCheckRefusesWhatTheDialogRefuses)
{
    RegisterMachineOps();
    struct Value {
        DialogRule rule;
        std::function<std::optional<std::wstring>(double)> problem;
    };
    // The operation as a dialog's setters leave it: the value as given.
    using Setter = std::function<void(CMachineOp&, double)>;
    const auto opProblem = [](const char* kind, Setter set) {
        return [kind, set](double v) {
            cam_setup setup(L"Top Setup");
            setup.SetStock(MakeRectStock(Point(-2, -2, 0), Point(22, 18, 7)));
            const std::shared_ptr<CMachineOp> op = CreateMachineOp(kind);
            op->SetTool(MakeEndMill(1, 3.0 / 25.4, 0.5, 0.125, 1.5, 2));
            set(*op, v);
            setup.AddOp(op);
            return SetupValueProblem(setup);
        };
    };
    const Setter feed = [](CMachineOp& op, double v) { op.SetFeedrate(Dimension::FromMM(v)); };
    const Setter plunge = [](CMachineOp& op, double v) { op.SetPlungeRate(Dimension::FromMM(v)); };
    const Setter limit = [](CMachineOp& op, double v) {
        auto& finish = dynamic_cast<bvOpParallelFinish&>(op);
        finish.SetLimitSurfaceAngle(true);
        finish.SetMaxAngle(v);
    };
    const Value values[] = {
        {kDialogRetract, [](double v) { return RetractHeightProblem(v); }},
        {kDialogFeedrate, opProblem("parallelfinish", feed)},
        {kDialogPlungeRate, opProblem("parallelfinish", plunge)},
        {kDialogLimitAngle, opProblem("parallelfinish", limit)},
        {kDialogDrillPlunge, opProblem("drilling", plunge)},
    };
    unsigned seed = 200;
    for (const Value& value : values)
        for (const std::string& text : DialogRuleValuesFor(value.rule, seed++)) {
            const std::optional<double> number = DialogRuleNumberSpelled(text);
            if (!number)
                continue;  // no number reaches the calculation
            SCOPED_TRACE(std::string(value.rule.name) + " " + text.substr(0, 40));
            const std::optional<std::wstring> problem = value.problem(*number);
            // A negative retract height is one not set.
            const bool unset = value.rule.name == std::string("Retract Height") && std::isfinite(*number) && *number < 0;
            EXPECT_EQ(!problem, value.rule.Admits(*number) || unset);
            if (problem)
                EXPECT_NE(problem->find(ToWide(value.rule.name)), std::wstring::npos) << ToUtf8(*problem);
        }
}


// Every tool value at the ends of the editors' range and just inside them, in
// millimetres and in inches, passes the calculation's check and is saved and
// opened again exactly, without a word; just outside both units' ranges, the
// check refuses it naming the value, and the reopened job says so.
TEST(ValueRangesFromTheDialogs, AToolTheEditorsMakeReopensExactlyAndNoOtherPassesUnsaid)
{
    for (const ToolEditorRule& rule : kToolEditorRules)
        for (const bool inch : {false, true}) {
            const double least = inch ? rule.leastInch : rule.leastMM;
            const double most = inch ? rule.mostInch : rule.mostMM;
            const double step = rule.whole ? 1.0 : (most - least) * 1e-4;
            for (const double typed : {least, most, least + step, most - step}) {
                SCOPED_TRACE(fmt::format("{} {} {}", rule.name, typed, inch ? "in" : "mm"));
                const ToolReopened run = ReopenWithTool(ToolWithValue(rule, inch, typed));
                EXPECT_FALSE(run.checked) << ToUtf8(run.checked.value_or(L""));
                EXPECT_TRUE(run.notices.empty()) << ToUtf8(run.notices.empty() ? L"" : run.notices[0]);
                std::string before, after, kept;
                run.saved.Write(before);
                run.reopened.Write(after);
                run.inLibrary.Write(kept);
                EXPECT_EQ(before, after);
                // The tool library keeps what a job keeps.
                EXPECT_TRUE(run.libraryRefusals.empty()) << ToUtf8(run.libraryRefusals.at(0));
                EXPECT_EQ(kept, before);
            }
            // Beyond both units' ends (the wider range a file holds).
            const double fileLeast = rule.length ? std::min(rule.leastMM, rule.leastInch * 25.4) : rule.leastMM;
            const double fileMost = rule.length ? std::max(rule.mostMM, rule.mostInch * 25.4) : rule.mostMM;
            const double scale = rule.length && inch ? 25.4 : 1.0;
            const double below = rule.whole ? 1.0 : std::max(fileLeast * 0.1, 1e-3);
            const double above = rule.whole ? 1.0 : fileMost * 1e-3;
            for (const double mm : {fileLeast - below, fileMost + above}) {
                // A negative rate, or a depth per pass of 0, is no tool's that hands
                // them to an operation: its reader refuses it before any range.
                if (rule.cutting && mm <= 0)
                    continue;
                SCOPED_TRACE(fmt::format("{} {} mm past its ends ({})", rule.name, mm, inch ? "in" : "mm"));
                const ToolReopened run = ReopenWithTool(ToolWithValue(rule, inch, mm / scale));
                // A tool shorter than any flutes may be named by its flutes; a
                // value no tool can have (a negative rate) by the file's member.
                const auto names = [&rule](const std::wstring& words) {
                    return words.find(ToWide(rule.name)) != std::wstring::npos ||
                           words.find(ToWide(std::string("\"") + rule.key + "\"")) != std::wstring::npos ||
                           (std::string(rule.key) == "overallLength" && words.find(L"Flute Length") != std::wstring::npos);
                };
                ASSERT_TRUE(run.checked);
                EXPECT_TRUE(names(*run.checked)) << ToUtf8(*run.checked);
                ASSERT_FALSE(run.notices.empty());
                bool named = false;
                for (const std::wstring& notice : run.notices)
                    named = named || names(notice);
                EXPECT_TRUE(named) << ToUtf8(run.notices[0]);
                // The tool library leaves it out as well, naming the value.
                EXPECT_FALSE(run.inLibrary.IsDefined());
                ASSERT_EQ(run.libraryRefusals.size(), 1u);
                EXPECT_TRUE(names(run.libraryRefusals[0])) << ToUtf8(run.libraryRefusals[0]);
            }
        }
}
