#pragma once
// The building blocks both quick-flip pages are laid out from: a titled group,
// a labelled length field on a two-column grid, a picture, and the units
// caption above the OK and Cancel row.

#include <wx/defs.h>
#include <wx/string.h>

class wxSizer;
class wxStaticBitmap;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

// A horizontal group stacked into `top`; its controls are children of its box.
wxStaticBoxSizer* AddFlipGroup(wxWindow* parent, wxSizer* top, const wxString& title);
// The label, then the field with that window id.
wxTextCtrl* AddFlipField(wxWindow* parent, wxSizer* grid, const wxString& label, wxWindowID id, long style = 0);
// An empty picture the page fills when it runs.
wxStaticBitmap* AddFlipPicture(wxWindow* parent, wxSizer* sizer);
// The units caption and the centred OK and Cancel buttons; answers the caption.
wxStaticText* AddFlipUnitsAndButtons(wxWindow* parent, wxSizer* top);
