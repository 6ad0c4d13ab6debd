#pragma once
// "Program Zero": the height from three buttons (top, middle, bottom of the
// stock) or typed, the place in the plane from nine marks over a picture of
// the stock's top face or typed. It reads the job but never changes it; after
// OK the caller takes the point (millimetres) and one anchor code per axis.

#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include "ProgramZeroPositions.h"
#include "bv/dimension.h"

class CJob;
class wxBitmapButton;
class wxBoxSizer;
class wxPanel;
class wxTextCtrl;

enum {
    ID_PROGRAM_ZERO_DIALOG = 10088,
    ID_ZERO_Z_FIELD = 10003,
    ID_ZERO_X_FIELD = 10013,
    ID_ZERO_Y_FIELD = 10014,
    ID_ZERO_GEOMETRY = 10015,
    ID_ZERO_TOP = 10178,
    ID_ZERO_MIDDLE = 10179,
    ID_ZERO_BOTTOM = 10180,
    ID_ZERO_XY_PANEL = 10190,
};

class CdlgProgramZero3A : public wxDialog {
public:
    CdlgProgramZero3A();
    CdlgProgramZero3A(wxWindow* parent, int id, const wxString& caption, const wxPoint& position,
                      const wxSize& size, long style);
    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& position, const wxSize& size,
                long style);

    void SetStockBox(const Point& minimum, const Point& maximum, int documentUnit, bool displayMM);
    // Shows the job's zero and anchors.
    int ShowModal(std::shared_ptr<CJob> job);
    // The same from a zero in millimetres and its codes.
    int ShowModalFor(const Point& zeroMM, const int anchors[3]);
    Point GetZeroPoint() const;
    void GetAnchors(int& x, int& y, int& z) const;

    // For tests and the paint handler.
    const std::vector<XYPosition>& GetXYPositions() const { return positions; }
    wxBitmapButton* GetZButton(int code) const;
    wxPanel* GetXYPanel() const { return panel; }
    void SelectXYPosition(int index);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnTopOfStock(wxCommandEvent& event);
    void OnMiddleOfStock(wxCommandEvent& event);
    void OnBottomOfStock(wxCommandEvent& event);
    void OnSetToGeometryZero(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnPanelPaint(wxPaintEvent& event);
    void OnPanelLeftDown(wxMouseEvent& event);
    void OnXYKeyDown(wxKeyEvent& event);
    void OnZKeyDown(wxKeyEvent& event);

private:
    void Init();
    void CreateControls();
    void ResetZButtons();
    void ClearXYMarks();
    void SetZFrom(int code, wxBitmapButton* button);
    // Writes only these fields, so text typed into the others stays as typed.
    void ShowFields(std::initializer_list<wxTextCtrl*> fields);
    void RefreshPanel();

    wxBitmapButton* topButton = nullptr;
    wxBitmapButton* middleButton = nullptr;
    wxBitmapButton* bottomButton = nullptr;
    wxTextCtrl* zField = nullptr;
    wxBoxSizer* xyColumn = nullptr;
    wxPanel* panel = nullptr;
    wxTextCtrl* xField = nullptr;
    wxTextCtrl* yField = nullptr;

    Dimension x, y, z;
    std::vector<XYPosition> positions;
    wxImage picture, unmarked, marked;
    int displayUnit = 1;
    Dimension maxX, maxY, maxZ, minX, minY, minZ;
    wxColour defaultColour;
    int anchorX = kZeroExplicit;
    int anchorY = kZeroExplicit;
    int anchorZ = kZeroExplicit;
    bool initialised = false;

    wxDECLARE_DYNAMIC_CLASS(CdlgProgramZero3A);
    wxDECLARE_EVENT_TABLE();
};

bool RunRealProgramZeroDialog(ProgramZeroValues& values);
