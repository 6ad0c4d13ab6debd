// Every hostile number a job file may give an operation's value: refused
// naming the operation, the field and what is kept (or the line and the word
// where the text stops being JSON), or taken, and then the G-code stays finite
// and short.
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "bv/compress.h"
#include "bv/fileutil.h"
#include "bv/str.h"
#include "camlib/DrillPlan.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/OperationLimits.h"
#include "camlib/PostOutput.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/ToolChecks.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/CamSetup.h"
#include "camlib/bvOpParallelFinish.h"

#include "../../bv/tests/comma_locale.h"
#include "../../bv/tests/hostile_numbers.h"
#include "../../bv/tests/quiet_progress_bar.h"
#include "../../bv/tests/temp_dir.h"
#include "DocTestSupport.h"
#include "finish_job_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

namespace {

constexpr const char* kStepoverLine = "\n\t\t\"stepover\":";

// A small finishing job as a person edits its file: plain pretty JSON, the
// operation's step-over on a line of its own.
std::string FinishOpJobText()
{
    return FinishJobText([](CJob&, bvOpParallelFinish& finish) { finish.SetDescription(L"Finish"); });
}

// The text with the value after `member` (a key at its indent) written as
// `number`, and the line it is on.
std::string WithValue(const std::string& text, const std::string& member, const std::string& number,
                      std::size_t& line)
{
    const std::size_t at = text.find(member);
    EXPECT_NE(at, std::string::npos) << member;
    const std::size_t start = at + member.size();
    line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + start, '\n')) + 1;
    std::string out = text;
    out.replace(start, text.find_first_of(",\n", start) - start, number);
    return out;
}

std::string WithStepover(const std::string& text, const std::string& number, std::size_t& line)
{
    return WithValue(text, kStepoverLine, number, line);
}

// A load that failed for a text that is not JSON names the line and the word.
void ExpectStopNamed(const std::wstring& error, std::size_t line, const std::string& number)
{
    EXPECT_NE(error.find(L"line " + std::to_wstring(line) + L","), std::wstring::npos) << ToUtf8(error);
    // An empty value leaves the comma after it as the word.
    const std::string shown = number.empty() ? "," : number.substr(0, 40);
    EXPECT_NE(error.find(ToWide("\"" + shown)), std::wstring::npos) << ToUtf8(error);
}

std::string GCodeOfTheNumbersJob(CBrenvikDoc& doc)
{
    std::wstring error;
    EXPECT_TRUE(doc.GetJob()->Calculate(doc.GetGeometry(), std::make_shared<QuietProgressBar>(), error))
        << ToUtf8(error);
    CPostOutput output(Dimension::FromMM(0.01));
    EXPECT_TRUE(output.Load(ToWide(std::string(SHIPPED_POSTS_DIR) + "/GRBL_mm.con")));
    output.SetInputUnits(doc.GetUnits());
    output.OpenMemory();
    EXPECT_TRUE(doc.GetJob()->WriteToolpaths(0, &output, nullptr));
    output.Close();
    return output.GetWrittenText();
}

// Every word's number finite and at most 15 digits long; true when the
// program cuts (a G1 move).
bool ExpectShortFiniteWords(const std::string& gcode)
{
    EXPECT_EQ(gcode.find("inf"), std::string::npos);
    EXPECT_EQ(gcode.find("nan"), std::string::npos);
    std::size_t digits = 0;
    for (const char c : gcode) {
        digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + 1 : 0;
        EXPECT_LE(digits, 15u);
        if (digits > 15)
            return false;
    }
    return gcode.find("\nG1") != std::string::npos || gcode.find(" G1 ") != std::string::npos;
}

}  // namespace

TEST(JobFileNumbers, AHostileStepoverIsRefusedNamingItOrCutsWithShortWords)
{
    const std::string text = FinishOpJobText();
    for (const HostileNumber& number : HostileNumbers()) {
        SCOPED_TRACE(number.label);
        std::size_t line = 0;
        const std::string bytes = WithStepover(text, number.text, line);
        CBrenvikDoc doc;
        JobFileReport report;
        if (!LoadJobFromBytes(doc, bytes, report)) {
            ExpectStopNamed(report.error, line, number.text);
            continue;
        }
        const auto ops = doc.GetJob()->GetSetup(0)->GetOps();
        // A value beyond a double leaves the operation out, naming the field;
        // any other outside the dialog's range is replaced, naming the value
        // and what is used instead.
        ASSERT_EQ(report.warnings.size(), 1u);
        const std::wstring& notice = report.warnings[0];
        EXPECT_NE(notice.find(L"Operation 1"), std::wstring::npos) << ToUtf8(notice);
        if (ops.empty()) {
            EXPECT_NE(notice.find(L"\"stepover\" is not a finite number"), std::wstring::npos) << ToUtf8(notice);
            continue;
        }
        EXPECT_NE(notice.find(L"Finish"), std::wstring::npos) << ToUtf8(notice);
        EXPECT_NE(notice.find(L"Stepover"), std::wstring::npos) << ToUtf8(notice);
        EXPECT_NE(notice.find(L"is used in its place"), std::wstring::npos) << ToUtf8(notice);
        const auto finish = std::dynamic_pointer_cast<bvOpParallelFinish>(ops[0]);
        ASSERT_TRUE(finish);
        const double kept = finish->GetStepover().GetMM();
        EXPECT_GE(kept, 0.03);
        EXPECT_LE(kept, 3.0);
        EXPECT_TRUE(ExpectShortFiniteWords(GCodeOfTheNumbersJob(doc)));
    }
}

TEST(JobFileNumbers, AStepoverWithinTheDialogsRangeLoadsWithoutANotice)
{
    const std::string text = FinishOpJobText();
    for (const char* number : {"0.03", "0.3", "3", "3.000000"}) {
        SCOPED_TRACE(number);
        std::size_t line = 0;
        CBrenvikDoc doc;
        JobFileReport report;
        ASSERT_TRUE(LoadJobFromBytes(doc, WithStepover(text, number, line), report)) << ToUtf8(report.error);
        EXPECT_TRUE(report.warnings.empty()) << ToUtf8(report.warnings[0]);
        const auto op = std::dynamic_pointer_cast<bvOpParallelFinish>(doc.GetJob()->GetSetup(0)->GetOps().at(0));
        ASSERT_TRUE(op);
        EXPECT_EQ(op->GetStepover().GetMM(), std::stod(number));
    }
}

// Text a person may type into a job file that is not JSON: the message names
// the line and the word.
TEST(JobFileNumbers, ATextThatIsNotJsonNamesTheLineAndTheWord)
{
    const std::string text = FinishOpJobText();
    for (const char* word : {"nan", "inf", ".3", "+0.3", "0,3", "-inf", "1e5x", "0x10"}) {
        SCOPED_TRACE(word);
        std::size_t line = 0;
        CBrenvikDoc doc;
        JobFileReport report;
        ASSERT_FALSE(LoadJobFromBytes(doc, WithStepover(text, word, line), report));
        EXPECT_NE(report.error.find(L"line " + std::to_wstring(line) + L","), std::wstring::npos)
            << ToUtf8(report.error);
        EXPECT_NE(report.error.find(ToWide(std::string("\"") + word + "\"")), std::wstring::npos)
            << ToUtf8(report.error);
    }
    CBrenvikDoc doc;
    JobFileReport report;
    ASSERT_FALSE(LoadJobFromBytes(doc, text.substr(0, text.find(kStepoverLine)), report));
    EXPECT_NE(report.error.find(L"the text ends on line"), std::wstring::npos) << ToUtf8(report.error);
}

// The hostile set in the other kinds of value a job file gives: the job's
// own, an operation's rates and speed, its tool's size. Each is refused naming
// its field (or the word where the text stops being JSON), or taken, and then
// the program cuts with short, finite words.
TEST(JobFileNumbers, HostileNumbersInEveryKindOfValueAreRefusedNamingTheField)
{
    const std::string text = FinishOpJobText();
    struct Field {
        const char* member;
        const wchar_t* named;  // what a notice of a value kept out calls it
        const wchar_t* key;    // what one of an operation left out calls it
    } fields[] = {
        {"\n\"maxDepth\":", L"Max Depth", L"\"maxDepth\""},
        {"\n\"tolerance\":", L"Tolerance", L"\"tolerance\""},
        {"\n\t\t\"rpm\":", L"RPM", L"\"rpm\""},
        {"\n\t\t\"feedrate\":", L"Feedrate", L"\"feedrate\""},
        {"\n\t\t\"plungerate\":", L"Plunge Rate", L"\"plungerate\""},
        {"\n\t\t\t\"diameter\":", L"Flute Diameter", L"diameter\""},
    };
    for (const Field& field : fields) {
        for (const HostileNumber& number : HostileNumbers()) {
            SCOPED_TRACE(ToUtf8(field.named) + ": " + number.label);
            std::size_t line = 0;
            const std::string bytes = WithValue(text, field.member, number.text, line);
            CBrenvikDoc doc;
            JobFileReport report;
            if (!LoadJobFromBytes(doc, bytes, report)) {
                ExpectStopNamed(report.error, line, number.text);
                continue;
            }
            for (const std::wstring& notice : report.warnings) {
                const bool named = notice.find(field.named) != std::wstring::npos ||
                                   notice.find(field.key) != std::wstring::npos;
                EXPECT_TRUE(named) << ToUtf8(notice);
            }
            if (doc.GetJob()->GetSetup(0)->GetOps().empty()) {
                // Beyond a double: the operation is left out, naming the field.
                ASSERT_EQ(report.warnings.size(), 1u);
                EXPECT_NE(report.warnings[0].find(L"is not a finite number"), std::wstring::npos);
                continue;
            }
            EXPECT_TRUE(ExpectShortFiniteWords(GCodeOfTheNumbersJob(doc)));
        }
    }
}

// Every value the drill dialog and the maximum depth dialog accept, at the
// ends of their ranges in either unit: saved, it opens again as it was and
// without a notice. Under a comma-decimal locale too.
static void CheckDialogEndsReopen()
{
    RegisterMachineOps();
    const struct {
        double diameter, tipAngle;
        int toolNumber, rpm;
        double plungeRate, depth;
        bool spot;
    } drills[] = {
        {0.001, 0, kMinToolNumber, kMinRPM, kDrillPlungeFloor, 0.0, false},
        {0.001, 118, kMinToolNumber, kMinRPM, kDrillPlungeFloor / 25.4 * 25.4, 0.0, true},
        {kMaxDrillDiameterMM, 135, kMaxToolNumber, kMaxRPM, kMaxDrillPlungeMM, kDrillDepthRange.max, false},
        {kMaxDrillDiameterInch * 25.4, 90, kMaxToolNumber, kMaxRPM, kMaxDrillPlungeInch * 25.4,
         kDrillDepthRange.min, false},
        {kMaxDrillDiameterMM, 118, 7, 5000, 100, kDrillDepthRange.max / 25.4 * 25.4, true},
        {6, 118, 7, 5000, 100, -2, false},
        {6, 118, 7, 5000, 100, kDrillDepthRange.min, true},
    };
    for (const double maxDepth : {0.0, kMaxSetupLengthMM, kMaxSetupLengthMM / 25.4 * 25.4}) {
        SCOPED_TRACE(maxDepth);
        CBrenvikDoc doc;
        const auto job = SmallBoxJob(doc);
        job->SetMaxDepth(maxDepth);
        for (const auto& d : drills) {
            drill_group group;
            group.diameter = d.diameter;
            group.tipAngle = d.tipAngle;
            group.toolNumber = d.toolNumber;
            group.rpm = d.rpm;
            group.plungeRate = d.plungeRate;
            group.spot = d.spot;
            (d.spot ? group.spotDepth : group.breakThru) = d.depth;
            hole h;
            h.p = Point2d(10, 8);
            h.zmin = 0;
            h.zmax = 6;
            h.diameter = 2;
            h.type = kHoleThrough;
            group.holes.push_back(h);
            const auto op = MakeDrillOperation(group);
            ASSERT_TRUE(op);
            job->AddMachineOp(op);
        }
        CBrenvikDoc reopened;
        const JobFileReport report = SavedAndReopened(doc, reopened);
        EXPECT_TRUE(report.warnings.empty()) << ToUtf8(report.warnings.empty() ? L"" : report.warnings[0]);
        EXPECT_NEAR(reopened.GetJob()->GetMaxDepth(), maxDepth, 1e-6);
        const auto& before = job->GetSetup(0)->GetOps();
        const auto& after = reopened.GetJob()->GetSetup(0)->GetOps();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(after[i]->GetRPM(), before[i]->GetRPM());
            EXPECT_NEAR(after[i]->GetPlungeRate().GetMM(), before[i]->GetPlungeRate().GetMM(), 1e-6);
            EXPECT_TRUE(after[i]->GetTool()->IsSame(*before[i]->GetTool()));
            EXPECT_NEAR(after[i]->GetTool()->GetShaftDiameter(), before[i]->GetTool()->GetShaftDiameter(), 1e-6);
            const auto drill = std::dynamic_pointer_cast<bvOpDrilling>(after[i]);
            ASSERT_TRUE(drill);
            ASSERT_EQ(drill->GetLocations().size(), 1u);
            EXPECT_NEAR(drill->GetLocations()[0].z,
                        std::dynamic_pointer_cast<bvOpDrilling>(before[i])->GetLocations()[0].z, 1e-6);
        }
    }
}

TEST(JobFileNumbers, DrillsAndMaxDepthAtTheirDialogsEndsReopenWithoutANotice) { CheckDialogEndsReopen(); }

// A stock block whose sides and corners a float cannot hold (0.001 mm, the
// inch dialog's 393.7 in and 0.0001 in, a corner at -4.999 mm) reopens as the
// block that was made, to the bit: nothing on the way rounds it.
TEST(JobFileNumbers, AStockBlockReopensAsItWasMade)
{
    const struct {
        Point low, high;
    } blocks[] = {
        {Point(-5, -5, 0), Point(-4.999, 35, 12)},
        {Point(-5, -5, 0), Point(45, 393.7 * 25.4 - 5, 0.001)},
        {Point(0.1, 0.2, 0.3), Point(0.1 + 0.0001 * 25.4, 7022.247, 9999.999)},
    };
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.high.x);
        CBrenvikDoc doc;
        const auto job = SmallBoxJob(doc);
        job->SetStock(MakeRectStock(b.low, b.high));
        CBrenvikDoc reopened;
        const JobFileReport report = SavedAndReopened(doc, reopened);
        EXPECT_TRUE(report.warnings.empty()) << ToUtf8(report.warnings.empty() ? L"" : report.warnings[0]);
        const auto* block = dynamic_cast<const CRectStock*>(reopened.GetJob()->GetStock().get());
        ASSERT_NE(block, nullptr);
        for (const auto& [kept, made] : {std::pair{block->min, b.low}, std::pair{block->max, b.high}}) {
            EXPECT_EQ(kept.x, made.x);
            EXPECT_EQ(kept.y, made.y);
            EXPECT_EQ(kept.z, made.z);
        }
    }
}

// Named whole: a test of the same batch has a CommaLocale of its own.
class JobFileNumbersCommaLocale : public ::CommaLocale {};

TEST_F(JobFileNumbersCommaLocale, DrillsAndMaxDepthAtTheirDialogsEndsReopenWithoutANotice) { CheckDialogEndsReopen(); }
