#pragma once
// Shows an HTML text with the toolkit's own renderer. Web links on the page
// open in the user's browser, never inside the dialog; other links are
// ignored. No buttons: the close box ends it. GUI thread only.

#include <wx/dialog.h>

class wxHtmlLinkEvent;
class wxHtmlWindow;

class dlgHtml : public wxDialog {
public:
    static constexpr wxWindowID kHtmlWindowId = 10081;

    dlgHtml() = default;
    // The size is in device-independent pixels.
    dlgHtml(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxSize(400, 300), long style = wxDEFAULT_DIALOG_STYLE);

    void SetPage(const wxString& html);

    void OnLinkClicked(wxHtmlLinkEvent& event);

private:
    void CreateControls();

    wxHtmlWindow* html = nullptr;

    wxDECLARE_DYNAMIC_CLASS(dlgHtml);
    wxDECLARE_EVENT_TABLE();
};
