// The job panel's program-zero links in the real main window name the zero
// each setup's G-code uses, for a flip and a quick flip job set up through the
// real job-type dialog and pages, and again once the job is saved and opened.

#include <gtest/gtest.h>

#include <string>

#include <wx/hyperlink.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Brenvik.h"
#include "LeftPane.h"
#include "MainFrame.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/str.h"
#include "camlib/ToolBuilders.h"
#include "camlib/ToolLibrary.h"
#include "commands/SelectJobDialog.h"
#include "commands/dlgFlipOp2.h"
#include "commands/dlgFlipStock.h"
#include "dialog_driver.h"
#include "dlgPickTool2.h"
#include "main_frame_support.h"
#include "modal_hook.h"
#include "stl_fixtures.h"
#include "temp_dir.h"
#include "ui_actions.h"

namespace {

class ProgramZeroLabelGui : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        prefs.SetBool("DisplayMM", true);
        ModalRecorder::Get().Reset();
        CBrenvik::GetInstance().ClearQueue();
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        doc().SetJob(std::make_shared<CJob>());
        doc().GetToolLibrary() = CToolLibrary();
        doc().GetToolLibrary().AddTool(MakeEndMill(1, 0.25, 1, 0.25, 2, 2));
        InstallToolPickerDialog();
        frame = ShowMainFrame(1200, 900);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        DestroyMainFrame();
        ModalRecorder::Get().Reset();
        CBrenvik::GetInstance().ClearQueue();
        doc().GetToolLibrary() = CToolLibrary();
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        doc().SetJob(std::make_shared<CJob>());
        AppTest::TearDown();
    }
    static CBrenvikDoc& doc() { return *GetController().GetDoc(); }
    // The link's text, once the link is seen whole inside the panel.
    std::string ShownLabel(const char* row)
    {
        LeftPane& pane = *frame->GetLeftPane();
        wxGenericHyperlinkCtrl* link = pane.GetLink(row);
        if (!link || !link->IsShown())
            return "(hidden)";
        const wxRect rect = link->GetRect();
        EXPECT_GE(rect.GetLeft(), 0) << row;
        EXPECT_LE(rect.GetRight(), pane.GetClientSize().x) << row;
        EXPECT_GE(rect.GetWidth(), link->GetBestSize().x) << row;
        return link->GetLabel().utf8_string();
    }

    CMainFrame* frame = nullptr;
};

// Chooses the job kind in the real dialog; a quick flip goes on through its
// two real pages: a 50 x 40 x 20 block and the first tool for both passes.
void ChooseJobType(const char* button)
{
    ModalRecorder::Get().drive = [button](wxDialog* dialog) {
        if (dynamic_cast<SelectJobDialog*>(dialog)) {
            PressButton(dialog, wxXmlResource::GetXRCID(button));
        } else if (dynamic_cast<dlgFlipStock*>(dialog)) {
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow(10004))->ChangeValue("50");
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow(10005))->ChangeValue("40");
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow(10006))->ChangeValue("20");
            PressButton(dialog, wxID_OK);
        } else if (auto* picker = dynamic_cast<CdlgPickTool2*>(dialog)) {
            picker->SelectRow(0);
            PressButton(picker, wxID_OK);
        } else if (dynamic_cast<dlgFlipOp2*>(dialog)) {
            PressButton(dialog, 10004);
            PressButton(dialog, 10006);
            PressButton(dialog, wxID_OK);
        } else {
            CloseDialog(dialog);
        }
    };
    ASSERT_TRUE(RunCommandJson("SetJobType"));
    CBrenvik::GetInstance().RunQueuedCommands();
    PumpUntilIdle();
}

} // namespace

TEST_F(ProgramZeroLabelGui, EachSetupsZeroIsNamedAsItsProgramUsesItAlsoAfterOpeningTheSavedJob)
{
    struct Case {
        const char* button;
        const char* top;
        const char* bottom;
        const wchar_t* placesTold;  // by the program-zero link of a job whose zero cannot change
    };
    const Case cases[] = {
        // Flip: the bottom zero is on the SW corner of the turned-over block's top.
        {"ID_FLIP", " (SW Corner, Top Z)", " (SW Corner, Top Z)", nullptr},
        // Quick flip: the facing starts from the top's centre; the bottom
        // program measures up from the face lying on the table.
        {"ID_QUICK_FLIP", " (Center XY, Top Z)", " (SW Corner, Bottom Z)",
         L"Top Setup: Center XY, Top Z\nBottom Setup: SW Corner, Bottom Z"},
    };
    TempDir dir;
    const std::string stl = dir.Write("part.stl", BinaryStl(BoxRecords(30, 20, 10)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        doc().SetJob(std::make_shared<CJob>());
        doc().MarkUnchanged();  // a fresh job: nothing for the open to ask about
        ASSERT_TRUE(RunCommandJson("open_stl_file",
                                   "{\"filename\": \"" + stl + "\", \"units\": \"mm\", \"no_orient\": true}"));
        EXPECT_EQ(ShownLabel("Bottom Zero"), "(hidden)") << "a three-axis job";
        ChooseJobType(c.button);
        ASSERT_EQ(doc().GetJob()->GetSetupCount(), 2);
        EXPECT_EQ(ShownLabel("Program Zero"), c.top);
        EXPECT_EQ(ShownLabel("Bottom Zero"), c.bottom);

        const std::string saved = dir / (std::string(c.button) + ".bvf");
        ASSERT_TRUE(SaveJobFile(doc(), ToWide(saved)));
        doc().SetJob(std::make_shared<CJob>());
        doc().MarkUnchanged();
        ASSERT_TRUE(RunCommandJson("open_bvf_file", "{\"filename\": \"" + saved + "\"}"));
        ASSERT_EQ(doc().GetJob()->GetSetupCount(), 2);
        EXPECT_EQ(ShownLabel("Program Zero"), c.top) << "after opening the saved job";
        EXPECT_EQ(ShownLabel("Bottom Zero"), c.bottom) << "after opening the saved job";

        if (c.placesTold) {
            platform().shown.clear();
            wxGenericHyperlinkCtrl* link = frame->GetLeftPane()->GetLink("Bottom Zero");
            frame->GetLeftPane()->Scroll(0, link->GetPosition().y + frame->GetLeftPane()->GetViewStart().y - 20);
            PumpUntilIdle();
            ClickWindow(link);
            ASSERT_TRUE(WaitFor([&] { return !platform().shown.empty(); }));
            EXPECT_EQ(platform().shown[0].message,
                      std::wstring(L"Program Zero cannot be changed for Quick Flip jobs.\n\n") + c.placesTold);
        }
    }
}
