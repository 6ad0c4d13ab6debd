#pragma once
// The tool library's editor of one cutter, laid out by the dialog resource
// "ID_EDIT_TOOL_DIALOG". Inside it every length is millimetres and every rate
// millimetres per minute; the fields show them in the unit of the units choice,
// which becomes the tool's unit when the user confirms. GUI thread only.

#include <memory>
#include <string>

#include <wx/dialog.h>

class CTool;
class wxCheckBox;
class wxChoice;
class wxStaticBitmap;
class wxTextCtrl;

class EditToolDialog : public wxDialog {
public:
    // The four kinds of the type choice, in its order.
    enum ToolType { kFlat = 0, kBall = 1, kTaperedFlat = 2, kTaperedBall = 3 };
    // Flute counts the flute choice offers: item i is i + 1 flutes.
    static constexpr int kMaxFlutes = 12;

    // True when the user confirmed and the tool was changed; false for an empty
    // tool, a cancel, or a resource that cannot be loaded.
    static bool EditTool(std::shared_ptr<CTool> tool, wxWindow* parent);

    explicit EditToolDialog(wxWindow* parent);
    bool IsLoaded() const { return loaded; }

    void LoadFromTool(const CTool& tool);
    // The unit first, so every later value lands in the unit chosen.
    void StoreToTool(CTool& tool) const;

    // Shows the dialog modally; true when it ended with OK.
    bool Run();
    // Derives the type from the fields and shows everything.
    void PrepareControls();

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override { return TransferDataFromWindow(true); }
    // Reads every control; with validate, runs the range checks in order.
    bool TransferDataFromWindow(bool validate);
    bool ReadAndCheck() { return TransferDataFromWindow(true); }

    void SetToolImage(int type);
    void EnableFeedFields(bool automatic);

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnUnitsChanged(wxCommandEvent& event);
    void OnToolTypeChanged(wxCommandEvent& event);
    void OnAutoSpeedsFeeds(wxCommandEvent& event);

private:
    bool LoadControls(wxWindow* parent);
    bool CheckRanges();
    static int TypeOf(double cornerRadius, double diameter, double taperAngle);

    std::wstring description;
    wxTextCtrl* idDescription = nullptr;
    wxTextCtrl* idToolNumber = nullptr;
    wxTextCtrl* idOverallLength = nullptr;
    wxTextCtrl* idShaftDiameter = nullptr;
    wxTextCtrl* idFluteDiameter = nullptr;
    wxTextCtrl* idFluteLength = nullptr;
    wxTextCtrl* idCornerRadius = nullptr;
    wxTextCtrl* idTaperAngle = nullptr;
    wxChoice* idNumFlutes = nullptr;
    wxTextCtrl* idFeedrate = nullptr;
    wxTextCtrl* idPlungerate = nullptr;
    wxTextCtrl* idRPM = nullptr;
    wxTextCtrl* idStepover = nullptr;
    wxTextCtrl* idStepdown = nullptr;
    wxCheckBox* idAutoSpeedsFeeds = nullptr;
    wxChoice* idUnits = nullptr;
    wxChoice* idToolType = nullptr;
    wxStaticBitmap* idToolImage = nullptr;

    int toolNumber = 1;
    double overallLength = 0;
    double shaftDiameter = 0;
    double fluteDiameter = 0;
    double fluteLength = 0;
    double cornerRadius = 0;
    double taperAngle = 0;
    int flutesIndex = 1;
    double feedrate = 0;
    double plungerate = 0;
    int rpm = 0;
    double stepover = 0;
    double stepdown = 0;
    bool automaticSpeedsFeeds = false;
    int toolType = kFlat;
    bool displayMM = true;
    bool loaded = false;
};
