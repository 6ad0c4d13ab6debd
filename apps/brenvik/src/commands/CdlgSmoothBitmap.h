#pragma once
// The smoothness dialog of relief smoothing: a slider from 1 to 100 with its
// value beside it. The relief library reaches it through its
// editSmoothLevel hook, which InstallSmoothLevelEditor sets at start-up.

#include <wx/dialog.h>

class wxSlider;
class wxStaticText;
class wxUpdateUIEvent;

class CdlgSmoothBitmap : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(CdlgSmoothBitmap);

public:
    static constexpr int ID_SLIDER = 10000;
    static constexpr int ID_DIALOG = 10041;

    CdlgSmoothBitmap() = default;
    CdlgSmoothBitmap(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    void SetLevel(int value) { level = value; }
    int GetLevel() const { return level; }
    void OnUpdateUI(wxUpdateUIEvent& event);

    wxSlider* levelSlider = nullptr;
    wxStaticText* levelLabel = nullptr;

private:
    int level = 0;
};

// Makes the dialog the relief library's smoothness editor.
void InstallSmoothLevelEditor();
