// "DeleteToolpath" answered in the program's real question box, and
// "EditToolpath" on an operation no command edits, on a real display.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"
#include "dialog_driver.h"
#include "operation_command_support.h"
#include "test_ops.h"

namespace {

// What a question box showed.
struct Asked {
    std::wstring caption, message, yes, no;
    bool onScreen = false;
};

std::wstring ButtonLabel(GtkWidget* button)
{
    return button ? wxString::FromUTF8(gtk_button_get_label(GTK_BUTTON(button))).ToStdWstring() : L"";
}

// Answers every question box by pressing its button for `response` (the
// toolkit's Yes or No), as a click on it does; any other dialog is a failure.
class AnswerQuestions : public DialogDriver {
public:
    explicit AnswerQuestions(int response)
        : DialogDriver([this, response](wxDialog* dialog) {
              auto* box = dynamic_cast<wxMessageDialog*>(dialog);
              if (!box || !GTK_IS_DIALOG(box->m_widget)) {
                  ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle().utf8_str();
                  CloseDialog(dialog);
                  return;
              }
              GtkDialog* native = GTK_DIALOG(box->m_widget);
              GtkWidget* yes = gtk_dialog_get_widget_for_response(native, GTK_RESPONSE_YES);
              GtkWidget* no = gtk_dialog_get_widget_for_response(native, GTK_RESPONSE_NO);
              asked.push_back({box->GetTitle().ToStdWstring(), box->GetMessage().ToStdWstring(), ButtonLabel(yes),
                               ButtonLabel(no), gtk_widget_get_visible(box->m_widget) != 0});
              GtkWidget* button = response == GTK_RESPONSE_YES ? yes : no;
              if (!button) {
                  ADD_FAILURE() << "the question has no button for the answer";
                  CloseDialog(dialog);
                  return;
              }
              gtk_button_clicked(GTK_BUTTON(button));
          })
    {
    }
    std::vector<Asked> asked;
};

class EditDeleteToolpathGui : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        platform().realQuestions = true;
    }
};

TEST_F(EditDeleteToolpathGui, DeleteAsksInTheRealQuestionBoxAndOnlyYesRemoves)
{
    LoadBox(true);
    auto named = std::make_shared<bvOpFinish>();
    named->SetDescription(L"Final pass");
    auto unnamed = std::make_shared<bvOpParallelFinish>();
    job().AddMachineOp(named);
    job().AddMachineOp(unnamed);
    const std::string a = named->GetUUID(), b = unnamed->GetUUID();
    const std::wstring askOne = L"Are you sure you want to delete 'Final pass'?  This cannot be undone.";
    const std::wstring askAll = L"Are you sure you want to delete all toolpaths?  This cannot be undone.";

    // Run in order on the same two-setup job: each No leaves the document exactly
    // as it was, each Yes removes from both setups.
    const struct {
        std::string args;
        int answer;
        const std::wstring& question;
        std::vector<std::string> left;  // uuids of both setups, top setup first
    } steps[] = {
        {UuidArgs(a), GTK_RESPONSE_NO, askOne, {a, b, a, b}},
        {UuidArgs(a), GTK_RESPONSE_YES, askOne, {b, b}},
        {"{}", GTK_RESPONSE_NO, askAll, {b, b}},
        {"", GTK_RESPONSE_YES, askAll, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.args + (step.answer == GTK_RESPONSE_YES ? " yes" : " no"));
        const DocumentSnapshot before = TakeSnapshot(doc());
        AnswerQuestions user(step.answer);
        EXPECT_TRUE(RunCommandJson("DeleteToolpath", step.args));
        ASSERT_EQ(user.asked.size(), 1u);
        EXPECT_TRUE(user.asked[0].onScreen);
        EXPECT_EQ(user.asked[0].caption, L"Confirm");
        EXPECT_EQ(user.asked[0].message, step.question);
        EXPECT_EQ(user.asked[0].yes, L"Yes");
        EXPECT_EQ(user.asked[0].no, L"No");
        std::vector<std::string> left;
        for (const auto& op : AllOps())
            left.push_back(op->GetUUID());
        EXPECT_EQ(left, step.left);
        EXPECT_EQ(job().GetSetups().size(), 2u);
        if (step.answer == GTK_RESPONSE_NO) {
            EXPECT_EQ(TakeSnapshot(doc()), before);
        }
        EXPECT_FALSE(CBrenvik::GetInstance().FindCommand("DeleteToolpath")->IsRunning());
    }
}

TEST_F(EditDeleteToolpathGui, AnOperationNoCommandEditsOpensNothing)
{
    // Kinds outside the table of editing commands, one of each dimension.
    const std::shared_ptr<CMachineOp> foreign[] = {std::make_shared<TestOp3D>(), std::make_shared<TestOp2D>()};
    for (const auto& op : foreign)
        job().AddMachineOp(op);
    auto finishing = std::make_shared<bvOpFinish>();
    job().AddMachineOp(finishing);

    int dialogsShown = 0;
    DialogDriver user([&](wxDialog* dialog) {
        ++dialogsShown;
        CloseDialog(dialog);
    });
    for (const auto& op : foreign) {
        SCOPED_TRACE(wxString(op->GetDisplayName()).utf8_string());
        const DocumentSnapshot before = TakeSnapshot(doc());
        EXPECT_TRUE(RunCommandJson("EditToolpath", UuidArgs(op->GetUUID())));
        EXPECT_EQ(CBrenvik::GetInstance().GetQueueLength(), 0u);
        CBrenvik::GetInstance().RunQueuedCommands();
        PumpUntilIdle();
        EXPECT_EQ(dialogsShown, 0);
        EXPECT_TRUE(platform().shown.empty());
        EXPECT_EQ(TakeSnapshot(doc()), before);
    }

    // The same way, an operation of a known kind opens its command's real dialog.
    EXPECT_TRUE(RunCommandJson("EditToolpath", UuidArgs(finishing->GetUUID())));
    EXPECT_EQ(CBrenvik::GetInstance().GetQueueLength(), 1u);
    CBrenvik::GetInstance().RunQueuedCommands();
    PumpUntilIdle();
    EXPECT_EQ(dialogsShown, 1);
}

}  // namespace
