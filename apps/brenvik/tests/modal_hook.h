#pragma once
// Answers the message boxes the code under test opens, and records what each
// showed. Installed by the test main for every test, so no test can hang on a
// message box; a test looks at what was shown and may choose the answers.
// Other dialogs are left to the tests that drive them.

#include <deque>
#include <string>
#include <vector>

#include <wx/modalhook.h>
#include <wx/window.h>

class ModalRecorder : public wxModalDialogHook {
public:
    struct Shown {
        std::wstring caption, message;
        long style = 0;  // the box's buttons and flags
        wxWindow* parent = nullptr;
        bool wasOnScreen = false;  // with showForReal: the box was up when OK was pressed
    };
    std::vector<Shown> shown;
    // Answers in order; an empty script answers wxID_OK.
    std::deque<int> answers;
    // When set, the dialog is really shown and its OK button pressed from inside
    // its own loop; otherwise the answer is returned without showing it.
    bool showForReal = false;

    static ModalRecorder& Get();
    void Reset()
    {
        shown.clear();
        answers.clear();
        showForReal = false;
    }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};
