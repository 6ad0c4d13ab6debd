#pragma once
// The small modeless dialog of the arrange command: flip the selected objects,
// set them on the stock floor or under its top, and finish. The command does
// the work through dlgArrangeTarget.

#include <wx/dialog.h>

class wxChoice;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

class dlgArrangeTarget {
public:
    virtual ~dlgArrangeTarget() = default;
    virtual void FlipSelected() = 0;
    // offset in millimetres.
    virtual void AlignZ(bool toStockBottom, double offset) = 0;
    // Accepts the placements.
    virtual void Done() = 0;
    // Throws the placements away; Escape in the dialog means the same as in the view.
    virtual void Cancel() = 0;
};

class dlgArrange : public wxDialog {
public:
    static constexpr int ID_DONE = 10002;
    static constexpr int ID_ALIGN = 10003;
    static constexpr int ID_OFFSET = 10004;
    static constexpr int ID_ALIGN_TO = 10005;
    static constexpr int ID_FLIP = 10009;

    dlgArrange() = default;
    dlgArrange(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
               long style);

    void SetTarget(dlgArrangeTarget* t) { target = t; }
    // Both groups are usable only with something selected.
    void EnableGroups(int count);
    void OnAlign();

    // The alignment last used in this process: choice index and offset in millimetres.
    static int GetLastAlignChoice();
    static double GetLastAlignOffset();
    static void ForgetLastAlignment();

    wxStaticBox* transformBox = nullptr;
    wxStaticBox* alignBox = nullptr;
    wxChoice* alignTo = nullptr;
    wxTextCtrl* offsetText = nullptr;
    wxStaticText* unitLabel = nullptr;

private:
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();
    void OnCharHook(wxKeyEvent& event);

    dlgArrangeTarget* target = nullptr;

    wxDECLARE_DYNAMIC_CLASS(dlgArrange);
};
