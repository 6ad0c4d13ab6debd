// "SetJobType" through the real "SELECT_JOB" dialog, and the two quick-flip
// pages shown with their members set, typed into, a tool picked through the
// real picker, then OK or Cancel.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "bv/str.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "commands/CMDQuickFlip.h"
#include "commands/FlipPageValues.h"
#include "commands/SelectJobDialog.h"
#include "commands/dlgFlipOp2.h"
#include "commands/dlgFlipStock.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "dialog_driver.h"
#include "dialog_screenshot.h"
#include "dlgPickTool2.h"
#include "job_type_support.h"
#include "modal_hook.h"

namespace {

// Adds the modal recorder to the job fixture. A test stores a function in its drive member, and
// that function operates each dialog as it is shown, so real dialogs run without a user.
class JobTypeGui : public JobTypeTest {
protected:
    void SetUp() override
    {
        JobTypeTest::SetUp();
        ModalRecorder::Get().Reset();
    }
    // The drive function often holds references to a test's local variables, so it is dropped here
    // before anything could call it again. The base fixture goes last, mirroring SetUp.
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        JobTypeTest::TearDown();
    }
};

// The last two ways choose nothing and must leave the job as it was.
enum class Way { ThreeAxis, Flip, QuickFlip, CloseBox, Escape };

// Runs the command with the real dialog and ends it the given way.
bool RunWith(Way way, std::vector<std::string>& missing)
{
    // Missing controls are collected by name instead of asserted here, so that the dialog is still
    // ended and the caller reports them. The reference stays valid because the command returns
    // only after the dialog has closed.
    ModalRecorder::Get().drive = [way, &missing](wxDialog* dialog) {
        for (const char* name : {"ID_3AXIS", "ID_FLIP", "ID_QUICK_FLIP"})
            if (!XRCCTRL(*dialog, name, wxButton))
                missing.push_back(name);
        for (const char* name : {"ID_3_IMAGE", "ID_FLIP_IMAGE", "ID_QUICK_FLIP_IMAGE"})
            if (!XRCCTRL(*dialog, name, wxStaticBitmap))
                missing.push_back(name);
        switch (way) {
        case Way::ThreeAxis:
            KeepDialogScreenshot(dialog, "select_job_dialog");
            PressButton(dialog, wxXmlResource::GetXRCID("ID_3AXIS"));
            break;
        case Way::Flip:
            PressButton(dialog, wxXmlResource::GetXRCID("ID_FLIP"));
            break;
        case Way::QuickFlip:
            PressButton(dialog, wxXmlResource::GetXRCID("ID_QUICK_FLIP"));
            break;
        case Way::CloseBox:
            dialog->Close();
            break;
        case Way::Escape: {
            // The key is sent as the char hook event in which wxDialog looks for Escape, so no
            // real keyboard focus is needed.
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(dialog);
            dialog->GetEventHandler()->ProcessEvent(escape);
            break;
        }
        }
    };
    json_value args;
    return CBrenvik::GetInstance().RunCommand("SetJobType", args);
}

TEST_F(JobTypeGui, EachButtonOfTheRealDialogAndItsCloseBox)
{
    for (const Way way : {Way::ThreeAxis, Way::Flip, Way::QuickFlip, Way::CloseBox, Way::Escape}) {
        SCOPED_TRACE(static_cast<int>(way));
        // Three axis starts from a flip job and the other ways from a three axis job, so a rebuild
        // to either kind is a real change.
        MakeBusyJob(way == Way::ThreeAxis);
        CBrenvik::GetInstance().ClearQueue();
        rebuiltFor.clear();
        const std::string before = JobJson();
        std::vector<std::string> missing;
        EXPECT_TRUE(RunWith(way, missing));
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(missing.empty()) << missing.front();
        EXPECT_EQ(rebuiltFor.size(), 1u);
        ExpectSettingsKept(job());
        if (way == Way::ThreeAxis || way == Way::Flip) {
            ExpectFreshJob(job(), way == Way::Flip);
            EXPECT_EQ(rebuiltFor.back(), way == Way::Flip ? 1 : 0);
        } else {
            EXPECT_EQ(JobJson(), before);
        }
        const auto& queue = CBrenvik::GetInstance().GetQueue();
        if (way == Way::QuickFlip) {
            ASSERT_EQ(queue.size(), 1u);
            EXPECT_EQ(queue[0].first, "QuickFlip");
            EXPECT_FALSE(queue[0].second.IsDefined());
        } else {
            EXPECT_TRUE(queue.empty());
        }
    }
}

// The pages' controls are found by number, not by resource name; an id that is absent or belongs
// to another kind of control gives null.
wxTextCtrl* TextFieldWithId(wxWindow* dialog, int id) { return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)); }

std::string TextOf(wxWindow* dialog, int id) { return TextFieldWithId(dialog, id)->GetValue().utf8_string(); }

// ChangeValue, unlike SetValue, sends no text event, so the page sees the new text only when it
// reads the field itself.
void Type(wxWindow* dialog, int id, const std::string& text) { TextFieldWithId(dialog, id)->ChangeValue(text); }

// The page's static texts, in creation order.
std::vector<std::string> Labels(wxWindow* dialog)
{
    std::vector<std::string> labels;
    // A std::function, because a lambda held in auto could not call itself by name. Each text is
    // added before its own children are walked, which gives the order promised above.
    std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                labels.push_back(text->GetLabel().utf8_string());
            walk(child);
        }
    };
    walk(dialog);
    return labels;
}

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Runs the page once in each unit. The values stay in mm throughout; only the texts change, so
// 50.8 is shown as 50.800 or as 2.0000.
TEST_F(JobTypeGui, StockPageShowsTheSizesAndKeepsARefusedText)
{
    for (const bool mm : {true, false}) {
        SCOPED_TRACE(mm ? "mm" : "inches");
        // Exactly one message is expected for each unit, so the first round's must not be left for
        // the second.
        platform().shown.clear();
        FlipStockValues values;
        values.displayMM = mm;
        values.geometrySize = Point(50.8, 25.4, 12.7);
        values.stockSize = Point(60, 30, 20);
        std::string shownGeometry, shownStock, refusedText, caption, title;
        bool readOnly = false;
        std::vector<std::string> labels;
        ModalRecorder::Get().drive = [&](wxDialog* page) {
            title = page->GetTitle().utf8_string();
            if (!mm)
                KeepDialogScreenshot(page, "flip_stock_page_inches");
            shownGeometry = TextOf(page, 10001);
            shownStock = TextOf(page, 10005);
            readOnly = !TextFieldWithId(page, 10002)->IsEditable();
            labels = Labels(page);
            Type(page, 10001, "999");  // never read back
            // One step of the last shown decimal above the limit, the smallest excess the field
            // can display.
            Type(page, 10004, mm ? "2000.001" : "60.0001");
            // A refused OK leaves the page open with the text as typed, which is why the same
            // function can go on to correct it.
            PressButton(page, wxID_OK);
            refusedText = TextOf(page, 10004);
            // The limit itself is accepted, so the range includes its upper end.
            Type(page, 10004, mm ? "2000" : "60");
            Type(page, 10005, "1");  // smaller than the model: accepted
            PressButton(page, wxID_OK);
        };
        ASSERT_TRUE(RunFlipStockPage(values));
        EXPECT_EQ(title, "Stock Dimensions");
        EXPECT_EQ(shownGeometry, mm ? "50.800" : "2.0000");
        EXPECT_EQ(shownStock, mm ? "30.000" : "1.1811");
        EXPECT_TRUE(readOnly);
        EXPECT_TRUE(Contains(labels, mm ? "All units are mm" : "All units are in inches"));
        EXPECT_EQ(refusedText, mm ? "2000.001" : "60.0001");
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, mm ? L"Stock Width must be between '0.000' and '2000.000'"
                                                  : L"Stock Width must be between '0.0000' and '60.0000'");
        EXPECT_NEAR(values.stockSize.x, mm ? 2000.0 : 60 * 25.4, 1e-9);
        EXPECT_NEAR(values.stockSize.y, mm ? 1.0 : 25.4, 1e-9);
        // The height was never typed, but it still passes through its text: 20 mm shows as 0.7874
        // inches, which reads back as 19.99996. Hence the wider tolerance.
        EXPECT_NEAR(values.stockSize.z, 20.0, 1e-3);
        EXPECT_EQ(values.geometrySize, Point(50.8, 25.4, 12.7));
    }
    // Cancel hands nothing back.
    FlipStockValues values;
    values.stockSize = Point(60, 30, 20);
    // The typed 77 would show up in the stock size if Cancel read the fields.
    ModalRecorder::Get().drive = [](wxDialog* page) {
        Type(page, 10004, "77");
        PressButton(page, wxID_CANCEL);
    };
    EXPECT_FALSE(RunFlipStockPage(values));
    EXPECT_EQ(values.stockSize, Point(60, 30, 20));
}

// Adds the real tool picker and a library of two known end mills, so that picker row 0 is tool 1
// and row 1 is tool 2.
class FlipOpGui : public JobTypeGui {
protected:
    void SetUp() override
    {
        JobTypeGui::SetUp();
        InstallToolPickerDialog();
        // Starts from an empty library, since leftover tools would shift the rows the tests
        // select.
        library() = CToolLibrary();
        library().AddTool(MakeEndMill(1, 0.25, 1, 0.25, 2, 2));
        library().AddTool(MakeEndMill(2, 0.5, 1, 0.5, 2, 2));
    }
    void TearDown() override
    {
        // The library belongs to the document, so it is emptied before the base fixture is taken
        // down.
        library() = CToolLibrary();
        JobTypeGui::TearDown();
    }
    static CToolLibrary& library() { return doc().GetToolLibrary(); }
};

// Picking a tool must not lose what was typed or ticked before, and each OK reports one problem at
// a time until none is left.
TEST_F(FlipOpGui, ToolsPickedThroughThePickerKeepTheTypedValues)
{
    FlipOpValues values;
    values.displayMM = false;
    // Values are held in mm but shown in inches here: 25.4 becomes 1.0000 and the edge depth of
    // 9.525 becomes 0.3750.
    values.geometryOffset = 25.4;
    values.faceDepth = 2.032;
    values.edgeDistance = 2.032;
    values.edgeDepth = 9.525;
    values.faceEnabled = true;
    values.edgeEnabled = false;
    std::vector<std::string> firstLabels, pickedLabels, messages;
    std::string offsetAfterPick, title;
    bool faceBoxAfterPick = false, edgeBoxAfterPick = true;
    // Serves the page and the picker alike. Pressing a tool button opens the picker inside that
    // call, so this function is entered again while the page's run is still under way; the early
    // return keeps the picker out of the page's steps.
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        if (auto* picker = dynamic_cast<CdlgPickTool2*>(dialog)) {
            picker->SelectRow(1);
            PressButton(picker, wxID_OK);
            return;
        }
        title = dialog->GetTitle().utf8_string();
        firstLabels = Labels(dialog);
        KeepDialogScreenshot(dialog, "flip_operations_page_inches");
        EXPECT_EQ(TextOf(dialog, 10001), "1.0000");
        EXPECT_EQ(TextOf(dialog, 10008), "0.3750");
        Type(dialog, 10001, "1.5");
        PressButton(dialog, wxID_OK);  // no facing tool yet
        // Control 10002 enables the edges and 10003 the facing. Ticking this one before the pick
        // shows that the pick keeps it, and makes the next OK ask for an edge tool.
        dynamic_cast<wxCheckBox*>(dialog->FindWindow(10002))->SetValue(true);
        PressButton(dialog, 10004);  // the facing tool, through the real picker
        offsetAfterPick = TextOf(dialog, 10001);
        faceBoxAfterPick = dynamic_cast<wxCheckBox*>(dialog->FindWindow(10003))->GetValue();
        edgeBoxAfterPick = dynamic_cast<wxCheckBox*>(dialog->FindWindow(10002))->GetValue();
        pickedLabels = Labels(dialog);
        PressButton(dialog, wxID_OK);  // edges now enabled without a tool
        PressButton(dialog, 10006);
        // Just above the limit of 8 inches, so this OK is the third to be refused.
        Type(dialog, 10007, "8.0001");
        PressButton(dialog, wxID_OK);
        Type(dialog, 10007, "1");
        PressButton(dialog, wxID_OK);
    };
    ASSERT_TRUE(RunFlipOpPage(values));
    EXPECT_EQ(title, "Quick Flip Setup");
    EXPECT_TRUE(Contains(firstLabels, "All units are in inches"));
    EXPECT_TRUE(Contains(firstLabels, "Offset from Stock Bottom"));
    EXPECT_EQ(std::count(firstLabels.begin(), firstLabels.end(), "No Tool Selected"), 2);
    EXPECT_EQ(offsetAfterPick, "1.5000");
    EXPECT_TRUE(faceBoxAfterPick);
    EXPECT_TRUE(edgeBoxAfterPick);
    EXPECT_TRUE(Contains(pickedLabels, ToUtf8(library().GetTool(1)->GetLabel())));
    for (const auto& shown : platform().shown)
        messages.push_back(ToUtf8(shown.message));
    // The order follows the three refused presses: facing tool, edge tool, then the distance.
    EXPECT_EQ(messages, (std::vector<std::string>{"No facing tool selected", "No edge tool selected",
                                                  "Edge Distance must be between '0.0000' and '8.0000'"}));
    ASSERT_TRUE(values.faceTool && values.edgeTool);
    EXPECT_EQ(values.faceTool->GetToolNumber(), 2);
    EXPECT_EQ(values.edgeTool->GetToolNumber(), 2);
    EXPECT_NEAR(values.geometryOffset, 1.5 * 25.4, 1e-9);
    EXPECT_NEAR(values.edgeDistance, 25.4, 1e-9);
    // This field was left alone; 0.3750 inches converts back to 9.525 mm without loss.
    EXPECT_NEAR(values.edgeDepth, 9.525, 1e-9);
    EXPECT_TRUE(values.faceEnabled && values.edgeEnabled);

    // Cancel hands nothing back, even after a tool was picked.
    FlipOpValues kept = values;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        if (auto* picker = dynamic_cast<CdlgPickTool2*>(dialog)) {
            // Row 0 is the other tool, so a pick that leaked through Cancel would change the
            // facing tool.
            picker->SelectRow(0);
            PressButton(picker, wxID_OK);
            return;
        }
        PressButton(dialog, 10004);
        Type(dialog, 10005, "3");
        PressButton(dialog, wxID_CANCEL);
    };
    EXPECT_FALSE(RunFlipOpPage(values));
    EXPECT_EQ(values.faceTool, kept.faceTool);
    EXPECT_EQ(values.faceDepth, kept.faceDepth);
}

// The job-type dialog hands over to "QuickFlip", whose two real pages are
// filled through their controls; a second run is cancelled on its second page.
TEST_F(FlipOpGui, QuickFlipFromTheJobTypeDialogThroughBothPages)
{
    prefs.SetBool("DisplayMM", true);
    bool cancelSecondPage = false;
    // One function answers every dialog of the run and tells them apart by type, as the command,
    // both pages and the picker open in turn.
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        if (dynamic_cast<SelectJobDialog*>(dialog)) {
            PressButton(dialog, wxXmlResource::GetXRCID("ID_QUICK_FLIP"));
        } else if (dynamic_cast<dlgFlipStock*>(dialog)) {
            Type(dialog, 10004, "50");
            Type(dialog, 10005, "40");
            Type(dialog, 10006, "20");
            PressButton(dialog, wxID_OK);
        } else if (auto* picker = dynamic_cast<CdlgPickTool2*>(dialog)) {
            picker->SelectRow(0);
            PressButton(picker, wxID_OK);
        } else if (dynamic_cast<dlgFlipOp2*>(dialog)) {
            // Captured by reference, so setting the flag later changes the second run without
            // installing a new function.
            if (cancelSecondPage) {
                Type(dialog, 10001, "5");
                PressButton(dialog, wxID_CANCEL);
                return;
            }
            KeepDialogScreenshot(dialog, "quick_flip_operations_page");
            PressButton(dialog, 10004);
            PressButton(dialog, 10006);
            Type(dialog, 10005, "1.5");
            PressButton(dialog, wxID_OK);
        } else {
            // Closes an unexpected dialog, which would otherwise keep its modal loop waiting and
            // hang the test.
            CloseDialog(dialog);
        }
    };
    json_value args;
    ASSERT_TRUE(CBrenvik::GetInstance().RunCommand("SetJobType", args));
    // The first command has only queued quick flip by now; the pages open when the queue is run
    // below.
    ASSERT_EQ(CBrenvik::GetInstance().GetQueueLength(), 1u);
    CBrenvik::GetInstance().RunQueuedCommands();
    PumpUntilIdle();

    ASSERT_TRUE(job().IsQuickFlip());
    const auto setups = job().GetSetups();
    ASSERT_EQ(setups.size(), 2u);
    const BoundingBox top = setups[0]->GetStock()->GetBoundingBox();
    const BoundingBox bottom = setups[1]->GetStock()->GetBoundingBox();
    // The typed 50 x 40 x 20 is centred on X 20 and Y 15: 20 - 25 = -5 and 20 + 25 = 45, likewise
    // -5 and 35 in Y.
    EXPECT_EQ(top, BoundingBox(Point(-5, -5, -2), Point(45, 35, 18)));
    // What the first side leaves: 2 less on each side and a top lowered by the typed facing depth,
    // 18 - 1.5 = 16.5.
    EXPECT_EQ(bottom, BoundingBox(Point(-3, -3, -2), Point(43, 33, 16.5)));
    // The first zero is the middle of the top face; the second is the low X, high Y corner on top
    // of the remaining stock.
    EXPECT_EQ(setups[0]->GetProgramZero().GetOrigin(), Point(20, 15, 18));
    EXPECT_EQ(setups[1]->GetProgramZero().GetOrigin(), Point(-3, 33, 16.5));
    // The first side stops 2 above the stock's underside at -2, while the second goes through all
    // that remains: 16.5 + 2 = 18.5.
    EXPECT_NEAR(setups[0]->GetMaxDepth(), 18.0, 1e-9);
    EXPECT_NEAR(setups[1]->GetMaxDepth(), 18.5, 1e-9);
    const auto face = FindFaceOp(setups[0]);
    const auto edge = FindStockEdgePrepOp(setups[0]);
    ASSERT_TRUE(face && edge);
    EXPECT_EQ(setups[0]->GetOpCount(), 2u);  // the job's old operation is gone
    EXPECT_EQ(face->GetMaxDepth(), 1.5);
    EXPECT_EQ(edge->GetMaxDepth(), 8.0);
    EXPECT_EQ(face->GetTool()->GetToolNumber(), 1);
    EXPECT_EQ(edge->GetTool()->GetToolNumber(), 1);
    EXPECT_EQ(job().GetMachiningMargin(), 5.0);
    EXPECT_FALSE(job().GetMachineWholeStock());

    const std::string before = JobJson();
    cancelSecondPage = true;
    json_value none = json_value::Object();
    // Unlike closing the job-type dialog, cancelling here makes the command answer false, and the
    // job stays as it was although the first page had been accepted.
    EXPECT_FALSE(CBrenvik::GetInstance().RunCommand("QuickFlip", none));
    EXPECT_EQ(JobJson(), before);
}

}  // namespace
