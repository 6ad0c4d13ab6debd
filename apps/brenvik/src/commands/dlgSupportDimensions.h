#pragma once
// The two small dialogs of placing holding supports on a model: the size and
// height position of the supports, asked before placing starts, and the
// modeless panel that stays up while the user clicks supports into the view.

#include <wx/dialog.h>

#include "bv/dimension.h"

class wxRadioButton;
class wxTextCtrl;
class wxUpdateUIEvent;

// Where a support sits on the model's height.
enum SupportAlignment { kSupportTop = 0, kSupportMiddle = 1, kSupportBottom = 2, kSupportOther = 3 };

// A stored alignment held to the four choices.
int ClampSupportAlignment(int stored);

// The z of a support's centre: its top at the model's top, the model's middle,
// its bottom at the model's bottom, or the given z. The hair of 1e-8 in keeps a
// support at the top or bottom from meeting the model's face exactly.
Dimension SupportPositionZ(int alignment, const Dimension& geometryTop, const Dimension& geometryBottom,
                           const Dimension& height, const Dimension& z);

class CdlgAddSupports : public wxDialog {
public:
    static constexpr int kDoneId = 10017;

    CdlgAddSupports();
    CdlgAddSupports(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                    const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

private:
    void CreateControls();
    void OnDone(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CdlgAddSupports);
};

class CdlgSupportDimensions : public wxDialog {
public:
    static constexpr int kHeightId = 10019;
    static constexpr int kWidthId = 10020;
    static constexpr int kTopId = 10136;
    static constexpr int kMiddleId = 10137;
    static constexpr int kBottomId = 10138;
    static constexpr int kOtherId = 10139;
    static constexpr int kOtherTextId = 10133;

    CdlgSupportDimensions();
    CdlgSupportDimensions(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    // Shows the dialog over the given lengths; on OK (5100) they take the
    // dialog's values and the chosen alignment is remembered. Any other result
    // leaves them and the remembered alignment as they were.
    int Edit(Dimension& width, Dimension& height, Dimension& z, const Dimension& geometryTop,
             const Dimension& geometryBottom);
    Dimension GetPositionZ(int position) const;
    int GetAlignment() const { return alignment; }

    wxRadioButton* topRadio = nullptr;
    wxRadioButton* middleRadio = nullptr;
    wxRadioButton* bottomRadio = nullptr;
    wxRadioButton* otherRadio = nullptr;
    wxTextCtrl* otherText = nullptr;

    Dimension height;
    Dimension width;
    Dimension z;
    Dimension geometryTop;
    Dimension geometryBottom;
    int alignment = kSupportMiddle;

private:
    void CreateControls();
    void ShowPosition(int position);
    void OnTopOfGeometry(wxCommandEvent& event);
    void OnMiddleOfGeometry(wxCommandEvent& event);
    void OnBottomOfGeometry(wxCommandEvent& event);
    void OnOther(wxCommandEvent& event);
    void OnUpdateOtherText(wxUpdateUIEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CdlgSupportDimensions);
};
