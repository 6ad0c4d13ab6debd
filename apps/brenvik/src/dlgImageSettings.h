/*
 * Declares a dialog that keeps its settings in the logic member: the setters fill it, ShowModal
 * lets the user work on them, and the getters read the result from the same place. The class is
 * also the view through which that logic reaches the controls. The order is therefore construct,
 * Create (the long constructor does it), set, ShowModal, get.
 */
#pragma once
// The modal dialog in which the user sizes a relief made from a picture: X, Y
// and Z, the resolution, whether the picture may be resampled and which grey is
// high. The coupling of the fields is ImageSettingsLogic's; this class is its
// controls. GUI thread only.

#include <wx/dialog.h>

#include "ImageSettingsLogic.h"

class wxCheckBox;
class wxRadioButton;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

// The view is inherited privately, so outside code cannot use the dialog as an ImageSettingsView;
// the class itself passes that side of it to logic.
class CdlgImageSettings : public wxDialog, private ImageSettingsView {
public:
    static constexpr wxWindowID kDialogId = 10038;
    // Of these ids the event table uses only X, Y and density. The Z size, the tick box and the
    // radio buttons have no handler; their state is read when the logic asks for it.
    static constexpr wxWindowID kXSizeId = 10053;
    static constexpr wxWindowID kYSizeId = 10054;
    static constexpr wxWindowID kZSizeId = 10055;
    static constexpr wxWindowID kDensityId = 10036;
    static constexpr wxWindowID kAllowResizeId = 10056;
    static constexpr wxWindowID kBlackLowId = 10057;
    static constexpr wxWindowID kBlackHighId = 10058;

    CdlgImageSettings();
    CdlgImageSettings(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    // These setters store a value and touch no control, so they belong before ShowModal.
    void SetPixelWidth(int pixels) { logic.pixelWidth = pixels; }
    void SetPixelHeight(int pixels) { logic.pixelHeight = pixels; }
    void SetXSize(double mm) { logic.xSize = mm; }
    void SetYSize(double mm) { logic.ySize = mm; }
    void SetZSize(double mm) { logic.zSize = mm; }
    void SetPixelsPerMM(double value) { logic.pixelsPerMM = value; }
    void SetAllowResize(bool on) { logic.allowResize = on; }
    void SetBlackIsLow(bool low) { logic.blackIsLow = low; }
    void SetMetric(bool mm) { logic.metric = mm; }

    // Cancel without showing anything for a picture without pixels.
    int ShowModal() override;

    double GetXSize() const { return logic.xSize; }
    double GetYSize() const { return logic.ySize; }
    double GetZSize() const { return logic.zSize; }
    double GetPixelsPerMM() const { return logic.pixelsPerMM; }
    bool GetAllowResize() const { return logic.allowResize; }
    bool GetBlackIsLow() const { return logic.blackIsLow; }

    void OnXSize(wxCommandEvent& event);
    void OnYSize(wxCommandEvent& event);
    void OnResolution(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnOK(wxCommandEvent& event);

private:
    void CreateControls();

    // ImageSettingsView
    std::wstring GetFieldText(ImageField field) override;
    void SetFieldText(ImageField field, const std::wstring& text) override;
    bool IsResizeTicked() override;
    void SetResizeTicked(bool ticked) override;
    bool IsBlackLowSelected() override;
    void SelectBlackLow(bool blackLow) override;
    void SetUnitLabels(const std::wstring& units, const std::wstring& density) override;
    void ShowRefusal(const std::wstring& message) override;
    bool AskToContinue(const std::wstring& message) override;
    wxTextCtrl* Field(ImageField field) const;

    // Null until CreateControls runs. The dialog's window hierarchy owns the controls, so nothing
    // here deletes them.
    wxStaticBoxSizer* sizeSizer = nullptr;
    wxTextCtrl* xSizeText = nullptr;
    wxTextCtrl* ySizeText = nullptr;
    wxTextCtrl* zSizeText = nullptr;
    wxStaticText* densityLabel = nullptr;
    wxTextCtrl* densityText = nullptr;
    wxStaticText* unitsLabel = nullptr;
    wxCheckBox* allowResizeCheck = nullptr;
    wxRadioButton* blackLowRadio = nullptr;
    wxRadioButton* blackHighRadio = nullptr;
    // Bound to this dialog for life. While it is being constructed the controls do not exist yet,
    // so its constructor must not call the view.
    ImageSettingsLogic logic{*this};

    wxDECLARE_DYNAMIC_CLASS(CdlgImageSettings);
    wxDECLARE_EVENT_TABLE();
};
