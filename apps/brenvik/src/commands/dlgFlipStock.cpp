/*
 * Shows the model's three dimensions above three editable stock dimensions and hands back the
 * edited ones. The caller sets displayMM, geometrySize and stockSize, calls Run, and takes
 * stockSize when the answer is true. UpdateControls fills all six fields, but ReadControls reads
 * only the stock ones, so the model's size never changes here.
 */
#include "dlgFlipStock.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "FlipPageLayout.h"
#include "gui/BitmapFromResource.h"
#include "gui/FormFields.h"
#include "gui/RangeChecks.h"

wxIMPLEMENT_DYNAMIC_CLASS(dlgFlipStock, wxDialog);

dlgFlipStock::dlgFlipStock(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

void dlgFlipStock::Init()
{
    geometryWidth = geometryHeight = geometryThickness = nullptr;
    stockPicture = nullptr;
    stockWidth = stockHeight = stockThickness = nullptr;
    unitsCaption = nullptr;
}

bool dlgFlipStock::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    // Fits the window to its contents and makes that its smallest size, so the size handed to
    // Create does not last. Centring follows because it depends on the size.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void dlgFlipStock::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    wxStaticBoxSizer* geometryGroup = AddFlipGroup(this, top, _("Geometry Size"));
    auto* geometryGrid = new wxGridSizer(2, 0, 0);
    geometryGroup->Add(geometryGrid, 0, wxALL, 5);
    // The fields are children of their group's static box, not of the dialog, so `box` is fetched
    // again for the stock group.
    wxWindow* box = geometryGroup->GetStaticBox();
    geometryWidth = AddFlipField(box, geometryGrid, _("Width (X)"), 10001, wxTE_READONLY);
    geometryHeight = AddFlipField(box, geometryGrid, _("Height (Y)"), 10002, wxTE_READONLY);
    geometryThickness = AddFlipField(box, geometryGrid, _("Thickness (Z)"), 10003, wxTE_READONLY);

    wxStaticBoxSizer* stockGroup = AddFlipGroup(this, top, _("Stock Size"));
    box = stockGroup->GetStaticBox();
    stockPicture = AddFlipPicture(box, stockGroup);
    auto* stockGrid = new wxGridSizer(2, 0, 0);
    stockGroup->Add(stockGrid, 0, wxALL, 5);
    stockWidth = AddFlipField(box, stockGrid, _("Width (X)"), 10004);
    stockHeight = AddFlipField(box, stockGrid, _("Height (Y)"), 10005);
    stockThickness = AddFlipField(box, stockGrid, _("Thickness (Z)"), 10006);

    unitsCaption = AddFlipUnitsAndButtons(this, top);
    BindEvents();
}

void dlgFlipStock::BindEvents()
{
    // Cancel skips ReadControls, so the typed text is dropped.
    FindWindow(wxID_CANCEL)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); });
    FindWindow(wxID_OK)->Bind(wxEVT_BUTTON, &dlgFlipStock::OnOK, this);
}

bool dlgFlipStock::Run()
{
    SetBitmapFromResource("stock_box.png", stockPicture, 3.0);
    // The picture just loaded can change the space its group needs, hence the second layout and
    // fit.
    Layout();
    Fit();
    UpdateControls();
    return ShowModal() == wxID_OK;
}

void dlgFlipStock::UpdateControls()
{
    SetUnitsCaption(unitsCaption, displayMM);
    SetDimensionText(geometryWidth, geometrySize.x, displayMM);
    SetDimensionText(geometryHeight, geometrySize.y, displayMM);
    SetDimensionText(geometryThickness, geometrySize.z, displayMM);
    SetDimensionText(stockWidth, stockSize.x, displayMM);
    SetDimensionText(stockHeight, stockSize.y, displayMM);
    SetDimensionText(stockThickness, stockSize.z, displayMM);
}

bool dlgFlipStock::ReadControls(bool validate)
{
    // stockSize takes the typed values even when a check below then fails, so it holds accepted
    // numbers only after Run returned true.
    GetDimensionFromText(stockWidth, stockSize.x, displayMM);
    GetDimensionFromText(stockHeight, stockSize.y, displayMM);
    GetDimensionFromText(stockThickness, stockSize.z, displayMM);
    if (!validate)
        return true;
    // The pairs copy the values just read and are matched with `names` by position, so a further
    // length needs an entry in both and a higher loop bound. If both width and height are out of
    // range, only the width is reported, as the loop stops at the first failure.
    const std::pair<wxTextCtrl*, double> checks[] = {
        {stockWidth, stockSize.x}, {stockHeight, stockSize.y}, {stockThickness, stockSize.z}};
    const char* names[] = {"Stock Width", "Stock Height", "Stock Thickness"};
    for (int i = 0; i < 3; ++i)
        if (!CheckDimensionRange(checks[i].first, checks[i].second, displayMM, 0.0, kFlipStockMaxMM, 0.0,
                                 kFlipStockMaxInch, wxGetTranslation(names[i]).ToStdWstring()))
            return false;
    return true;
}

void dlgFlipStock::OnOK(wxCommandEvent&)
{
    if (ReadControls(true))
        EndModal(wxID_OK);
}
