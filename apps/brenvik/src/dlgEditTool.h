#pragma once
// The tool editor built in code: geometry, number, spindle speed and default
// feeds of one cutter, every length switchable between inches and millimetres,
// the shaft and flute length kept consistent with the taper while the user
// types, the tool checked against the current machine on OK, and the cutter
// data of the feeds-and-speeds calculator taken over from the clipboard.
// GUI thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "bv/dimension.h"

class CTool;
class wxButton;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

class CdlgEditTool : public wxDialog {
public:
    enum ToolTypeCode { kEndMill = 0, kBullMill = 1, kBallMill = 2 };
    // How often the Paste Tool button looks at the clipboard: each look is a
    // round trip to the display server, so not on every idle event.
    static constexpr int kClipboardPollMs = 500;

    CdlgEditTool();
    CdlgEditTool(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxSize(400, 300), long style = wxDEFAULT_DIALOG_STYLE);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = wxDEFAULT_DIALOG_STYLE);

    // Shows the tool; true, with the tool rewritten, when the user confirmed.
    bool Edit(std::shared_ptr<CTool> tool, bool clearValues);

    void LoadTool(const CTool& tool, bool clearValues);
    void StoreTool(CTool& tool) const;

    void SelectEndMill();
    void SelectBullMill();
    void SelectBallMill();
    void UseUnit(int unit);

    void ApplyTaperAngleRule();
    void ApplyFluteLengthRule();
    void ApplyShaftDiameterRule();

    // Shows or hides the Paste Tool button by what the clipboard holds now.
    void UpdatePasteButton();

    void OnClipboardTimer(wxTimerEvent& event);
    void OnBall(wxCommandEvent& event);
    void OnEndmill(wxCommandEvent& event);
    void OnBullmill(wxCommandEvent& event);
    void OnUseInch(wxCommandEvent& event);
    void OnUseMM(wxCommandEvent& event);
    void OnPasteTool(wxCommandEvent& event);
    void OnShaftDiameterUpdate(wxUpdateUIEvent& event);
    void OnFluteLengthUpdate(wxUpdateUIEvent& event);
    void OnTaperAngleUpdate(wxUpdateUIEvent& event);
    void OnOK(wxCommandEvent& event);

    int GetToolTypeCode() const { return toolType; }

    // Each field read, and written, on its own: a field whose text does not
    // read keeps its text and its value, stops no other field's transfer, and
    // is not written over by the values the rules and the unit switch put
    // back (until it reads again). False when any field did not read.
    bool TransferDataFromWindow() override;
    bool TransferDataToWindow() override;

private:
    void CreateControls();
    void ShowPicture(const char* name, const wxString& typeName);
    // Focus and select the field after an error box.
    void SendBackTo(wxTextCtrl* field);
    // Runs the rule when the field has just lost the focus.
    template <class Rule>
    void FollowFocus(wxTextCtrl* field, bool& hadFocus, Rule rule);
    // The rates' and depth's fields held to the range the tool's automatic
    // flag gives them, as their refusal of text that is no number names it.
    void HoldCuttingFields();
    // False once the first cutting value beyond what the tool library keeps
    // has been refused in its field, as the library's editor refuses it.
    bool HeldValuesInRange();
    // False once a shape that is none a job keeps (a corner past the cutter's
    // radius, flutes longer than the tool) has been refused in its field.
    bool ShapeInRange();
    // The flank radius at that height, in the flute diameter's unit.
    double FlankRadiusAt(double height) const;
    // The height at which the flank reaches that radius.
    double FlankHeightAt(double flankRadius) const;

    Dimension overallLength, shaftDiameter, fluteDiameter, fluteLength, cornerRadius;
    double taperAngle = 0;
    int spindleSpeed = 0;
    Dimension feedrate, plungerate, stepover, depthPerPass;
    // The tool's own flag, which this editor neither shows nor changes: it
    // says which range the cutting data are held to.
    bool automatic = true;

    int toolNumber = 0;
    int toolType = kEndMill;
    bool taperHadFocus = false;
    bool fluteLengthHadFocus = false;
    bool shaftHadFocus = false;
    bool polling = false;

    wxStaticBitmap* picture = nullptr;
    wxStaticText* typeName = nullptr;
    wxButton* pasteButton = nullptr;
    wxStaticText* cornerRadiusLabel = nullptr;
    wxTextCtrl* cornerRadiusField = nullptr;
    wxTextCtrl* overallLengthField = nullptr;
    wxTextCtrl* shaftDiameterField = nullptr;
    wxTextCtrl* fluteDiameterField = nullptr;
    wxTextCtrl* fluteLengthField = nullptr;
    wxTextCtrl* taperAngleField = nullptr;
    wxTextCtrl* spindleSpeedField = nullptr;
    wxTextCtrl* feedrateField = nullptr;
    wxTextCtrl* plungerateField = nullptr;
    wxTextCtrl* depthPerPassField = nullptr;
    wxTimer clipboardTimer;
    std::vector<wxTextCtrl*> fields;      // every text field, in the dialog's order
    std::set<const wxTextCtrl*> unread;  // those whose text did not read at the last transfer

    wxDECLARE_DYNAMIC_CLASS(CdlgEditTool);
    wxDECLARE_EVENT_TABLE();
};
