#pragma once
// The scale dialog: one factor per axis, linked while "Uniform" is checked.
// The caller reads scaleX, scaleY and scaleZ after ShowModal answered 1.

#include <wx/dialog.h>

class wxSizer;
class wxTextCtrl;

class CdlgScale : public wxDialog {
public:
    static constexpr int kAxisLabelId = 20003;  // shared by the three labels
    static constexpr int kXId = 20022;
    static constexpr int kYId = 20023;
    static constexpr int kZId = 20029;
    static constexpr int kUniformId = 20036;
    // What ShowModal answers after OK.
    static constexpr int kAccepted = 1;

    CdlgScale();
    explicit CdlgScale(wxWindow* parent);

    // The three factor fields (empty), "Uniform" (checked), OK and Cancel.
    // With setSizer the sizer becomes the dialog's, and with fit the dialog
    // takes its size hints from it.
    wxSizer* CreateControls(bool setSizer, bool fit);

    // The largest factor of each axis, at most kMaxScaleFactor: what keeps the
    // scaled model within a job's reach. A factor beyond it is refused by its
    // field, naming the field and its range, while the dialog stays open.
    void LimitFactors(double maxX, double maxY, double maxZ);

    void OnOK(wxCommandEvent& event);
    void OnUniform(wxCommandEvent& event);
    void OnTextX(wxCommandEvent& event);
    void OnTextY(wxCommandEvent& event);
    void OnTextZ(wxCommandEvent& event);

    double scaleX = 1.0;
    double scaleY = 1.0;
    double scaleZ = 1.0;
    bool uniform = true;

private:
    void BindValidators();
    void SetFactorValidators();
    // The factor field of that id, found by id and so asked its class first;
    // null when the control there is not a text field.
    wxTextCtrl* FactorField(int id) const;
    wxString FactorText(int id) const;
    void SetFactorText(int id, const wxString& text);
    // Copies the text of the field that changed into the two others.
    void CopyText(int from, int to1, int to2);
    bool TakeFactors();

    // False until the validators are bound and while a field's text is being
    // copied into the others, so that the copy does not copy back.
    bool copying = false;
    double maxFactors[3];
};
