#pragma once
// What the tests that take a dialog's values through OK, save and reopening
// share: the job as a save writes it, its program through a shipped post, and
// a document roomy enough for the largest stock, whose reopened job must be
// the one saved, without a notice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <wx/dialog.h>

#include "PostsDir.h"
#include "brenvik/JobFile.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/MachineDefinition.h"
#include "camlib/PostOutput.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpContour.h"
#include "comma_decimal_user.h"
#include "dialog_driver.h"
#include "finish_job_text.h"
#include "modal_hook.h"
#include "operation_command_support.h"
#include "reopen_field_rules.h"
#include "temp_dir.h"

// The document's job as a save writes it, into `path`. The angle of a surface
// limit that is off is in no use, and a file keeps it within 0 to 90 (a new
// operation's -1 opens as 0).
inline std::string ReopenFormOf(CBrenvikDoc& doc, const std::wstring& path)
{
    std::string text = SavedJobText(doc, path);
    json_value form;
    EXPECT_TRUE(form.Parse(text));
    // The model is no dialog's: its edges are found again on opening.
    form.RemoveMember("model");
    json_value& ops = form["machineOps"];
    for (int i = 0; ops.IsArray() && i < ops.Size(); ++i) {
        bool limited = true;
        if (ops[i].Get("limitSurfaceAngle").GetBool(limited, true) && !limited)
            ops[i].RemoveMember("maxAngle");
    }
    text.clear();
    form.Write(text);
    return text;
}

// The job's program through a shipped post, calculated first.
inline std::string ReopenGCodeOf(CBrenvikDoc& doc)
{
    const auto job = doc.GetJob();
    std::wstring error;
    EXPECT_TRUE(job->Calculate(doc.GetGeometry(), std::make_shared<QuietProgressBar>(), error)) << ToUtf8(error);
    CPostOutput output(Dimension::FromMM(0.01));
    EXPECT_TRUE(output.Load(GetPostsDir() + L"LinuxCNC_mm.con"));
    output.SetInputUnits(doc.GetUnits());
    output.OpenMemory();
    EXPECT_TRUE(job->WriteToolpaths(0, &output, nullptr));
    output.Close();
    return output.GetWrittenText();
}

// An operation of paths picked in the view along a square from (corner,
// corner) at height z, with a tool of its own: a small program.
template <class Op = bvOpContour>
std::shared_ptr<Op> ReopenSquareOperation(float corner, float size, float z)
{
    const float far = corner + size;
    OpContour square(CPolylinef(Pointf(corner, corner, z), Pointf(far, corner, z), Pointf(far, far, z),
                                Pointf(corner, far, z), Pointf(corner, corner, z)));
    square.uuid = "reopened-square";
    auto op = std::make_shared<Op>();
    op->SetTool(MakeEndMill(4, 0.125, 0.5, 0.125, 1.5, 2));
    op->AddContour(square);
    return op;
}

// A typed text as a user of a comma-decimal convention types it.
inline std::string ReopenTypedIn(std::string text, bool comma)
{
    if (comma)
        std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// OK pressed on the dialog: true when that closed it; a dialog left open is
// cancelled.
inline bool ConfirmedOrCancelled(wxDialog* dialog)
{
    PressButton(dialog, wxID_OK);
    if (!dialog->IsModal())
        return true;
    PressButton(dialog, wxID_CANCEL);
    return false;
}

inline std::wstring ReopenLowered(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// A value past an end: the dialog stayed, and its first word names the field
// (in any case: some refusals keep their own words, "Plunge rate must be ...").
inline void ExpectRefusedNaming(bool closed, const std::vector<std::wstring>& said, const char* name)
{
    EXPECT_FALSE(closed);
    ASSERT_FALSE(said.empty());
    EXPECT_NE(ReopenLowered(said[0]).find(ReopenLowered(ToWide(name))), std::wstring::npos) << ToUtf8(said[0]);
}

// A value within the range: taken without a word. False when it was not.
inline bool TakenWithoutAWord(bool taken, const std::vector<std::wstring>& said)
{
    EXPECT_TRUE(taken) << (said.empty() ? std::string() : ToUtf8(said[0]));
    EXPECT_TRUE(said.empty()) << ToUtf8(said[0]);
    return taken;
}

class ReopenJobTest : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        // Room for the largest stock: a stock the machine holds asks nothing.
        MachineDefinition machine;
        machine.machineName = "Roomy";
        machine.x = machine.y = machine.z = 10000;
        GetController().AddMachine(machine);
        GetController().SetCurrentMachine(machine.uuid);
        // A coarse tolerance keeps each program small.
        job().SetTolerance(0.1);
    }
    // No script nor unit is left to the tests after this one.
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        prefs.SetBool("DisplayMM", true);
        OperationCommandTest::TearDown();
    }

    // The document's job saved, opened into a new document without a notice
    // and saved again the same to the letter; with `program`, the reopened
    // job writes the program the document's does.
    void ExpectReopensTheSame(bool inch, bool program)
    {
        TempDir dir;
        const std::wstring path = ToWide(dir / "job.bvf");
        const std::string before = ReopenFormOf(doc(), path);
        CBrenvikDoc reopened;
        JobFileReport report;
        report.inch = inch;
        ASSERT_TRUE(LoadJobFile(reopened, path, report)) << ToUtf8(report.error);
        EXPECT_TRUE(report.warnings.empty()) << ToUtf8(report.warnings.at(0));
        EXPECT_EQ(ReopenFormOf(reopened, ToWide(dir / "again.bvf")), before);
        if (program) {
            EXPECT_EQ(ReopenGCodeOf(reopened), ReopenGCodeOf(doc()));
        }
    }

    // Every value the seeded generator gives each field, in millimetres and in
    // inches, under a point-decimal and then a comma-decimal convention: `each`
    // gets the field, the value and its text, and the unit, with the interface
    // in that unit. `ruleOf` takes a field's rule from its entry of `fields`.
    template <class Fields, class RuleOf, class Each>
    void TypeEveryValue(const Fields& fields, RuleOf ruleOf, Each each)
    {
        std::mt19937 random(158);
        for (const bool comma : {false, true}) {
            std::optional<CommaDecimalUser> user;
            if (comma) {
                user.emplace();
                ASSERT_TRUE(user->active) << "no comma-decimal locale";
            }
            for (const auto& field : fields)
                for (const bool inch : {false, true}) {
                    prefs.SetBool("DisplayMM", !inch);
                    const ReopenFieldRule& rule = ruleOf(field);
                    for (const ReopenTyped& typed : ReopenValuesOf(rule, inch, random)) {
                        const std::string text = ReopenTypedIn(typed.text, comma);
                        SCOPED_TRACE(fmt::format("{} {} in {}", rule.name, text, inch ? "in" : "mm"));
                        each(field, typed, text, inch);
                    }
                }
        }
    }

    // What the dialogs of the last command said, first to last.
    std::vector<std::wstring> Said()
    {
        std::vector<std::wstring> said;
        for (const auto& s : platform().shown)
            said.push_back(s.message);
        // Boxes a dialog shows itself, over its own window.
        for (const auto& s : ModalRecorder::Get().shown)
            said.push_back(s.message);
        return said;
    }
};
