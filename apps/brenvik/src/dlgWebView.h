#pragma once
// Shows a web page in the system's browser engine. A page ends the dialog by
// navigating to an address ending in "/close/": a modal run returns 1, a
// modeless dialog hides (its creator destroys it). The view follows only web
// addresses, the program's own pages and the empty page; requests for a new
// window go to the user's browser under the same rule. GUI thread only.

#include <wx/dialog.h>

class wxWebView;
class wxWebViewEvent;

class dlgWebView : public wxDialog {
public:
    static constexpr wxWindowID kWebViewId = 10181;

    dlgWebView();
    // The size is in device-independent pixels.
    dlgWebView(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxSize(700, 500), long style = wxDEFAULT_DIALOG_STYLE);

    void LoadURL(const wxString& address);
    // False when the browser engine could not be started.
    bool HasWebView() const { return web != nullptr; }

    void OnNavigating(wxWebViewEvent& event);
    void OnNewWindow(wxWebViewEvent& event);

private:
    void CreateControls();

    wxWebView* web = nullptr;

    wxDECLARE_DYNAMIC_CLASS(dlgWebView);
    wxDECLARE_EVENT_TABLE();
};

// Makes the controller's web-page dialog a dlgWebView.
void InstallWebViewDialog();
