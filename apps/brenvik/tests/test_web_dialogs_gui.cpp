// The HTML and web-page dialogs: links go to the browser only when they are
// web addresses, and a page ends its dialog by going to ".../close/".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/webview.h>

#include "AppFolders.h"
#include "LinkOpener.h"
#include "bv/str.h"
#include "dialog_driver.h"
#include "dlgHtml.h"
#include "dlgWebView.h"
#include "modal_hook.h"
#include "ui_actions.h"

namespace {

// Records what would have been opened in the browser; nothing is launched.
class RecordedLinks {
public:
    // The opener captures this object, so it must be removed again in the destructor before the
    // vector goes away. Returning true reports each address as opened.
    RecordedLinks()
    {
        SetLinkOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    ~RecordedLinks() { SetLinkOpener({}); }
    std::vector<std::string> opened;
};

// The first cell of the page that links to the address.
const wxHtmlCell* LinkCell(const wxHtmlCell* cell, const wxString& href)
{
    // Walks the siblings and descends into each one's children, depth first. Cells of zero width
    // are passed over because they offer no area to click, even when they carry the link.
    for (; cell; cell = cell->GetNext()) {
        if (const wxHtmlLinkInfo* link = cell->GetLink(); link && link->GetHref() == href && cell->GetWidth() > 0)
            return cell;
        if (const wxHtmlCell* found = LinkCell(cell->GetFirstChild(), href))
            return found;
    }
    return nullptr;
}

// ASSERT_NE returns only from this helper, so after a missing link the calling test carries on
// without a click having been made.
void ClickLink(wxHtmlWindow* html, const wxString& href)
{
    const wxHtmlCell* cell = LinkCell(html->GetInternalRepresentation(), href);
    ASSERT_NE(cell, nullptr) << href;
    // The cell's position is in page coordinates. Its middle is converted to window coordinates,
    // so the click still lands if the page is scrolled.
    const wxPoint at = cell->GetAbsPos() + wxPoint(cell->GetWidth() / 2, cell->GetHeight() / 2);
    ClickWindow(html, html->CalcScrolledPosition(at));
}

TEST(WebDialogsGui, HtmlLinksOpenInTheBrowserOnlyWhenTheyAreWebAddresses)
{
    // Declared before the dialog so that it is destroyed after it, and the recorder stays in place
    // for the dialog's whole life.
    RecordedLinks links;
    dlgHtml dialog(nullptr, 10026, "Check for Updates");
    auto* html = dynamic_cast<wxHtmlWindow*>(dialog.FindWindow(dlgHtml::kHtmlWindowId));
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(html->GetName(), "htmlWindow");
    // The large font makes each link a bigger target for the simulated click.
    dialog.SetPage("<p>Version 2.1 is out.</p>"
                   "<p><a href=\"https://example.org/download\"><font size=\"6\">Download now</font></a></p>"
                   "<p><a href=\"file:///etc/passwd\"><font size=\"6\">Local file</font></a></p>");
    const wxString page = html->ToText();
    EXPECT_TRUE(page.Contains("Version 2.1 is out."));
    dialog.Show();
    ASSERT_TRUE(WaitUntilShown(&dialog));
    ClickLink(html, "https://example.org/download");
    ASSERT_TRUE(WaitFor([&] { return !links.opened.empty(); }));
    // Waiting cannot prove that a click opened nothing, so the file link is clicked between two
    // web links. Once the second web address is recorded, the list must hold exactly those two; a
    // file address let through would show up in the comparison.
    ClickLink(html, "file:///etc/passwd");
    ClickLink(html, "https://example.org/download");
    ASSERT_TRUE(WaitFor([&] { return links.opened.size() == 2; }));
    EXPECT_EQ(links.opened, (std::vector<std::string>{"https://example.org/download", "https://example.org/download"}));
    // The dialog went nowhere.
    EXPECT_EQ(html->ToText(), page);
    // Text given to SetPage has no address of its own, so this stays empty unless a link made the
    // window load a page.
    EXPECT_TRUE(html->GetOpenedPage().empty());
}

TEST(WebDialogsGui, AModalHtmlDialogClosedFromItsFrameIsCancelled)
{
    dlgHtml dialog(nullptr, wxID_ANY, "Check for Updates");
    dialog.SetPage("<p>No update is available.</p>");
    // The driver acts while ShowModal is running, so it has to close the dialog or the call below
    // would not return.
    ModalRecorder::Get().drive = [](wxDialog* shown) {
        WaitUntilShown(shown);
        shown->Close();
    };
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    // Pins the number behind the name, so that a change in the value that callers receive is
    // noticed.
    EXPECT_EQ(wxID_CANCEL, 5101);
}

// A page of the program's own in its web folder, removed afterwards.
class OwnPage {
public:
    // The page is written under the application's own web folder because the dialog follows file
    // addresses only there. The stream is a temporary, so the file is flushed and closed before
    // the constructor returns.
    OwnPage(const std::string& name, const std::string& html)
        : path(std::filesystem::path(ToUtf8(GetAppDir())) / "web" / name)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << html;
    }
    ~OwnPage() { std::filesystem::remove(path); }
    wxString Url() const { return wxString::FromUTF8("file://" + path.string()); }

private:
    std::filesystem::path path;
};

const char* const kClosingPage =
    "<html><body><p>Closing</p><script>setTimeout(function() { window.location.href = 'close/'; }, 10);"
    "</script></body></html>";

// GTEST_SKIP returns from the enclosing function, so this has to be a macro used directly in the
// test body; in a helper function it would leave only the helper.
#define SKIP_WITHOUT_ENGINE(dialog)                                                                    \
    if (!(dialog).HasWebView())                                                                        \
    GTEST_SKIP() << "the browser engine (WebKitGTK) could not be started under this display"

TEST(WebDialogsGui, APageEndsAModalWebViewDialogWithOne)
{
    OwnPage page("test_close_modal.html", kClosingPage);
    dlgWebView dialog(nullptr, wxID_ANY, "Getting Started");
    SKIP_WITHOUT_ENGINE(dialog);
    EXPECT_EQ(dialog.FindWindow(dlgWebView::kWebViewId)->GetName(), "wxWebView");
    // The page is loaded from inside the modal loop, so its script's navigation is what ends the
    // dialog. The fallback ends it with wxID_CANCEL, which is not 1, so a hung engine fails the
    // test instead of blocking it.
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        if (auto* web = dynamic_cast<dlgWebView*>(shown))
            web->LoadURL(page.Url());
        // Only a hung engine gets here without the page's navigation.
        if (!WaitFor([&] { return !shown->IsModal(); }))
            shown->EndModal(wxID_CANCEL);
    };
    EXPECT_EQ(dialog.ShowModal(), 1);
}

TEST(WebDialogsGui, APageHidesAModelessWebViewDialogWithoutDestroyingIt)
{
    OwnPage page("test_close_modeless.html", kClosingPage);
    // Created on the heap because Destroy() deletes the dialog itself. That is also why the skip
    // below is written out: the dialog must be destroyed before the test returns.
    auto* dialog = new dlgWebView(nullptr, wxID_ANY, "News");
    if (!dialog->HasWebView()) {
        dialog->Destroy();
        GTEST_SKIP() << "the browser engine (WebKitGTK) could not be started under this display";
    }
    bool destroyed = false;
    dialog->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        // Destroy events of child windows travel up to the dialog too, so only the one sent by the
        // dialog itself counts.
        destroyed |= event.GetEventObject() == dialog;
        event.Skip();
    });
    dialog->Show();
    dialog->LoadURL(page.Url());
    EXPECT_TRUE(WaitFor([&] { return !dialog->IsShown(); }));
    // Deletion may be pending rather than immediate. Running the event loop first gives a wrongly
    // scheduled deletion the chance to happen before the flag is checked.
    PumpUntilIdleAndDeleted();
    EXPECT_FALSE(destroyed);
    dialog->Destroy();
    PumpUntilIdleAndDeleted();
    EXPECT_TRUE(destroyed);
}

// The navigation as the engine reports it; false when it was refused.
bool Navigate(wxWindow* view, const wxString& address, wxEventType type = wxEVT_WEBVIEW_NAVIGATING)
{
    wxWebViewEvent event(type, dlgWebView::kWebViewId, address, "");
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
    return event.IsAllowed();
}

TEST(WebDialogsGui, OnlyAnExactCloseEndsAndOnlyWebAndOwnPagesAreFollowed)
{
    RecordedLinks links;
    OwnPage page("test_own_page.html", "<p>own</p>");
    dlgWebView dialog(nullptr, wxID_ANY, "News");
    SKIP_WITHOUT_ENGINE(dialog);
    wxWindow* view = dialog.FindWindow(dlgWebView::kWebViewId);
    dialog.Show();
    const struct {
        wxString address;
        bool followed;
    } cases[] = {
        {"https://example.org/close", true},
        {"https://example.org/CLOSE/", true},
        {"https://example.org/close/?q=1", true},
        {"http://example.org/page", true},
        {"about:blank", true},
        {page.Url(), true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"brenvik-update://run", false},
        {"about:config", false},
    };
    // Followed or refused, none of these addresses may end the dialog, so it must still be shown
    // after each one. The near misses of "/close/" are treated as ordinary web addresses.
    for (const auto& c : cases) {
        EXPECT_EQ(Navigate(view, c.address), c.followed) << c.address;
        EXPECT_TRUE(dialog.IsShown()) << c.address;
    }
    // The close rule comes first: a refused address still ends the dialog.
    EXPECT_FALSE(Navigate(view, "javascript:x/close/"));
    EXPECT_FALSE(dialog.IsShown());

    // New windows go to the browser under the same rule, never into a second view.
    Navigate(view, "https://example.org/popup", wxEVT_WEBVIEW_NEWWINDOW);
    Navigate(view, "file:///etc/passwd", wxEVT_WEBVIEW_NEWWINDOW);
    Navigate(view, "javascript:alert(1)", wxEVT_WEBVIEW_NEWWINDOW);
    EXPECT_EQ(links.opened, std::vector<std::string>{"https://example.org/popup"});
}

}  // namespace
