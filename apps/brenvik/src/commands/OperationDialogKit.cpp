/*
 * Supports operation dialogs with resource loading, error boxes and number handling. Failures to
 * load or find a control come back as text, which the caller passes on to be shown. The number
 * helpers turn unusable values into 0 before they reach a control or an integer.
 */
#include "OperationDialogKit.h"

#include <cmath>

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <wx/intl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "bv/str.h"
#include "camlib/GuiPlatform.h"
#include "gui/RangeMessages.h"
#include "camlib/Tool.h"
#include "XrcDialogResource.h"
#include "gui/FormFields.h"

wxWindow* ResourceControls::FindByName(const char* name) const { return dialog->FindWindow(XRCID(name)); }

std::wstring ResourceControls::Problem() const
{
    if (missing.empty())
        return {};
    const std::wstring format = wxGetTranslation("The dialog resource \"{}\" lacks the control {}").ToStdWstring();
    return fmt::format(fmt::runtime(format), ToWide(resource), ToWide(missing));
}

std::wstring LoadOperationDialog(wxDialog* dialog, const char* resourceName, const char* fileName, wxWindow* parent)
{
    if (LoadXrcDialog(dialog, resourceName, fileName, parent))
        return {};
    return XrcLoadProblem(resourceName, fileName);
}

void ShowRefusedField(const std::wstring& message, wxTextCtrl* field)
{
    // Without a field the message stands alone; with one, a note made from its typed text follows.
    GetPlatform()->Error(field ? message + TypedTextNote(field->GetValue().ToStdWstring()) : message);
    if (field) {
        field->SetFocus();
        field->SelectAll();
    }
}

bool UsableTool(const std::shared_ptr<CTool>& tool) { return tool && tool->IsValid(); }

double Shown(double value) { return std::isfinite(value) ? value : 0.0; }

// The bound keeps the cast within int's range, and the finite test keeps out not-a-number. The
// cast drops the fraction: 11999.7 gives 11999.
int WholeRpm(double rpm) { return std::isfinite(rpm) && std::abs(rpm) < 1e9 ? static_cast<int>(rpm) : 0; }

void SetShownNumber(wxTextCtrl* text, double value, int decimals)
{
    // With one decimal, -0.04 scales to -0.4 and rounds to zero, so plain 0 is shown; -0.06 rounds
    // to -1 and stays.
    const double scale = std::pow(10.0, decimals);
    // No number (text the user typed that was refused) is put back as typed.
    if (std::isfinite(value) && std::round(value * scale) == 0)
        value = 0.0;
    SetNumberText(text, value, decimals);
}

int ReadRpm(wxTextCtrl* text)
{
    int rpm = 0;
    GetIntegerFromText(text, rpm);
    return rpm;
}

void ReportIncompleteDialog(const std::wstring& problem) { GetPlatform()->Error(problem); }
