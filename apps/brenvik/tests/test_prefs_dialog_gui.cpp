// The preferences dialog and the two small fixed dialogs, shown for real and
// driven with clicks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "DisplayPreferences.h"
#include "PreferenceStore.h"
#include "Preferences.h"
#include "ViewSwitchHooks.h"
#include "dialog_driver.h"
#include "dlgPrefs.h"
#include "dlgRetractHeight.h"
#include "dlgYesNo.h"
#include "modal_hook.h"
#include "ui_actions.h"

namespace {

// Searches depth first and returns the first descendant of type T with this label, or null. The
// window passed in is not tested itself, only what lies below it.
template <class T>
T* FindByLabel(wxWindow* window, const wxString& label)
{
    for (wxWindow* child : window->GetChildren()) {
        // Type and label must both match, so a static text with the same words as a button is
        // passed over. With T as wxWindow the label alone decides.
        if (auto* found = dynamic_cast<T*>(child); found && found->GetLabel() == label)
            return found;
        if (auto* found = FindByLabel<T>(child, label))
            return found;
    }
    return nullptr;
}

// The real preference store, with the keys the dialog touches cleared and a
// few remembered answers beside an unrelated value; the view's switch and
// redraw recorded. Everything is put back afterwards.
class PrefsDialogGui : public ::testing::Test {
protected:
    // The keys are removed before the three values are set because kKeys names those three as
    // well; the other way round the loop would erase them.
    void SetUp() override
    {
        // The display accessors read the process-wide store, as in the program.
        SetPrefs(&prefs);
        for (const char* key : kKeys)
            prefs.Remove(key);
        // One remembered answer is 1 and the other 0, so the reset is tried on both values.
        // LastPostIndex lacks the "dontask_" prefix and has to survive it.
        prefs.SetInt("dontask_bigRelief", 1);
        prefs.SetInt("dontask_overwrite", 0);
        prefs.SetInt("LastPostIndex", 3);
        SetShowGeometryEdges(true);
        // Both hooks capture this fixture, so they may not outlive it; TearDown replaces them.
        SetViewSwitchHooks({[this](bool full) { fullZero.push_back(full); }, [this] { ++redraws; }});
    }
    void TearDown() override
    {
        SetViewSwitchHooks({});
        for (const char* key : kKeys)
            prefs.Remove(key);
        // The edges switch is not among the keys, so removing those does not restore it.
        SetShowGeometryEdges(true);
    }

    // Shows the dialog modally; `user` runs once it is on the screen.
    int Run(const std::function<void(wxDialog*)>& user)
    {
        // Has to be set before ShowModal, which blocks until the dialog ends. The lambda holds
        // `user` by reference, which is good only while Run is on the stack.
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            WaitUntilShown(dialog);
            user(dialog);
        };
        CdlgPrefs dialog(nullptr);
        return dialog.ShowModal();
    }

    static constexpr const char* kKeys[] = {"ShowFullProgramZero", "DisplayThickLines", "DisplayMM",
                                            "dontask_bigRelief",   "dontask_overwrite", "LastPostIndex"};
    CPreferenceStore& prefs = CBrenvik::GetPrefs();
    // One entry per call of the hook, so a test can check the number of calls and the value passed
    // together.
    std::vector<bool> fullZero;
    int redraws = 0;
};

// A missing box records a failure of its own, so the false returned for it cannot let an
// EXPECT_FALSE pass unnoticed.
bool Ticked(wxWindow* dialog, const char* label)
{
    auto* box = FindByLabel<wxCheckBox>(dialog, label);
    EXPECT_NE(box, nullptr) << label;
    return box && box->GetValue();
}

TEST_F(PrefsDialogGui, OpensOnTheDefaultsAndForgetsRememberedAnswersAtOnce)
{
    // Filled in while the dialog is open, since the dialog is destroyed before Run returns.
    bool resetDisabled = false;
    bool goneBeforeCancel = false;
    const int result = Run([&](wxDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Preferences");
        EXPECT_TRUE(Ticked(dialog, "Show Geometry Edges"));
        EXPECT_TRUE(Ticked(dialog, "Show Thick Lines"));
        EXPECT_TRUE(Ticked(dialog, "Show Full Program Zero"));
        auto* units = FindChildOf<wxChoice>(dialog);
        ASSERT_NE(units, nullptr);
        EXPECT_EQ(units->GetStringSelection(), "Inch");
        auto* reset = FindByLabel<wxButton>(dialog, "Reset \"Don't Ask Again\" settings");
        ASSERT_NE(reset, nullptr);
        ClickWindow(reset);
        // Read before Cancel is clicked, which shows that the reset acts on its own click and not
        // on closing.
        goneBeforeCancel = !prefs.HasKey("dontask_bigRelief") && !prefs.HasKey("dontask_overwrite");
        resetDisabled = !reset->IsEnabled();
        // Leaves a change pending, so the missing DisplayThickLines key afterwards shows that
        // Cancel dropped it.
        ClickWindow(FindByLabel<wxCheckBox>(dialog, "Show Thick Lines"));
        ClickWindow(dialog->FindWindow(wxID_CANCEL));
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(goneBeforeCancel);
    EXPECT_TRUE(resetDisabled);
    EXPECT_FALSE(prefs.HasKey("dontask_bigRelief"));
    EXPECT_FALSE(prefs.HasKey("dontask_overwrite"));
    int other = 0;
    EXPECT_TRUE(prefs.GetInt("LastPostIndex", other));
    EXPECT_EQ(other, 3);
    // Cancel stores nothing and leaves the view alone.
    for (const char* key : {"ShowFullProgramZero", "DisplayThickLines", "DisplayMM"})
        EXPECT_FALSE(prefs.HasKey(key)) << key;
    EXPECT_TRUE(fullZero.empty());
    EXPECT_EQ(redraws, 0);

    // A new dialog offers the reset again.
    Run([&](wxDialog* dialog) {
        EXPECT_TRUE(FindByLabel<wxButton>(dialog, "Reset \"Don't Ask Again\" settings")->IsEnabled());
        dialog->Close();
    });
}

TEST_F(PrefsDialogGui, OkWithoutChangesStoresEveryValueAgainAndRedraws)
{
    // Each value is the opposite of what the dialog shows with no key stored, so the controls can
    // only match by reading the store.
    prefs.SetBool("ShowFullProgramZero", false);
    prefs.SetBool("DisplayThickLines", false);
    prefs.SetBool("DisplayMM", true);
    const int result = Run([&](wxDialog* dialog) {
        EXPECT_FALSE(Ticked(dialog, "Show Full Program Zero"));
        EXPECT_FALSE(Ticked(dialog, "Show Thick Lines"));
        EXPECT_EQ(FindChildOf<wxChoice>(dialog)->GetStringSelection(), "mm");
        ClickWindow(dialog->FindWindow(CdlgPrefs::kOkId));
    });
    EXPECT_EQ(result, 1);
    // Starts as true so that the first false must come from the store. It is false again before
    // DisplayMM is read, so that true is a real read too.
    bool value = true;
    EXPECT_TRUE(prefs.GetBool("ShowFullProgramZero", value));
    EXPECT_FALSE(value);
    EXPECT_TRUE(prefs.GetBool("DisplayThickLines", value));
    EXPECT_FALSE(value);
    EXPECT_TRUE(prefs.GetBool("DisplayMM", value));
    EXPECT_TRUE(value);
    // Exactly one switch and one redraw are expected, even though nothing was changed in the
    // dialog.
    EXPECT_EQ(fullZero, std::vector<bool>{false});
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(GetShowGeometryEdges());
}

TEST_F(PrefsDialogGui, ChosenSwitchesAndMillimetresTakeEffectOnOk)
{
    // Makes sure the millimetres seen after OK come from this dialog and not from an earlier
    // state.
    ASSERT_FALSE(CBrenvik::GetInstance().GetDisplayMM());
    const int result = Run([&](wxDialog* dialog) {
        ClickWindow(FindByLabel<wxCheckBox>(dialog, "Show Geometry Edges"));
        ClickWindow(FindByLabel<wxCheckBox>(dialog, "Show Thick Lines"));
        auto* units = FindChildOf<wxChoice>(dialog);
        // Setting the selection from code sends no choice event, so the dialog has to take the
        // unit from the control itself.
        units->SetStringSelection("mm");
        ClickWindow(dialog->FindWindow(CdlgPrefs::kOkId));
    });
    EXPECT_EQ(result, 1);
    // The controller's unit, which every length field follows, is millimetres now.
    EXPECT_TRUE(GetDisplayMM());
    EXPECT_TRUE(CBrenvik::GetInstance().GetDisplayMM());
    EXPECT_FALSE(GetDisplayThickLines());
    EXPECT_FALSE(GetShowGeometryEdges());
    bool full = false;
    EXPECT_TRUE(prefs.GetBool("ShowFullProgramZero", full));
    EXPECT_TRUE(full);
    EXPECT_EQ(fullZero, std::vector<bool>{true});
    // The edges switch lives in memory only: the next start shows it ticked again.
    EXPECT_FALSE(prefs.HasKey("ShowGeometryEdges"));
}

TEST(RetractHeightGui, AnAnswerInAnotherUnitComesBackInTheGivenUnit)
{
    // Unit 0 is inches here: the field shows this height as "1.0000 in".
    CdlgRetractHeight dialog(nullptr, Dimension(0, 1.0));
    EXPECT_EQ(dialog.GetTitle(), "Set Retract Height");
    EXPECT_NE(FindByLabel<wxWindow>(&dialog, "Retract Height Above Program Zero"), nullptr);
    int stillOpenAfterBadText = 0;
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        WaitUntilShown(shown);
        auto* text = FindChildOf<wxTextCtrl>(shown);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetValue(), "1.0000 in");
        // Refused text keeps the dialog open with the validator's words.
        text->SetValue("");
        FocusWindow(text);
        TypeText("5 mx");
        ClickWindow(shown->FindWindow(wxID_OK));
        // Sampled between the two OK clicks; an accepted text would have ended the modal loop by
        // now.
        stillOpenAfterBadText = shown->IsModal() && shown->IsShown();
        text->SetValue("");
        FocusWindow(text);
        TypeText("5 mm");
        ClickWindow(shown->FindWindow(wxID_OK));
    };
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(stillOpenAfterBadText);
    const auto& boxes = ModalRecorder::Get().shown;
    // One box for two OK clicks: "5 mx" was refused and "5 mm" passed without a message.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Validation conflict");
    EXPECT_EQ(dialog.GetRetractHeight().GetUnit(), 0);
    // 5 mm is 5 / 25.4, about 0.19685 in, so the typed number was converted and not just
    // relabelled.
    EXPECT_NEAR(dialog.GetRetractHeight().GetValue(0), 5 / 25.4, 1e-12);
}

TEST(YesNoDialogGui, ButtonsSetTheAnswerAndHideTheCloseBoxKeepsIt)
{
    CdlgYesNo dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "YesNo");
    EXPECT_FALSE(dialog.GetAnswer());
    // The answer starts false, so the order true, false, true makes each press change it, and the
    // last leaves true, which differs from the initial value, for the close check below.
    const struct {
        int button;
        bool answer;
    } presses[] = {{CdlgYesNo::kYesId, true}, {CdlgYesNo::kNoId, false}, {CdlgYesNo::kYesId, true}};
    for (const auto& press : presses) {
        dialog.Show();
        ASSERT_TRUE(WaitUntilShown(&dialog));
        ClickWindow(dialog.FindWindow(press.button));
        EXPECT_TRUE(WaitFor([&] { return !dialog.IsShown(); }));
        EXPECT_EQ(dialog.GetAnswer(), press.answer);
    }
    // Closed from its frame while modal: the answer stays as it was.
    ModalRecorder::Get().drive = [](wxDialog* shown) {
        WaitUntilShown(shown);
        shown->Close();
    };
    dialog.ShowModal();
    EXPECT_TRUE(dialog.GetAnswer());
}

}  // namespace
