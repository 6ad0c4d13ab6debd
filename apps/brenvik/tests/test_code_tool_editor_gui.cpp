// The tool editor built in code, on the virtual display: type selection, the
// unit switch, the taper rules, the machine limits and the calculator paste.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/stattext.h>

#include "Brenvik.h"
#include "app_test_support.h"
#include "bv/dimension.h"
#include "bv/str.h"
#include "camlib/MachineDefinition.h"
#include "camlib/Tool.h"
#include "camlib/ToolChecks.h"
#include "dialog_driver.h"
#include "dlgEditTool.h"
#include "hostile_numbers.h"
#include "tool_dialog_support.h"

namespace {

// Drives the tool editor through its visible names: fields are found by window name, buttons and
// type labels by label, and texts are read and written as a user sees them. Each test builds a
// tool, usually the quarter-inch one, and passes it to Edit with a script that runs while the
// dialog is modal. The script copies what it sees into locals of the test, because the dialog's
// windows are not used after Edit returns. Messages are collected by ModalRecorder, which is
// cleared before a case that looks at them, and the tool itself shows what was stored.
wxTextCtrl* Field(wxWindow* dialog, const char* label)
{
    return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(label, dialog));
}

// The label must name a text field that exists, since the pointer is used unchecked.
std::string Text(wxWindow* dialog, const char* label) { return Field(dialog, label)->GetValue().utf8_string(); }

// ChangeValue sends no text event, unlike typing. Whatever the editor does in answer to a new
// value has to be started by the test, by a button or by calling a rule. The label must name an
// existing field.
void SetText(wxWindow* dialog, const char* label, const std::string& text)
{
    Field(dialog, label)->ChangeValue(wxString::FromUTF8(text));
}

// Finds hidden buttons too, which the paste test relies on. Gives null when no window has the
// label.
wxWindow* Button(wxWindow* dialog, const char* label) { return wxWindow::FindWindowByLabel(label, dialog); }

void Press(wxWindow* dialog, const char* label) { PressButton(dialog, Button(dialog, label)->GetId()); }

// The cast lets only static texts count, because a button can carry the same words, as Endmill
// does. With no type label found the answer is empty, which matches no expected name.
std::string TypeName(wxWindow* dialog)
{
    for (const char* name : {"Ballmill", "Endmill", "Bullmill"})
        if (auto* label = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByLabel(name, dialog)))
            return name;
    return "";
}

// The unit test walks this list with a fixed count of 9, so a field added here needs that count
// and its arrays changed too. Every entry starts at 0.25 in except the corner radius.
const char* const kLengthFields[] = {"Overall Length", "Shaft Diameter", "Flute Diameter",
                                     "Flute Length",   "Corner Radius",  "Feedrate",
                                     "Plunge Rate",    "Stepover",       "Depth per Pass"};

// A quarter-inch bull nose that passes every check.
std::shared_ptr<CTool> InchTool()
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(Dimension::kInch);
    tool->SetToolNumber(4);
    // The loop gives all five lengths 0.25, the corner radius included, so its own value has to be
    // set afterwards. 0.05 lies between 0 and half the diameter, 0.125, which makes the tool a
    // bull nose.
    for (auto setter : {&CTool::SetDiameter, &CTool::SetFluteLength, &CTool::SetOverallLength,
                        &CTool::SetShaftDiameter, &CTool::SetCornerRadius})
        (tool.get()->*setter)(0.25);
    tool->SetCornerRadius(0.05);
    tool->SetTaperAngle(2.5);
    tool->SetRPM(12000);
    // These four take a Dimension, which carries its unit with it, while the lengths above are
    // plain numbers in the tool's unit.
    for (auto setter : {&CTool::SetFeedrate, &CTool::SetPlungerate, &CTool::SetStepover, &CTool::SetDepthPerPass})
        (tool.get()->*setter)(Dimension::FromInch(0.25));
    return tool;
}

// Sets up a machine with a 50 mm diameter limit and a top speed of 24000 for each test. The limits
// in the expected messages come from these two numbers.
class CodeToolEditorGui : public ToolEditorTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        ToolEditorTest::SetUp();
        // Narrower than the editors' own diameter range, so that its words show.
        UseMachine("Limits", 50, 24000);
    }

    // True when the tool was accepted with OK, false when the dialog was cancelled. The script
    // runs inside the modal loop, so an ASSERT in it leaves the script only, not the test.
    bool Edit(const std::shared_ptr<CTool>& tool, std::function<void(wxDialog*)> script)
    {
        return EditInCodeBuiltEditor(tool, std::move(script));
    }
};

TEST_F(CodeToolEditorGui, TheCornerRadiusChoosesTheType)
{
    // The tool's diameter is 0.25 in, so a radius of 0.125 is exactly half and makes a ball. Zero
    // makes an endmill, and a value between the two a bull nose.
    struct Case {
        double cornerRadius;
        int code;
        const char* name;
    } cases[] = {{0.125, CdlgEditTool::kBallMill, "Ballmill"},
                 {0.0, CdlgEditTool::kEndMill, "Endmill"},
                 {0.05, CdlgEditTool::kBullMill, "Bullmill"}};
    for (const Case& c : cases) {
        auto tool = InchTool();
        tool->SetCornerRadius(c.cornerRadius);
        // No type is expected to have this code, so a script that never ran fails the comparison.
        int code = -1;
        bool enabled = false;
        std::string name;
        Edit(tool, [&](wxDialog* dialog) {
            auto* editor = dynamic_cast<CdlgEditTool*>(dialog);
            ASSERT_NE(editor, nullptr);
            code = editor->GetToolTypeCode();
            enabled = Field(dialog, "Corner Radius")->IsEnabled();
            name = TypeName(dialog);
            PressButton(dialog, wxID_CANCEL);
        });
        EXPECT_EQ(code, c.code) << c.name;
        // Only a bull nose has a corner radius to enter. For the other two types it follows from
        // the type and the diameter.
        EXPECT_EQ(enabled, c.code == CdlgEditTool::kBullMill) << c.name;
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(CodeToolEditorGui, EndmillZeroesTheCornerAndBallStoresHalfTheDiameter)
{
    auto tool = InchTool();
    std::string corner;
    ASSERT_TRUE(Edit(tool, [&](wxDialog* dialog) {
        Press(dialog, "Endmill");
        corner = Text(dialog, "Corner Radius");
        Press(dialog, "Ball");
        // Typed over a ball on purpose. OK must store half the diameter, 0.25 / 2 = 0.125, and not
        // this 0.01.
        SetText(dialog, "Corner Radius", "0.01 in");
        PressButton(dialog, wxID_OK);
    }));
    EXPECT_EQ(corner, "0.0000 in");
    EXPECT_DOUBLE_EQ(tool->GetCornerRadius(), 0.125);
}

TEST_F(CodeToolEditorGui, TheUnitButtonsConvertEveryLengthAndFeed)
{
    auto tool = InchTool();
    std::string inMM[9], back[9], others[3];
    ASSERT_TRUE(Edit(tool, [&](wxDialog* dialog) {
        // 0.25 in is 0.25 * 25.4 = 6.35 mm and the corner is 0.05 * 25.4 = 1.27 mm. Millimetres
        // show three decimals and inches four.
        Press(dialog, "Use MM");
        for (int i = 0; i < 9; ++i)
            inMM[i] = Text(dialog, kLengthFields[i]);
        Press(dialog, "Use Inch");
        for (int i = 0; i < 9; ++i)
            back[i] = Text(dialog, kLengthFields[i]);
        // Read after a switch there and back: angle, speed and tool number have no length unit and
        // must come through unchanged.
        others[0] = Text(dialog, "Taper Angle");
        others[1] = Text(dialog, "Spindle Speed (RPM)");
        others[2] = Text(dialog, "Tool Number");
        // The last switch decides the unit the tool is stored in, so OK is pressed with
        // millimetres showing.
        Press(dialog, "Use MM");
        PressButton(dialog, wxID_OK);
    }));
    for (int i = 0; i < 9; ++i) {
        const bool corner = std::string(kLengthFields[i]) == "Corner Radius";
        EXPECT_EQ(inMM[i], corner ? "1.270 mm" : "6.350 mm") << kLengthFields[i];
        EXPECT_EQ(back[i], corner ? "0.0500 in" : "0.2500 in") << kLengthFields[i];
    }
    EXPECT_EQ(others[0], "2.5");
    EXPECT_EQ(others[1], "12000");
    EXPECT_EQ(others[2], "4");
    EXPECT_EQ(tool->GetUnits(), Dimension::kMM);
    EXPECT_NEAR(tool->GetDiameter(), 6.35, 1e-9);
    // GetValue is the number in the rate's own unit, so 6.35 shows that the rate itself was turned
    // into millimetres.
    EXPECT_NEAR(tool->GetFeedrate().GetValue(), 6.35, 1e-9);
    EXPECT_NEAR(tool->GetCornerRadius(), 1.27, 1e-9);
}

TEST_F(CodeToolEditorGui, OnlyAWholeToolNumberInItsRangeIsKept)
{
    // Only 7 is whole and in range. The others have trailing letters, a sign, nothing at all, a
    // value below 1, a fraction, and a number too large for a double.
    for (const char* typed : {"12abc", "-5", "", "0", "2.5", "1e999", "7"}) {
        const bool whole = std::string(typed) == "7";
        ModalRecorder::Get().shown.clear();
        auto tool = InchTool();
        const int before = tool->GetToolNumber();
        bool stayed = false;
        Edit(tool, [&](wxDialog* dialog) {
            SetText(dialog, "Tool Number", typed);
            PressButton(dialog, wxID_OK);
            // Still modal after OK means the value was refused. Cancel then ends the loop, and the
            // tool must keep the number it came with.
            stayed = dialog->IsModal();
            if (stayed)
                PressButton(dialog, wxID_CANCEL);
        });
        EXPECT_EQ(stayed, !whole) << typed;
        EXPECT_EQ(tool->GetToolNumber(), whole ? 7 : before) << typed;
        if (!whole) {
            ASSERT_FALSE(ModalRecorder::Get().shown.empty()) << typed;
            EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"Tool Number must be between '1' and '10000'");
        }
    }
}

TEST_F(CodeToolEditorGui, OKChecksTheToolAgainstTheMachine)
{
    // A limit of the machine may itself be used: 24000 passes and 24001 does not. Where a diameter
    // breaks the machine's limit, the field is set to that limit: 2 in is 50.8 mm and becomes
    // 50.000 mm. Speeds, and values outside a field's own range, stay as they were typed.
    struct Case {
        const char* field;
        const char* text;
        const char* message;  // empty: accepted
        const char* fieldAfter;
    } cases[] = {
        {"Spindle Speed (RPM)", "24000", "", ""},
        {"Spindle Speed (RPM)", "24001", "RPM must be < 24000", "24001"},
        // Slower than any operation turns, which would take it from the tool.
        {"Spindle Speed (RPM)", "99", "Spindle Speed (RPM) must be between '100' and '100000'", "99"},
        {"Spindle Speed (RPM)", "0", "Spindle Speed (RPM) must be between '100' and '100000'", "0"},
        {"Shaft Diameter", "2 in", "Shaft diameter must be < 50.000 mm", "50.000 mm"},
        {"Flute Diameter", "60 mm", "Flute diameter must be < 50.000 mm", "50.000 mm"},
        // Beyond any tool's range, in the unit the field shows, before the machine's.
        {"Shaft Diameter", "5 in", "Shaft Diameter must be between '0.0500' and '2.0000'", "5 in"},
        {"Taper Angle", "80", "", ""},
        {"Taper Angle", "80.5", "Taper Angle must be between '0.000' and '80.000'", "80.5"},
        {"Taper Angle", "1e999", "Taper Angle must be between '0.000' and '80.000'", "1e999"},
    };
    for (const Case& c : cases) {
        ModalRecorder::Get().shown.clear();
        auto tool = InchTool();
        std::string after;
        bool focused = false;
        bool passedOnSecondTry = false;
        const bool ok = Edit(tool, [&](wxDialog* dialog) {
            SetText(dialog, c.field, c.text);
            // Both too wide: the shaft is named first.
            if (std::string(c.field) == "Shaft Diameter")
                SetText(dialog, "Flute Diameter", "2.5 in");
            PressButton(dialog, wxID_OK);
            // Read after OK, since a refusal may have rewritten the field.
            after = Text(dialog, c.field);
            // A refusal must lead the user to the field at fault. Focus can arrive late, so events
            // are pumped until it does.
            if (dialog->IsModal())
                focused = PumpUntil([&] { return wxWindow::FindFocus() == Field(dialog, c.field); });
            // The first OK has put 50.000 mm in the field, so pressing OK again without typing
            // must accept the tool.
            if (dialog->IsModal() && std::string(c.field) == "Flute Diameter") {
                PressButton(dialog, wxID_OK);
                passedOnSecondTry = !dialog->IsModal();
            }
        });
        // An empty message marks a case that must be accepted without any message, and the checks
        // below apply to refusals only.
        if (!*c.message) {
            EXPECT_TRUE(ok) << c.text;
            EXPECT_TRUE(ModalRecorder::Get().shown.empty()) << c.text;
            continue;
        }
        ASSERT_FALSE(ModalRecorder::Get().shown.empty()) << c.text;
        EXPECT_EQ(ToUtf8(ModalRecorder::Get().shown[0].message), c.message);
        // The field's own range is told by its validator, under a caption of its own.
        if (std::string(c.message).find(" must be between ") == std::string::npos ||
            std::string(c.field) != "Shaft Diameter")
            EXPECT_EQ(ToUtf8(ModalRecorder::Get().shown[0].caption), "Error");
        EXPECT_EQ(after, c.fieldAfter) << c.text;
        EXPECT_TRUE(focused) << c.text;
        if (std::string(c.field) == "Flute Diameter")
            EXPECT_TRUE(passedOnSecondTry);
    }
}

// Each hostile text in each length and rate: refused with the dialog kept open,
// or a tool the library keeps when it is read again. Lengths beyond a metre
// and rates beyond any mill are named with the range the library holds.
TEST_F(CodeToolEditorGui, HostileLengthsAndRatesAreRefusedOrKeptByTheLibrary)
{
    for (const char* field : kLengthFields)
        for (const HostileNumber& h : HostileNumbers()) {
            // Names the field and the text in every failure below, since all pairs run through the
            // same lines.
            SCOPED_TRACE(std::string(field) + " " + h.label);
            ModalRecorder::Get().shown.clear();
            auto tool = InchTool();
            const bool ok = Edit(tool, [&](wxDialog* dialog) {
                SetText(dialog, field, h.text);
                PressButton(dialog, wxID_OK);
                // Open after OK means refused. Cancelling makes Edit return false, while an
                // accepted text has already closed the dialog.
                if (dialog->IsModal())
                    PressButton(dialog, wxID_CANCEL);
            });
            // Refusal and message have to go together: a silent refusal fails here, and so does a
            // tool accepted after a complaint.
            EXPECT_EQ(ok, ModalRecorder::Get().shown.empty());
            if (!ok)
                continue;
            // The plain lengths are in whatever unit the tool has after the edit, so they are
            // converted before comparison. Stepover and the rates are Dimensions and convert
            // themselves.
            const auto toMM = [&](double v) { return Dimension::Convert(v, tool->GetUnits(), Dimension::kMM); };
            for (double mm : {toMM(tool->GetDiameter()), toMM(tool->GetFluteLength()), toMM(tool->GetOverallLength()),
                              toMM(tool->GetShaftDiameter()), toMM(tool->GetCornerRadius()),
                              tool->GetStepover().GetMM()})
                EXPECT_TRUE(std::isfinite(mm) && mm <= kMaxToolLengthMM) << mm;
            // What an operation would take from the tool, were its automatic
            // flag off; with it on (this tool's), what any tool can have.
            EXPECT_LE(tool->GetDepthPerPass().GetMM(), kMaxToolLengthMM);
            for (double rate : {tool->GetFeedrate().GetMM(), tool->GetPlungerate().GetMM()})
                EXPECT_TRUE(std::isfinite(rate) && rate <= 100000) << rate;
        }
    // The limits are the metric ones shown in inches: 100000 / 25.4 = 3937.00787 and 1000 / 25.4 =
    // 39.37008. They are cut to four places and not rounded, so the number named is still inside
    // the range.
    const std::pair<const char*, const char*> named[] = {
        {"Feedrate", "Feedrate must be between '0.0000' and '3937.0078'"},
        {"Corner Radius", "Corner Radius must be between '0.0000' and '39.3700'"},
        {"Depth per Pass", "Depth per Pass must be between '0.0000' and '39.3700'"}};
    for (const auto& [name, message] : named) {
        // Copied: clang 14 lets no lambda capture a structured binding.
        const char* const field = name;
        ModalRecorder::Get().shown.clear();
        auto tool = InchTool();
        EXPECT_FALSE(Edit(tool, [&](wxDialog* dialog) {
            SetText(dialog, field, "12345678901234567");
            PressButton(dialog, wxID_OK);
            if (dialog->IsModal())
                PressButton(dialog, wxID_CANCEL);
        }));
        // Exactly one message: the refusal must not be followed by a second complaint about the
        // same field.
        ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u) << field;
        EXPECT_EQ(ToUtf8(ModalRecorder::Get().shown[0].message), message);
    }
}

// A field whose text does not read stops no other: the rules and the unit
// switch put back every other value as it was typed, the refused text stays,
// and OK names it; once it reads, the typed speed is the one stored.
TEST_F(CodeToolEditorGui, ARefusedFieldPutsNoOtherBack)
{
    for (const char* step : {"flute rule", "Use MM", "shaft rule", "taper rule"}) {
        SCOPED_TRACE(step);
        ModalRecorder::Get().shown.clear();
        auto tool = InchTool();
        std::string speed, number, diameter;
        bool refused = false;
        ASSERT_TRUE(Edit(tool, [&](wxDialog* dialog) {
            auto* editor = dynamic_cast<CdlgEditTool*>(dialog);
            ASSERT_NE(editor, nullptr);
            // This text stays unreadable through the step under test, while the fields set after
            // it hold good values that must not be lost.
            SetText(dialog, "Tool Number", "abc");
            SetText(dialog, "Spindle Speed (RPM)", "18000");
            // Long flutes on a narrow cutter: each rule has a value to write.
            SetText(dialog, "Flute Diameter", "0.2 in");
            SetText(dialog, "Flute Length", "3 in");
            SetText(dialog, "Overall Length", "4 in");
            // Made a string so that the comparisons below look at the characters and not at the
            // pointers.
            const std::string which = step;
            if (which == "flute rule")
                editor->ApplyFluteLengthRule();
            else if (which == "Use MM")
                Press(dialog, "Use MM");
            else if (which == "shaft rule")
                editor->ApplyShaftDiameterRule();
            else
                editor->ApplyTaperAngleRule();
            // Read before OK, so these are the texts that the rule or the unit switch left behind.
            speed = Text(dialog, "Spindle Speed (RPM)");
            number = Text(dialog, "Tool Number");
            diameter = Text(dialog, "Flute Diameter");
            // The first OK must be refused because of abc. Once the number reads 5, the second one
            // closes the dialog and makes Edit return true.
            PressButton(dialog, wxID_OK);
            refused = dialog->IsModal();
            SetText(dialog, "Tool Number", "5");
            PressButton(dialog, wxID_OK);
        }));
        EXPECT_EQ(speed, "18000");
        EXPECT_EQ(number, "abc");
        // The diameter may be as typed, written again with four decimals, or converted: 0.2 * 25.4
        // = 5.08 mm. Going back to the tool's own 0.2500 in would mean the typed value was lost.
        EXPECT_TRUE(diameter == "0.2 in" || diameter == "0.2000 in" || diameter == "5.080 mm") << diameter;
        EXPECT_TRUE(refused);
        ASSERT_FALSE(ModalRecorder::Get().shown.empty());
        EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"Tool Number must be between '1' and '10000'");
        EXPECT_EQ(tool->GetRPM(), 18000);
        EXPECT_EQ(tool->GetToolNumber(), 5);
        EXPECT_NEAR(tool->GetDiameterMM(), 0.2 * 25.4, 1e-9);
    }
}

// The shape's lengths have the one range a job keeps a tool to, named in the
// unit the field shows; a quarter degree of taper shows as itself.
TEST_F(CodeToolEditorGui, TheToolsShapeHasTheRangeAJobKeeps)
{
    // The inch range has round numbers of its own and is no conversion of the metric one: 200 mm
    // would be 7.874 in, yet 8 in is accepted.
    struct Case {
        bool inch;
        const char* field;
        const char* text;
        const char* message;  // empty: accepted
    } cases[] = {
        // The millimetre ranges both editors share are tried on each in test_tool_editors_gui.cpp.
        {false, "Overall Length", "300", "Overall Length must be between '0.100' and '200.000'"},
        {true, "Overall Length", "12", "Overall Length must be between '0.0050' and '8.0000'"},
        {true, "Overall Length", "8", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        ModalRecorder::Get().shown.clear();
        auto tool = InchTool();
        // The lengths are plain numbers, so after the change of unit they are given again in
        // millimetres. The overall length and the corner get their own values after the loop.
        if (!c.inch) {
            tool->SetUnits(Dimension::kMM);
            for (auto setter : {&CTool::SetDiameter, &CTool::SetFluteLength, &CTool::SetOverallLength,
                                &CTool::SetShaftDiameter})
                (tool.get()->*setter)(6.35);
            tool->SetOverallLength(60);
            tool->SetCornerRadius(1.27);
            // Cutting data a millimetre tool has, as an operation takes them.
            tool->SetFeedrate(Dimension::FromMM(800));
            tool->SetPlungerate(Dimension::FromMM(200));
        }
        tool->SetTaperAngle(0);
        const bool ok = Edit(tool, [&](wxDialog* dialog) {
            SetText(dialog, c.field, c.text);
            PressButton(dialog, wxID_OK);
            if (dialog->IsModal())
                PressButton(dialog, wxID_CANCEL);
        });
        EXPECT_EQ(ok, !*c.message);
        if (*c.message) {
            ASSERT_FALSE(ModalRecorder::Get().shown.empty());
            EXPECT_EQ(ToUtf8(ModalRecorder::Get().shown[0].message), c.message);
        } else {
            EXPECT_TRUE(ModalRecorder::Get().shown.empty());
            // The text has no unit, so it is taken in the unit of the tool and can be compared
            // with the stored number directly.
            EXPECT_DOUBLE_EQ(tool->GetOverallLength(), std::stod(c.text));
        }
    }
    // Two decimals have to survive both the display and the way back into the tool. Shown with one
    // decimal, 0.25 could not come back as itself.
    auto tool = InchTool();
    tool->SetTaperAngle(0.25);
    std::string taper;
    ASSERT_TRUE(Edit(tool, [&](wxDialog* dialog) {
        taper = Text(dialog, "Taper Angle");
        PressButton(dialog, wxID_OK);
    }));
    EXPECT_EQ(taper, "0.25");
    EXPECT_EQ(tool->GetTaperAngle(), 0.25);
}

TEST_F(CodeToolEditorGui, TheTaperRulesKeepShaftAndFluteConsistent)
{
    auto tool = InchTool();
    // Starts from a plain endmill, so that each rule below depends only on the values typed just
    // before it.
    tool->SetCornerRadius(0);
    tool->SetTaperAngle(0);
    std::string shaft[2], flute;
    Edit(tool, [&](wxDialog* dialog) {
        auto* editor = dynamic_cast<CdlgEditTool*>(dialog);
        ASSERT_NE(editor, nullptr);
        SetText(dialog, "Flute Diameter", "0.5 in");
        SetText(dialog, "Shaft Diameter", "0.25 in");
        // Without a taper the shaft may not be thinner than the flutes, so the rule raises it from
        // 0.25 in to 0.5 in.
        editor->ApplyFluteLengthRule();
        shaft[0] = Text(dialog, "Shaft Diameter");

        SetText(dialog, "Taper Angle", "10");
        // Zero cannot be mistaken for a result, so the value read next has to be the rule's own.
        SetText(dialog, "Shaft Diameter", "0 in");
        // The flank adds 0.25 * tan(10°) = 0.0441 to the radius of 0.25, and twice 0.2941 is
        // 0.5882. The 0.25 in of flank is the tool's flute length, which is still unchanged here.
        editor->ApplyShaftDiameterRule();
        shaft[1] = Text(dialog, "Shaft Diameter");

        SetText(dialog, "Taper Angle", "0");
        SetText(dialog, "Flute Length", "3 in");
        // With no taper there is no angle to limit the flute length, so the text stays exactly as
        // typed, without added decimals.
        editor->ApplyTaperAngleRule();
        flute = Text(dialog, "Flute Length");
        // Cancelled, because the values typed here serve the rules and need not form a tool that
        // OK would accept.
        PressButton(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(shaft[0], "0.5000 in");
    // Radius 0.25 plus 0.25 in of flank at 10 degrees on each side.
    EXPECT_EQ(shaft[1], "0.5882 in");
    EXPECT_EQ(flute, "3 in");
}

TEST_F(CodeToolEditorGui, ThePasteButtonFollowsTheClipboard)
{
    // The clipboard has to be opened first and closed again, or others cannot use it. SetData
    // takes ownership of the object, so it is not deleted here.
    auto put = [](const std::string& text) {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
        wxTheClipboard->Close();
    };
    // Set before the editor opens: text that holds no tool must leave the paste button hidden.
    put("plain words");
    auto tool = InchTool();
    tool->SetToolNumber(9);
    bool hiddenFirst = false, shownLater = false, refused = false;
    std::string pasted[4];
    Edit(tool, [&](wxDialog* dialog) {
        wxWindow* paste = Button(dialog, "Paste Tool");
        hiddenFirst = !paste->IsShown();
        put(R"({"apiVersion":"GWizard FeedsSpeedsExport 1.1","units":"mm","cutWidth":2,"cutDepth":1,)"
            R"("rpm":18000.9,"plunge":300,"ipm":1200,"toolDia":6,"ballnose":true})");
        // The editor notices the new text only while events run, so the loop is pumped until the
        // button shows.
        shownLater = PumpUntil([&] { return paste->IsShown(); });
        Press(dialog, "Paste Tool");
        pasted[0] = Text(dialog, "Flute Diameter");
        pasted[1] = Text(dialog, "Flute Length");
        pasted[2] = Text(dialog, "Tool Number");
        pasted[3] = Text(dialog, "Spindle Speed (RPM)");
        // The pasted data gives no flute length and the field reads 0.000 mm, so OK refuses the
        // tool until the two lengths below are filled in.
        PressButton(dialog, wxID_OK);
        refused = dialog->IsModal();
        SetText(dialog, "Flute Length", "20 mm");
        SetText(dialog, "Overall Length", "60 mm");
        PressButton(dialog, wxID_OK);
    });
    EXPECT_TRUE(hiddenFirst);
    EXPECT_TRUE(shownLater);
    EXPECT_EQ(pasted[0], "6.000 mm");
    EXPECT_EQ(pasted[1], "0.000 mm");
    // The paste brings no tool number, so the tool keeps its 9. The speed of 18000.9 loses its
    // fraction and is not rounded up.
    EXPECT_EQ(pasted[2], "9");
    EXPECT_EQ(pasted[3], "18000");
    EXPECT_TRUE(refused);
    EXPECT_EQ(leftOpen, 0);
    EXPECT_EQ(tool->GetUnits(), Dimension::kMM);
    // The data says ball nose with a diameter of 6, so the corner is 6 / 2 = 3, now in
    // millimetres.
    EXPECT_DOUBLE_EQ(tool->GetCornerRadius(), 3);
    EXPECT_EQ(tool->GetToolNumber(), 9);
    // The clipboard outlives the dialog, so the tool text is replaced before other tests open an
    // editor.
    put("");
}

}  // namespace
