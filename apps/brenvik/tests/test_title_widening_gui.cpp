// The toolkit-wide watch that widens dialogs to their titles sees the show of
// every window: only dialogs are widened, and the other kinds of window pass
// it untouched (the sanitizer build also checks that none of them is ever
// taken for a dialog on the way).

#include <gtest/gtest.h>

#include <functional>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/popupwin.h>

#include "gui/FieldWidth.h"
#include "app_test_support.h"
#include "ui_actions.h"

namespace {

// Longer than any of the windows below is wide.
const char* const kLongTitle = "A title far longer than the narrow window it stands over, said twice over";
constexpr int kNarrow = 120;

struct ShownWindow {
    const char* kind;
    // Makes the window hidden, kNarrow wide; `holder` is a hidden frame to put children in.
    std::function<wxWindow*(wxFrame* holder)> make;
    bool widened;
};

TEST(TitleWideningGui, OnlyDialogsAreWidenedToTheirTitle)
{
    const ShownWindow cases[] = {
        {"frame",
         [](wxFrame*) -> wxWindow* {
             return new wxFrame(nullptr, wxID_ANY, kLongTitle, wxDefaultPosition, wxSize(kNarrow, 80));
         },
         false},
        {"panel",
         [](wxFrame* holder) -> wxWindow* {
             auto* panel = new wxPanel(holder, wxID_ANY, wxDefaultPosition, wxSize(kNarrow, 80));
             panel->Hide();
             return panel;
         },
         false},
        {"popup window",
         [](wxFrame* holder) -> wxWindow* {
             auto* popup = new wxPopupWindow(holder);
             popup->SetSize(wxSize(kNarrow, 80));
             return popup;
         },
         false},
        {"dialog",
         [](wxFrame*) -> wxWindow* {
             return new wxDialog(nullptr, wxID_ANY, kLongTitle, wxDefaultPosition, wxSize(kNarrow, 80));
         },
         true},
    };
    auto* holder = new wxFrame(nullptr, wxID_ANY, "Holder", wxDefaultPosition, wxSize(kNarrow, 80));
    for (const ShownWindow& c : cases) {
        SCOPED_TRACE(c.kind);
        wxWindow* window = c.make(holder);
        const int before = window->GetSize().x;
        ASSERT_FALSE(window->IsShown());
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(window)) {
            ASSERT_GT(TitleBarWidth(top), before) << "the title must need more room than the window has";
        }
        window->Show();
        if (window->IsTopLevel()) {
            EXPECT_TRUE(WaitUntilShown(window));
        }
        PumpUntilIdle();
        if (c.widened) {
            EXPECT_GE(window->GetSize().x, TitleBarWidth(dynamic_cast<wxTopLevelWindow*>(window)));
        } else {
            EXPECT_EQ(window->GetSize().x, before);
        }
        window->Destroy();
    }
    holder->Destroy();
    PumpUntilIdle();
}

}  // namespace
