// The cutout dialog on a real display: inch units, the entry choice switching
// the angle field, a refused feed rate answered, OK and Cancel, the tool button,
// and resources that lack a control the dialog needs.

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "AppFolders.h"
#include "ToolPicker.h"
#include "camlib/FeedsAndSpeeds.h"
#include "cutout_command_support.h"
#include "dialog_driver.h"
#include "modal_hook.h"
#include "temp_dir.h"

namespace {

// Drives the cutout command through its modal dialog by installing a callback that types, chooses
// and presses buttons while the dialog is open. The callback copies what it sees into locals of
// the test, and these are checked once the command has returned, along with the messages shown and
// the operation in the document. The modal recorder and the tool picker are shared by the whole
// process, so the fixture clears both around the tests. Every callback has to end by closing the
// dialog, since a refused OK leaves it open.
wxTextCtrl* Text(wxDialog* dialog, const char* name) { return XRCCTRL(*dialog, name, wxTextCtrl); }
std::string TextOf(wxDialog* dialog, const char* name) { return Text(dialog, name)->GetValue().utf8_string(); }

// Sets the text with ChangeValue, which sends no text event, so the dialog first sees the new
// value when it reads the field. It also works on a disabled field. A failed assertion leaves only
// this helper, not the calling test.
void Type(wxDialog* dialog, const char* name, const std::string& text)
{
    wxTextCtrl* field = Text(dialog, name);
    ASSERT_NE(field, nullptr) << name;
    field->ChangeValue(text);
}

// Selects an entry as the user would, so the dialog hears the choice event.
void Choose(wxDialog* dialog, const char* name, int entry)
{
    auto* choice = XRCCTRL(*dialog, name, wxChoice);
    ASSERT_NE(choice, nullptr) << name;
    choice->SetSelection(entry);
    // SetSelection sends no event by itself, so one is built by hand. ProcessEvent runs the
    // handlers before it returns, so a caller can check their effect on the next line.
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetInt(entry);
    chosen.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(chosen);
}

// A comma-decimal locale for the life of the object, where it is installed.
class CommaLocaleScope {
public:
    // The name is copied into a string at once, because the next setlocale call may overwrite the
    // buffer behind the returned pointer.
    CommaLocaleScope() : saved(std::setlocale(LC_ALL, nullptr))
    {
        // A locale that is not installed gives null here and changes nothing. The C++ locale is
        // built only after success, as its constructor throws for an unknown name.
        active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (active)
            savedGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
    }
    ~CommaLocaleScope()
    {
        if (active)
            std::locale::global(savedGlobal);
        // Comes last because std::locale::global also sets the C locale when given a named locale,
        // which would replace the saved one.
        std::setlocale(LC_ALL, saved.c_str());
    }
    bool active = false;

private:
    std::string saved;
    std::locale savedGlobal;
};

int Selected(wxDialog* dialog, const char* name) { return XRCCTRL(*dialog, name, wxChoice)->GetSelection(); }

// Resets the recorder on both sides of a test, because its callback captures references to the
// test body's locals, and these are gone by the time TearDown runs.
class CutoutDialogGui : public CutoutCommandTest {
protected:
    void SetUp() override
    {
        CutoutCommandTest::SetUp();
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        SetToolPickerDialog(nullptr);
        CutoutCommandTest::TearDown();
    }
};

TEST_F(CutoutDialogGui, InchesWithAStraightPlungeAndARefusedFeedAnsweredThenCancelOfItsEdit)
{
    prefs.SetBool("DisplayMM", false);
    std::string units, angleAtStart, angleAfterSwitch;
    // These start at values the checks below reject, so a callback that never ran cannot pass.
    int entryAtStart = -1;
    bool angleEnabledAtStart = false, angleEnabledAfterSwitch = true, angleEnabledAfterRamp = false;
    std::wstring refusedSelection;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        units = XRCCTRL(*dialog, "idUnitsText", wxWindow)->GetLabel().utf8_string();
        entryAtStart = Selected(dialog, "idPlungeType");
        angleAtStart = TextOf(dialog, "idAngle");
        angleEnabledAtStart = Text(dialog, "idAngle")->IsEnabled();
        Choose(dialog, "idPlungeType", 0);
        angleEnabledAfterSwitch = Text(dialog, "idAngle")->IsEnabled();
        angleAfterSwitch = TextOf(dialog, "idAngle");
        Choose(dialog, "idPlungeType", 1);
        angleEnabledAfterRamp = Text(dialog, "idAngle")->IsEnabled();
        Choose(dialog, "idPlungeType", 0);
        // Still read and written while the field is disabled.
        Type(dialog, "idAngle", "45.5");
        Type(dialog, "idDepthPerPass", "0.05");
        // Just under the lower limit of 0.1 inches, so the first OK is refused and the dialog
        // stays open for the correction.
        Type(dialog, "idFeedrate", "0.09");
        PressButton(dialog, wxID_OK);
        // The refused text is left selected, so the user's next keystroke replaces it.
        refusedSelection = Text(dialog, "idFeedrate")->GetStringSelection().ToStdWstring();
        Type(dialog, "idFeedrate", "0.1");
        PressButton(dialog, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("cutout_toolpath"));
    EXPECT_EQ(units, "All units are in inches");
    EXPECT_EQ(entryAtStart, 1);
    EXPECT_EQ(angleAtStart, "3.0");
    EXPECT_TRUE(angleEnabledAtStart);
    EXPECT_FALSE(angleEnabledAfterSwitch);
    EXPECT_EQ(angleAfterSwitch, "3.0");
    EXPECT_TRUE(angleEnabledAfterRamp);
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Feedrate must be between '0.1000' and '1000.0000'");
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_EQ(refusedSelection, L"0.09");

    auto op = std::dynamic_pointer_cast<bvOp2D>(AllOps().at(0));
    ASSERT_TRUE(op);
    // Lengths are kept in millimetres: 0.1 in x 25.4 = 2.54, and the depth per pass 0.05 in x 25.4
    // = 1.27. The ramp rate has no entry of its own here and follows the feed rate.
    EXPECT_NEAR(op->GetFeedrate().GetMM(), 2.54, 1e-9);
    EXPECT_NEAR(op->GetRampRate().GetMM(), 2.54, 1e-9);
    EXPECT_NEAR(op->GetStepdown().GetMM(), 1.27, 1e-9);
    EXPECT_FALSE(op->GetRampEntry());
    // The angle is stored even though the straight plunge was chosen and its field was disabled.
    EXPECT_EQ(op->GetRampAngle(), 45.5);

    // Reopened in inches and cancelled after changes: nothing moves.
    op->SetEnableArcFit(true);
    op->MarkCalculated();
    // Taken after the two changes above, so the comparison covers the cancelled edit alone.
    const DocumentSnapshot before = TakeSnapshot(doc());
    platform().shown.clear();
    std::string feedShown;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        feedShown = TextOf(dialog, "idFeedrate");
        Choose(dialog, "idPlungeType", 1);
        // Not a number, yet Cancel must close without checking the fields, so no message may
        // appear.
        Type(dialog, "idFeedrate", "abc");
        PressButton(dialog, wxID_CANCEL);
    };
    // Passing the operation's UUID opens that operation for editing instead of making a new one;
    // Cancel makes the command return false.
    EXPECT_FALSE(RunCommandJson("cutout_toolpath", UuidArgs(op->GetUUID())));
    EXPECT_EQ(feedShown, "0.1");
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_TRUE(op->GetEnableArcFit());
}

// Types values into the fields, presses the tool button and compares the resulting operation with
// a freshly computed proposal. Entry, angle and direction are not part of the proposal and must
// survive.
TEST_F(CutoutDialogGui, TheToolButtonRestoresTheProposalAndKeepsEntryAngleAndDirection)
{
    // The picker closed without another choice hands back the same tool.
    SetToolPickerDialog([](wxWindow*, int initialRow) { return initialRow; });
    std::string feed, plunge, rpm, depth, angle;
    int entry = -1, direction = -1;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        Type(dialog, "idFeedrate", "1234");
        Type(dialog, "idPlungeRate", "123");
        Type(dialog, "idRPM", "4321");
        Type(dialog, "idDepthPerPass", "4.5");
        Type(dialog, "idAngle", "7.5");
        Choose(dialog, "idPlungeType", 0);
        Choose(dialog, "idMill", 0);
        PressButton(dialog, XRCID("idToolButton"));
        plunge = TextOf(dialog, "idPlungeRate");
        rpm = TextOf(dialog, "idRPM");
        depth = TextOf(dialog, "idDepthPerPass");
        angle = TextOf(dialog, "idAngle");
        entry = Selected(dialog, "idPlungeType");
        direction = Selected(dialog, "idMill");
        PressButton(dialog, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("cutout_toolpath"));
    EXPECT_NE(feed, "1234.0");
    EXPECT_NE(plunge, "123.0");
    EXPECT_NE(rpm, "4321");
    EXPECT_NE(depth, "4.500");
    EXPECT_EQ(angle, "7.5");
    EXPECT_EQ(entry, 0);
    EXPECT_EQ(direction, 0);

    auto op = std::dynamic_pointer_cast<bvOp2D>(AllOps().at(0));
    ASSERT_TRUE(op);
    const FeedsAndSpeeds clearing = FeedsSpeedsForClearing(CBrenvik::GetInstance().GetCurrentMachine(),
                                                           doc().GetMaterial(), op->GetTool(), false);
    // The tolerance leaves room for a rate rounded to one decimal on its way through the text
    // field, which moves it by at most 0.05.
    EXPECT_NEAR(op->GetFeedrate().GetMM(), clearing.feedrate, 0.05);
    EXPECT_NEAR(op->GetPlungeRate().GetMM(), clearing.plungerate, 0.05);
    EXPECT_NEAR(op->GetStepdown().GetMM(), clearing.stepdown, 1e-3);
    // The speed is cut to a whole number, not rounded: 12000.7 would give 12000.
    EXPECT_EQ(op->GetRPM(), static_cast<int>(clearing.rpm));
    EXPECT_EQ(op->GetRampAngle(), 7.5);
    EXPECT_FALSE(op->GetRampEntry());
    EXPECT_FALSE(op->GetClimb());
}

TEST_F(CutoutDialogGui, UnderACommaLocaleTheFieldsShowAndReadDecimalPoints)
{
    // Must live until the end of the test, so that the stored defaults are also read back under
    // the comma locale. Number routines that follow the locale would show "3,0" and stop reading
    // "1234.5" at the point, giving 1234.
    CommaLocaleScope comma;
    if (!comma.active)
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    std::string angle;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        angle = TextOf(dialog, "idAngle");
        Type(dialog, "idFeedrate", "1234.5");
        Type(dialog, "idDepthPerPass", "2.5");
        Type(dialog, "idAngle", "4.5");
        PressButton(dialog, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("cutout_toolpath"));
    EXPECT_EQ(angle, "3.0");
    auto op = std::dynamic_pointer_cast<bvOp2D>(AllOps().at(0));
    ASSERT_TRUE(op);
    EXPECT_NEAR(op->GetFeedrate().GetMM(), 1234.5, 1e-9);
    EXPECT_NEAR(op->GetStepdown().GetMM(), 2.5, 1e-9);
    EXPECT_EQ(op->GetRampAngle(), 4.5);
    double stored = 0;
    ASSERT_TRUE(StoredDefaults("twoDFinishDefaults").Get("rampAngle").GetDouble(stored, true));
    // Exact comparison works because 4.5 has an exact binary form.
    EXPECT_EQ(stored, 4.5);
}

TEST_F(CutoutDialogGui, AResourceLackingARequiredControlIsReportedAndNothingIsMade)
{
    const wxString real = wxString(GetImgDir()) + "/cutout.xrc";
    std::ifstream in(real.utf8_string());
    std::stringstream text;
    text << in.rdbuf();
    const std::string original = text.str();
    struct Case {
        const char* control;
        const char* member;
    };
    // Pairs the control's name in the resource with the member name that the error message quotes.
    for (const Case& c : {Case{"idDepthPerPass", "stepdownCtrl"}, Case{"idFeedrate", "feedrateCtrl"},
                          Case{"idPlungeRate", "plungerateCtrl"}, Case{"idRPM", "rpmCtrl"},
                          Case{"idToolText", "toolTextCtrl"}}) {
        SCOPED_TRACE(c.control);
        std::string broken = original;
        // The quotes are part of the pattern, so a longer name that merely begins the same way
        // does not match.
        const std::string name = std::string("name=\"") + c.control + "\"";
        const auto at = broken.find(name);
        ASSERT_NE(at, std::string::npos);
        // Renaming the control instead of cutting it out keeps the XML well formed, so the file
        // still loads and only the lookup fails.
        broken.replace(at, name.size(), std::string("name=\"") + c.control + "Gone\"");
        TempDir folder;
        const std::filesystem::path copy = folder.path() / "cutout_broken.xrc";
        // The temporary stream is flushed and closed at the end of this statement, before the copy
        // is loaded.
        std::ofstream(copy) << broken;

        wxXmlResource* resources = wxXmlResource::Get();
        // The real file has to go first, or the intact dialog of the same name could still be
        // found.
        resources->Unload(real);
        ASSERT_TRUE(resources->Load(copy.string()));
        platform().shown.clear();
        // Closes the dialog if it opens after all, so the test fails on the missing message
        // instead of waiting.
        ModalRecorder::Get().drive = [](wxDialog* dialog) { PressButton(dialog, wxID_CANCEL); };
        const bool result = RunCommandJson("cutout_toolpath");
        // The real resource is put back before any check, because a failed ASSERT below leaves the
        // test and would pass the broken copy on to later ones.
        resources->Unload(copy.string());
        resources->Load(real);

        EXPECT_FALSE(result);
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message,
                  L"The dialog resource \"CUTOUT_DIALOG\" lacks the control " + wxString(c.member).ToStdWstring());
        EXPECT_EQ(platform().shown[0].title, L"Error");
        EXPECT_TRUE(AllOps().empty());
        EXPECT_FALSE(CBrenvik::GetInstance().FindCommand("cutout_toolpath")->IsRunning());
    }
}

}  // namespace
