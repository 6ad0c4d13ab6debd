// The job-wide settings commands run by name: area to machine, margin,
// tolerance and retract height. The margin and tolerance prompts are answered
// by the scripted platform here and by the controller's real prompt in the
// real-window tests; the area question and the retract height dialog are real.

#include <gtest/gtest.h>

#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "commands/FilePrompt.h"
#include "brenvik/DocEdits.h"
#include "dialog_driver.h"
#include "job_setup_support.h"
#include "modal_hook.h"
#include "toolkit_complaints.h"

namespace {

class JobSettingsCommands : public JobSetupTest {
protected:
    void SetUp() override
    {
        JobSetupTest::SetUp();
        ModalRecorder::Get().Reset();
        op = std::make_shared<bvOpFinish>();
        job().AddMachineOp(op);
        op->MarkCalculated();
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        JobSetupTest::TearDown();
    }
    std::shared_ptr<bvOpFinish> op;
};

// The area question is a real dialog.
class JobSettingsCommandsGui : public JobSettingsCommands {};

TEST_F(JobSettingsCommands, MarginAndToleranceAskWithTheirLimits)
{
    struct Case {
        const char* command;
        const wchar_t* prompt;
        double current, minMM, maxMM, minInch, maxInch, answer;
        double (*read)(CJob&);
    };
    const Case cases[] = {
        {"setmachiningmargin", L"Enter Distance Around Geometry", 8.0, 0.002, 50, 0.0001, 2, 12.5,
         [](CJob& j) { return j.GetMachiningMargin(); }},
        {"settolerance", L"Enter Toolpath Tolerance", 0.025, 0.00025, 0.15, 0.0001, 0.005, 0.05,
         [](CJob& j) { return j.GetTolerance(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        platform().dimensionsAsked.clear();
        platform().dimensionAnswers = {c.answer, c.answer};
        ASSERT_TRUE(RunCommandJson(c.command));
        ASSERT_EQ(platform().dimensionsAsked.size(), 1u);
        const auto& asked = platform().dimensionsAsked[0];
        EXPECT_EQ(asked.prompt, c.prompt);
        EXPECT_DOUBLE_EQ(asked.initial.GetMM(), c.current);
        EXPECT_EQ(asked.minMM, c.minMM);
        EXPECT_EQ(asked.maxMM, c.maxMM);
        EXPECT_EQ(asked.minInch, c.minInch);
        EXPECT_EQ(asked.maxInch, c.maxInch);
        EXPECT_DOUBLE_EQ(c.read(job()), c.answer);
        EXPECT_TRUE(op->NeedsCalculation());
        // The same value again still marks every toolpath for recalculation.
        op->MarkCalculated();
        ASSERT_TRUE(RunCommandJson(c.command));
        EXPECT_TRUE(op->NeedsCalculation());
    }
}

TEST_F(JobSettingsCommands, MarginAndToleranceCancelOrNoModelChangeNothing)
{
    const DocumentSnapshot before = TakeSnapshot(doc());
    const JobSettings settings = TakeSettings(job());
    for (const char* command : {"setmachiningmargin", "settolerance"}) {
        EXPECT_FALSE(RunCommandJson(command));  // an empty script cancels
        EXPECT_FALSE(FindCommand(command)->IsRunning());
    }
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_TRUE(TakeSettings(job()) == settings);

    doc().SetGeometry(std::make_shared<CPolygonModel2>());
    platform().shown.clear();
    platform().dimensionAnswers = {1.0};
    for (const char* command : {"setmachiningmargin", "settolerance"}) {
        EXPECT_FALSE(RunCommandJson(command));
        EXPECT_EQ(platform().shown.back().message, L"No file loaded");
        EXPECT_EQ(platform().shown.back().title, L"Error");
    }
    EXPECT_EQ(platform().dimensionsAsked.size(), 2u);  // only the first two runs asked
}

// Answers the area question: checks its texts and selection, chooses an entry.
void AnswerArea(int choice, int* preselected, std::wstring* message)
{
    ModalRecorder::Get().drive = [=](wxDialog* dialog) {
        auto* question = dynamic_cast<wxSingleChoiceDialog*>(dialog);
        ASSERT_NE(question, nullptr);
        *preselected = question->GetSelection();
        if (message)
            *message = FindChildOf<wxStaticText>(dialog)->GetLabel().ToStdWstring();
        auto* list = FindChildOf<wxListBox>(dialog);
        EXPECT_EQ(list->GetString(0), "Machine Geometry Only");
        EXPECT_EQ(list->GetString(1), "Machine Whole Stock");
        if (choice < 0) {
            PressButton(dialog, wxID_CANCEL);
            return;
        }
        list->SetSelection(choice);
        PressButton(dialog, wxID_OK);
    };
}

TEST_F(JobSettingsCommandsGui, AreaToMachineInItsRealChoiceDialog)
{
    // A list of two rows in a small dialog still leaves its scroll bar room.
    ToolkitComplaints complaints;
    // It needs no model.
    doc().SetGeometry(std::make_shared<CPolygonModel2>());
    int preselected = -1;
    std::wstring message;
    AnswerArea(1, &preselected, &message);
    ASSERT_TRUE(RunCommandJson("SetAreaToMachine"));
    EXPECT_EQ(message, L"Select the area to machine.");
    EXPECT_EQ(preselected, 0);
    EXPECT_TRUE(job().GetMachineWholeStock());
    EXPECT_EQ(job().GetMachiningMargin(), 0.0);
    EXPECT_TRUE(op->NeedsCalculation());

    // Whole stock confirmed again puts the margin back to 0.
    job().SetMachiningMargin(5);
    op->MarkCalculated();
    AnswerArea(1, &preselected, nullptr);
    ASSERT_TRUE(RunCommandJson("SetAreaToMachine"));
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(job().GetMachiningMargin(), 0.0);
    EXPECT_TRUE(op->NeedsCalculation());

    // Geometry only leaves the margin until it is set again; Cancel changes nothing.
    AnswerArea(0, &preselected, nullptr);
    ASSERT_TRUE(RunCommandJson("SetAreaToMachine"));
    EXPECT_FALSE(job().GetMachineWholeStock());
    EXPECT_EQ(job().GetMachiningMargin(), 0.0);
    op->MarkCalculated();
    const JobSettings settings = TakeSettings(job());
    AnswerArea(-1, &preselected, nullptr);
    EXPECT_TRUE(RunCommandJson("SetAreaToMachine"));
    EXPECT_TRUE(TakeSettings(job()) == settings);
    EXPECT_FALSE(op->NeedsCalculation());
    EXPECT_FALSE(FindCommand("SetAreaToMachine")->IsRunning());
    const std::vector<std::string> heard = complaints.Heard();
    EXPECT_TRUE(heard.empty()) << heard.front();
}

TEST(RetractHeightPreference, AStoredHeightThatIsNoSafeLengthGivesTheDefault)
{
    MemoryPreferences prefs;
    SetPrefs(&prefs);
    for (const wchar_t* stored : {L"abc", L"0 mm", L"-3 mm", L"1e999 mm", L"0.0000 in", L""}) {
        prefs.SetString("RetractHeight", stored);
        const Dimension height = GetRetractHeight();
        EXPECT_TRUE(height.IsInch()) << stored;
        EXPECT_DOUBLE_EQ(height.GetValue(), 0.1) << stored;
    }
    prefs.SetString("RetractHeight", L"3.0000 mm");
    EXPECT_DOUBLE_EQ(GetRetractHeight().GetMM(), 3.0);
    SetPrefs(nullptr);
}

}  // namespace
