#pragma once
// Asks for the height tolerance of an adaptive relief mesh, between two limits
// the caller gives each time, and whether to preview or to save it. The dialog
// is shown without a modal loop and hides itself with a return code once the
// user decides; the caller polls its shown state. GUI thread only.

#include <wx/dialog.h>

#include "bv/dimension.h"

class wxButton;
class wxTextCtrl;

class dlgTriangulate : public wxDialog {
public:
    static constexpr wxWindowID kDialogId = 10058;
    static constexpr wxWindowID kToleranceId = 10059;
    static constexpr wxWindowID kPreviewId = 10063;

    dlgTriangulate() = default;
    // The size is in device-independent pixels.
    dlgTriangulate(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxSize(400, 300), long style = wxDEFAULT_DIALOG_STYLE);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    // Shows the dialog, modeless, with `value` in the field; limits inclusive.
    bool ShowWithLimits(Dimension minimum, Dimension maximum, Dimension value);
    Dimension GetTolerance() const { return tolerance; }

    void OnText(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    void CreateControls();
    // Validates the field against the limits and hides with `code` when it passes.
    void Decide(int code);
    void RefuseOutOfRange(const char* text, const Dimension& limit);

    wxTextCtrl* toleranceText = nullptr;
    wxButton* previewButton = nullptr;
    Dimension tolerance;
    Dimension minTolerance;
    Dimension maxTolerance;

    wxDECLARE_DYNAMIC_CLASS(dlgTriangulate);
    wxDECLARE_EVENT_TABLE();
};
