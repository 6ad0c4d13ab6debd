/*
 * Puts an HTML renderer into a fitted dialog, loads the text given to SetPage, and sends clicked
 * links to OpenWebLink by way of the event table.
 */
#include "dlgHtml.h"

#include <wx/html/htmlwin.h>
#include <wx/sizer.h>

#include "LinkOpener.h"

wxIMPLEMENT_DYNAMIC_CLASS(dlgHtml, wxDialog);

wxBEGIN_EVENT_TABLE(dlgHtml, wxDialog)
    EVT_HTML_LINK_CLICKED(dlgHtml::kHtmlWindowId, dlgHtml::OnLinkClicked)
wxEND_EVENT_TABLE()

dlgHtml::dlgHtml(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                 long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // The static FromDIP scales the size by the parent's display, as this window does not exist
    // yet.
    wxDialog::Create(parent, id, caption, pos, wxWindow::FromDIP(size, parent), style, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre();
}

void dlgHtml::CreateControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    html = new wxHtmlWindow(this, kHtmlWindowId, wxDefaultPosition, FromDIP(wxSize(300, 300)),
                            wxHW_SCROLLBAR_AUTO | wxHSCROLL | wxVSCROLL, "htmlWindow");
    sizer->Add(html, 0, wxEXPAND | wxALL, FromDIP(5));
}

// Needs the long constructor: after the default one html is still null.
void dlgHtml::SetPage(const wxString& text) { html->SetPage(text); }

void dlgHtml::OnLinkClicked(wxHtmlLinkEvent& event)
{
    // Not skipped: the page never follows a link itself.
    OpenWebLink(event.GetLinkInfo().GetHref().utf8_string());
}
