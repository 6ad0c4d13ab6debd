#include "CMDSetGeometrySize.h"

#include <wx/intl.h>
// The generic dialog's header needs the common one's declarations first.
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/textdlg.h>

#include <cmath>
#include <optional>

#include "Brenvik.h"
#include "ImportWindow.h"
#include "MainFrameWindow.h"
#include "PromptLogic.h"
#include "ScaleEdit.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "bv/BoundingBox.h"
#include "camlib/GuiPlatform.h"
#include "gui/RangeMessages.h"
#include "../TrText.h"

namespace {

constexpr double kMinMM = 0.01, kMaxMM = 10000, kMinInch = 0.001, kMaxInch = 1000;

GeometrySizeQuestions& Questions()
{
    static GeometrySizeQuestions questions;
    return questions;
}

int AskAxis()
{
    if (Questions().axis)
        return Questions().axis();
    // The toolkit's own box, not the desktop's: the desktop's sizes itself to
    // its three one-letter buttons and cuts the title short.
    wxGenericMessageDialog question(GetMainFrameWindow(), Tr("Select axis to set"), Tr("Set Geometry Size"),
                                    wxYES_NO | wxCANCEL | wxCENTRE);
    question.SetYesNoCancelLabels(wxGetTranslation("X"), wxGetTranslation("Y"), wxGetTranslation("Z"));
    switch (question.ShowModal()) {
    case wxID_YES:
        return 0;
    case wxID_NO:
        return 1;
    case wxID_CANCEL:
        return 2;
    default:
        return -1;
    }
}

// The refusal of an entry that gives no size, in the words of the dimension fields.
std::optional<std::wstring> EntryProblem(const std::wstring& entered, bool metric, const std::wstring& axisName)
{
    switch (CheckPositiveLengthEntry(entered)) {
    case PositiveLengthEntry::NoNumber:
        return DimensionRangeMessage(std::nan(""), metric, kMinMM, kMaxMM, kMinInch, kMaxInch, axisName);
    case PositiveLengthEntry::NotPositive:
        return PositiveDimensionMessage(0, metric, axisName);
    case PositiveLengthEntry::Positive:
        break;
    }
    return std::nullopt;
}

// A tiny positive size is held to the limits; no number, or none above zero,
// is refused and asked again, since scaling to it would wreck the model.
bool AskLength(CBrenvik* app, const std::wstring& prompt, const std::wstring& axisName, double& mm)
{
    if (Questions().length)
        return Questions().length(prompt, mm, kMinMM, kMaxMM, kMinInch, kMaxInch);
    const bool metric = app->GetDisplayMM();
    const LengthPrompt length =
        MakeLengthPrompt(prompt, metric ? mm : mm / 25.4, metric, kMinMM, kMaxMM, kMinInch, kMaxInch);
    for (;;) {
        // Asked again after a refusal, the prompt shows the current size, as at first.
        wxTextEntryDialog dialog(GetMainFrameWindow(), length.text.message, Tr("Set Geometry Size"),
                                 length.text.initial, wxOK | wxCANCEL | wxCENTRE);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        const wxString entered = dialog.GetValue();
        if (const auto problem = EntryProblem(entered.ToStdWstring(), metric, axisName)) {
            GetPlatform()->Error(*problem);
            continue;
        }
        // The size as shown, left as it was, is the size the model has: not
        // the rounded figure, which would scale it by a hair.
        if (entered.ToStdWstring() == length.text.initial)
            return true;
        const double shown = ReadLength(length, entered.ToStdWstring());
        mm = metric ? shown : shown * 25.4;
        return true;
    }
}

}  // namespace

void SetGeometrySizeQuestions(GeometrySizeQuestions questions) { Questions() = std::move(questions); }

bool CCMDSetGeometrySize::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const std::shared_ptr<CGeometry> model = doc->GetGeometry();
    if (!model)
        return false;
    if (model->IsEmpty()) {
        GetPlatform()->MessageBox(Tr("No file loaded"), Tr("Warning"));
        return false;
    }
    const int axis = AskAxis();
    if (axis < 0 || axis > 2)
        return true;
    const BoundingBox box = model->GetBoundingBox(true);
    const Point size = box.GetSize();
    const double current = axis == 0 ? size.x : axis == 1 ? size.y : size.z;
    // A flat model has no size along its flat axis: no factor could make one.
    if (!box.IsValid() || !(current > 0)) {
        GetPlatform()->Error(Tr("The model has no size along that axis."));
        return false;
    }
    static const wchar_t* const kAxisNames[] = {L"(X)", L"(Y)", L"(Z)"};
    static const char* const kAxisLetters[] = {"X", "Y", "Z"};
    double wanted = current;
    if (!AskLength(app, Tr("Set new size ") + kAxisNames[axis], Tr(kAxisLetters[axis]), wanted))
        return true;
    const double factor = wanted / current;
    if (const auto problem = ScaleFactorProblem(factor, factor, factor)) {
        GetPlatform()->Error(*problem);
        return false;
    }
    ScaleDocumentUndoable(doc->shared_from_this(), factor, factor, factor);
    PostViewFit();
    return true;
}
