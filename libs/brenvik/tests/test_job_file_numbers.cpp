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
#include "camlib/MachineOpRegistry.h"
#include "camlib/PostOutput.h"
#include "camlib/Stock.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpParallelFinish.h"

#include "../../bv/tests/hostile_numbers.h"
#include "../../bv/tests/quiet_progress_bar.h"
#include "../../bv/tests/temp_dir.h"
#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {

constexpr const char* kStepoverLine = "\n\t\t\"stepover\":";

// A small finishing job as a person edits its file: plain pretty JSON, the
// operation's step-over on a line of its own.
std::string FinishJobText()
{
    RegisterMachineOps();
    CBrenvikDoc doc;
    doc.SetGeometry(BoxModel(Point(0, 0, 0), Point(20, 16, 6)));
    const auto job = doc.GetJob();
    job->SetStock(MakeRectStock(Point(-2, -2, 0), Point(22, 18, 7)));
    job->SetProgramZero(Point(0, 0, 7));
    auto finish = std::make_shared<bvOpParallelFinish>();
    finish->SetTool(MakeEndMill(1, 3.0 / 25.4, 0.5, 0.125, 1.5, 2));
    finish->SetStepover(Dimension::FromMM(1.5));
    finish->SetDescription(L"Finish");
    job->AddMachineOp(finish);
    TempDir dir;
    const std::wstring path = ToWide(dir / "job.bvf");
    EXPECT_TRUE(SaveJobFile(doc, path));
    std::string packed, text;
    EXPECT_TRUE(ReadFileToString(path, packed));
    EXPECT_TRUE(bv::DecompressString(packed, text));
    return text;
}

// The text with the operation's step-over written as `number`, and the line
// it is on.
std::string WithStepover(const std::string& text, const std::string& number, std::size_t& line)
{
    const std::size_t at = text.find(kStepoverLine);
    EXPECT_NE(at, std::string::npos);
    const std::size_t start = at + std::string(kStepoverLine).size();
    line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + start, '\n')) + 1;
    std::string out = text;
    out.replace(start, text.find(',', start) - start, number);
    return out;
}

std::string GCode(CBrenvikDoc& doc)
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
    const std::string text = FinishJobText();
    for (const HostileNumber& number : HostileNumbers()) {
        SCOPED_TRACE(number.label);
        std::size_t line = 0;
        const std::string bytes = WithStepover(text, number.text, line);
        CBrenvikDoc doc;
        JobFileReport report;
        if (!LoadJobFromBytes(doc, bytes, report)) {
            // Not JSON: the line and the word the reading stopped at.
            const std::wstring error = report.error;
            EXPECT_NE(error.find(L"line " + std::to_wstring(line) + L","), std::wstring::npos) << ToUtf8(error);
            // An empty value leaves the comma after it as the word.
            const std::string shown = number.text.empty() ? "," : number.text.substr(0, 40);
            EXPECT_NE(error.find(ToWide("\"" + shown)), std::wstring::npos) << ToUtf8(error);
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
        EXPECT_TRUE(ExpectShortFiniteWords(GCode(doc)));
    }
}

TEST(JobFileNumbers, AStepoverWithinTheDialogsRangeLoadsWithoutANotice)
{
    const std::string text = FinishJobText();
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
    const std::string text = FinishJobText();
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
