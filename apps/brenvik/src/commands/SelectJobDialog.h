#pragma once
// The choice of job kind for a polygon model: three buttons, each carrying out
// its choice and closing the dialog. The layout is the resource "SELECT_JOB".

#include <functional>

#include <wx/dialog.h>

class CBrenvikDoc;
class wxCommandEvent;

enum class JobChoice { None, ThreeAxis, Flip, QuickFlip };

// What a button does: a three-axis or flip job rebuilt at once as one undo
// step, or the quick-flip command queued to run after the current one. None
// changes nothing.
void ApplyJobChoice(JobChoice choice, CBrenvikDoc* doc);

class SelectJobDialog : public wxDialog {
public:
    SelectJobDialog(wxWindow* parent, CBrenvikDoc* doc);

    void OnThreeAxis(wxCommandEvent& event);
    void OnFlip(wxCommandEvent& event);
    void OnQuickFlip(wxCommandEvent& event);
    // False when the resource could not be loaded; the dialog then has no window.
    bool IsLoaded() const { return loaded; }

private:
    void LoadLayout(wxWindow* parent);

    CBrenvikDoc* doc;  // not owned; the dialog lives only while the command runs
    bool loaded = false;
};

// How the command asks; tests answer with a scripted choice. Empty: the real dialog.
using JobChoiceRunner = std::function<JobChoice(CBrenvikDoc*)>;
void SetJobChoiceRunner(JobChoiceRunner runner);
// Shows the dialog (or asks the runner and applies its choice) and returns when it is closed.
void AskJobChoice(wxWindow* parent, CBrenvikDoc* doc);
