// Scaling through the real scale dialog and machine question, and sizing
// through the real axis question and length prompt, each undone through the
// document.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "brenvik/JobFile.h"
#include "camlib/Stock.h"
#include "commands/dlgScale.h"
#include "dialog_driver.h"
#include "dialog_screenshot.h"
#include "scale_fixtures.h"
#include "temp_dir.h"

namespace {

// Runs the commands against real wx dialogs. ModalRecorder hands a shown dialog to drive, which
// passes it to the next entry in steps; with none left it closes the dialog, so an extra prompt
// ends as a cancel instead of blocking the test.
class ScaleCommandsGui : public ScaleFixture {
protected:
    void SetUp() override
    {
        ScaleFixture::SetUp();
        ModalRecorder::Get().drive = [this](wxDialog* dialog) {
            if (done < steps.size())
                steps[done++](dialog);
            else
                CloseDialog(dialog);
        };
    }

    static wxTextCtrl* Field(wxDialog* dialog, int id) { return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)); }
    // wxCheckBox::SetValue sends no event, so the toggle is built and processed by hand.
    // ProcessEvent runs the handlers before it returns, and the fields can be read straight
    // afterwards.
    static void SetUniform(wxDialog* dialog, bool on)
    {
        auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(CdlgScale::kUniformId));
        box->SetValue(on);
        wxCommandEvent toggled(wxEVT_CHECKBOX, box->GetId());
        toggled.SetInt(on);
        toggled.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(toggled);
    }
    static std::vector<std::wstring> Texts(wxDialog* dialog)
    {
        std::vector<std::wstring> texts;
        for (int id : {CdlgScale::kXId, CdlgScale::kYId, CdlgScale::kZId})
            texts.push_back(Field(dialog, id)->GetValue().ToStdWstring());
        return texts;
    }
    // The machine questions among the boxes shown; each must leave Enter
    // on No, for its Yes makes a part past the machine.
    static int MachineQuestions()
    {
        int count = 0;
        for (const auto& shown : ModalRecorder::Get().shown)
            if (shown.message == L"The geometry will be larger than your machine.  Continue?") {
                ++count;
                // Masking with both flags and comparing with both makes the check fail if either
                // is absent, while other style bits such as an icon do not matter.
                EXPECT_EQ(shown.style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
                EXPECT_EQ(shown.caption, L"Warning");
            }
        return count;
    }

    std::vector<std::function<void(wxDialog*)>> steps;
    // Both the index of the next step and the count of steps run; a test that replaces steps has
    // to set it back to 0.
    std::size_t done = 0;
};

TEST_F(ScaleCommandsGui, UniformFactorsThenOwnFactorsAMachineQuestionAndAnExactUndo)
{
    LoadModel(Point(0, 0, -20), Point(200, 50, 0));
    UseMachineWithTravel(250, 300, 100);
    const JobPicture before = Picture();
    std::vector<std::wstring> first, linked, again;
    bool yzDisabled = false, yzEnabledAfterUncheck = false;
    // X becomes 200 * 1.5 = 300 mm on 250 mm of travel, so both rounds of the dialog lead to the
    // question. No after the first brings the dialog back, Yes after the second lets the scaling
    // go ahead.
    ModalRecorder::Get().answers = {wxID_NO, wxID_YES};
    steps = {
        [&](wxDialog* dialog) {
            KeepDialogScreenshot(dialog, "scale_dialog");
            EXPECT_EQ(dialog->GetTitle(), "Scale");
            first = Texts(dialog);
            yzDisabled = !Field(dialog, CdlgScale::kYId)->IsEnabled() && !Field(dialog, CdlgScale::kZId)->IsEnabled();
            Field(dialog, CdlgScale::kXId)->SetValue("1.5");  // typed: the text event links the fields
            linked = Texts(dialog);
            SetUniform(dialog, false);
            yzEnabledAfterUncheck = Field(dialog, CdlgScale::kYId)->IsEnabled() &&
                                    Field(dialog, CdlgScale::kZId)->IsEnabled();
            Field(dialog, CdlgScale::kZId)->SetValue("1");
            PressButton(dialog, wxID_OK);
        },
        [&](wxDialog* dialog) {
            again = Texts(dialog);
            PressButton(dialog, wxID_OK);
        },
    };
    ASSERT_TRUE(RunCommandJson("ScaleGeometry"));
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(first, (std::vector<std::wstring>{L"1", L"1", L"1"}));
    EXPECT_TRUE(yzDisabled);
    EXPECT_EQ(linked, (std::vector<std::wstring>{L"1.5", L"1.5", L"1.5"}));
    EXPECT_TRUE(yzEnabledAfterUncheck);
    EXPECT_EQ(again, (std::vector<std::wstring>{L"1.5", L"1.5", L"1"}));
    EXPECT_EQ(MachineQuestions(), 2);
    ExpectScaled(before, Picture(), 1.5, 1.5, 1);

    ASSERT_TRUE(doc().Undo());
    ExpectSame(Picture(), before);
}

TEST_F(ScaleCommandsGui, NoNumberOrAZeroFactorKeepsTheDialogOpenAndCancelChangesNothing)
{
    const JobPicture before = Picture();
    int stayedOpen = 0;
    std::vector<std::wstring> relinked;
    steps = {[&](wxDialog* dialog) {
        Field(dialog, CdlgScale::kXId)->SetValue("abc");
        PressButton(dialog, wxID_OK);
        // IsModal is still true when OK was refused, so each refusal adds one; an accepted entry
        // would have ended the modal loop.
        stayedOpen += dialog->IsModal();
        Field(dialog, CdlgScale::kXId)->SetValue("0");
        PressButton(dialog, wxID_OK);
        stayedOpen += dialog->IsModal();
        // Unchecked and checked again: X is copied into the others.
        SetUniform(dialog, false);
        // Y and X are given different values while unlinked, so that 2, 2, 2 can come only from
        // copying X.
        Field(dialog, CdlgScale::kYId)->SetValue("3");
        Field(dialog, CdlgScale::kXId)->SetValue("2");
        SetUniform(dialog, true);
        relinked = Texts(dialog);
        PressButton(dialog, wxID_CANCEL);
    }};
    EXPECT_FALSE(RunCommandJson("ScaleGeometry"));
    EXPECT_EQ(stayedOpen, 2);
    EXPECT_EQ(relinked, (std::vector<std::wstring>{L"2", L"2", L"2"}));
    ASSERT_FALSE(ModalRecorder::Get().shown.empty());
    // The model reaches 45 mm along X: no factor may carry it past a job's 100 m.
    EXPECT_EQ(ModalRecorder::Get().shown.back().message, L"Scale X must be between '0.0001' and '2222.2222'");
    ExpectSame(Picture(), before);

    // The close box answers as Cancel does.
    done = 0;
    steps = {[](wxDialog* dialog) { dialog->Close(); }};
    EXPECT_FALSE(RunCommandJson("ScaleGeometry"));
    ExpectSame(Picture(), before);
}

TEST_F(ScaleCommandsGui, TheAxisQuestionAndTheLengthPromptHoldTheEntryToItsLimits)
{
    LoadModel(Point(0, 0, -10), Point(50, 20, 0));
    const JobPicture before = Picture();
    std::wstring promptText, shownValue;
    // Builds a step that types text into the prompt. The text pointer is copied because enter's
    // parameter is gone by the time the step runs; the locals it fills are captured by reference
    // and outlive the command.
    auto enter = [&](const char* text) {
        return [&, text](wxDialog* dialog) {
            auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
            ASSERT_NE(entry, nullptr);
            KeepDialogScreenshot(dialog, "set_geometry_size_prompt");
            promptText.clear();
            // A prompt may be spread over several labels, so their texts are joined and the test
            // searches the result.
            for (wxWindow* child : dialog->GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(child))
                    promptText += label->GetLabel().ToStdWstring();
            auto* field = FindChildOf<wxTextCtrl>(dialog);
            shownValue = field->GetValue().ToStdWstring();
            field->ChangeValue(text);
            PressButton(dialog, wxID_OK);
        };
    };
    // Escape (the cancel answer) picks Z; 20000 mm is held to 10000 mm.
    ModalRecorder::Get().answers = {wxID_CANCEL};
    // The part is 10 mm deep: held to 10000 mm, the entry gives 10000 / 10 = 1000, where 20000
    // would have given 2000.
    steps = {enter("20000")};
    ASSERT_TRUE(RunCommandJson("SetGeometrySize"));
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    const auto& axis = ModalRecorder::Get().shown[0];
    EXPECT_EQ(axis.message, L"Select axis to set");
    EXPECT_EQ(axis.caption, L"Set Geometry Size");
    EXPECT_EQ(axis.yesLabel, L"X");
    EXPECT_EQ(axis.noLabel, L"Y");
    EXPECT_NE(promptText.find(L"Set new size (Z) (mm)"), std::wstring::npos) << promptText;
    EXPECT_EQ(shownValue, L"10.000");
    ExpectScaled(before, Picture(), 1000, 1000, 1000);
    ASSERT_TRUE(doc().Undo());
    ExpectSame(Picture(), before);

    // In inches along Y: the prompt says so, and 0.001 mm becomes 0.01 mm.
    prefs.SetBool("DisplayMM", false);
    ModalRecorder::Get().Reset();
    ModalRecorder::Get().drive = [this](wxDialog* dialog) {
        if (done < steps.size())
            steps[done++](dialog);
        else
            CloseDialog(dialog);
    };
    ModalRecorder::Get().answers = {wxID_NO};
    done = 0;
    // 0.00004 in lies under the lower limit of 0.001 in and is raised to it. That is 0.0254 mm on
    // a part 20 mm wide in Y, a factor of 0.00127.
    steps = {enter("0.00004")};
    ASSERT_TRUE(RunCommandJson("SetGeometrySize"));
    EXPECT_NE(promptText.find(L"Set new size (Y) (in)"), std::wstring::npos) << promptText;
    EXPECT_EQ(shownValue, L"0.7874");
    ExpectScaled(before, Picture(), 0.001 * 25.4 / 20, 0.001 * 25.4 / 20, 0.001 * 25.4 / 20);
    EXPECT_EQ(CBrenvik::GetInstance().GetQueue().back().first, "FitToWindow");
}

// Program zero at the middle of the stock's bottom and 2 mm of stock above the
// part: OK on the size as the prompt shows it leaves the job file the same to
// the byte; a new size keeps the margin and the zero's anchors.
TEST_F(ScaleCommandsGui, SetGeometrySizeKeepsTheJobAsItWasOnTheShownSizeAndItsSetupOnANewOne)
{
    LoadModel(Point(0, 0, -10), Point(50, 20, 0));
    job().SetStock(MakeRectStock(Point(0, 0, -10), Point(50, 20, 2)));
    // Emptied so that a count of 0 further down proves that confirming the shown size added no
    // undo entry.
    doc().ClearUndo();
    const auto fileText = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    TempDir dir;
    const std::string before = dir / "before.bvf", after = dir / "after.bvf";
    ASSERT_TRUE(SaveJobFile(doc(), ToWide(before)));
    const JobPicture was = Picture();
    // The anchors are checked first, since the test means something only if program zero really
    // starts at the middle in X and the bottom in Z.
    ASSERT_EQ(was.anchorX, CJob::kAnchorMiddle);
    ASSERT_EQ(was.anchorZ, CJob::kAnchorMin);

    std::wstring shownValue;
    // A null text leaves the field as shown, which is how the first run confirms the current size.
    const auto answer = [&shownValue](const char* text) {
        return [&shownValue, text](wxDialog* dialog) {
            auto* field = FindChildOf<wxTextCtrl>(dialog);
            ASSERT_NE(field, nullptr);
            shownValue = field->GetValue().ToStdWstring();
            if (text)
                field->ChangeValue(text);
            PressButton(dialog, wxID_OK);
        };
    };
    ModalRecorder::Get().answers = {wxID_YES};
    steps = {answer(nullptr)};
    ASSERT_TRUE(RunCommandJson("SetGeometrySize"));
    EXPECT_EQ(shownValue, L"50.000");
    ASSERT_TRUE(SaveJobFile(doc(), ToWide(after)));
    // Compared inside EXPECT_TRUE so that a failure prints the short note rather than both files.
    EXPECT_TRUE(fileText(before) == fileText(after)) << "the job file changed";
    EXPECT_EQ(doc().GetUndoCount(), 0u);

    ModalRecorder::Get().answers = {wxID_YES};
    done = 0;
    steps = {answer("100")};
    ASSERT_TRUE(RunCommandJson("SetGeometrySize"));
    ExpectScaled(was, Picture(), 2, 2, 2);
    // The margin above the part stays 2 mm; scaled along with the model it would be 4 mm.
    EXPECT_NEAR(Picture().stockBox.max.z - Picture().model.max.z, 2, 1e-6);
    ASSERT_TRUE(doc().Undo());
    ExpectSame(Picture(), was);
}

TEST_F(ScaleCommandsGui, TheLengthPromptRefusesNoNumberAndNoSizeAndAsksAgain)
{
    LoadModel(Point(0, 0, -10), Point(50, 20, 0));
    const JobPicture before = Picture();
    // Each entry pairs a text with the error it must raise. Zero and below get their own message;
    // the last two do not read as numbers and get the range instead.
    const std::vector<std::pair<const char*, std::wstring>> refused = {
        {"-5", L"X must be greater than zero"},
        {"0", L"X must be greater than zero"},
        {".", L"X must be between '0.010' and '10000.000'"},  // no number: named with the range
        {"1,5", L"X must be between '0.010' and '10000.000'"},
    };
    std::vector<std::wstring> shownValues;
    // One step per refused text. The pointer is copied into the step because entry is a new
    // reference on each pass, while the lists are shared by reference.
    for (const auto& entry : refused)
        steps.push_back([&, text = entry.first](wxDialog* dialog) {
            auto* field = FindChildOf<wxTextCtrl>(dialog);
            shownValues.push_back(field->GetValue().ToStdWstring());
            field->ChangeValue(text);
            PressButton(dialog, wxID_OK);
            if (dialog->IsModal())  // refused by the dialog itself: this test fails, but must not hang
                CloseDialog(dialog);
        });
    ModalRecorder::Get().answers = {wxID_YES};  // X
    // The four refused entries use up the steps, so the prompt after them is closed by drive; the
    // command takes that as a cancel and still reports success.
    ASSERT_TRUE(RunCommandJson("SetGeometrySize"));  // the fourth prompt is cancelled
    std::vector<std::wstring> errors;
    for (const auto& shown : platform().shown)
        errors.push_back(shown.message);
    std::vector<std::wstring> expected;
    for (const auto& [text, message] : refused)
        expected.push_back(message);
    EXPECT_EQ(errors, expected);
    // Each new prompt shows the current size again, as the first did.
    EXPECT_EQ(shownValues, std::vector<std::wstring>(refused.size(), L"50.000"));
    EXPECT_EQ(done, refused.size());
    ExpectSame(Picture(), before);
}

TEST_F(ScaleCommandsGui, TheDialogAnswersOneOnOKAndCancelForCancelAndTheCloseBox)
{
    // Right after its controls are made the fields are empty and Uniform is
    // checked; the constructor then shows the factors and disables Y and Z.
    CdlgScale bare;
    // The base class's Create makes the window without any of the scale controls, so that
    // CreateControls can be looked at on its own.
    ASSERT_TRUE(bare.wxDialog::Create(nullptr, wxID_ANY, "bare"));
    wxSizer* sizer = bare.CreateControls(false, false);
    ASSERT_NE(sizer, nullptr);
    // The sizer is handed back without being attached, so the dialog does not own it and the test
    // deletes it below. The controls are children of the dialog and go with it.
    EXPECT_EQ(bare.GetSizer(), nullptr);
    EXPECT_EQ(Field(&bare, CdlgScale::kXId)->GetValue(), "");
    EXPECT_EQ(Field(&bare, CdlgScale::kXId)->GetName(), "text");
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(bare.FindWindow(CdlgScale::kUniformId))->GetValue());
    delete sizer;

    // One dialog is run three times, so the factors at the end show that Cancel and the close box
    // left the 0.25 from OK alone.
    CdlgScale dialog(nullptr);
    std::vector<int> answers;
    const std::vector<std::function<void(wxDialog*)>> endings = {
        [](wxDialog* d) {
            Field(d, CdlgScale::kXId)->SetValue("0.25");
            PressButton(d, wxID_OK);
        },
        [](wxDialog* d) { PressButton(d, wxID_CANCEL); },
        [](wxDialog* d) { d->Close(); },
    };
    for (const auto& ending : endings) {
        done = 0;
        steps = {ending};
        answers.push_back(dialog.ShowModal());
    }
    // OK ends with 1 rather than wxID_OK, so callers must not test for the usual id.
    EXPECT_EQ(answers, (std::vector<int>{1, wxID_CANCEL, wxID_CANCEL}));
    EXPECT_EQ(dialog.scaleX, 0.25);
    // Z was never typed; it follows X because Uniform is checked.
    EXPECT_EQ(dialog.scaleZ, 0.25);
}

}  // namespace
