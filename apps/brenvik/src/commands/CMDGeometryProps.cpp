/*
 * Shows the geometry's dimensions and triangle count in a modal dialog. Run takes the geometry
 * from the document and the display unit from the application; the dialog's constructor builds the
 * controls, then finds the labels by window id and fills them. Those ids link the two steps, so
 * both must number the nine values alike.
 */
#include "commands/CMDGeometryProps.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "Brenvik.h"
#include "MainFrameWindow.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "bv/Exception.h"
#include "commands/GeometryProperties.h"

bool CCMDGeometryProps::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const std::shared_ptr<CGeometry> model = doc ? doc->GetGeometry() : nullptr;
    if (!model)
        return false;
    const bool isMM = CBrenvik::GetInstance().GetDisplayMM();
    // The dialog gets a bare pointer; the shared pointer held here keeps the geometry alive until
    // the dialog closes.
    CdlgGeomProp dialog(GetMainFrameWindow(), model.get(), isMM ? 1 : 0);
    dialog.ShowModal();
    return true;
}

CdlgGeomProp::CdlgGeomProp(wxWindow* parent, CGeometry* model, int unitMM)
    : wxDialog(parent, wxID_ANY, wxGetTranslation("Geometry Properties"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog")
{
    if (!model)
        throw bv::Exception("CdlgGeomProp::CdlgGeomProp() Invalid Geometry");
    // The labels must exist before the loop below, because FindLabel throws for an id it cannot
    // find.
    CreateControls(true, true);
    Centre(wxBOTH);
    const GeometryPropertyTexts texts = MakeGeometryPropertyTexts(*model, unitMM == 1);
    for (int i = 0; i < 9; ++i)
        FindLabel(ID_FIRST_VALUE + i)->SetLabel(texts.values[static_cast<std::size_t>(i)]);
    FindLabel(ID_TRIANGLES)->SetLabel(texts.triangles);
    // The new texts can differ in width from the placeholders, so the sizers place everything
    // again.
    Layout();
    Bind(wxEVT_BUTTON, &CdlgGeomProp::OnOK, this, wxID_OK);
}

wxWindow* CdlgGeomProp::FindLabel(int id)
{
    // The member FindWindow searches nested children too, so it reaches the labels whose parent is
    // the static box.
    wxWindow* label = FindWindow(id);
    if (!label)
        throw bv::Exception("Cannot find window");
    return label;
}

wxSizer* CdlgGeomProp::CreateControls(bool setSizer, bool fit)
{
    const int w = FromDIP(75);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Geometry Dimensions"));
    top->Add(group, 0, wxEXPAND | wxALL, 5);
    wxWindow* box = group->GetStaticBox();
    auto* grid = new wxFlexGridSizer(4, 0, 20);
    group->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    const auto cell = [grid](wxWindow* w) { grid->Add(w, 0, wxALIGN_CENTER | wxALL, 5); };
    // An empty cell above the row titles; without it the axis headings would slide one column to
    // the left.
    grid->Add(w, 20, 0, wxALIGN_CENTER | wxALL, 5);
    for (const char* axis : {"X", "Y", "Z"})
        cell(new wxStaticText(box, ID_AXIS_LABEL, wxGetTranslation(axis), wxDefaultPosition, wxSize(w, -1),
                              wxALIGN_CENTRE_HORIZONTAL));
    const char* rows[] = {"Min", "Max", "Size"};
    for (int row = 0; row < 3; ++row) {
        cell(new wxStaticText(box, ID_AXIS_LABEL, wxGetTranslation(rows[row])));
        // Ids run along each row: Max (row 1) of Z (axis 2) gets 20037 + 3 + 2 = 20042, the label
        // filled from values[5].
        for (int axis = 0; axis < 3; ++axis)
            cell(new wxStaticText(box, ID_FIRST_VALUE + 3 * row + axis, wxGetTranslation("text"), wxDefaultPosition,
                                  wxSize(w, -1)));
    }
    auto* triangleRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(triangleRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    triangleRow->Add(new wxStaticText(this, ID_TRIANGLES, wxEmptyString), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttonRow->Add(new wxButton(this, wxID_OK, wxGetTranslation("OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The fit flag counts only when the sizer is set here too.
    if (setSizer) {
        SetSizer(top);
        if (fit)
            top->SetSizeHints(this);
    }
    return top;
}

void CdlgGeomProp::OnOK(wxCommandEvent&) { EndModal(1); }
