/*
 * Holds two dialogs for placing supports and the arithmetic for their height in the model.
 * CdlgSupportDimensions edits width, height and vertical position: Edit loads the caller's values
 * into members, validators carry them to the fields and back, and on OK the position is worked out
 * afresh from the chosen alignment. The alignment is remembered in the preferences, and is clamped
 * on reading because it selects a radio button by index. CdlgAddSupports only shows instructions
 * while supports are being clicked, and hides itself when done.
 */
#include "dlgSupportDimensions.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "DimensionValidator.h"
#include "DimensionValidatorPolicy.h"
#include "camlib/MachineLimits.h"
#include "camlib/OperationLimits.h"
#include "Preferences.h"
#include "gui/EscapeCloses.h"
#include "gui/FieldWidth.h"
#include "gui/TypedNumber.h"

namespace {

constexpr const char* kAlignmentKey = "SupportAlignment";

// IsSet is asked first, so the number is looked at only when there is one; NaN and both infinities
// fail.
bool IsFinite(const Dimension& value) { return value.IsSet() && std::isfinite(value.GetValue()); }

// The support command reads its lengths from the preferences file: a length
// that overflowed to infinity there must not be confirmed as it stands.
class FinitePositiveDimPolicy : public PositiveDimPolicy {
public:
    // The finite test is added because infinity is greater than zero and so could pass as a
    // positive length.
    bool IsValid(Dimension value) override { return IsFinite(value) && PositiveDimPolicy::IsValid(value); }
};

// For positions, not sizes: zero and negative values are accepted, as a height in the model may
// lie on either side of zero.
class FiniteDimPolicy : public DimensionValidatorPolicyImpl {
public:
    bool IsValid(Dimension value) override { return IsFinite(value); }
    wxString GetErrorText(Dimension) override { return wxGetTranslation("value must be a finite number."); }
};

// A support is a bar a machine can reach: its sizes within the largest travel,
// its height among a job's positions, each unit to the ends its fields tell.
// Beyond them its triangles would take the model, and the stock around it,
// out of any job.
CDimensionValidator PolicyValidator(Dimension* value, std::shared_ptr<DimensionValidatorPolicyImpl> policy,
                                    const wxString& fieldName, double maxMM, double maxInch, bool eitherSign)
{
    // The validator keeps the pointer and later writes through it, so the Dimension must live as
    // long as the control. The dialog meets this by passing its own members.
    CDimensionValidator validator(value);
    validator.SetPolicy(std::move(policy));
    // Sizes run from 0 up to the limit, positions from minus the limit up to it, with separate
    // ends for millimetres and inches.
    validator.SetRange(eitherSign ? -maxMM : 0, maxMM, eitherSign ? -maxInch : 0, maxInch);
    if (!fieldName.empty())
        validator.SetFieldName(fieldName);
    return validator;
}

}  // namespace

// A number from the preferences can be anything, and Edit uses the result as an index into its
// four radio buttons. Too small a value becomes kSupportTop and too large a one kSupportOther.
int ClampSupportAlignment(int stored) { return std::clamp(stored, int(kSupportTop), int(kSupportOther)); }

// Gives the Z of the support's middle, hence the half heights. For geometry from 0 to 10 mm and a
// height of 4 mm, top gives just under 8, so that the support spans 6 to 10; middle gives 5, and
// bottom just over 2. Any other alignment returns z unchanged.
Dimension SupportPositionZ(int alignment, const Dimension& geometryTop, const Dimension& geometryBottom,
                           const Dimension& height, const Dimension& z)
{
    // About 0.00000025 mm, which keeps the support's face a trace inside the geometry's top or
    // bottom instead of exactly level with it.
    const Dimension hair = Dimension::FromInch(1e-8);
    switch (alignment) {
    case kSupportTop:
        return geometryTop - height / 2.0 - hair;
    case kSupportMiddle:
        return (geometryTop + geometryBottom) / 2.0;
    case kSupportBottom:
        return geometryBottom + height / 2.0 + hair;
    default:
        return z;
    }
}

// ---------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CdlgAddSupports, wxDialog);

CdlgAddSupports::CdlgAddSupports() = default;

CdlgAddSupports::CdlgAddSupports(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool CdlgAddSupports::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CdlgAddSupports::CreateControls()
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    SetSizer(box);
    auto* text = new wxStaticText(this, wxID_STATIC,
                                  wxGetTranslation("Click the area surrounding the \ngeometry below to add "
                                                   "supports.\n\nRight-click anywhere to delete the \nlast support"));
    box->Add(text, 0, wxGROW | wxALL, FromDIP(5));
    auto* done = new wxButton(this, kDoneId, wxGetTranslation("Done"));
    box->Add(done, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(5));
    done->Bind(wxEVT_BUTTON, &CdlgAddSupports::OnDone, this);
    // The close box and Escape end the placing as Done does.
    MakeEscapeClose(this);
}

// Hides the window without destroying it, so it can be shown again, and its owner still has to
// dispose of it.
void CdlgAddSupports::OnDone(wxCommandEvent&) { Hide(); }

// ---------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CdlgSupportDimensions, wxDialog);

CdlgSupportDimensions::CdlgSupportDimensions() = default;

CdlgSupportDimensions::CdlgSupportDimensions(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool CdlgSupportDimensions::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    // Comes after SetSizeHints, which fits the window to its controls and would undo an earlier
    // widening, and before Centre, which needs the final width.
    WidenForTitle(this);
    Centre(wxBOTH);
    return true;
}

// The three text fields have validators tied to height, width and z. wxDialog runs them by itself:
// members go to the fields when the dialog is shown, and the fields are checked and copied back on
// OK. No handler for OK is therefore needed here.
void CdlgSupportDimensions::CreateControls()
{
    const int border = FromDIP(5);
    const wxSize fieldSize(FromDIP(80), -1);
    auto* box = new wxBoxSizer(wxVERTICAL);
    SetSizer(box);

    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    box->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Support Height")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, border);
    auto* heightText = new wxTextCtrl(this, kHeightId, wxEmptyString, wxDefaultPosition, fieldSize);
    heightText->SetValidator(
        PolicyValidator(&height, std::make_shared<FinitePositiveDimPolicy>(), wxGetTranslation("Height"),
                        machine_limits::kMaxTravelMM, machine_limits::kMaxTravelInch, false));
    grid->Add(heightText, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Support Width")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, border);
    auto* widthText = new wxTextCtrl(this, kWidthId, wxEmptyString, wxDefaultPosition, fieldSize);
    widthText->SetValidator(
        PolicyValidator(&width, std::make_shared<FinitePositiveDimPolicy>(), wxGetTranslation("Width"),
                        machine_limits::kMaxTravelMM, machine_limits::kMaxTravelInch, false));
    grid->Add(widthText, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);

    auto* position = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Vertical Position"));
    box->Add(position, 0, wxGROW | wxALL, border);
    // The four radio buttons share the static box as their parent and are created one after
    // another, which makes them one group in which a single button can be on.
    wxWindow* group = position->GetStaticBox();
    topRadio = new wxRadioButton(group, kTopId, wxGetTranslation("Top of Geometry"));
    position->Add(topRadio, 0, wxALL, border);
    middleRadio = new wxRadioButton(group, kMiddleId, wxGetTranslation("Middle of Geometry"));
    position->Add(middleRadio, 0, wxALL, border);
    bottomRadio = new wxRadioButton(group, kBottomId, wxGetTranslation("Bottom of Geometry"));
    position->Add(bottomRadio, 0, wxALL, border);
    auto* otherRow = new wxBoxSizer(wxHORIZONTAL);
    position->Add(otherRow, 0, wxALL, border);
    otherRadio = new wxRadioButton(group, kOtherId, wxGetTranslation("Other"));
    otherRow->Add(otherRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    otherText = new wxTextCtrl(group, kOtherTextId, wxEmptyString, wxDefaultPosition, fieldSize);
    // The one field that takes either sign; its limits are those of a position in the job, not of
    // a size.
    otherText->SetValidator(PolicyValidator(&z, std::make_shared<FiniteDimPolicy>(), wxGetTranslation("Other"),
                                            kMaxSetupPositionMM, kMaxSetupPositionInch, true));
    otherRow->Add(otherText, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    for (wxTextCtrl* text : {heightText, widthText, otherText})
        WidenFieldFor(text, WidestLengthTexts());

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    box->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    buttons->Add(new wxButton(this, wxID_OK, wxGetTranslation("&OK")), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")), 0, wxALL, border);

    topRadio->Bind(wxEVT_RADIOBUTTON, &CdlgSupportDimensions::OnTopOfGeometry, this);
    middleRadio->Bind(wxEVT_RADIOBUTTON, &CdlgSupportDimensions::OnMiddleOfGeometry, this);
    bottomRadio->Bind(wxEVT_RADIOBUTTON, &CdlgSupportDimensions::OnBottomOfGeometry, this);
    otherRadio->Bind(wxEVT_RADIOBUTTON, &CdlgSupportDimensions::OnOther, this);
    // Asked for again and again while the program is idle, so the field follows the radio button
    // however that was changed.
    otherText->Bind(wxEVT_UPDATE_UI, &CdlgSupportDimensions::OnUpdateOtherText, this);
}

// Uses the height and z held in the members, which are the values the validators last stored, not
// necessarily the text now in the fields.
Dimension CdlgSupportDimensions::GetPositionZ(int position) const
{
    return SupportPositionZ(position, geometryTop, geometryBottom, height, z);
}

// The caller's three values are changed only on OK. After Cancel they keep their old contents,
// though the members may have moved on, and the stored alignment is not touched either.
int CdlgSupportDimensions::Edit(Dimension& widthInOut, Dimension& heightInOut, Dimension& zInOut,
                                const Dimension& top, const Dimension& bottom)
{
    geometryTop = top;
    geometryBottom = bottom;
    alignment = kSupportMiddle;
    CPreferences& prefs = GetPrefs();
    // The default is registered before the read, so a first run without a stored choice starts at
    // the middle.
    prefs.SetDefaultInt(kAlignmentKey, kSupportMiddle);
    prefs.GetInt(kAlignmentKey, alignment);
    alignment = ClampSupportAlignment(alignment);
    // These must be set before ShowModal, when the validators copy them into the fields.
    z = zInOut;
    width = widthInOut;
    height = heightInOut;
    wxRadioButton* const radios[] = {topRadio, middleRadio, bottomRadio, otherRadio};
    // The array must list the buttons in the order of the alignment numbers. SetValue sends no
    // radio event, so ShowPosition does not run and the Other field opens with the z passed in.
    radios[alignment]->SetValue(true);

    const int result = ShowModal();
    if (result == wxID_OK) {
        widthInOut = width;
        heightInOut = height;
        // Worked out again from the height just confirmed. For the three fixed alignments this
        // replaces whatever the Other field gave back, such as a shortened text or a position for
        // an earlier height; for Other it returns the typed z.
        z = GetPositionZ(alignment);
        zInOut = z;
        // Stored only on OK, as the starting choice for the next call.
        prefs.SetInt(kAlignmentKey, alignment);
    }
    return result;
}

void CdlgSupportDimensions::ShowPosition(int position)
{
    // The height as its field last gave it; an unusable one leaves the text alone.
    if (!IsFinite(height) || !IsFinite(geometryTop) || !IsFinite(geometryBottom))
        return;
    // For display only, with the number shortened; Edit does its own calculation on OK.
    // ChangeValue sends no text event.
    otherText->ChangeValue(InUserDecimals(GetPositionZ(position).ToWString(4, true)));
}

void CdlgSupportDimensions::OnTopOfGeometry(wxCommandEvent&)
{
    // The position is passed in, so ShowPosition does not depend on alignment having been updated
    // yet.
    ShowPosition(kSupportTop);
    alignment = kSupportTop;
}

void CdlgSupportDimensions::OnMiddleOfGeometry(wxCommandEvent&)
{
    ShowPosition(kSupportMiddle);
    alignment = kSupportMiddle;
}

void CdlgSupportDimensions::OnBottomOfGeometry(wxCommandEvent&)
{
    ShowPosition(kSupportBottom);
    alignment = kSupportBottom;
}

// Leaves the text alone, so the last position shown becomes the starting point for typing: after a
// click on Top and then Other, the field still holds the top position.
void CdlgSupportDimensions::OnOther(wxCommandEvent&) { alignment = kSupportOther; }

void CdlgSupportDimensions::OnUpdateOtherText(wxUpdateUIEvent&)
{
    // Enable is called only when the state differs, as this runs very often. It also sets the
    // state on opening, when Edit has picked a button without any event.
    if (otherText->IsEnabled() != otherRadio->GetValue())
        otherText->Enable(otherRadio->GetValue());
}
