#pragma once
// The web-page dialog of the controller: its size, and the one place where the
// common dialogs' web-view dialog is made and loaded.

#include <functional>
#include <string>

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDialog;
class wxWindow;

constexpr int kWebPageDialogId = 10126;

// 700 by 500 unless a width or height is given; a given side is multiplied by
// the interface scale, the product truncated.
wxSize WebPageDialogSize(int width, int height, double scale);

struct WebPageDialogMaker {
    // A new web-view dialog (a top-level window the caller destroys).
    std::function<wxDialog*(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style)>
        make;
    std::function<void(wxDialog* dialog, const wxString& url)> load;
};
// The common dialogs install their web-view dialog here; an empty maker removes it.
void SetWebPageDialogMaker(WebPageDialogMaker maker);
const WebPageDialogMaker& GetWebPageDialogMaker();
