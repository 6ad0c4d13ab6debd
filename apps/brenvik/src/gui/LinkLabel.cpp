#include "gui/LinkLabel.h"

#include <wx/hyperlink.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

void SetLinkLabel(wxHyperlinkCtrl* link, const wxString& text)
{
    link->SetLabel(wxControl::EscapeMnemonics(text));
#ifdef __WXGTK__
    // The native link button shows its label as plain text, yet the toolkit
    // doubles every underscore in it as if it were a mnemonic: give the text itself.
    gtk_button_set_label(GTK_BUTTON(link->GetHandle()), text.utf8_str());
#endif
}
