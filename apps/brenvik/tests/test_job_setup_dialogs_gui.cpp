// The stock, maximum depth and program zero dialogs on a real display: typed
// by key and by name, clicked with the input simulator, confirmed and
// cancelled, and what reaches the job, the undo list and the stock watchers.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "AppFolders.h"
#include "commands/dlgProgramZero3A.h"
#include "camlib/OperationLimits.h"
#include "hostile_numbers.h"
#include "brenvik/JobFile.h"
#include "bv/str.h"
#include "commands/dlgSetMaxDepth3.h"
#include "dialog_driver.h"
#include "job_setup_support.h"
#include "modal_hook.h"
#include "temp_dir.h"
#include "ui_actions.h"

namespace {

wxTextCtrl* Field(wxWindow* dialog, const char* name) { return XRCCTRL(*dialog, name, wxTextCtrl); }
std::wstring SetupFieldText(wxWindow* dialog, const char* name) { return Field(dialog, name)->GetValue().ToStdWstring(); }

// Sets a field as typing would (a change event) and presses Enter in it.
void EnterText(wxWindow* dialog, const char* name, const std::string& text)
{
    wxTextCtrl* field = Field(dialog, name);
    ASSERT_NE(field, nullptr) << name;
    field->SetValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    field->ProcessWindowEvent(enter);
}

void KeepScreenshot(wxWindow* window, const std::string& name)
{
    WaitUntilShown(window);
    PumpUntilIdle();
    wxClientDC screen(window);
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    memory.SelectObject(wxNullBitmap);
    std::filesystem::create_directories("screenshots");
    bitmap.SaveFile("screenshots/" + name + ".png", wxBITMAP_TYPE_PNG);
}

class JobSetupDialogsGui : public JobSetupTest {
protected:
    void SetUp() override
    {
        JobSetupTest::SetUp();
        ModalRecorder::Get().Reset();
        SetStock(Point(-5, -5, -4), Point(45, 35, 10));
        job().SetProgramZeroAnchors(0, 0, 1);
        job().SetMaxDepth(7);
        doc().ClearUndo();
        stocks.boxes.clear();
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        JobSetupTest::TearDown();
    }
    StockRecorder stocks;
};

// ---------------------------------------------------------------- stock

TEST_F(JobSetupDialogsGui, StockDialogTypedThroughToAnUndoableStock)
{
    const BoundingBox before = StockBox();
    // The machine question, the real box: No, then Yes.
    platform().realQuestions = true;
    ModalRecorder::Get().answers = {wxID_NO, wxID_YES};
    int showing = 0;
    std::wstring firstRefusal, secondRefusal, reopenedSize;
    bool openAfterEnter = false, boxAfterSizeEdit = true, process = false;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        ++showing;
        if (showing == 1) {
            process = Field(dialog, "idXSize")->HasFlag(wxTE_PROCESS_ENTER);
            // Refused sizes: no digits, then a number too large to hold.
            Field(dialog, "idXSize")->ChangeValue("abc");
            PressButton(dialog, wxID_OK);
            firstRefusal = platform().shown.empty() ? L"" : platform().shown.back().message;
            Field(dialog, "idXSize")->ChangeValue("50");
            Field(dialog, "idYSize")->ChangeValue("1e999");
            PressButton(dialog, wxID_OK);
            secondRefusal = platform().shown.back().message;
            EXPECT_EQ(Field(dialog, "idYSize")->GetStringSelection(), "1e999");

            // A real Enter in a size field recalculates and keeps the dialog open.
            ASSERT_TRUE(FocusWindow(Field(dialog, "idXSize")));
            Field(dialog, "idXSize")->SelectAll();
            TypeText("60");
            PressKey(WXK_RETURN);
            openAfterEnter = dialog->IsModal();
            EXPECT_EQ(SetupFieldText(dialog, "idLeftMargin"), L"10.000");
            EXPECT_EQ(SetupFieldText(dialog, "idRightMargin"), L"10.000");
            // The refused OK read every field: the huge Y, no number, stays as typed.
            EXPECT_EQ(SetupFieldText(dialog, "idYSize"), L"1e999");

            // Fixed stock: a margin edit moves the opposite margin.
            XRCCTRL(*dialog, "idFixedStock", wxCheckBox)->SetValue(true);
            EnterText(dialog, "idLeftMargin", "15");
            EXPECT_EQ(SetupFieldText(dialog, "idRightMargin"), L"5.000");
            EXPECT_EQ(SetupFieldText(dialog, "idXSize"), L"60.000");
            // Cleared and then a size edit: the box shows the state of the last margin edit.
            XRCCTRL(*dialog, "idFixedStock", wxCheckBox)->SetValue(false);
            EnterText(dialog, "idYSize", "50");
            boxAfterSizeEdit = XRCCTRL(*dialog, "idFixedStock", wxCheckBox)->GetValue();
            PressButton(dialog, XRCID("idCenterX"));
            EXPECT_EQ(SetupFieldText(dialog, "idLeftMargin"), L"10.000");
            EXPECT_EQ(SetupFieldText(dialog, "idRightMargin"), L"10.000");
            EnterText(dialog, "idZSize", "300");
            PressButton(dialog, wxID_OK);  // larger than the machine: No
        } else {
            reopenedSize = SetupFieldText(dialog, "idXSize");
            PressButton(dialog, XRCID("idFitGeometry"));
            EXPECT_EQ(SetupFieldText(dialog, "idXSize"), L"40.000");
            EXPECT_EQ(SetupFieldText(dialog, "idBottomMargin"), L"0.000");
            EnterText(dialog, "idZSize", "300");
            // The margins of 0.000245 show as 0.000 but are kept as computed.
            EnterText(dialog, "idXSize", "40.00049");
            PressButton(dialog, wxID_OK);  // Yes
        }
    };
    ASSERT_TRUE(RunCommandJson("definestock2"));
    EXPECT_TRUE(process);
    EXPECT_EQ(firstRefusal, L"X must be between '0.000' and '10000.000'");
    EXPECT_EQ(secondRefusal, L"Y must be between '0.000' and '10000.000'");
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(boxAfterSizeEdit);
    ASSERT_EQ(showing, 2);
    EXPECT_EQ(reopenedSize, L"50.000");  // the unchanged stock, not the rejected figures
    ASSERT_EQ(platform().shown.size(), 4u);
    EXPECT_EQ(platform().shown[2].message, L"The stock is larger than your machine.  Continue?");
    // Its Yes makes a stock past the machine: Enter answers No.
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 2u);
    for (const auto& question : ModalRecorder::Get().shown) {
        EXPECT_EQ(question.message, L"The stock is larger than your machine.  Continue?");
        EXPECT_EQ(question.caption, L"Warning");
        EXPECT_EQ(question.style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
    }
    // The stock keeps single precision.
    EXPECT_TRUE(SameBox(StockBox(), BoundingBox(Point(-0.000245, 0, -145), Point(40.000245, 30, 155)), 1e-6));
    ASSERT_EQ(doc().GetUndoCount(), 1u);
    EXPECT_EQ(doc().GetUndoRecord(0)->GetName(), L"SetStock");
    EXPECT_EQ(job().GetMaxDepth(), 300.0);
    ASSERT_EQ(stocks.boxes.size(), 1u);
    EXPECT_TRUE(SameBox(stocks.boxes[0], StockBox()));

    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(SameBox(StockBox(), before));
    EXPECT_EQ(job().GetMaxDepth(), 7.0);
}

// A margin typed as no finite number, or beyond any machine, is named with its
// range when OK is pressed, the dialog staying open with the text as typed;
// leaving the field absorbs nothing.
TEST_F(JobSetupDialogsGui, StockMarginsOutOfRangeAreNamedAndKeptAsTyped)
{
    const BoundingBox before = StockBox();
    std::vector<std::wstring> refusals, kept;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        for (const char* typed : {"1e999", "1e308", "mm"}) {
            Field(dialog, "idLeftMargin")->SetValue(typed);
            wxCommandEvent enter(wxEVT_TEXT_ENTER, Field(dialog, "idLeftMargin")->GetId());
            enter.SetEventObject(Field(dialog, "idLeftMargin"));
            Field(dialog, "idLeftMargin")->ProcessWindowEvent(enter);
            PressButton(dialog, wxID_OK);
            EXPECT_TRUE(dialog->IsModal()) << typed;
            refusals.push_back(platform().shown.empty() ? L"" : platform().shown.back().message);
            kept.push_back(SetupFieldText(dialog, "idLeftMargin"));
            EXPECT_EQ(SetupFieldText(dialog, "idXSize"), L"50.000") << typed;
        }
        PressButton(dialog, wxID_CANCEL);
    };
    EXPECT_TRUE(RunCommandJson("definestock2"));
    const std::wstring named = L"Left Margin must be between '-10000.000' and '10000.000'";
    EXPECT_EQ(refusals, (std::vector<std::wstring>{named, named, named}));
    EXPECT_EQ(kept, (std::vector<std::wstring>{L"1e999", L"1e308", L"mm"}));
    EXPECT_TRUE(SameBox(StockBox(), before));
}

// Margins typed key by key and left with Tab, as a user fills the dialog in.
// The stock must grow by every margin however the last field is left: by a
// click on OK, which takes the focus, or by an OK that leaves the focus alone.
TEST_F(JobSetupDialogsGui, TypedMarginsLeftWithTabReachTheStock)
{
    struct Finish {
        const char* name;
        bool click;
    };
    for (const Finish finish : {Finish{"click on OK", true}, Finish{"OK without a focus change", false}}) {
        SCOPED_TRACE(finish.name);
        SetStock(Point(0, 0, 0), Point(40, 30, 10));  // the model's own box
        std::vector<std::wstring> shown;
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            ASSERT_TRUE(WaitUntilShown(dialog));
            ASSERT_TRUE(FocusWindow(Field(dialog, "idLeftMargin")));
            Field(dialog, "idLeftMargin")->SelectAll();
            // Left, front, (bottom kept), right, back, then top: the fields' Tab order.
            for (const char* typed : {"5", "5", "", "5", "5"}) {
                TypeText(typed);
                PressKey(WXK_TAB);
            }
            ASSERT_TRUE(Field(dialog, "idTopMargin")->HasFocus());
            TypeText("2");
            for (const char* name : {"idXSize", "idYSize", "idZSize", "idLeftMargin", "idRightMargin",
                                     "idFrontMargin", "idBackMargin", "idTopMargin"})
                shown.push_back(SetupFieldText(dialog, name));
            if (finish.click)
                ClickWindow(dialog->FindWindow(wxID_OK));
            else
                PressButton(dialog, wxID_OK);
        };
        ASSERT_TRUE(RunCommandJson("definestock2"));
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"50.000", L"40.000", L"10.000", L"5.000", L"5.000", L"5.000",
                                                     L"5.000", L"2"}));
        EXPECT_TRUE(SameBox(StockBox(), BoundingBox(Point(-5, -5, 0), Point(45, 35, 12))))
            << StockBox().GetMin().x << " " << StockBox().GetMax().x << " " << StockBox().GetMax().z;
    }
}

// In inches the stock's sides reach as far as a job file keeps them, and no
// farther: the largest side the dialog takes is saved and opened again as it
// was, without a notice; a larger one is refused where it is typed, in inches.
TEST_F(JobSetupDialogsGui, AnInchStockAsLargeAsTheDialogTakesReopensUnchanged)
{
    prefs.SetBool("DisplayMM", false);
    std::wstring refusal;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        EnterText(dialog, "idXSize", "450");
        PressButton(dialog, wxID_OK);
        refusal = platform().shown.empty() ? L"" : platform().shown.back().message;
        for (const char* name : {"idXSize", "idYSize", "idZSize"})
            EnterText(dialog, name, "393.7");
        PressButton(dialog, wxID_OK);
    };
    platform().answers.push_back(true);  // larger than the machine: go on
    ASSERT_TRUE(RunCommandJson("definestock2"));
    EXPECT_EQ(refusal, L"X must be between '0.0000' and '393.7000'");
    const Point size = StockBox().GetSize();
    for (const double side : {size.x, size.y, size.z})
        EXPECT_NEAR(side, 393.7 * 25.4, 1e-3);

    TempDir dir;
    const std::wstring path = ToWide(dir / "stock.bvf");
    ASSERT_TRUE(SaveJobFile(doc(), path));
    CBrenvikDoc reopened;
    JobFileReport report;
    ASSERT_TRUE(LoadJobFile(reopened, path, report)) << ToUtf8(report.error);
    EXPECT_TRUE(report.warnings.empty()) << ToUtf8(report.warnings.empty() ? L"" : report.warnings[0]);
    const BoundingBox box = reopened.GetJob()->GetStock()->GetBoundingBox();
    EXPECT_TRUE(SameBox(box, StockBox(), 0)) << box.GetSize().x;
}

TEST_F(JobSetupDialogsGui, StockCancelChangesNothing)
{
    prefs.SetBool("DisplayMM", false);
    const DocumentSnapshot before = TakeSnapshot(doc());
    const JobSettings settings = TakeSettings(job());
    std::wstring shownSize, caption;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        KeepScreenshot(dialog, "stock_dialog_inches");
        shownSize = SetupFieldText(dialog, "idXSize");
        caption = XRCCTRL(*dialog, "idUnitsText", wxStaticText)->GetLabel().ToStdWstring();
        EnterText(dialog, "idXSize", "9");
        PressButton(dialog, wxID_CANCEL);
    };
    EXPECT_TRUE(RunCommandJson("definestock2"));
    EXPECT_EQ(shownSize, L"1.9685");
    EXPECT_EQ(caption, L"All units are in inches");
    const DocumentSnapshot after = TakeSnapshot(doc());
    EXPECT_EQ(after.job, before.job);
    EXPECT_EQ(after.undoCount, before.undoCount);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(TakeSettings(job()) == settings);
    EXPECT_TRUE(stocks.boxes.empty());
}

// OK on a dialog whose lengths were only shown, in inches where the shown text
// is rounded, leaves the document exactly as it was.
TEST_F(JobSetupDialogsGui, OkWithNothingEditedChangesNothing)
{
    prefs.SetBool("DisplayMM", false);
    SetStock(Point(-5.0001, -4.99, -4.123456), Point(80.8199, 38.198, 23.0971));
    job().SetMaxDepth(7.123456);
    doc().ClearUndo();
    stocks.boxes.clear();
    for (const char* command : {"definestock2", "setmaxdepth", "SetProgramZero3a"}) {
        SCOPED_TRACE(command);
        const DocumentSnapshot before = TakeSnapshot(doc());
        const JobSettings settings = TakeSettings(job());
        ModalRecorder::Get().drive = [&](wxDialog* dialog) { PressButton(dialog, wxID_OK); };
        EXPECT_TRUE(RunCommandJson(command));
        EXPECT_EQ(TakeSnapshot(doc()), before);
        EXPECT_TRUE(TakeSettings(job()) == settings);
        EXPECT_TRUE(stocks.boxes.empty());
    }
}

// ---------------------------------------------------------------- maximum depth

TEST_F(JobSetupDialogsGui, DepthDialogsPictureButtonsInBothUnits)
{
    SetStock(Point(0, 0, -25), Point(40, 30, 0));
    for (const bool mm : {true, false}) {
        SCOPED_TRACE(mm ? "millimetres" : "inches");
        prefs.SetBool("DisplayMM", mm);
        ModalRecorder::Get().shown.clear();
        std::wstring title, unit, middle, bottom, tips;
        std::vector<std::wstring> refusals;
        bool refusedHuge = false;
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            title = dialog->GetTitle().ToStdWstring();
            KeepScreenshot(dialog, mm ? "max_depth_mm" : "max_depth_inches");
            auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("tcDepth_"));
            ASSERT_NE(field, nullptr);
            for (wxWindow* child : dialog->GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->GetLabel().StartsWith("("))
                    unit = label->GetLabel().ToStdWstring();
            tips = (dialog->FindWindow(ID_MAXDEPTH_MIDDLE)->GetToolTipText() + "|" +
                    dialog->FindWindow(ID_MAXDEPTH_BOTTOM)->GetToolTipText())
                       .ToStdWstring();
            ClickWindow(dialog->FindWindow(ID_MAXDEPTH_MIDDLE));
            middle = field->GetValue().ToStdWstring();
            ClickWindow(dialog->FindWindow(ID_MAXDEPTH_BOTTOM));
            bottom = field->GetValue().ToStdWstring();
            field->ChangeValue("1e999");
            PressButton(dialog, wxID_OK);
            refusedHuge = dialog->IsModal();
            // Beyond the depth a job file keeps, either way: named with its range.
            for (const char* text : mm ? std::vector<const char*>{"10000.001", "-10000.001", "1e300"}
                                       : std::vector<const char*>{"393.701", "-393.701", "1e300"}) {
                const std::size_t before = platform().shown.size();
                field->ChangeValue(text);
                PressButton(dialog, wxID_OK);
                EXPECT_TRUE(dialog->IsModal()) << text;
                ASSERT_EQ(platform().shown.size(), before + 1) << text;
                refusals.push_back(platform().shown.back().message);
            }
            field->ChangeValue("-5");
            PressButton(dialog, wxID_OK);
        };
        ASSERT_TRUE(RunCommandJson("setmaxdepth"));
        EXPECT_EQ(title, L"Set Max Depth");
        EXPECT_EQ(unit, mm ? L"(mm)" : L"(Inches)");
        EXPECT_EQ(tips, L"Use Middle of Stock|Use Bottom of Stock");
        EXPECT_EQ(middle, mm ? L"12.5" : L"0.492");
        EXPECT_EQ(bottom, mm ? L"25" : L"0.984");
        EXPECT_TRUE(refusedHuge);
        const std::wstring range = mm ? L"Max Depth must be between '0.000' and '10000.000'"
                                      : L"Max Depth must be between '0.0000' and '393.7000'";
        EXPECT_EQ(refusals, std::vector<std::wstring>(3, range));
        EXPECT_NEAR(job().GetMaxDepth(), mm ? 5.0 : 5 * 25.4, 1e-9);

        // The deepest the field takes is kept.
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow("tcDepth_"))->ChangeValue(mm ? "10000" : "-393.7");
            PressButton(dialog, wxID_OK);
        };
        ASSERT_TRUE(RunCommandJson("setmaxdepth"));
        EXPECT_NEAR(job().GetMaxDepth(), mm ? 10000.0 : 393.7 * 25.4, 1e-9);
    }
}

// ---------------------------------------------------------------- program zero

class ProgramZeroDialogGui : public JobSetupDialogsGui {
protected:
    void SetUp() override
    {
        JobSetupDialogsGui::SetUp();
        SetStock(Point(0, 0, 0), Point(100, 50, 20));
    }
    static CdlgProgramZero3A* Zero(wxDialog* dialog) { return dynamic_cast<CdlgProgramZero3A*>(dialog); }
    static wxTextCtrl* ZField(wxDialog* d, int id) { return dynamic_cast<wxTextCtrl*>(d->FindWindow(id)); }
    static int Codes(CdlgProgramZero3A* dialog)
    {
        int x, y, z;
        dialog->GetAnchors(x, y, z);
        return x * 100 + y * 10 + z;
    }
    static int JobCodes()
    {
        int a[3];
        Anchors(a);
        return a[0] * 100 + a[1] * 10 + a[2];
    }
    static int Marked(CdlgProgramZero3A* dialog)
    {
        for (int i = 0; i < kXYPositionCount; ++i)
            if (dialog->GetXYPositions()[i].marked)
                return i;
        return -1;
    }
    // Clicks a position's point on the panel as the user would.
    static void ClickPosition(CdlgProgramZero3A* dialog, int index, wxPoint nudge = wxPoint(0, 0))
    {
        const XYPosition& p = dialog->GetXYPositions()[index];
        ClickWindow(dialog->GetXYPanel(), wxPoint(p.x, p.y) + nudge);
    }
};

TEST_F(ProgramZeroDialogGui, ClicksKeysAndButtonsDecideTheCodes)
{
    int opened = -1, afterClick = -1, afterBackspace = -1, afterZTyped = -1, final = -1;
    int markedAtOpen = -1, markedAfterBackspace = -1;
    bool topBlueAtOpen = false, blueAfterZTyped = true;
    std::wstring zAfterClick, xAfterClick;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        CdlgProgramZero3A* d = Zero(dialog);
        ASSERT_NE(d, nullptr);
        WaitUntilShown(d);
        opened = Codes(d);
        markedAtOpen = Marked(d);
        topBlueAtOpen = d->GetZButton(kZeroAtMaximum)->GetForegroundColour() == wxColour(0, 0, 255);
        // Centre, clicked 3 pixels off its point.
        ClickPosition(d, 4, wxPoint(3, -2));
        afterClick = Codes(d);
        ClickWindow(d->GetZButton(kZeroAtMiddle));
        KeepScreenshot(d, "program_zero_mm");
        // Z typed, then a point clicked while Z keeps the focus: the typed Z stays whole.
        ASSERT_TRUE(FocusWindow(ZField(d, ID_ZERO_Z_FIELD)));
        ZField(d, ID_ZERO_Z_FIELD)->SelectAll();
        TypeText("7.5");
        afterZTyped = Codes(d);
        blueAfterZTyped = d->GetZButton(kZeroAtMiddle)->GetForegroundColour() == wxColour(0, 0, 255);
        ClickPosition(d, 2);
        zAfterClick = ZField(d, ID_ZERO_Z_FIELD)->GetValue().ToStdWstring();
        xAfterClick = ZField(d, ID_ZERO_X_FIELD)->GetValue().ToStdWstring();
        // Backspace in X keeps the anchored X: "100.000 mm" becomes "00.000 mm".
        ASSERT_TRUE(FocusWindow(ZField(d, ID_ZERO_X_FIELD)));
        PressKey(WXK_HOME);
        PressKey(WXK_RIGHT);
        PressKey(WXK_BACK);
        afterBackspace = Codes(d);
        markedAfterBackspace = Marked(d);
        final = Codes(d);
        PressButton(d, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("SetProgramZero3a"));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(markedAtOpen, 6);
    EXPECT_TRUE(topBlueAtOpen);
    EXPECT_EQ(afterClick, 221);
    EXPECT_EQ(afterZTyped, 223);
    EXPECT_FALSE(blueAfterZTyped);
    EXPECT_EQ(zAfterClick.substr(0, 3), L"7.5") << zAfterClick;
    EXPECT_EQ(xAfterClick, L"100.000 mm");
    EXPECT_EQ(afterBackspace, 113);
    EXPECT_EQ(markedAfterBackspace, 2);
    EXPECT_EQ(final, 113);
    // The anchored X is the stock's maximum, not the edited field.
    EXPECT_TRUE(PointsNear(job().GetProgramZero(), Point(100, 50, 7.5)));
    EXPECT_EQ(JobCodes(), 113);
}

TEST_F(ProgramZeroDialogGui, ADigitMakesXYExplicitAndCancelChangesNothing)
{
    const DocumentSnapshot before = TakeSnapshot(doc());
    const JobSettings settings = TakeSettings(job());
    int afterDigit = -1, markAfterDigit = 0, afterTop = -1;
    bool topBlue = false;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        CdlgProgramZero3A* d = Zero(dialog);
        WaitUntilShown(d);
        ASSERT_TRUE(FocusWindow(ZField(d, ID_ZERO_X_FIELD)));
        ZField(d, ID_ZERO_X_FIELD)->SelectAll();
        TypeText("3");
        afterDigit = Codes(d);
        markAfterDigit = Marked(d);
        ClickWindow(d->GetZButton(kZeroAtMinimum));
        ClickWindow(d->GetZButton(kZeroAtMaximum));
        afterTop = Codes(d);
        topBlue = d->GetZButton(kZeroAtMaximum)->GetForegroundColour() == wxColour(0, 0, 255) &&
                  d->GetZButton(kZeroAtMinimum)->GetForegroundColour() != wxColour(0, 0, 255);
        PressButton(d, wxID_CANCEL);
    };
    EXPECT_FALSE(RunCommandJson("SetProgramZero3a"));
    EXPECT_EQ(afterDigit, 331);
    EXPECT_EQ(markAfterDigit, -1);
    EXPECT_EQ(afterTop, 331);
    EXPECT_TRUE(topBlue);
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_TRUE(TakeSettings(job()) == settings);
}

TEST_F(ProgramZeroDialogGui, InchesGeometryZeroAndAnImpossibleNumber)
{
    prefs.SetBool("DisplayMM", false);
    SetStock(Point(0, 0, 0), Point(100, 50, 25.4));
    std::wstring zShown;
    Point topPoint, geometryPoint(9, 9, 9);
    int geometryCodes = -1;
    bool refused = false;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        CdlgProgramZero3A* d = Zero(dialog);
        WaitUntilShown(d);
        ClickWindow(d->GetZButton(kZeroAtMaximum));
        zShown = ZField(d, ID_ZERO_Z_FIELD)->GetValue().ToStdWstring();
        d->TransferDataFromWindow();
        topPoint = d->GetZeroPoint();
        KeepScreenshot(d, "program_zero_inches");
        // A number too large to hold is no length.
        ZField(d, ID_ZERO_Y_FIELD)->ChangeValue("1e999");
        PressButton(d, wxID_OK);
        refused = d->IsModal();
        PressButton(d, ID_ZERO_GEOMETRY);
        geometryPoint = d->GetZeroPoint();
        geometryCodes = Codes(d);
        PressButton(d, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("SetProgramZero3a"));
    EXPECT_NE(zShown.find(L"1.0000"), std::wstring::npos) << zShown;
    // The stock's top as it is held (single precision), not read back from the rounded text.
    EXPECT_NEAR(topPoint.z, 25.4, 1e-6);
    EXPECT_TRUE(refused);
    ASSERT_FALSE(ModalRecorder::Get().shown.empty());
    EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"Y must be between '-3937.0000' and '3937.0000'");
    EXPECT_TRUE(PointsNear(geometryPoint, Point(0, 0, 0)));
    EXPECT_EQ(geometryCodes, 333);
    EXPECT_TRUE(PointsNear(job().GetProgramZero(), Point(0, 0, 0)));
    EXPECT_EQ(JobCodes(), 333);
}

// Each hostile text as the program zero's X: refused with the dialog kept open,
// or a program zero the job calculates. A number no job reaches is named with
// the range.
TEST_F(ProgramZeroDialogGui, HostileCoordinatesAreRefusedOrWithinReach)
{
    for (const HostileNumber& h : HostileNumbers()) {
        SCOPED_TRACE(h.label);
        ModalRecorder::Get().shown.clear();
        platform().shown.clear();
        bool stayed = false;
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            CdlgProgramZero3A* d = Zero(dialog);
            WaitUntilShown(d);
            ZField(d, ID_ZERO_X_FIELD)->ChangeValue(wxString::FromUTF8(h.text));
            PressButton(d, wxID_OK);
            stayed = d->IsModal();
            if (stayed)
                PressButton(d, wxID_CANCEL);
        };
        const bool set = RunCommandJson("SetProgramZero3a");
        EXPECT_EQ(set, !stayed);
        // Text that is no length, and a length beyond reach, are named with the field's range.
        std::vector<std::wstring> refusals;
        for (const auto& shown : ModalRecorder::Get().shown)
            refusals.push_back(shown.message);
        for (const auto& shown : platform().shown)
            refusals.push_back(shown.message);
        EXPECT_EQ(stayed, !refusals.empty());
        for (const std::wstring& refusal : refusals)
            EXPECT_EQ(RangeLine(refusal), L"X must be between '-100000.000' and '100000.000'");
        const Point zero = job().GetProgramZero();
        for (double v : {zero.x, zero.y, zero.z})
            EXPECT_TRUE(std::isfinite(v) && std::fabs(v) <= kMaxSetupPositionMM) << v;
    }
}

// The coordinate fields show the widest coordinate, sign and unit included,
// whole in either unit: measured against the fields of the dialog on screen.
TEST_F(ProgramZeroDialogGui, CoordinateFieldsShowTheWidestValueWhole)
{
    for (const bool mm : {true, false}) {
        SCOPED_TRACE(mm ? "mm" : "in");
        prefs.SetBool("DisplayMM", mm);
        const wxString widest = mm ? "-9999.999 mm" : "-999.9999 in";
        std::vector<int> shortBy;
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            WaitUntilShown(dialog);
            for (const int id : {ID_ZERO_X_FIELD, ID_ZERO_Y_FIELD, ID_ZERO_Z_FIELD}) {
                wxTextCtrl* field = ZField(dialog, id);
                field->ChangeValue(widest);
                shortBy.push_back(field->GetSizeFromTextSize(field->GetTextExtent(widest)).x - field->GetSize().x);
            }
            PressButton(dialog, wxID_CANCEL);
        };
        EXPECT_FALSE(RunCommandJson("SetProgramZero3a"));  // cancelled
        ASSERT_EQ(shortBy.size(), 3u);
        for (const int by : shortBy)
            EXPECT_LE(by, 0) << "the field is " << by << " pixels too narrow";
    }
}

TEST_F(ProgramZeroDialogGui, WorksWithoutAnyPictures)
{
    TempDir empty;
    std::filesystem::create_directories(empty.path() / "img");
    const std::wstring appDir = GetAppDir();
    SetAppDir((empty.path() / "").wstring());
    int chosen = -1;
    XYPosition first;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        CdlgProgramZero3A* d = Zero(dialog);
        WaitUntilShown(d);
        first = d->GetXYPositions()[0];
        // Points off the 200 by 120 panel cannot be clicked; the back left one lies inside.
        ClickPosition(d, 0);
        chosen = Marked(d);
        PressButton(d, wxID_OK);
    };
    const bool ran = RunCommandJson("SetProgramZero3a");
    SetAppDir(appDir);
    ASSERT_TRUE(ran);
    const wxSize panel = wxWindow::FromDIP(wxSize(200, 120), nullptr);
    EXPECT_EQ(first.x, panel.x / 2 + 63);
    EXPECT_EQ(first.y, panel.y / 2 + 7);
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(PointsNear(job().GetProgramZero(), Point(0, 50, 20)));
}

}  // namespace
