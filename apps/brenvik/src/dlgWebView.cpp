/*
 * Hosts one embedded web view and filters where it may go. Each navigation passes through
 * OnNavigating, which closes the dialog on a close address and vetoes addresses the rules do not
 * allow, while new-window requests are handed to the link opener. InstallWebViewDialog registers
 * the dialog with code that knows it only as a wxDialog.
 */
#include "dlgWebView.h"

#include <filesystem>

#include <spdlog/spdlog.h>
#include <wx/webview.h>

#include "AppFolders.h"
#include "LinkOpener.h"
#include "WebAddressRules.h"
#include "WebPageDialog.h"
#include "bv/platform/BrowserEmulation.h"
#include "bv/platform/FsPath.h"
#include "bv/str.h"

namespace {
std::filesystem::path OwnPagesFolder() { return FsPath(GetAppDir()) / "web"; }
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(dlgWebView, wxDialog);

wxBEGIN_EVENT_TABLE(dlgWebView, wxDialog)
    EVT_WEBVIEW_NAVIGATING(dlgWebView::kWebViewId, dlgWebView::OnNavigating)
    EVT_WEBVIEW_NEWWINDOW(dlgWebView::kWebViewId, dlgWebView::OnNewWindow)
wxEND_EVENT_TABLE()

dlgWebView::dlgWebView() { SetBrowserEmulation(); }

dlgWebView::dlgWebView(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style)
{
    // Comes before CreateControls so that the setting is made before the view exists.
    SetBrowserEmulation();
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, wxWindow::FromDIP(size, parent), style, "dialog");
    CreateControls();
    Centre();
}

// No sizer is needed: wxWidgets stretches the single child of a top-level window over its client
// area.
void dlgWebView::CreateControls()
{
    // The empty page: nothing is fetched before the caller names its page.
    web = wxWebView::New(this, kWebViewId, "about:blank", wxDefaultPosition, wxSize(600, 500),
                         wxWebViewBackendDefault, 0, "wxWebView");
    if (!web)
        spdlog::error("The web view could not be created");
}

// Does nothing without a view, which is the case after the default constructor as well as after a
// failed creation.
void dlgWebView::LoadURL(const wxString& address)
{
    if (web)
        web->LoadURL(address);
}

void dlgWebView::OnNavigating(wxWebViewEvent& event)
{
    const std::string address = event.GetURL().utf8_string();
    // Ending the dialog does not end the handler: the close address still goes through the check
    // below, which decides whether it may load.
    if (IsCloseAddress(address)) {
        if (IsModal())
            EndModal(1);
        else
            Hide();
    }
    if (!IsAllowedNavigation(address, OwnPagesFolder())) {
        spdlog::warn("Web view: navigation refused: \"{}\"", address);
        event.Veto();
    }
}

// wxWebView opens nothing by itself for this event, so without the handler such links would seem
// dead.
void dlgWebView::OnNewWindow(wxWebViewEvent& event)
{
    // Never a second embedded view: the user's browser shows it, if it is a web page.
    OpenWebLink(event.GetURL().utf8_string());
}

void InstallWebViewDialog()
{
    // The loader casts back to dlgWebView and ignores a dialog of another kind.
    SetWebPageDialogMaker({[](wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                              const wxSize& size, long style) -> wxDialog* {
                               return new dlgWebView(parent, id, caption, pos, size, style);
                           },
                           [](wxDialog* dialog, const wxString& url) {
                               if (auto* page = dynamic_cast<dlgWebView*>(dialog))
                                   page->LoadURL(url);
                           }});
}
