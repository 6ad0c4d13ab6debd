// This test program is linked without the toolkit's web view: the browser
// engine's libraries would make every one of its test processes start far
// slower. The registrations install no web-view dialog here; a test that still
// asks for one fails, since it belongs in brenvik_app_web_tests, which is
// linked with the real dialog as the program is.

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include "WebPageDialog.h"
#include "dlgWebView.h"

void InstallWebViewDialog()
{
    SetWebPageDialogMaker({[](wxWindow*, wxWindowID, const wxString&, const wxPoint&, const wxSize&,
                              long) -> wxDialog* {
                               ADD_FAILURE() << "the web-view dialog is not linked into this test program; "
                                                "its tests go into brenvik_app_web_tests";
                               return nullptr;
                           },
                           {}});
}
