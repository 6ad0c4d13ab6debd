// The resource-loaded tool editor, loaded from the shipped resource file and
// driven on the virtual display.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/statbmp.h>

#include "EditToolDialog.h"
#include "app_test_support.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/Tool.h"
#include "dialog_driver.h"
#include "hostile_numbers.h"
#include "typed_number_oracle.h"
#include "tool_dialog_support.h"
#include "ui_actions.h"

namespace {

// Runs the library's tool editor as a modal dialog on a CTool and checks what it shows, refuses
// and stores. A test hands Edit a script that reads fields, types, makes choices and presses
// buttons while the dialog is open; what it reads goes into locals of the test, which are compared
// after Edit returns. The returned bool tells whether the tool was accepted, leftOpen whether the
// script ended with the dialog still open, and platform().shown holds the messages raised on the
// way. A test that opens the editor in a loop and counts messages has to clear that list before
// each round.
class EditToolDialogGui : public ToolEditorTest {
protected:
    // Opens the editor on the tool; `script` fills it and presses its buttons.
    bool Edit(const std::shared_ptr<CTool>& tool, std::function<void(wxDialog*)> script)
    {
        return EditInLibraryEditor(tool, std::move(script));
    }
};

// OK is pressed twice: the first press is refused because the overall length of 40 is below the
// flute length of 50, the second is accepted once the length is 50. That the edit still succeeds
// shows that a refusal leaves the typed values in place for another try.
TEST_F(EditToolDialogGui, ShowsTheToolAndStoresWhatWasTyped)
{
    auto tool = MetricTool();
    std::string shown[4];
    // The shown texts are read before anything is typed, so they are the tool's own values as the
    // editor formats them: three decimals for a length, one for the stepover.
    const bool ok = Edit(tool, [&](wxDialog* dialog) {
        shown[0] = TextOf(dialog, "idFluteDiameter");
        shown[1] = TextOf(dialog, "idStepover");
        shown[2] = TextOf(dialog, "idDescription");
        shown[3] = std::to_string(Named<wxChoice>(dialog, "idNumFlutes")->GetSelection());
        Type(dialog, "idToolNumber", "7");
        Type(dialog, "idFluteLength", "50");
        Type(dialog, "idOverallLength", "40");
        // The stepover field is a percentage of the diameter: 40 on this 10 mm tool is stored as 4
        // mm, which the check on GetStepover expects.
        Type(dialog, "idStepover", "40");
        Type(dialog, "idFeedrate", "1200.5");
        // The choice is indexed from zero and its entries count from one flute, so index 3 is
        // stored as four flutes.
        Choose(Named<wxChoice>(dialog, "idNumFlutes"), 3);
        PressButton(dialog, wxID_OK);
        // Flutes longer than the tool: the overall length is refused, not raised unsaid.
        Type(dialog, "idOverallLength", "50");
        PressButton(dialog, wxID_OK);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(leftOpen, 0);
    EXPECT_EQ(shown[0], "10.000");
    EXPECT_EQ(shown[1], "40.0");
    EXPECT_EQ(shown[2], "roughing cutter");
    EXPECT_EQ(shown[3], "2");
    EXPECT_EQ(tool->GetToolNumber(), 7);
    EXPECT_DOUBLE_EQ(tool->GetFluteLength(), 50);
    EXPECT_DOUBLE_EQ(tool->GetOverallLength(), 50);
    EXPECT_NEAR(tool->GetStepover().GetMM(), 4, 1e-9);
    EXPECT_NEAR(tool->GetFeedrate().GetMM(), 1200.5, 1e-9);
    EXPECT_EQ(tool->GetNumFlutes(), 4);
    EXPECT_EQ(tool->GetUnits(), Dimension::kMM);
    // Exactly one message: the first OK raised it, and the second must raise none. Its lower limit
    // of 50.000 is the flute length just typed, not a fixed number.
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Overall Length must be between '50.000' and '200.000'");
}

// The ranges both editors share are tried on each in test_tool_editors_gui.cpp;
// these are the library editor's own: its type's taper and corner, the machine's
// speed, and a refused field focused.
TEST_F(EditToolDialogGui, RangeChecksRefuseInOrderAndKeepTheDialogOpen)
{
    // Each row sets one field on a fresh 10 mm tool, with pairs on both sides of a limit: a corner
    // radius of 5 is half the diameter and passes, 5.001 does not. The expected text includes the
    // limits, so a changed range or number format shows up here as well.
    struct Case {
        int type;
        const char* field;
        const char* text;
        const char* message;  // empty: accepted
    } cases[] = {
        {EditToolDialog::kTaperedFlat, "idTaperAngle", "80", ""},
        {EditToolDialog::kTaperedFlat, "idTaperAngle", "80.1", "Taper Angle must be between '0.000' and '80.000'"},
        {EditToolDialog::kFlat, "idTaperAngle", "85", ""},  // not a tapered kind: set to 0
        {EditToolDialog::kFlat, "idCornerRadius", "5", ""},
        {EditToolDialog::kFlat, "idCornerRadius", "5.001", "Corner Radius must be between '0.000' and '5.000'"},
        {EditToolDialog::kFlat, "idFluteDiameter", "0", "Flute Diameter must be between '0.010' and '100.000'"},
        {EditToolDialog::kFlat, "idRPM", "99", "RPM must be between '100' and '24000'"},
        // No faster than the machine turns (the current machine's 24000).
        {EditToolDialog::kFlat, "idRPM", "24001", "RPM must be between '100' and '24000'"},
        {EditToolDialog::kFlat, "idRPM", "24000", ""},
    };
    for (const Case& c : cases) {
        // The message list outlives a single edit, and the checks below expect exactly one message
        // or none for this row.
        platform().shown.clear();
        auto tool = MetricTool();
        bool focused = false;
        const bool ok = Edit(tool, [&](wxDialog* dialog) {
            // The type comes before the field, because choosing a type rewrites the corner radius
            // and decides whether the taper angle counts; the other way round could overwrite the
            // text under test.
            Choose(Named<wxChoice>(dialog, "idToolType"), c.type);
            Type(dialog, c.field, c.text);
            PressButton(dialog, wxID_OK);
            // A dialog that is still modal after OK has refused. The focus may only arrive once
            // events are handled, so it is waited for rather than read at once; an accepted dialog
            // is skipped.
            if (dialog->IsModal())
                focused = PumpUntil([&] { return wxWindow::FindFocus() == Named<wxWindow>(dialog, c.field); });
        });
        const std::string what = std::string(c.field) + " " + c.text;
        if (*c.message) {
            EXPECT_FALSE(ok) << what;
            EXPECT_EQ(leftOpen, 1) << what;
            EXPECT_TRUE(focused) << what;
            ASSERT_EQ(platform().shown.size(), 1u) << what;
            EXPECT_EQ(ToUtf8(platform().shown[0].message), c.message) << what;
            EXPECT_EQ(tool->GetToolNumber(), 3) << what;
        } else {
            EXPECT_TRUE(ok) << what;
            EXPECT_TRUE(platform().shown.empty()) << what;
        }
    }
}

// The tool starts with a corner radius of 2 and every case types a taper of 10, so a stored value
// that differs comes from the type. Both ball kinds store 5, half the 10 mm diameter, and both
// flat kinds 0; only the tapered kinds keep the 10 degrees.
TEST_F(EditToolDialogGui, TheTypeDecidesCornerRadiusAndTaper)
{
    struct Case {
        int type;
        double cornerRadius, taperAngle;
        std::string cornerShownAfterChoice;
    } cases[] = {
        {EditToolDialog::kBall, 5, 0, "2.000"},
        {EditToolDialog::kTaperedBall, 5, 10, "2.000"},
        {EditToolDialog::kFlat, 0, 0, "0.000"},
        {EditToolDialog::kTaperedFlat, 0, 10, "0.000"},
    };
    for (const Case& c : cases) {
        auto tool = MetricTool();
        tool->SetCornerRadius(2);
        std::string corner;
        bool cornerEnabled = true;
        bool taperEnabled = false;
        ASSERT_TRUE(Edit(tool, [&](wxDialog* dialog) {
            Choose(Named<wxChoice>(dialog, "idToolType"), c.type);
            // Read right after the choice: a ball kind still shows the old 2.000 and puts the 5 in
            // the tool only on OK, while a flat kind clears the field at once.
            corner = TextOf(dialog, "idCornerRadius");
            cornerEnabled = Named<wxWindow>(dialog, "idCornerRadius")->IsEnabled();
            taperEnabled = Named<wxWindow>(dialog, "idTaperAngle")->IsEnabled();
            // Typed even where the field is disabled, to show that a kind without a taper stores 0
            // whatever the text says.
            Type(dialog, "idTaperAngle", "10");
            PressButton(dialog, wxID_OK);
        })) << c.type;
        EXPECT_EQ(corner, c.cornerShownAfterChoice) << c.type;
        EXPECT_EQ(cornerEnabled, c.type == EditToolDialog::kFlat || c.type == EditToolDialog::kTaperedFlat);
        EXPECT_EQ(taperEnabled, c.type == EditToolDialog::kTaperedFlat || c.type == EditToolDialog::kTaperedBall);
        EXPECT_DOUBLE_EQ(tool->GetCornerRadius(), c.cornerRadius) << c.type;
        EXPECT_DOUBLE_EQ(tool->GetTaperAngle(), c.taperAngle) << c.type;
    }
}

// The type is worked out from the tool's shape when the editor opens, and only an actual choice
// resets the corner. With no choice made, the 1.5 mm corner must come through OK as it was.
TEST_F(EditToolDialogGui, ARoundedFlatToolOpensFlatAndKeepsItsCorner)
{
    auto tool = MetricTool();
    tool->SetCornerRadius(1.5);
    int type = -1;
    ASSERT_TRUE(Edit(tool, [&](wxDialog* dialog) {
        type = Named<wxChoice>(dialog, "idToolType")->GetSelection();
        PressButton(dialog, wxID_OK);
    }));
    EXPECT_EQ(type, EditToolDialog::kFlat);
    EXPECT_DOUBLE_EQ(tool->GetCornerRadius(), 1.5);

    auto ball = MetricTool();
    // A corner of 5 is half the 10 mm diameter, which makes the end a ball, and the taper above
    // zero makes it the tapered kind.
    ball->SetCornerRadius(5);
    ball->SetTaperAngle(7.5);
    ASSERT_TRUE(Edit(ball, [&](wxDialog* dialog) {
        type = Named<wxChoice>(dialog, "idToolType")->GetSelection();
        PressButton(dialog, wxID_OK);
    }));
    EXPECT_EQ(type, EditToolDialog::kTaperedBall);
}

// With the box ticked, values that the range checks would otherwise refuse are accepted without a
// message, such as 5 RPM where the manual minimum is 100.
TEST_F(EditToolDialogGui, AutomaticSpeedsAndFeedsSkipTheFeedChecks)
{
    auto tool = MetricTool();
    bool feedsEnabled = true;
    ASSERT_TRUE(Edit(tool, [&](wxDialog* dialog) {
        Tick(Named<wxCheckBox>(dialog, "idAutoSpeedsFeeds"), true);
        // The flag starts as true, so the test fails if the script never runs. It is reset here
        // and then gathers all five fields, so a single one left enabled turns it back to true.
        feedsEnabled = false;
        for (const char* name : {"idFeedrate", "idPlungerate", "idRPM", "idStepover", "idStepdown"})
            feedsEnabled = feedsEnabled || Named<wxWindow>(dialog, name)->IsEnabled();
        Type(dialog, "idFeedrate", "0");
        Type(dialog, "idStepover", "0");
        Type(dialog, "idRPM", "5");
        PressButton(dialog, wxID_OK);
    }));
    EXPECT_FALSE(feedsEnabled);
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_TRUE(tool->GetAutomaticParameters());
    EXPECT_DOUBLE_EQ(tool->GetFeedrate().GetValue(), 0);
    EXPECT_EQ(tool->GetRPM(), 5);
    // The smallest stepover the tool keeps: 0.1 % of 10 mm.
    EXPECT_NEAR(tool->GetStepover().GetMM(), 0.01, 1e-12);
}

// Unasked under automatic speeds and feeds, the rates are still written to the
// tool: each hostile text is stored as a finite value within what any tool can
// have (a tool file keeps it), or refused naming the field and that range with
// the tool as it was. The stepover's share is any number (the tool holds it
// to 0.1..100 %).
TEST_F(EditToolDialogGui, AutomaticSpeedsAndFeedsStillRefuseRatesThatAreNoNumber)
{
    // A limit of 0 in the last column marks the stepover, which accepts any finite number; its
    // message with the 1.0 to 100.0 range is then expected only for text that is no number. For
    // the feedrate 100000 is accepted, while 100001 and -1 are refused.
    const struct {
        const char* field;
        const char* message;
        double most;  // millimetres (per minute); 0: any number
    } fields[] = {{"idFeedrate", "Feedrate must be between '0.000' and '100000.000'", 100000},
                  {"idPlungerate", "Plunge Rate must be between '0.000' and '100000.000'", 100000},
                  {"idStepover", "Stepover must be between '1.0' and '100.0'", 0},
                  {"idStepdown", "Step down must be between '0.000' and '1000.000'", 1000}};
    for (const auto& f : fields)
        for (const HostileNumber& h : HostileNumbers()) {
            SCOPED_TRACE(std::string(f.field) + " " + h.label);
            platform().shown.clear();
            auto tool = MetricTool();
            // Set on the tool before the editor opens, so the dialog starts in automatic mode
            // without the box being ticked.
            tool->SetAutomaticParameters(true);
            const bool ok = Edit(tool, [&](wxDialog* dialog) {
                Type(dialog, f.field, h.text);
                PressButton(dialog, wxID_OK);
                // A refusal leaves the dialog modal; it is cancelled here, so Edit returns false
                // and the tool can be checked for being untouched.
                if (dialog->IsModal())
                    PressButton(dialog, wxID_CANCEL);
            });
            // The expected outcome comes from a separate reading of the same text, empty when it
            // is no number, so the dialog is not measured against its own parser.
            const std::optional<double> typed = OracleNumber(h.text);
            EXPECT_EQ(ok, typed && (f.most == 0 || (*typed >= 0 && *typed <= f.most)));
            if (!ok) {
                ASSERT_EQ(platform().shown.size(), 1u);
                // A number closer to zero than a double holds is told so after the range.
                const std::string shown = ToUtf8(platform().shown[0].message);
                // Only the first line is compared with the table, since a second line may follow
                // with the reason.
                EXPECT_EQ(shown.substr(0, shown.find('\n')), f.message);
                EXPECT_EQ(shown.find("closer to zero") != std::string::npos,
                          std::string(h.text) == "4.9e-324" || std::string(h.text) == "1e-320")
                    << shown;
            }
            // All four rates are checked whichever field was typed into, because OK writes all of
            // them to the tool.
            for (double value : {tool->GetFeedrate().GetMM(), tool->GetPlungerate().GetMM(), tool->GetStepover().GetMM(),
                                 tool->GetDepthPerPass().GetMM()})
                EXPECT_TRUE(std::isfinite(value)) << value;
            // 800 mm per minute is the feedrate MetricTool starts with.
            if (!ok)
                EXPECT_DOUBLE_EQ(tool->GetFeedrate().GetMM(), 800);
        }
}

// Entry 0 of the units choice is inches and entry 1 millimetres. A diameter of 25.4 mm reads
// 1.0000 and then 25.400 again, and the feedrate of 800 mm per minute reads 31.5, from 31.496 at
// one decimal.
TEST_F(EditToolDialogGui, TheUnitsChoiceConvertsEveryFieldAndTheTool)
{
    auto tool = MetricTool();
    tool->SetDiameter(25.4);
    std::string shown[3];
    ASSERT_TRUE(Edit(tool, [&](wxDialog* dialog) {
        auto* units = Named<wxChoice>(dialog, "idUnits");
        Choose(units, 0);
        shown[0] = TextOf(dialog, "idFluteDiameter");
        Choose(units, 1);
        shown[1] = TextOf(dialog, "idFluteDiameter");
        Choose(units, 0);
        shown[2] = TextOf(dialog, "idFeedrate");
        PressButton(dialog, wxID_OK);
    }));
    EXPECT_EQ(shown[0], "1.0000");
    EXPECT_EQ(shown[1], "25.400");
    EXPECT_EQ(shown[2], "31.5");
    EXPECT_EQ(tool->GetUnits(), Dimension::kInch);
    EXPECT_NEAR(tool->GetDiameter(), 1.0, 1e-9);
    // Shown with four decimals, but never edited: the length itself is kept.
    EXPECT_DOUBLE_EQ(tool->GetFluteLength(), 20 / 25.4);

    // An inch tool confirmed in millimetres becomes a millimetre tool.
    auto inch = std::make_shared<CTool>();
    inch->SetUnits(Dimension::kInch);
    inch->SetDiameter(0.25);
    inch->SetFluteLength(1);
    inch->SetOverallLength(2);
    inch->SetShaftDiameter(0.25);
    inch->SetFeedrate(Dimension::FromInch(40));
    // Only the unit is changed, so OK has to convert the stored values as well: 0.25 inch becomes
    // 6.35 mm, 2 inches 50.8 mm, and 40 inches per minute 1016 mm per minute.
    ASSERT_TRUE(Edit(inch, [&](wxDialog* dialog) {
        Choose(Named<wxChoice>(dialog, "idUnits"), 1);
        PressButton(dialog, wxID_OK);
    }));
    EXPECT_EQ(inch->GetUnits(), Dimension::kMM);
    EXPECT_NEAR(inch->GetDiameter(), 6.35, 1e-9);
    EXPECT_NEAR(inch->GetOverallLength(), 50.8, 1e-9);
    EXPECT_NEAR(inch->GetFeedrate().GetValue(), 1016, 1e-9);
}

// Switching units back and forth shows rounded text; only what is typed may change the tool.
TEST_F(EditToolDialogGui, UnitSwitchesWithoutTypingLeaveEveryValueAsItWas)
{
    // The values are picked to suffer from rounding. 6 mm shows as 0.2362 inch, which read back
    // gives 5.99948, or 5.999; a feedrate of 5 shows as 0.2 inch, which would come back as 5.1.
    auto tool = MetricTool();
    tool->SetDiameter(6);
    tool->SetFeedrate(Dimension::FromMM(5));
    tool->SetCornerRadius(0.3);
    // Writes the whole tool as JSON text, so one string comparison covers every value the tool
    // saves.
    const auto stored = [&] {
        std::string text;
        tool->ToJSON().Write(text);
        return text;
    };
    const std::string before = stored();
    std::string shown;
    ASSERT_TRUE(Edit(tool, [&](wxDialog* dialog) {
        auto* units = Named<wxChoice>(dialog, "idUnits");
        // Several rounds, so that an error made on each switch would add up.
        for (int round = 0; round < 3; ++round) {
            Choose(units, 0);
            Choose(units, 1);
        }
        shown = TextOf(dialog, "idFluteDiameter");
        PressButton(dialog, wxID_OK);
    }));
    EXPECT_EQ(shown, "6.000");
    EXPECT_EQ(stored(), before);

    // A field typed while in inches takes the typed value; the others stay exact.
    ASSERT_TRUE(Edit(tool, [&](wxDialog* dialog) {
        auto* units = Named<wxChoice>(dialog, "idUnits");
        Choose(units, 0);
        // The typed inch must be taken over before the switch to millimetres converts it to 25.4;
        // the diameter and feedrate, never typed, must still equal 6 and 5 exactly.
        Type(dialog, "idFluteLength", "1");
        Choose(units, 1);
        PressButton(dialog, wxID_OK);
    }));
    EXPECT_DOUBLE_EQ(tool->GetFluteLength(), 25.4);
    EXPECT_DOUBLE_EQ(tool->GetDiameter(), 6);
    EXPECT_DOUBLE_EQ(tool->GetFeedrate().GetMM(), 5);
}

// Two fields are changed before each way out, so a dialog that wrote to the tool while typing
// would be noticed. leftOpen of 0 shows that the way out really closed the dialog.
TEST_F(EditToolDialogGui, CancelCloseAndEscapeLeaveTheToolAsItWas)
{
    enum Way { kCancel, kClose, kEscape };
    for (Way way : {kCancel, kClose, kEscape}) {
        auto tool = MetricTool();
        EXPECT_FALSE(Edit(tool, [&](wxDialog* dialog) {
            Type(dialog, "idToolNumber", "99");
            Type(dialog, "idFluteDiameter", "3");
            if (way == kCancel)
                PressButton(dialog, wxID_CANCEL);
            else if (way == kClose)
                dialog->Close();
            else {
                // The key is handed straight to the dialog as a char hook event, the one wxDialog
                // looks at for Escape, so the test does not depend on which control has the focus.
                wxKeyEvent escape(wxEVT_CHAR_HOOK);
                escape.m_keyCode = WXK_ESCAPE;
                escape.SetEventObject(dialog);
                dialog->GetEventHandler()->ProcessEvent(escape);
            }
        })) << way;
        EXPECT_EQ(leftOpen, 0) << way;
        EXPECT_EQ(tool->GetToolNumber(), 3) << way;
        EXPECT_DOUBLE_EQ(tool->GetDiameter(), 10) << way;
    }
    // Without a tool there is nothing to edit: the call returns false and the script is never run.
    int opened = 0;
    EXPECT_FALSE(Edit(nullptr, [&](wxDialog*) { ++opened; }));
    EXPECT_EQ(opened, 0);
}

// The tool is left exactly as its constructor makes it, with no stepover given, and the percentage
// must still read as a plain 0.0. The result of Edit is not checked, as the script always cancels.
TEST_F(EditToolDialogGui, ANewToolShowsAStepoverOfZero)
{
    auto tool = std::make_shared<CTool>();
    std::string stepover;
    Edit(tool, [&](wxDialog* dialog) {
        stepover = TextOf(dialog, "idStepover");
        PressButton(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(stepover, "0.0");
}

// Each kind's picture as the editor shows it, saved for a person to look at.
TEST_F(EditToolDialogGui, EachTypeShowsItsPicture)
{
    const std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(folder);
    // In the order of the type choice, since the same index picks the entry and the name.
    const char* names[] = {"flat", "ball", "tapered_flat", "tapered_ball"};
    // A set keeps equal counts once, so two kinds drawn with the same number of blue pixels leave
    // fewer than four entries and fail the last check.
    std::set<int> blueCounts;
    auto tool = MetricTool();
    Edit(tool, [&](wxDialog* dialog) {
        WaitUntilShown(dialog);
        auto* image = Named<wxStaticBitmap>(dialog, "idToolImage");
        for (int type = 0; type < 4; ++type) {
            Choose(Named<wxChoice>(dialog, "idToolType"), type);
            // The new picture has to be painted before the screen is copied below, or the saved
            // image could still show the previous kind.
            dialog->Update();
            PumpUntilIdleAndDeleted();
            const wxBitmap bitmap = image->GetBitmap();
            // A failed assertion leaves only this script, not the test; the kinds not reached are
            // then also missing from the set.
            ASSERT_TRUE(bitmap.IsOk()) << names[type];
            const wxImage picture = bitmap.ConvertToImage();
            int blue = 0;
            // Counts pixels with strong blue and little red, adding 1 for each match. White or
            // grey has as much red as blue and is left out, so an empty picture stays below the
            // 200 asked for.
            for (int y = 0; y < picture.GetHeight(); ++y)
                for (int x = 0; x < picture.GetWidth(); ++x)
                    blue += picture.GetBlue(x, y) > 150 && picture.GetRed(x, y) < 100;
            EXPECT_GT(blue, 200) << names[type];
            blueCounts.insert(blue);
            // The window as drawn on the display, for a person to compare.
            wxClientDC screen(image);
            const wxSize size = image->GetClientSize();
            wxBitmap shot(size.x, size.y);
            {
                // The inner block ends the memory DC and so releases the bitmap, which must not be
                // selected into a DC while it is saved.
                wxMemoryDC memory(shot);
                memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
            }
            shot.SaveFile(wxString::FromUTF8((folder / (std::string("tool_edit_") + names[type] + ".png")).string()),
                          wxBITMAP_TYPE_PNG);
        }
        PressButton(dialog, wxID_CANCEL);
    });
    // Four different pictures, one per kind.
    EXPECT_EQ(blueCounts.size(), 4u);
}

}  // namespace
