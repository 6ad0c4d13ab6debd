// The margin, tolerance and retract height typed into their real dialogs in
// both units: what each shows, what it stores, and what it refuses.

#include <gtest/gtest.h>

#include <cmath>

#include <wx/textctrl.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include "Brenvik.h"
#include "brenvik/DocEdits.h"
#include "commands/FilePrompt.h"
#include "commands/dlgRetractHeight2.h"
#include "dialog_driver.h"
#include "job_setup_support.h"
#include "modal_hook.h"

namespace {

class JobSettingsGui : public JobSetupTest {
protected:
    void SetUp() override
    {
        JobSetupTest::SetUp();
        ModalRecorder::Get().Reset();
        // Marked as calculated so that a command which asks for recalculation can be told from one
        // that leaves the toolpaths alone.
        op = std::make_shared<bvOpFinish>();
        job().AddMachineOp(op);
        op->MarkCalculated();
    }
    void TearDown() override
    {
        // The installed driver holds a pointer to this fixture, so it has to go before the fixture
        // does.
        ModalRecorder::Get().Reset();
        JobSetupTest::TearDown();
    }
    // Types the text into the dialog's field and presses the button; records what it showed first.
    void TypeAndPress(const std::string& text, int button)
    {
        // Nothing is typed yet: the driver is stored and runs when the command opens its dialog.
        // The text and button are captured by copy because the driver outlives this call.
        ModalRecorder::Get().drive = [this, text, button](wxDialog* dialog) {
            wxTextCtrl* field = FindChildOf<wxTextCtrl>(dialog);
            ASSERT_NE(field, nullptr);
            shownText = field->GetValue().ToStdWstring();
            title = dialog->GetTitle().ToStdWstring();
            // The message is recorded for text entry dialogs alone; after another kind of dialog
            // it still holds its earlier value.
            if (auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog))
                message = FindChildOf<wxStaticText>(entry)->GetLabel().ToStdWstring();
            // ChangeValue sends no text event, so the dialog sees the text when the button is
            // pressed.
            field->ChangeValue(text);
            PressButton(dialog, button);
            // A dialog still modal after OK has refused the text. It is then cancelled, or the
            // command would never return to the test.
            stillOpen = dialog->IsModal();
            if (stillOpen)
                PressButton(dialog, wxID_CANCEL);
        };
    }
    std::shared_ptr<bvOpFinish> op;
    std::wstring shownText, title, message;
    bool stillOpen = false;
};

TEST_F(JobSettingsGui, MarginAndToleranceBroughtIntoRangeByTheRealPrompt)
{
    platform().realDimensionPrompt = true;
    struct Case {
        const char* command;
        bool mm;
        const char* typed;
        double stored;  // mm
        const wchar_t* suffix;
    };
    // Each unit has limits of its own: 100 mm comes back as 50, while 3 in comes back as 2 in, or
    // 50.8 mm. For the tolerance 0.01 in becomes 0.005 in = 0.127 mm. 1e999 is beyond a double and
    // ends at the upper limit, so no infinity reaches the job.
    const Case cases[] = {
        {"setmachiningmargin", true, "100", 50, L" (mm)"},
        {"setmachiningmargin", false, "3", 50.8, L" (in)"},
        {"setmachiningmargin", true, "1e999", 50, L" (mm)"},
        {"setmachiningmargin", true, "12.5", 12.5, L" (mm)"},
        {"settolerance", false, "0.01", 0.127, L" (in)"},
        {"settolerance", true, "0.0001", 0.00025, L" (mm)"},
        {"settolerance", false, "1e999", 0.127, L" (in)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.typed);
        prefs.SetBool("DisplayMM", c.mm);
        op->MarkCalculated();
        TypeAndPress(c.typed, wxID_OK);
        ASSERT_TRUE(RunCommandJson(c.command));
        EXPECT_FALSE(stillOpen);
        // The suffix is five characters long; the size is checked first so that the subtraction
        // cannot wrap around.
        EXPECT_TRUE(message.size() > 5 && message.substr(message.size() - 5) == c.suffix) << message;
        const double stored =
            std::string(c.command) == "settolerance" ? job().GetTolerance() : job().GetMachiningMargin();
        EXPECT_TRUE(std::isfinite(stored));
        EXPECT_NEAR(stored, c.stored, 1e-9);
        EXPECT_TRUE(op->NeedsCalculation());
    }
    // Taken after the last accepted value, so Cancel is compared with the job as the loop left it.
    const JobSettings settings = TakeSettings(job());
    op->MarkCalculated();
    TypeAndPress("7", wxID_CANCEL);
    EXPECT_FALSE(RunCommandJson("setmachiningmargin"));
    EXPECT_TRUE(TakeSettings(job()) == settings);
    EXPECT_FALSE(op->NeedsCalculation());
}

TEST_F(JobSettingsGui, RetractHeightShownAndStoredInBothUnits)
{
    struct Case {
        bool mm;
        double jobRetract;
        const wchar_t* shown;
        const char* typed;
        double storedMM;
    };
    // A typed unit wins over the display unit, and a bare number takes the display unit: 0.2 shown
    // in inches is 5.08 mm. In the last row the preference already holds 4 mm, yet the dialog
    // opens on 2.540 mm, so a negative height in the job leads to the default and not to the
    // preference.
    const Case cases[] = {
        {false, 2.54, L"0.1000 in", "3 mm", 3.0},
        {false, 2.54, L"0.1000 in", "0.2", 5.08},
        {true, 2.54, L"2.540 mm", "4", 4.0},
        {true, -1.0, L"2.540 mm", "1 in", 25.4},  // never set: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prefs.SetBool("DisplayMM", c.mm);
        job().SetRetractHeight(c.jobRetract);
        TypeAndPress(c.typed, wxID_OK);
        ASSERT_TRUE(RunCommandJson("RetractHeight"));
        EXPECT_EQ(title, L"Set Retract Height");
        EXPECT_EQ(shownText, c.shown);
        EXPECT_FALSE(stillOpen);
        EXPECT_NEAR(job().GetRetractHeight(), c.storedMM, 1e-9);
        // An accepted height goes to two places, the job and the preference, and both must agree.
        EXPECT_NEAR(GetRetractHeight().GetMM(), c.storedMM, 1e-9);
    }
    std::wstring stored;
    prefs.GetString("RetractHeight", stored);
    // The preference keeps the unit that was typed, although the display is in millimetres.
    EXPECT_EQ(stored, L"1.0000 in");
    // A model loaded afterwards starts with it.
    ASSERT_TRUE(ResetJobForNewGeometry(doc().shared_from_this(), GetRetractHeight()));
    EXPECT_NEAR(job().GetRetractHeight(), 25.4, 1e-9);
}

TEST_F(JobSettingsGui, RetractHeightRefusesWhatIsNoSafeHeightAndCancelChangesNothing)
{
    prefs.SetBool("DisplayMM", true);
    prefs.SetString("RetractHeight", L"2.0000 mm");
    job().SetRetractHeight(2.0);
    // Zero, a negative, an overflowing number and plain text are all refused. The margin and
    // tolerance prompts pull 1e999 to their limit, but here it keeps the dialog open.
    for (const char* typed : {"0", "-1", "1e999", "abc"}) {
        SCOPED_TRACE(typed);
        ModalRecorder::Get().shown.clear();
        TypeAndPress(typed, wxID_OK);
        EXPECT_FALSE(RunCommandJson("RetractHeight"));
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(job().GetRetractHeight(), 2.0);
        std::wstring stored;
        prefs.GetString("RetractHeight", stored);
        EXPECT_EQ(stored, L"2.0000 mm");
    }
    ModalRecorder::Get().shown.clear();
    TypeAndPress("1e999", wxID_OK);
    RunCommandJson("RetractHeight");
    // The refusal is a message box of its own and must quote the typed text; the ASSERT guards the
    // access to the first entry.
    ASSERT_FALSE(ModalRecorder::Get().shown.empty());
    EXPECT_NE(ModalRecorder::Get().shown[0].message.find(L"1e999"), std::wstring::npos);

    // 9 would be accepted on OK, so the unchanged height is owed to Cancel alone.
    TypeAndPress("9", wxID_CANCEL);
    EXPECT_FALSE(RunCommandJson("RetractHeight"));
    EXPECT_EQ(job().GetRetractHeight(), 2.0);

    doc().SetGeometry(std::make_shared<CPolygonModel2>());
    EXPECT_FALSE(RunCommandJson("RetractHeight"));
    EXPECT_EQ(platform().shown.back().message, L"No file loaded");
}

}  // namespace
