/*
 * Puts a list question to the user, or to an installed runner that replaces the dialog entirely
 * and whose answer is returned unchecked.
 */
#include "ChoiceQuestion.h"

#include <wx/arrstr.h>
#include <wx/choicdlg.h>

#include "MainFrameWindow.h"
#include "gui/ListRoom.h"

namespace {

ChoiceRunner& InstalledChoiceRunner()
{
    // Built on first use, so a runner can be installed even during static initialisation.
    static ChoiceRunner runner;
    return runner;
}

}  // namespace

void SetChoiceRunner(ChoiceRunner runner) { InstalledChoiceRunner() = std::move(runner); }

int AskChoice(const ChoiceQuestion& question)
{
    if (InstalledChoiceRunner())
        return InstalledChoiceRunner()(question);
    wxArrayString choices;
    for (const std::wstring& choice : question.choices)
        choices.Add(choice);
    wxSingleChoiceDialog dialog(question.overMainWindow ? GetMainFrameWindow() : nullptr, question.message,
                                question.caption, choices, static_cast<void**>(nullptr), wxCHOICEDLG_STYLE);
    // An initial row outside the list, or an empty list, leaves the dialog's own default
    // selection.
    if (question.initial >= 0 && question.initial < static_cast<int>(choices.size()))
        dialog.SetSelection(question.initial);
    GiveDialogListsRoom(&dialog);
    if (dialog.ShowModal() != wxID_OK)
        return -1;
    return dialog.GetSelection();
}
