#include "gui/EscapeCloses.h"

#include <wx/dialog.h>

void MakeEscapeClose(wxDialog* dialog)
{
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE) {
            event.Skip();
            return;
        }
        dialog->Close();
    });
}
