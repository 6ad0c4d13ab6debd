#include "commands/UnsavedChanges.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include "Brenvik.h"
#include "Command.h"
#include "MainFrameWindow.h"
#include "MainMenus.h"
#include "brenvik/BrenvikDoc.h"
#include "commands/CMDSaveJob.h"

namespace {

enum class Choice { Save, Discard, Cancel };

// The question guards every window of the main window's, not only the main
// window: a command's own window stays open beside it (the inspection's). The
// window manager keeps a box above the window it is transient for, so a box
// owned by the main window alone goes under such a window at a click on it.
// The newest shown window owned by the main window is the one on top.
wxWindow* UnsavedQuestionParent()
{
    wxWindow* main = GetMainFrameWindow();
    wxWindow* parent = main;
    if (!main)
        return nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        if (window == main || !window->IsShown() || window->IsBeingDeleted())
            continue;
        for (wxWindow* owner = window->GetParent(); owner; owner = owner->GetParent())
            if (owner == main) {
                parent = window;
                break;
            }
    }
    return parent;
}

Choice AskToSave()
{
    wxMessageDialog box(UnsavedQuestionParent(),
                        wxGetTranslation("Do you want to save the changes to this job?") + "\n\n" +
                            wxGetTranslation("Your changes will be lost if you don't save them."),
                        wxGetTranslation("Unsaved Changes"), wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
    box.SetYesNoCancelLabels(wxGetTranslation("Save"), wxGetTranslation("Don't Save"), wxGetTranslation("Cancel"));
    switch (box.ShowModal()) {
    case wxID_YES:
        return Choice::Save;
    case wxID_NO:
        return Choice::Discard;
    default:
        // Closing the box any other way loses nothing.
        return Choice::Cancel;
    }
}

Choice AskToDiscard()
{
    wxMessageDialog box(UnsavedQuestionParent(),
                        wxGetTranslation("This job has changes that cannot be saved. Discard them?"),
                        wxGetTranslation("Unsaved Changes"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    box.SetYesNoLabels(wxGetTranslation("Discard Changes"), wxGetTranslation("Cancel"));
    return box.ShowModal() == wxID_YES ? Choice::Discard : Choice::Cancel;
}

}  // namespace

bool JobCanBeSaved(const CBrenvikDoc* doc)
{
    CCAMCommand* save = GetController().FindCommand("SaveJob");
    return doc && save && save->IsEnabled() && MenuItemEnabled(*save, DocumentKindOf(doc));
}

bool MayDiscardDocument(CBrenvikDoc* doc)
{
    if (!doc || !doc->HasUnsavedChanges())
        return true;
    if (!JobCanBeSaved(doc))
        return AskToDiscard() == Choice::Discard;
    switch (AskToSave()) {
    case Choice::Save:
        return SaveJobToChosenFile(doc) == JobSaveResult::Saved;
    case Choice::Discard:
        return true;
    case Choice::Cancel:
        break;
    }
    return false;
}
