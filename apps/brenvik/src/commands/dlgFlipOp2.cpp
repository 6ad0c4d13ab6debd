/*
 * Builds a modal page of three boxed groups, each with a picture, and moves values between its
 * fields and the members inherited from FlipOpValues. The caller fills those members, calls Run
 * and reads them back once it returns true. UpdateControls writes members to controls and
 * ReadControls goes the other way, with displayMM deciding the unit of both. Picking a tool runs
 * the two in turn so that typed text survives, while OK closes the page only when the validating
 * read succeeds.
 */
#include "dlgFlipOp2.h"

#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Brenvik.h"
#include "FlipPageLayout.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Tool.h"
#include "gui/BitmapFromResource.h"
#include "gui/FormFields.h"
#include "gui/RangeChecks.h"
#include "../TrText.h"

namespace {

// An enable box on the grid, beside a small spacer.
wxCheckBox* AddEnableBox(wxWindow* parent, wxSizer* grid, wxWindowID id)
{
    auto* box = new wxCheckBox(parent, id, _("Enable"));
    box->SetValue(false);
    grid->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The spacer fills the second column of the two-column grid, so the tool row after it starts
    // at the left again.
    grid->Add(5, 5);
    return box;
}

// The tool button, then the text naming the tool.
wxStaticText* AddToolRow(wxWindow* parent, wxSizer* grid, wxWindowID id, wxWindow*& button)
{
    button = new wxButton(parent, id, _("Select Tool"));
    grid->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* text = new wxStaticText(parent, wxID_STATIC, _("No Tool Selected"));
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return text;
}

void ShowToolLabel(wxStaticText* text, const std::shared_ptr<CTool>& tool)
{
    SetLabelText(text, tool ? tool->GetLabel() : Tr("No Tool Selected"));
}

}  // namespace

// Creating the class by name goes through the default constructor, which only runs Init. Create
// must follow before the controls are used, as their pointers are null until then.
wxIMPLEMENT_DYNAMIC_CLASS(dlgFlipOp2, wxDialog);

dlgFlipOp2::dlgFlipOp2(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

dlgFlipOp2::~dlgFlipOp2()
{
    faceTool.reset();
    edgeTool.reset();
}

void dlgFlipOp2::Init()
{
    offsetPicture = facePicture = edgePicture = nullptr;
    offsetField = faceDepthField = edgeDistanceField = edgeDepthField = nullptr;
    faceEnable = edgeEnable = nullptr;
    faceToolButton = edgeToolButton = nullptr;
    faceToolText = edgeToolText = unitsCaption = nullptr;
}

bool dlgFlipOp2::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style)
{
    // Keeps command events of the page's controls from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void dlgFlipOp2::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    wxStaticBoxSizer* offsetGroup = AddFlipGroup(this, top, _("Geometry Offset"));
    wxWindow* box = offsetGroup->GetStaticBox();
    offsetPicture = AddFlipPicture(box, offsetGroup);
    auto* offsetRow = new wxBoxSizer(wxHORIZONTAL);
    offsetGroup->Add(offsetRow, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    offsetField = AddFlipField(box, offsetRow, _("Offset from Stock Bottom"), 10001);

    wxStaticBoxSizer* faceGroup = AddFlipGroup(this, top, _("Face Top of Stock"));
    box = faceGroup->GetStaticBox();
    facePicture = AddFlipPicture(box, faceGroup);
    auto* faceGrid = new wxGridSizer(2, 0, 0);
    faceGroup->Add(faceGrid, 0, wxALL, 5);
    faceEnable = AddEnableBox(box, faceGrid, 10003);
    faceToolText = AddToolRow(box, faceGrid, 10004, faceToolButton);
    faceDepthField = AddFlipField(box, faceGrid, _("Facing Depth"), 10005);

    wxStaticBoxSizer* edgeGroup = AddFlipGroup(this, top, _("Cut Reference Edges"));
    box = edgeGroup->GetStaticBox();
    edgePicture = AddFlipPicture(box, edgeGroup);
    auto* edgeGrid = new wxGridSizer(2, 0, 0);
    edgeGroup->Add(edgeGrid, 0, wxALL, 5);
    edgeEnable = AddEnableBox(box, edgeGrid, 10002);
    edgeToolText = AddToolRow(box, edgeGrid, 10006, edgeToolButton);
    edgeDistanceField = AddFlipField(box, edgeGrid, _("Distance to Remove"), 10007);
    edgeDepthField = AddFlipField(box, edgeGrid, _("Cut Depth"), 10008);

    unitsCaption = AddFlipUnitsAndButtons(this, top);
    BindEvents();
}

// Has to run after the buttons are made, because FindWindow returns null for a window that does
// not exist yet. Cancel ends the loop without reading the controls.
void dlgFlipOp2::BindEvents()
{
    FindWindow(wxID_CANCEL)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); });
    faceToolButton->Bind(wxEVT_BUTTON, &dlgFlipOp2::OnSelectFaceTool, this);
    edgeToolButton->Bind(wxEVT_BUTTON, &dlgFlipOp2::OnSelectEdgeTool, this);
    FindWindow(wxID_OK)->Bind(wxEVT_BUTTON, &dlgFlipOp2::OnOK, this);
}

bool dlgFlipOp2::Run()
{
    SetBitmapFromResource("z_offset.png", offsetPicture, 3.0);
    SetBitmapFromResource("face_depth.png", facePicture, 3.0);
    SetBitmapFromResource("edge_dimensions.png", edgePicture, 3.0);
    // The pictures are loaded only now and may change the size the groups need, so the page is
    // laid out and fitted again before it shows.
    Layout();
    Fit();
    UpdateControls();
    return ShowModal() == wxID_OK;
}

void dlgFlipOp2::UpdateControls()
{
    SetUnitsCaption(unitsCaption, displayMM);
    SetCheckBoxValue(edgeEnable, edgeEnabled);
    SetCheckBoxValue(faceEnable, faceEnabled);
    SetDimensionText(offsetField, geometryOffset, displayMM);
    SetDimensionText(faceDepthField, faceDepth, displayMM);
    SetDimensionText(edgeDistanceField, edgeDistance, displayMM);
    SetDimensionText(edgeDepthField, edgeDepth, displayMM);
    ShowToolLabel(faceToolText, faceTool);
    ShowToolLabel(edgeToolText, edgeTool);
}

bool dlgFlipOp2::ReadControls(bool validate)
{
    // The ticks are read first because the tool checks depend on them. A missing tool returns
    // before the lengths are read, so those members keep their former values while the enabled
    // flags are already new.
    GetCheckBoxValue(edgeEnable, edgeEnabled);
    GetCheckBoxValue(faceEnable, faceEnabled);
    if (validate && faceEnabled && !faceTool) {
        GetPlatform()->Error(Tr("No facing tool selected"));
        return false;
    }
    if (validate && edgeEnabled && !edgeTool) {
        GetPlatform()->Error(Tr("No edge tool selected"));
        return false;
    }
    // The lengths go into the members before they are checked, so a refused OK followed by Cancel
    // leaves the typed values there. Only a true result from Run means they were accepted.
    GetDimensionFromText(offsetField, geometryOffset, displayMM);
    GetDimensionFromText(faceDepthField, faceDepth, displayMM);
    GetDimensionFromText(edgeDistanceField, edgeDistance, displayMM);
    GetDimensionFromText(edgeDepthField, edgeDepth, displayMM);
    if (!validate)
        return true;
    struct Check {
        wxTextCtrl* field;
        double value;
        const char* name;
        bool wanted;
    };
    // The table copies the lengths just read, so it has to be built after the four reads above.
    // With facing switched off, a depth of -1 is finite and not wanted, so it is skipped; switched
    // on, the same -1 goes to the range check, whose lower limit is 0.
    const Check checks[] = {{offsetField, geometryOffset, "Bottom Offset", true},
                            {faceDepthField, faceDepth, "Facing Depth", faceEnabled},
                            {edgeDistanceField, edgeDistance, "Edge Distance", edgeEnabled},
                            {edgeDepthField, edgeDepth, "Edge Depth", edgeEnabled}};
    // A disabled pass's lengths still lay out the bottom stock: they may lie
    // outside the range, but must be numbers.
    for (const Check& check : checks)
        if ((check.wanted || !std::isfinite(check.value)) &&
            !CheckDimensionRange(check.field, check.value, displayMM, 0.0, kFlipOpMaxMM, 0.0, kFlipOpMaxInch,
                                 Tr(check.name)))
            return false;
    return true;
}

void dlgFlipOp2::PickTool(std::shared_ptr<CTool>& tool)
{
    // The picker is given a clone rather than the tool held here, or null when there is none yet.
    // A null answer keeps the present tool.
    std::shared_ptr<CTool> current = tool ? tool->Clone() : nullptr;
    std::shared_ptr<CTool> picked = GetController().ShowToolPicker(current, this);
    if (!picked)
        return;
    tool = picked;
    // Without this read, UpdateControls would write the old members over whatever was typed since
    // the last read. It does not validate, since the entries may still be half finished.
    ReadControls(false);
    UpdateControls();
}

void dlgFlipOp2::OnSelectFaceTool(wxCommandEvent&) { PickTool(faceTool); }

void dlgFlipOp2::OnSelectEdgeTool(wxCommandEvent&) { PickTool(edgeTool); }

void dlgFlipOp2::OnOK(wxCommandEvent&)
{
    if (ReadControls(true))
        EndModal(wxID_OK);
}
