/*
 * Turns a choice of job kind into a change of the document. The choice comes from an installed
 * runner or from a button of the dialog, and both ways end in ApplyJobChoice, so a scripted answer
 * has the same effect as a click. Leaving the dialog without pressing a button applies nothing.
 */
#include "SelectJobDialog.h"

#include <spdlog/spdlog.h>
#include <wx/button.h>
#include <wx/statbmp.h>

#include "Brenvik.h"
#include "JobTypeReset.h"
#include "XrcDialogResource.h"
#include "camlib/GuiPlatform.h"
#include "gui/BitmapFromResource.h"

namespace {

// The local static is built on first use, so a runner can be installed at any time. It stays
// empty, which means the real dialog, until SetJobChoiceRunner fills it.
JobChoiceRunner& SelectJobRunner()
{
    static JobChoiceRunner runner;
    return runner;
}

}  // namespace

void ApplyJobChoice(JobChoice choice, CBrenvikDoc* doc)
{
    switch (choice) {
    // The rebuild drops every operation; undo gives them back with the stock,
    // program zero and depths they had.
    case JobChoice::ThreeAxis:
        ResetToThreeAxisJobUndoable(doc);
        break;
    case JobChoice::Flip:
        ResetToFlipJobUndoable(doc);
        break;
    case JobChoice::QuickFlip:
        // The quick-flip command asks its own questions once this command has ended.
        GetController().QueueCommand("QuickFlip");
        break;
    case JobChoice::None:
        break;
    }
}

SelectJobDialog::SelectJobDialog(wxWindow* parent, CBrenvikDoc* doc) : doc(doc) { LoadLayout(parent); }

void SelectJobDialog::LoadLayout(wxWindow* parent)
{
    if (!LoadXrcDialog(this, "SELECT_JOB", "select_job.xrc", parent)) {
        // The user is told here and loaded stays false, which keeps AskJobChoice from showing the
        // dialog.
        GetPlatform()->Error(XrcLoadProblem("SELECT_JOB", "select_job.xrc"));
        return;
    }
    loaded = true;
    auto* threeAxis = FindXrcControl<wxButton>(this, "ID_3AXIS");
    auto* flip = FindXrcControl<wxButton>(this, "ID_FLIP");
    auto* quickFlip = FindXrcControl<wxButton>(this, "ID_QUICK_FLIP");
    const std::pair<const char*, const char*> pictures[] = {
        {"ID_3_IMAGE", "job-3.png"}, {"ID_FLIP_IMAGE", "job-flip.png"}, {"ID_QUICK_FLIP_IMAGE", "job-quick-flip.png"}};
    for (const auto& [name, file] : pictures) {
        auto* picture = FindXrcControl<wxStaticBitmap>(this, name);
        if (!picture)
            continue;
        // Has no effect on GTK's native control: the pictures show at their own size there.
        picture->SetScaleMode(wxStaticBitmap::Scale_AspectFill);
        SetBitmapFromResource(file, picture, 3.0);
    }
    // Fitted after the pictures are set, since their sizes count in the layout.
    Fit();
    if (!(threeAxis && flip && quickFlip)) {
        spdlog::error("The job type dialog's resource lacks one of its buttons");
        return;
    }
    // Without a Cancel button the toolkit would leave Escape unanswered.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // A char hook that is not skipped swallows the key, so every key but Escape is passed on
        // to the focused control.
        if (event.GetKeyCode() == WXK_ESCAPE)
            EndModal(wxID_CANCEL);
        else
            event.Skip();
    });
    threeAxis->Bind(wxEVT_BUTTON, &SelectJobDialog::OnThreeAxis, this);
    flip->Bind(wxEVT_BUTTON, &SelectJobDialog::OnFlip, this);
    quickFlip->Bind(wxEVT_BUTTON, &SelectJobDialog::OnQuickFlip, this);
}

void SelectJobDialog::OnThreeAxis(wxCommandEvent&)
{
    // The job is rebuilt while the dialog is still open; the modal loop ends afterwards.
    ApplyJobChoice(JobChoice::ThreeAxis, doc);
    EndModal(wxID_OK);
}

void SelectJobDialog::OnFlip(wxCommandEvent&)
{
    ApplyJobChoice(JobChoice::Flip, doc);
    EndModal(wxID_OK);
}

void SelectJobDialog::OnQuickFlip(wxCommandEvent&)
{
    ApplyJobChoice(JobChoice::QuickFlip, doc);
    EndModal(wxID_OK);
}

void SetJobChoiceRunner(JobChoiceRunner runner) { SelectJobRunner() = std::move(runner); }

void AskJobChoice(wxWindow* parent, CBrenvikDoc* doc)
{
    if (SelectJobRunner()) {
        ApplyJobChoice(SelectJobRunner()(doc), doc);
        return;
    }
    auto* dialog = new SelectJobDialog(parent, doc);
    if (dialog->IsLoaded())
        dialog->ShowModal();
    // Reached after a failed load too. Top-level windows are released through Destroy, which lets
    // their pending events finish first, and not through delete.
    dialog->Destroy();
}
