#pragma once
// The first page of the quick-flip set-up: the model's size (read-only) and the
// size of the block of stock, each in the interface unit. Built in code.

#include <wx/dialog.h>

#include "FlipPageValues.h"

class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

class dlgFlipStock : public wxDialog, public FlipStockValues {
public:
    dlgFlipStock() { Init(); }
    dlgFlipStock(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxSize(400, 300),
                 long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    // True when closed with OK.
    bool Run();
    void UpdateControls();
    // The stock fields into stockSize; with validate, the first length out of
    // range is reported and focused and the answer is false.
    bool ReadControls(bool validate);

private:
    void Init();
    void CreateControls();
    void BindEvents();
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* geometryWidth = nullptr;
    wxTextCtrl* geometryHeight = nullptr;
    wxTextCtrl* geometryThickness = nullptr;
    wxStaticBitmap* stockPicture = nullptr;
    wxTextCtrl* stockWidth = nullptr;
    wxTextCtrl* stockHeight = nullptr;
    wxTextCtrl* stockThickness = nullptr;
    wxStaticText* unitsCaption = nullptr;

    wxDECLARE_DYNAMIC_CLASS(dlgFlipStock);
};
