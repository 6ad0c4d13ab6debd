// The 3-D and parallel finishing dialogs on a real display: fields typed by
// name, a refused value answered, OK, and what reaches the job.

#include <gtest/gtest.h>

#include <filesystem>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"
#include "dialog_driver.h"
#include "dialog_screenshot.h"
#include "modal_hook.h"
#include "operation_command_support.h"
#include "ui_actions.h"

namespace {

wxTextCtrl* Text(wxDialog* dialog, const char* name) { return XRCCTRL(*dialog, name, wxTextCtrl); }

void Type(wxDialog* dialog, const char* name, const std::string& text)
{
    wxTextCtrl* field = Text(dialog, name);
    ASSERT_NE(field, nullptr) << name;
    field->ChangeValue(text);
}

class FinishingDialogsGui : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        OperationCommandTest::TearDown();
    }
};

TEST_F(FinishingDialogsGui, FinishDialogRefusesAFeedThenStoresTheTypedValues)
{
    for (const bool mm : {true, false}) {
        SCOPED_TRACE(mm ? "millimetres" : "inches");
        prefs.SetBool("DisplayMM", mm);
        job().ClearMachineOps();
        platform().shown.clear();
        std::wstring refusedSelection;
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            if (!mm)
                KeepDialogScreenshot(dialog, "finish_3d_dialog_inches");
            Type(dialog, "idFeedrate", "0.01");
            Type(dialog, "idPlungeRate", mm ? "250" : "10");
            Type(dialog, "idAngle", "30");
            PressButton(dialog, wxID_OK);
            refusedSelection = Text(dialog, "idFeedrate")->GetStringSelection().ToStdWstring();
            Type(dialog, "idFeedrate", mm ? "600" : "24");
            PressButton(dialog, wxID_OK);
        };
        ASSERT_TRUE(RunCommandJson("finishing3d_toolpath"));
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, mm ? L"Feedrate must be between '1.000' and '10000.000'"
                                                  : L"Feedrate must be between '0.1000' and '1000.0000'");
        EXPECT_EQ(refusedSelection, L"0.01");
        ASSERT_EQ(AllOps().size(), 1u);
        auto op = std::dynamic_pointer_cast<bvOpFinish>(AllOps()[0]);
        ASSERT_TRUE(op);
        EXPECT_NEAR(op->GetFeedrate().GetMM(), mm ? 600.0 : 24 * 25.4, 1e-9);
        EXPECT_NEAR(op->GetPlungeRate().GetMM(), mm ? 250.0 : 10 * 25.4, 1e-9);
        EXPECT_EQ(op->GetMaxAngle(), 30.0);
        double stored = 0;
        StoredDefaults("compositeFinishDefaults").Get("maxAngle").GetDouble(stored);
        EXPECT_EQ(stored, 30.0);
    }
}

TEST_F(FinishingDialogsGui, CancelOfTheRealFinishDialogChangesNothing)
{
    auto op = std::make_shared<bvOpFinish>();
    op->SetDirection(2);
    job().AddMachineOp(op);
    op->MarkCalculated();
    const DocumentSnapshot before = TakeSnapshot(doc());
    ModalRecorder::Get().drive = [](wxDialog* dialog) {
        Type(dialog, "idFeedrate", "777");
        PressButton(dialog, wxID_CANCEL);
    };
    EXPECT_FALSE(RunCommandJson("finishing3d_toolpath", UuidArgs(op->GetUUID())));
    EXPECT_EQ(TakeSnapshot(doc()), before);
}

TEST_F(FinishingDialogsGui, ParallelDialogEnablesTheAngleWithItsCheckBox)
{
    prefs.SetBool("DisplayMM", false);
    bool enabledBefore = true, enabledAfter = false;
    std::string angleShown;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        KeepDialogScreenshot(dialog, "parallel_finish_dialog_inches");
        wxTextCtrl* angle = Text(dialog, "idAngle");
        enabledBefore = angle->IsEnabled();
        angleShown = angle->GetValue().utf8_string();
        auto* box = XRCCTRL(*dialog, "idEnableAngle", wxCheckBox);
        box->SetValue(true);
        wxCommandEvent toggled(wxEVT_CHECKBOX, box->GetId());
        toggled.SetInt(1);
        toggled.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(toggled);
        enabledAfter = angle->IsEnabled();
        PressButton(dialog, wxID_OK);  // -1 is refused while the limit is on
        angle->ChangeValue("40");
        PressButton(dialog, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("parallel_finish_toolpath"));
    EXPECT_FALSE(enabledBefore);
    EXPECT_EQ(angleShown, "-1.000");
    EXPECT_TRUE(enabledAfter);
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Angle must be between '0.1' and '89.0'");
    auto op = std::dynamic_pointer_cast<bvOpParallelFinish>(AllOps().at(0));
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->GetLimitSurfaceAngle());
    EXPECT_EQ(op->GetMaxAngle(), 40.0);
}

}  // namespace
