// The toolkit's save dialog, opened for real under the virtual display.

#include <gtest/gtest.h>

#include <wx/filedlg.h>

#include "PostSaveDialog.h"
#include "app_test_support.h"

// Opens the wxFileDialog behind MakeToolkitSaveDialog and answers it from the callback, which sees
// the dialog once it is set up. The first run sets a path and accepts, and the path and filter
// index must come back; the second only cancels.
TEST(SaveDialogGui, TheToolkitDialogReturnsThePathAndTheFilter)
{
    TempDir dir;
    const wxString chosen = wxString::FromUTF8(dir / "part.ngc");
    PostSaveDialog::Request request;
    request.message = L"Top Setup";
    request.folder = wxString::FromUTF8(dir.path().string()).ToStdWstring();
    request.filter = L"GRBL (mm)|*.nc|LinuxCNC (mm)|*.ngc";
    // Filters count from 0, so 1 is the LinuxCNC entry, and it differs from the default first one.
    request.filterIndex = 1;

    int preselected = -1;
    wxString shownMessage;
    auto dialog = MakeToolkitSaveDialog([&](wxFileDialog& shown) {
        preselected = shown.GetFilterIndex();
        shownMessage = shown.GetMessage();
        shown.SetPath(chosen);
        shown.EndModal(wxID_OK);
    });
    std::wstring path;
    int filterIndex = -1;
    EXPECT_EQ(dialog->Show(request, path, filterIndex), kAnswerOK);
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(shownMessage, "Top Setup");
    EXPECT_EQ(filterIndex, 1);
    EXPECT_EQ(wxString(path), chosen);

    auto cancelled = MakeToolkitSaveDialog([](wxFileDialog& shown) { shown.EndModal(wxID_CANCEL); });
    EXPECT_EQ(cancelled->Show(request, path, filterIndex), kAnswerCancel);
}
