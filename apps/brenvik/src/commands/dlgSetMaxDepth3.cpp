/*
 * Lets the user set a cutting depth by typing or by taking it from the stock, working in the
 * interface unit while the caller works in millimetres. ShowForStock converts the inputs and runs
 * the dialog, the two picture buttons replace the depth, and OnOK parses typed text and checks its
 * range. The field shows a rounded number, so the unrounded millimetres are kept beside it in
 * shownMM and returned as long as the text is untouched. RunRealMaxDepthDialog wraps all this and
 * changes the caller's depth only after OK.
 */
#include "dlgSetMaxDepth3.h"

#include <cmath>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "MainFrame.h"
#include "bv/dpi_scale.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MachineLimits.h"
#include "camlib/OperationLimits.h"
#include "gui/RangeMessages.h"
#include "gui/TypedNumber.h"

namespace {

// One divided by 25.4, the counterpart of the factor in FieldMM.
constexpr double kInchPerMM = 0.03937007874015748;

int Dpi(int value) { return static_cast<int>(bv::ScaleByDpi(value)); }

// A picture of the images folder at the given height; an empty bitmap when it is missing.
wxBitmap Picture(const char* name, int height)
{
    wxImage image = LoadImage(name);
    // The height is a divisor below, so an image without one is turned away as well.
    if (!image.IsOk() || image.GetHeight() <= 0)
        return wxBitmap();
    // Keeps the proportions in whole pixels: an image of 100 by 80 at height 50 becomes 100 * 50 /
    // 80 = 62 wide. The lower limit of 1 stops a very narrow image from being rescaled to no width
    // at all.
    const int width = std::max(1, image.GetWidth() * height / image.GetHeight());
    return wxBitmap(image.Rescale(width, height, wxIMAGE_QUALITY_HIGH));
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(dlgSetMaxDepth3, wxDialog);

// OK has its own entry so that the range check can keep the dialog open. Cancel has none and is
// left to wxDialog.
wxBEGIN_EVENT_TABLE(dlgSetMaxDepth3, wxDialog)
    EVT_BUTTON(ID_MAXDEPTH_MIDDLE, dlgSetMaxDepth3::OnUseMiddle)
    EVT_BUTTON(ID_MAXDEPTH_BOTTOM, dlgSetMaxDepth3::OnUseBottom)
    EVT_BUTTON(wxID_OK, dlgSetMaxDepth3::OnOK)
wxEND_EVENT_TABLE()

bool RunRealMaxDepthDialog(MaxDepthValues& values)
{
    auto* dialog = new dlgSetMaxDepth3(GetMainFrame(), wxID_ANY, wxGetTranslation("Set Max Depth"),
                                       wxDefaultPosition, wxSize(350, 200), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    const bool confirmed = dialog->ShowForStock(values.displayMM ? 1 : 0, values.stock, values.depth) == wxID_OK;
    // Read before Destroy, while the field is still there to be compared; after Cancel the
    // caller's value stays as it was.
    if (confirmed)
        values.depth = dialog->GetDepthMM();
    dialog->Destroy();
    return confirmed;
}

dlgSetMaxDepth3::dlgSetMaxDepth3(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool dlgSetMaxDepth3::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void dlgSetMaxDepth3::CreateControls()
{
    const int border = Dpi(5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    titleRow->Add(Dpi(10), Dpi(5));
    titleRow->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Enter Maximum Cutting Depth")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, border);
    titleRow->Add(Dpi(10), Dpi(5));
    top->Add(titleRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);

    auto* depthRow = new wxBoxSizer(wxHORIZONTAL);
    depthRow->Add(new wxStaticBitmap(this, wxID_STATIC, Picture("maxdepth.png", Dpi(50))), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, border);
    // The text is kept as typed and judged whole when OK is pressed.
    depthField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(Dpi(80), -1), 0,
                                wxDefaultValidator, "tcDepth_");
    depthRow->Add(depthField, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    unitLabel = new wxStaticText(this, wxID_STATIC, "(mm)");
    depthRow->Add(unitLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    top->Add(depthRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Or..")), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, border);
    auto* middle = new wxBitmapButton(this, ID_MAXDEPTH_MIDDLE, Picture("maxdepthmid.png", Dpi(50)));
    middle->SetToolTip(wxGetTranslation("Use Middle of Stock"));
    buttonRow->Add(middle, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    auto* bottom = new wxBitmapButton(this, ID_MAXDEPTH_BOTTOM, Picture("maxdepthbot.png", Dpi(50)));
    bottom->SetToolTip(wxGetTranslation("Use Bottom of Stock"));
    buttonRow->Add(bottom, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    top->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);

    auto* okRow = new wxBoxSizer(wxHORIZONTAL);
    okRow->Add(new wxButton(this, wxID_OK, wxGetTranslation("OK")), 0, wxALL, border);
    okRow->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel")), 0, wxALL, border);
    top->Add(okRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
}

// Everything the dialog computes with is set before ShowModal, because showing it calls
// TransferDataToWindow, which writes depth into the field. The box is scaled together with the
// depth, so the stock buttons give results in the shown unit: 25.4 mm of height counts as 1 inch.
int dlgSetMaxDepth3::ShowForStock(int mmFlag, const BoundingBox& stockMM, double depthMM)
{
    mm = mmFlag;
    const double scale = mm ? 1.0 : kInchPerMM;
    stockBox = stockMM;
    stockBox.Scale(scale);
    depth = depthMM * scale;
    shownMM = depthMM;
    unitLabel->SetLabel(mm ? "(mm)" : "(Inches)");
    // "(Inches)" is wider than "(mm)", for which Create sized the window, so the layout and the
    // smallest size are worked out again.
    Layout();
    GetSizer()->SetSizeHints(this);
    return ShowModal();
}

// Compares texts, not numbers. With 10 mm shown in inches as 0.394, reading the text back would
// give 10.0076 mm; an untouched field returns the 10 mm instead. Edited text counts through depth,
// which OnOK fills in, so the result is meant to be read after OK.
double dlgSetMaxDepth3::GetDepthMM() const
{
    return depthField->GetValue() == shownText ? shownMM : FieldMM();
}

double dlgSetMaxDepth3::FieldMM() const { return mm ? depth : depth * 25.4; }

// Remembers exactly the text it puts into the field, since GetDepthMM and OnOK tell an edit by
// comparing with it. ChangeValue sets the text without sending a text event.
bool dlgSetMaxDepth3::TransferDataToWindow()
{
    const bool done = wxDialog::TransferDataToWindow();
    shownText = ShortNumberText(depth, 3);
    depthField->ChangeValue(shownText);
    return done;
}

void dlgSetMaxDepth3::OnUseMiddle(wxCommandEvent&)
{
    depth = MiddleOfStockDepth(stockBox);
    // Goes with the new text: without it, GetDepthMM would find the field untouched and return the
    // millimetres of the earlier depth.
    shownMM = FieldMM();
    TransferDataToWindow();
}

void dlgSetMaxDepth3::OnUseBottom(wxCommandEvent&)
{
    depth = BottomOfStockDepth(stockBox);
    // As for the middle button, the unrounded depth must be stored along with the text that shows
    // it.
    shownMM = FieldMM();
    TransferDataToWindow();
}

void dlgSetMaxDepth3::OnOK(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    // Text that is no number reads as NaN, which the range below names.
    if (depthField->GetValue() != shownText) {
        // The typed number is in the interface unit, like depth itself; FieldMM converts it for
        // the check below.
        const auto typed = ReadTypedNumber(depthField->GetValue().ToStdWstring());
        depth = typed ? *typed : NAN;
    }
    // A negative depth is taken as its size. The job holds no deeper cut than
    // its reader takes from a file, so a depth entered here opens again.
    if (const auto problem = DimensionRangeMessage(std::abs(FieldMM()), mm != 0, 0, kMaxSetupLengthMM, 0,
                                                   machine_limits::kMaxTravelInch, wxGetTranslation("Max Depth").ToStdWstring())) {
        GetPlatform()->Error(*problem);
        // The dialog stays open with the refused text selected, so the next key typed replaces it.
        depthField->SetFocus();
        depthField->SelectAll();
        return;
    }
    EndModal(wxID_OK);
}
