// What either tool editor lets the user make is what a job and the tool
// library keep: every ranged tool value typed at the ends of its range and just
// inside them, in millimetres and in inches, goes through the real editor's OK,
// the calculation's check, a job's save and reopening and a library file
// unchanged and without a word (the saved form the same to the letter, so the
// program is too); one step past an end the editor refuses it, naming the
// field. The ranges are the editors' descriptions (tool_editor_rules.h).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Brenvik.h"
#include "EditToolDialog.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/MachineDefinition.h"
#include "camlib/Tool.h"
#include "dialog_driver.h"
#include "dlgEditTool.h"
#include "modal_hook.h"
#include "tool_dialog_support.h"
#include "tool_editor_rules.h"

namespace {

const EditorField& EditorFieldOf(const ToolEditorRule& rule) { return ::EditorFieldOf(std::string(rule.key)); }

// The smallest change a field shows: its last decimal in the unit shown (the
// library editor shows the stepover's share with one).
double ShownStepOf(const ToolEditorRule& rule, bool inch)
{
    if (rule.whole)
        return 1;
    if (rule.share)
        return 0.1;
    if (!rule.length)
        return 0.001;
    return inch ? 0.0001 : 0.001;
}

// The tool value as the tool's saved form keeps it, typed as `typed` into an
// editor whose stepover is `share`d or a length of that tool's diameter.
double StoredOf(const ToolEditorRule& rule, double typed, bool inch, double diameterMM)
{
    if (rule.share)
        return diameterMM * typed / 100;
    return rule.length && inch ? typed * 25.4 : typed;
}

class ToolValuesKeptGui : public ToolEditorTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        ToolEditorTest::SetUp();
        // Room for the largest tool the editors make (4 in): the machine's own
        // limit is a check of its own.
        UseMachine("Roomy", 120, 100000);
    }

    // Types `text` into the tool value's field of the editor `library` names,
    // opened on `tool`, and presses OK. True when the editor took it; the
    // messages shown meanwhile are kept in `said`.
    bool TypeAndConfirm(const std::shared_ptr<CTool>& tool, const ToolEditorRule& rule, const std::string& text,
                        bool library)
    {
        const EditorField& field = EditorFieldOf(rule);
        platform().shown.clear();
        ModalRecorder::Get().shown.clear();
        const auto script = [&](wxDialog* dialog) {
            TypeInEditor(dialog, field, text, library);
            PressButton(dialog, wxID_OK);
            if (dialog->IsModal())
                PressButton(dialog, wxID_CANCEL);
        };
        const bool confirmed = library ? EditInLibraryEditor(tool, script) : EditInCodeBuiltEditor(tool, script);
        said.clear();
        for (const auto& s : platform().shown)
            said.push_back(s.message);
        for (const auto& s : ModalRecorder::Get().shown)
            said.push_back(s.message);
        return confirmed;
    }
    std::vector<std::wstring> said;
};

TEST_F(ToolValuesKeptGui, WhatEitherEditorMakesAJobAndTheLibraryKeep)
{
    for (const bool library : {true, false})
        for (const ToolEditorRule& rule : kToolEditorRules)
            for (const bool inch : {false, true}) {
                const double least = inch ? rule.leastInch : rule.leastMM;
                const double most = inch ? rule.mostInch : rule.mostMM;
                const double step = ShownStepOf(rule, inch);
                for (const double typed : {least, most, least + step, most - step, least - step, most + step}) {
                    const bool inside = typed >= least && typed <= most;
                    // Below a least of 0 the field's own sign rule speaks.
                    if (!inside && typed < 0 && least == 0)
                        continue;
                    // The code-built editor takes the stepover as a length of the diameter.
                    const double diameter = inch ? 0.25 : 6.35;
                    const bool asLength = rule.share && !library;
                    const double entered = asLength ? diameter * typed / 100 : typed;
                    const std::string text = rule.whole ? fmt::format("{}", entered)
                                             : asLength   ? fmt::format("{:.6f}", entered)
                                                          : fmt::format("{:.4f}", entered);
                    SCOPED_TRACE(fmt::format("{} {} {} in the {} editor", rule.name, text, inch ? "in" : "mm",
                                             library ? "library's" : "code-built"));
                    // Opened on a tool holding the nearer end, so that a
                    // field its kind disables (a flat tool's taper) is open.
                    const std::shared_ptr<CTool> tool =
                        ToolWithValue(rule, inch, inside ? typed : typed > most ? most : least);
                    const std::string before = [&] {
                        std::string t;
                        tool->ToJSON().Write(t);
                        return t;
                    }();
                    const bool confirmed = TypeAndConfirm(tool, rule, text, library);
                    EXPECT_EQ(leftOpen, 0);
                    if (!inside) {
                        EXPECT_FALSE(confirmed);
                        std::string after;
                        tool->ToJSON().Write(after);
                        EXPECT_EQ(after, before);
                        ASSERT_FALSE(said.empty());
                        const EditorField& field = EditorFieldOf(rule);
                        const char* name = library ? field.libraryName : field.codeBuiltName;
                        EXPECT_NE(said[0].find(ToWide(name ? name : rule.name)), std::wstring::npos)
                            << ToUtf8(said[0]);
                        continue;
                    }
                    ASSERT_TRUE(confirmed) << (said.empty() ? std::string() : ToUtf8(said[0]));
                    EXPECT_TRUE(said.empty()) << ToUtf8(said[0]);
                    double stored = 0;
                    ASSERT_TRUE(tool->ToJSON().Get(rule.key).GetDouble(stored, true));
                    const double expected = StoredOf(rule, typed, inch, diameter * (inch ? 25.4 : 1));
                    EXPECT_NEAR(stored, expected, 1e-9 * std::max(1.0, expected));

                    const ToolReopened run = ReopenWithTool(tool);
                    EXPECT_FALSE(run.checked) << ToUtf8(run.checked.value_or(L""));
                    EXPECT_TRUE(run.notices.empty()) << ToUtf8(run.notices.at(0));
                    std::string saved, reopened, kept;
                    run.saved.Write(saved);
                    run.reopened.Write(reopened);
                    run.inLibrary.Write(kept);
                    EXPECT_EQ(reopened, saved);
                    EXPECT_EQ(kept, saved);
                    EXPECT_TRUE(run.libraryRefusals.empty()) << ToUtf8(run.libraryRefusals.at(0));
                }
            }
}

}  // namespace
