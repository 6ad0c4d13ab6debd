// Every ranged field of the 3-D operation dialogs, typed at the ends of its
// range and just inside them, in millimetres and in inches, into the real
// dialog and confirmed: the operation made is saved and opened again the same
// to the letter and without a notice. One step past an end the dialog refuses
// it, naming the field. The ranges are written out from the dialogs'
// descriptions (no constant of the program's is used for them).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "brenvik/JobFile.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/MachineOp.h"
#include "dialog_driver.h"
#include "modal_hook.h"
#include "operation_command_support.h"
#include "temp_dir.h"

namespace {

// A field's range in each unit (rates per minute); a speed is whole, a share
// or an angle has no unit and one decimal.
struct ReopenFieldRule {
    const char* control;
    const char* name;  // the dialog's name for it in a refusal
    double leastMM, mostMM, leastInch, mostInch;
    enum Kind { kLength, kWhole, kNumber } kind = kLength;
};

struct ReopenDialogRules {
    const char* command;
    std::vector<ReopenFieldRule> fields;
};

const ReopenFieldRule kReopenRpm{"idRPM", "RPM", 100, 100000, 100, 100000, ReopenFieldRule::kWhole};
const ReopenFieldRule kReopenFeed{"idFeedrate", "Feedrate", 1, 10000, 0.1, 1000};
const ReopenFieldRule kReopenPlunge{"idPlungeRate", "Plunge Rate", 0, 10000, 0, 1000};

// The step-downs' least is above the 0 the roughing description gives: a
// step of 0 never reaches the depth, and the dialogs refuse it.
const ReopenDialogRules kReopenDialogs[] = {
    {"roughing_toolpath",
     {kReopenRpm,
      {"idStockToLeave", "Stock To Leave", 0, 25, 0, 1},
      {"idStepover", "Stepover", 1, 100, 1, 100, ReopenFieldRule::kNumber},
      {"idDepthPerPass", "Step Down", 0.001, 50, 0.0001, 2},
      kReopenFeed,
      {"idPlungeRate", "Plunge Rate", 0, 10000, 0, 1000}}},
    {"waterline_finish_toolpath",
     {kReopenRpm,
      {"idAngle", "Angle", 0.1, 89, 0.1, 89, ReopenFieldRule::kNumber},
      {"idStepdown", "Step Down", 0.001, 100, 0.001, 4},
      kReopenFeed,
      kReopenPlunge}},
    {"pencil_finish_toolpath", {kReopenRpm, kReopenFeed, kReopenPlunge}},
    {"parallel_finish_toolpath",
     {kReopenRpm, {"idStepover", "Stepover", 1, 100, 1, 100, ReopenFieldRule::kNumber}, kReopenFeed, kReopenPlunge}},
};

// The smallest change the field shows in that unit.
double ReopenStepOf(const ReopenFieldRule& rule, bool inch)
{
    switch (rule.kind) {
    case ReopenFieldRule::kWhole:
        return 1;
    case ReopenFieldRule::kNumber:
        return 0.1;
    default:
        return inch ? 0.0001 : 0.001;
    }
}

// The operation's saved form. The angle of a surface limit that is off is in
// no use, and a file keeps it within 0 to 90 (a new operation's -1 opens as 0).
std::string ReopenFormOf(const CMachineOp& op)
{
    json_value form = op.ToJSON();
    bool limited = true;
    if (form.Get("limitSurfaceAngle").GetBool(limited, true) && !limited)
        form.RemoveMember("maxAngle");
    std::string text;
    form.Write(text);
    return text;
}

std::string ReopenTextOf(const ReopenFieldRule& rule, double v)
{
    return rule.kind == ReopenFieldRule::kWhole ? fmt::format("{}", v) : fmt::format("{:.4f}", v);
}

class OperationValuesReopenGui : public OperationCommandTest {
protected:
    // No script nor unit is left to the tests after this one.
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        prefs.SetBool("DisplayMM", true);
        OperationCommandTest::TearDown();
    }

    // The command's dialog with `text` typed into the field; true when OK
    // took it. What the dialog said is kept in `said`.
    bool TypeAndConfirm(const char* command, const ReopenFieldRule& rule, const std::string& text)
    {
        job().ClearMachineOps();
        platform().shown.clear();
        ModalRecorder::Get().Reset();
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            auto* field = XRCCTRL(*dialog, rule.control, wxTextCtrl);
            ASSERT_NE(field, nullptr) << rule.control;
            field->ChangeValue(wxString::FromUTF8(text));
            PressButton(dialog, wxID_OK);
            if (dialog->IsModal())
                PressButton(dialog, wxID_CANCEL);
        };
        const bool made = RunCommandJson(command);
        said.clear();
        for (const auto& s : platform().shown)
            said.push_back(s.message);
        return made && AllOps().size() == 1;
    }
    std::vector<std::wstring> said;
};

TEST_F(OperationValuesReopenGui, WhatTheDialogsTakeReopensTheSameAndNothingElseIsTaken)
{
    for (const ReopenDialogRules& dialog : kReopenDialogs)
        for (const ReopenFieldRule& rule : dialog.fields)
            for (const bool inch : {false, true}) {
                prefs.SetBool("DisplayMM", !inch);
                const double least = inch ? rule.leastInch : rule.leastMM;
                const double most = inch ? rule.mostInch : rule.mostMM;
                const double step = ReopenStepOf(rule, inch);
                for (const double typed : {least, most, least + step, most - step, least - step, most + step}) {
                    const bool inside = typed >= least - 1e-12 && typed <= most + 1e-12;
                    // Below a least of 0 the field's sign rule may speak first.
                    if (!inside && typed < 0 && least == 0)
                        continue;
                    const std::string text = ReopenTextOf(rule, typed);
                    SCOPED_TRACE(fmt::format("{}: {} {} in {}", dialog.command, rule.name, text, inch ? "in" : "mm"));
                    const bool made = TypeAndConfirm(dialog.command, rule, text);
                    if (!inside) {
                        EXPECT_FALSE(made);
                        ASSERT_FALSE(said.empty());
                        EXPECT_NE(said[0].find(ToWide(rule.name)), std::wstring::npos) << ToUtf8(said[0]);
                        continue;
                    }
                    ASSERT_TRUE(made) << (said.empty() ? std::string() : ToUtf8(said[0]));
                    EXPECT_TRUE(said.empty()) << ToUtf8(said[0]);
                    const std::string before = ReopenFormOf(*AllOps()[0]);

                    TempDir dir;
                    const std::wstring path = ToWide(dir / "job.bvf");
                    ASSERT_TRUE(SaveJobFile(doc(), path));
                    CBrenvikDoc reopened;
                    JobFileReport report;
                    report.inch = inch;
                    ASSERT_TRUE(LoadJobFile(reopened, path, report)) << ToUtf8(report.error);
                    EXPECT_TRUE(report.warnings.empty()) << ToUtf8(report.warnings.at(0));
                    const auto ops = reopened.GetJob()->GetSetup(0)->GetOps();
                    ASSERT_EQ(ops.size(), 1u);
                    EXPECT_EQ(ReopenFormOf(*ops[0]), before);
                }
            }
}

}  // namespace
