#pragma once
// "Set Retract Height": the height above the stock top that the tool lifts to
// between cuts, typed with or without a unit; only a length above zero passes.

#include <wx/dialog.h>

#include "bv/dimension.h"

class CdlgRetractHeight2 : public wxDialog {
public:
    CdlgRetractHeight2() = default;
    CdlgRetractHeight2(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    // Shows the height (in its own unit); the dialog's result.
    int ShowForHeight(const Dimension& height);
    // After OK: the entered height, in the unit it was typed in (a bare number: the unit shown).
    const Dimension& GetHeight() const { return height; }

private:
    void CreateControls();

    Dimension height;

    wxDECLARE_DYNAMIC_CLASS(CdlgRetractHeight2);
};
