#pragma once
// "Set Retract Height": one length above program zero, typed in any unit and
// handed back in the unit it was given in. GUI thread only.

#include <wx/dialog.h>

#include "bv/dimension.h"

class CdlgRetractHeight : public wxDialog {
public:
    CdlgRetractHeight(wxWindow* parent, const Dimension& retractHeight);

    // After OK: the entered height, in the unit it was given in.
    const Dimension& GetRetractHeight() const { return height; }

    void OnOK(wxCommandEvent& event);

private:
    void CreateControls();

    Dimension height;
    int unit = 0;

    wxDECLARE_EVENT_TABLE();
};
