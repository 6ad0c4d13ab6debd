// "facing_toolpath" through the real facing dialog: values typed as a user
// types them, a refused one answered, OK; and Cancel of an edit.

#include <gtest/gtest.h>

#include <string>

#include <wx/textctrl.h>

#include "bv/dimension.h"
#include "camlib/bvOpFace.h"
#include "commands/dlgFacingStockPrep.h"
#include "dialog_driver.h"
#include "modal_hook.h"
#include "operation_command_support.h"

namespace {

// Stands in for the user's typing. ASSERT_NE needs a void function and returns from this helper
// only, so a missing field, or a control of another type, fails the test while the calling lambda
// carries on.
void TypeIntoStockPassField(wxWindow* dialog, int id, const std::string& text)
{
    auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    ASSERT_NE(field, nullptr) << id;
    // ChangeValue sends no wxEVT_TEXT, so no text handler of the dialog runs for this entry.
    field->ChangeValue(text);
}

class FacingCommandGui : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        // The recorder outlives the test, while its drive lambda refers to locals of a test body
        // that has already returned. It is therefore reset before the base tears down.
        ModalRecorder::Get().Reset();
        OperationCommandTest::TearDown();
    }
};

TEST_F(FacingCommandGui, ANewOperationThroughTheRealDialog)
{
    // Inches in the interface, millimetres in the operation: 0.125 typed below must arrive as
    // 3.175, and 0.25 as 6.35.
    prefs.SetBool("DisplayMM", false);
    int id = 0;
    std::string title, units;
    std::wstring refusal;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        id = dialog->GetId();
        title = dialog->GetTitle().utf8_string();
        units = dialog->FindWindow(kStockPassUnitsId)->GetLabel().utf8_string();
        TypeIntoStockPassField(dialog, kStockPassRpmId, "99");
        PressButton(dialog, wxID_OK);  // refused: the dialog stays
        // Calling back() on an empty list is undefined. With this guard a refusal that never came
        // leaves the text empty, and the comparison after the run fails.
        if (!platform().shown.empty())
            refusal = platform().shown.back().message;
        TypeIntoStockPassField(dialog, kStockPassRpmId, "12000");
        TypeIntoStockPassField(dialog, kStockPassMaxDepthId, "0.125");
        TypeIntoStockPassField(dialog, kStockPassDistanceId, "0.25");
        PressButton(dialog, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("facing_toolpath"));
    EXPECT_EQ(id, 11000);
    EXPECT_EQ(title, "Facing Toolpath");
    EXPECT_EQ(units, "All units are in inches");
    EXPECT_EQ(refusal, L"RPM must be between '100' and '100000'");

    ASSERT_EQ(AllOps().size(), 1u);
    auto face = std::dynamic_pointer_cast<bvOpFace>(AllOps()[0]);
    ASSERT_TRUE(face);
    const bvOpFace::Parameters p = face->GetParameters();
    EXPECT_EQ(p.rpm, 12000);
    EXPECT_NEAR(p.maxDepth, 3.175, 1e-9);
    EXPECT_NEAR(p.extraDistance, 6.35, 1e-9);
    EXPECT_NEAR(p.tolerance, job().GetTolerance(), 1e-12);
    double stored = 0;
    // The defaults hold millimetres too, whatever unit the dialog showed.
    ASSERT_TRUE(StoredDefaults("faceDefaults").Get("maxDepth").GetDouble(stored));
    EXPECT_NEAR(stored, 3.175, 1e-9);
    EXPECT_FALSE(CBrenvik::GetInstance().FindCommand("facing_toolpath")->IsRunning());
}

TEST_F(FacingCommandGui, CancelOfAnEditThroughTheRealDialogChangesNothing)
{
    auto face = std::make_shared<bvOpFace>();
    job().AddMachineOp(face);
    // OK replaces the tolerance with the job's, as the test above checks, so a value of its own
    // gives this edit something to lose.
    face->SetTolerance(Dimension::FromMM(0.5));
    face->MarkCalculated();
    const DocumentSnapshot before = TakeSnapshot(doc());
    std::string shownRpm;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        // Read before anything is typed, so this is the value the dialog opened with.
        if (auto* rpm = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(kStockPassRpmId)))
            shownRpm = rpm->GetValue().utf8_string();
        TypeIntoStockPassField(dialog, kStockPassRpmId, "15000");
        PressButton(dialog, wxID_CANCEL);
    };
    EXPECT_FALSE(RunCommandJson("facing_toolpath", UuidArgs(face->GetUUID())));
    EXPECT_EQ(shownRpm, "10000");
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_FALSE(StoredDefaults("faceDefaults").IsDefined());
}

}  // namespace
