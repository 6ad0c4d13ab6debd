#pragma once
// Answers the message boxes the code under test opens, and records what each
// showed. Installed by the test main for every test, so no test can hang on a
// message box; a test looks at what was shown and may choose the answers.
// Other dialogs are shown for real and left to the tests that drive them,
// through `drive`, which runs once such a dialog's loop is going.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// The toolkit's hook lives in modal_hook.cpp, so the many tests that only
// read what was shown do not parse the toolkit's window headers.
class wxDialog;
class wxWindow;

class ModalRecorder {
public:
    struct Shown {
        std::wstring caption, message;
        long style = 0;  // the box's buttons and flags
        wxWindow* parent = nullptr;
        bool wasOnScreen = false;  // with showForReal: the box was up when OK was pressed
        std::wstring yesLabel, noLabel;
    };
    std::vector<Shown> shown;
    // Answers in order; an empty script answers wxID_OK.
    std::deque<int> answers;
    // When set, the dialog is really shown and its OK button pressed from inside
    // its own loop; otherwise the answer is returned without showing it.
    bool showForReal = false;
    // Runs from inside the loop of each dialog that is not a message box.
    std::function<void(wxDialog*)> drive;
    // With showForReal: runs while a message box drawn by the toolkit itself
    // (not the desktop's) is on the screen, before OK is pressed.
    std::function<void(wxDialog*)> lookAtBox;

    static ModalRecorder& Get();
    void Reset()
    {
        shown.clear();
        answers.clear();
        showForReal = false;
        drive = nullptr;
        lookAtBox = nullptr;
    }

    // Starts and stops answering the dialogs the toolkit opens.
    void Register();
    void Unregister();

private:
    friend class ModalRecorderHook;
    int Enter(wxDialog* dialog);
    void PressOkOnceUp(wxDialog* dialog, std::size_t index);
};
