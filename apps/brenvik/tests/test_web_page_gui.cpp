// The web-page dialog: its id, title and size, and that it is gone once closed.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>

#include "Brenvik.h"
#include "WebPageDialog.h"
#include "bv/dpi_scale.h"
#include "bv/platform/screen_dpi.h"
#include "dialog_driver.h"

namespace {

// Width and height are judged separately. A value of zero or less takes the default of 700 or 500,
// which is not scaled: {640, 0} at 2 gives 1280 by 500. Given sizes are scaled and cut to whole
// pixels, so 333 at 1.5 is 499.5 and becomes 499.
TEST(WebPage, SizeIsTheDefaultOrTheGivenSizeScaled)
{
    const struct {
        int width, height;
        double scale;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {0, 0, 1.5, 700, 500},    {800, 600, 1.5, 1200, 900}, {800, 600, 1, 800, 600},
        {333, 333, 1.5, 499, 499}, {640, 0, 2, 1280, 500},     {-1, 480, 1, 700, 480},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebPageDialogSize(c.width, c.height, c.scale), wxSize(c.expectedWidth, c.expectedHeight))
            << c.width << "x" << c.height << " at " << c.scale;
}

// Stands in for the common dialogs' web-view dialog: a plain dialog that
// remembers the address it was given and reports its destruction.
class PageDialogs {
public:
    PageDialogs()
    {
        // Both functions capture this object, so the destructor replaces them with an empty maker.
        // The first creates the dialog and the second receives the address to load.
        SetWebPageDialogMaker({[this](wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                      const wxSize& size, long style) {
                                   auto* dialog = new wxDialog(parent, id, caption, pos, size, style);
                                   ++made;
                                   madeCaption = caption;
                                   madeStyle = style;
                                   dialog->Bind(wxEVT_DESTROY, [this, dialog](wxWindowDestroyEvent& event) {
                                       // Destroy events from child windows also arrive here and
                                       // must not be counted as the dialog's own.
                                       if (event.GetEventObject() == dialog)
                                           ++destroyed;
                                       event.Skip();
                                   });
                                   return dialog;
                               },
                               [this](wxDialog*, const wxString& url) { loaded = url; }});
    }
    ~PageDialogs() { SetWebPageDialogMaker({}); }
    int made = 0, destroyed = 0;
    wxString madeCaption, loaded;
    long madeStyle = 0;
};

// A screen of 144 dpi for one test.
class ScreenDpi {
public:
    // The scale is forgotten after every change of provider, on the way in and on the way out;
    // otherwise a value worked out earlier could outlast the provider it came from.
    explicit ScreenDpi(double dpi)
    {
        bv::SetDpiProvider([dpi] { return std::make_pair(dpi, dpi); });
        bv::ForgetDpiScale();
    }
    ~ScreenDpi()
    {
        bv::SetDpiProvider(nullptr);
        bv::ForgetDpiScale();
    }
};

TEST(WebPageGui, AModalPageIsScaledTitledAndDestroyedWhenClosed)
{
    // 144 dpi against the usual 96 is a scale of 1.5, so the requested 800 by 600 must show as
    // 1200 by 900.
    ScreenDpi screen(144);
    PageDialogs pages;
    wxSize shownSize;
    wxString shownTitle;
    int shownId = 0;
    // The driver has to exist before ShowWebPage, which blocks while the modal dialog is up. It
    // copies what it needs at that time, because the dialog is gone afterwards, and then closes
    // it.
    DialogDriver user([&](wxDialog* dialog) {
        shownSize = dialog->GetSize();
        shownTitle = dialog->GetTitle();
        shownId = dialog->GetId();
        dialog->Close();
    });
    EXPECT_TRUE(CBrenvik::GetInstance().ShowWebPage("about:blank", L"Getting Started", true, 800, 600));
    EXPECT_EQ(user.count, 1);
    EXPECT_EQ(pages.made, 1);
    EXPECT_EQ(pages.loaded, "about:blank");
    // The maker is given a placeholder caption; the real title is set on the finished dialog, as
    // the title seen by the driver shows.
    EXPECT_EQ(pages.madeCaption, "Dialog");
    EXPECT_TRUE(pages.madeStyle & wxRESIZE_BORDER);
    EXPECT_EQ(shownId, kWebPageDialogId);
    EXPECT_EQ(shownTitle, "Getting Started");
    EXPECT_EQ(shownSize, wxSize(1200, 900));
    // Pending deletions are carried out here, while the counters the destroy handler writes to are
    // still alive.
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(pages.destroyed, 1);
}

TEST(WebPageGui, AModelessPageIsDestroyedWhenTheUserClosesIt)
{
    PageDialogs pages;
    // Zero for both sizes asks for the default, which holds at any screen scale, so this test
    // needs no fixed dpi.
    EXPECT_TRUE(CBrenvik::GetInstance().ShowWebPage("about:blank", L"News", false, 0, 0));
    // ShowWebPage hands back no pointer, so the page is found by its fixed id. The same lookup at
    // the end shows that closing removed the window and did not merely hide it.
    wxWindow* page = wxWindow::FindWindowById(kWebPageDialogId);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsShown());
    EXPECT_EQ(page->GetSize(), wxSize(700, 500));
    EXPECT_EQ(pages.destroyed, 0);
    page->Close();
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(pages.destroyed, 1);
    EXPECT_EQ(wxWindow::FindWindowById(kWebPageDialogId), nullptr);
}

}  // namespace
