// Which dialogs the toolkit can make from their class name, checked against the
// program's own list of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/window.h>

#include "DialogClassRecords.h"

namespace {

TEST(DialogClassRecordsGui, EveryDialogClassHasExactlyTheRecordTheListSays)
{
    const auto expected = ExpectedDialogClassRecords();
    EXPECT_EQ(expected.size(), 35u);
    EXPECT_EQ(std::count_if(expected.begin(), expected.end(), [](const auto& e) { return e.hasRecord; }), 29);

    // Made by name, each recorded class comes out as itself; the others give nothing.
    const std::vector<std::string> problems = CheckDialogClassRecords(expected, true);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);

    for (const DialogClassRecord& entry : expected) {
        SCOPED_TRACE(entry.className);
        wxObject* made = wxCreateDynamicObject(entry.className);
        EXPECT_EQ(made != nullptr, entry.hasRecord);
        auto* window = dynamic_cast<wxWindow*>(made);
        if (window && window->GetHandle())
            window->Destroy();
        else
            delete made;
    }
}

TEST(DialogClassRecordsGui, MadeByNameTheQuestionAndSupportDialogsAreNotYetBuilt)
{
    for (const char* name : {"bvYesNo", "CdlgAddSupports", "dlgArrange", "dlgFlipOp2", "dlgFlipStock"}) {
        SCOPED_TRACE(name);
        wxObject* made = wxCreateDynamicObject(name);
        auto* dialog = dynamic_cast<wxDialog*>(made);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetHandle(), nullptr) << "a default-made dialog has no window yet";
        EXPECT_TRUE(dialog->GetChildren().empty());
        delete made;
    }
    EXPECT_EQ(wxCreateDynamicObject("CdlgScale"), nullptr);
    EXPECT_EQ(wxCreateDynamicObject("CdlgPickTool2"), nullptr);
}

wxObject* MakePlainDialog() { return new wxDialog; }
wxObject* MakeNothing() { return nullptr; }

TEST(DialogClassRecordsGui, AListAndRecordsThatDisagreeAreEachReported)
{
    // Records made here stand for mistakes in a dialog's source: a class that
    // forgot its own record macro and inherits a maker of its base, a record
    // whose maker fails, and one declared without a maker.
    const wxClassInfo inherited(wxT("ProbeInheritedRecordDialog"), &wxDialog::ms_classInfo, nullptr,
                                sizeof(wxDialog), MakePlainDialog);
    const wxClassInfo failing(wxT("ProbeFailingRecordDialog"), &wxDialog::ms_classInfo, nullptr, sizeof(wxDialog),
                              MakeNothing);
    const wxClassInfo abstract(wxT("ProbeAbstractRecordDialog"), &wxDialog::ms_classInfo, nullptr,
                               sizeof(wxDialog), nullptr);

    const DialogClassRecord wrong[] = {
        {"bvYesNo", true, "wxDialog"},                // agrees
        {"CdlgScale", true, "wxDialog"},              // no record, one claimed
        {"bvYesNo", false, "wxDialog"},               // a record, none claimed
        {"CDimensionValidator", true, "wxDialog"},    // another base
        {"ProbeInheritedRecordDialog", true, "wxDialog"},
        {"ProbeFailingRecordDialog", true, "wxDialog"},
        {"ProbeAbstractRecordDialog", true, "wxDialog"},
        {"ProbeUnknownDialog", false, "wxDialog"},    // agrees
    };
    const std::vector<std::string> expected = {
        "CdlgScale: has no class record",
        "bvYesNo: has a class record it should not have",
        "CDimensionValidator: its record names the base wxValidator, not wxDialog",
        "ProbeInheritedRecordDialog: its record makes a wxDialog",
        "ProbeFailingRecordDialog: its record makes nothing",
        "ProbeAbstractRecordDialog: its record cannot make the class",
    };
    EXPECT_EQ(CheckDialogClassRecords(wrong, true), expected);

    // Without making objects, the mistakes only a made object shows go unseen.
    const std::vector<std::string> unmade = CheckDialogClassRecords(wrong, false);
    EXPECT_EQ(unmade, (std::vector<std::string>{expected[0], expected[1], expected[2], expected[5]}));
}

}  // namespace
