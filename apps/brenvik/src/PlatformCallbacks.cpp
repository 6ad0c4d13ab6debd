// The controller's answers to the machining library's questions: thin dialogs
// over the prompt logic, the tool picker and the web-page dialog.

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <spdlog/spdlog.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "Brenvik.h"
#include "MainFrameWindow.h"
#include "PromptLogic.h"
#include "gui/RangeMessages.h"
#include "ToolPicker.h"
#include "WebPageDialog.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/dimension.h"
#include "bv/dpi_scale.h"
#include "TrText.h"

namespace {

// The toolkit's text-entry dialog, without a parent; what is typed is kept as
// typed and judged whole by the caller. False on Cancel.
bool AskForText(const ValuePrompt& prompt, std::wstring& entered)
{
    wxTextEntryDialog dialog(nullptr, prompt.message, wxString(), prompt.initial, wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    entered = dialog.GetValue().ToStdWstring();
    return true;
}

// Asks until the entry is accepted or the prompt is cancelled; each refusal is
// told in words naming the prompt and its range.
bool AskUntilAccepted(const ValuePrompt& prompt,
                      const std::function<std::optional<std::wstring>(const std::wstring&)>& refusal)
{
    for (;;) {
        std::wstring entered;
        if (!AskForText(prompt, entered))
            return false;
        const auto problem = refusal(entered);
        if (!problem)
            return true;
        GetPlatform()->Error(*problem);
    }
}

// The words for an entry that is no number where any number would do.
std::wstring NotANumberMessage(const std::wstring& prompt, const std::wstring& entered)
{
    return fmt::format(fmt::runtime(wxGetTranslation("{}: '{}' is not a number").ToStdWstring()), prompt, entered);
}

// The length prompt over a value in the interface unit.
bool AskForLength(const std::wstring& prompt, double& valueInUnit, bool mm, double minMM, double maxMM,
                  double minInch, double maxInch)
{
    const LengthPrompt length = MakeLengthPrompt(prompt, valueInUnit, mm, minMM, maxMM, minInch, maxInch);
    return AskUntilAccepted(length.text, [&](const std::wstring& entered) -> std::optional<std::wstring> {
        if (!IsPromptNumber(entered))
            return length.min == length.max
                       ? NotANumberMessage(prompt, entered)
                       : DimensionRangeMessage(std::nan(""), mm, minMM, maxMM, minInch, maxInch, prompt);
        valueInUnit = ReadLength(length, entered);
        return std::nullopt;
    });
}

}  // namespace

void CBrenvik::Error(std::wstring message) { MessageBox(std::move(message), Tr("Error")); }

void CBrenvik::Warning(std::wstring message) { MessageBox(std::move(message), Tr("Warning")); }

void CBrenvik::MessageBox(std::wstring message, std::wstring title)
{
    wxMessageBox(message, title, wxOK | wxCENTRE, nullptr);
}

namespace {

bool AskYesOrNo(const std::wstring& message, const std::wstring& title, long defaultButton)
{
    wxMessageDialog dialog(nullptr, message, title, wxYES_NO | defaultButton | wxCENTRE);
    dialog.SetYesNoLabels(wxGetTranslation("Yes"), wxGetTranslation("No"));
    return dialog.ShowModal() == wxID_YES;
}

}  // namespace

bool CBrenvik::YesNo(std::wstring message, std::wstring title) { return AskYesOrNo(message, title, 0); }

bool CBrenvik::YesNoDefaultNo(std::wstring message, std::wstring title)
{
    return AskYesOrNo(message, title, wxNO_DEFAULT);
}

// A number or count prompt answers false for an entry it refuses, after
// saying why; its caller keeps the value it had.
bool CBrenvik::GetDouble(std::wstring prompt, double& value, double min, double max, std::wstring unitLabel)
{
    std::wstring entered;
    if (!AskForText(MakeNumberPrompt(prompt, value, unitLabel), entered))
        return false;
    if (AcceptNumber(entered, value, min, max))
        return true;
    GetPlatform()->Error(min == max ? NotANumberMessage(prompt, entered)
                                    : *NumberRangeMessage(std::nan(""), 3, min, max, prompt));
    return false;
}

bool CBrenvik::GetDimension(std::wstring prompt, Dimension& value, double minMM, double maxMM, double minInch,
                            double maxInch)
{
    const bool mm = GetDisplayMM();
    // The value stays in the interface unit even when the user cancels.
    value.ToUnit(mm ? Dimension::kMM : Dimension::kInch);
    double shown = value.GetValue();
    if (!AskForLength(prompt, shown, mm, minMM, maxMM, minInch, maxInch))
        return false;
    value.SetValue(shown);
    return true;
}

bool CBrenvik::GetLengthMM(std::wstring prompt, double& valueMM, double minMM, double maxMM, double minInch,
                           double maxInch)
{
    const bool mm = GetDisplayMM();
    double shown = mm ? valueMM : valueMM / 25.4;
    if (!AskForLength(prompt, shown, mm, minMM, maxMM, minInch, maxInch))
        return false;
    valueMM = mm ? shown : shown * 25.4;
    return true;
}

bool CBrenvik::GetLong(std::wstring prompt, int& value, int min, int max)
{
    std::wstring entered;
    if (!AskForText(MakeIntegerPrompt(prompt, value), entered))
        return false;
    if (AcceptInteger(entered, value, min, max))
        return true;
    GetPlatform()->Error(min == max ? NotANumberMessage(prompt, entered)
                                    : *IntegerRangeMessage(std::numeric_limits<int>::min(), min, max, prompt));
    return false;
}

bool CBrenvik::GetText(std::wstring prompt, std::wstring& text)
{
    return AskForText({prompt, text}, text);
}

bool CBrenvik::ShowWebPage(std::string url, std::wstring title, bool modal, int width, int height)
{
    const WebPageDialogMaker& maker = GetWebPageDialogMaker();
    if (!maker.make) {
        spdlog::warn("No web-page dialog is installed; {} is not shown", url);
        return true;
    }
    wxDialog* dialog = maker.make(GetMainFrameWindow(), kWebPageDialogId, wxGetTranslation("Dialog"),
                                  wxDefaultPosition, wxSize(700, 500),
                                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    if (!dialog)
        return true;
    if (maker.load)
        maker.load(dialog, wxString::FromUTF8(url));
    dialog->SetTitle(title);
    if (width > 0 || height > 0)
        dialog->SetSize(WebPageDialogSize(width, height, bv::GetDpiScale()));
    // A closed page takes its web view and the view's helper processes with it.
    if (modal) {
        dialog->ShowModal();
        dialog->Destroy();
    } else {
        dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent&) { dialog->Destroy(); });
        dialog->Show();
    }
    return true;
}

std::shared_ptr<CTool> CBrenvik::SelectTool(std::shared_ptr<CTool> tool)
{
    return ShowToolPicker(std::move(tool), GetMainFrameWindow());
}

std::shared_ptr<CTool> CBrenvik::ShowToolPicker(std::shared_ptr<CTool> tool, wxWindow* parent)
{
    CToolLibrary& library = doc->GetToolLibrary();
    const int initial = ToolPickerInitialRow(library, tool);
    return ToolPickerResult(library, RunToolPickerDialog(parent, initial), std::move(tool));
}
