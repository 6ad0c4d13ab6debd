#pragma once
// The on-screen window of a progress display: the toolkit's progress dialog,
// child of the main window, centred on it, auto-hiding at its maximum. Its
// bar only moves forward, and a Cancel pressed in it says at once that the
// work is stopping. While its Cancel is live its bar stays a few pixels short
// of its end: the full bar is drawn only with the Cancel taken away
// (Finishing), so that a user never sees the work's end offered with a
// Cancel. Tests may install a factory that makes windows of their own.

#include <functional>
#include <memory>
#include <string>

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // False once the user pressed Cancel or closed the window. An empty message
    // leaves the shown text.
    virtual bool Update(int position, const std::wstring& message) = 0;
    virtual bool IsShown() const = 0;
    // Redraws the whole window at once.
    virtual void Repaint() = 0;
    // From now on the window takes no Cancel (its button disabled, its close
    // box and Escape refused), and shows the full bar and `message`: called
    // just before a result that cannot be withdrawn is put in place. That
    // frame has reached the screen when it returns, and a press of Cancel,
    // Escape or the close box made before it, while the user saw the Cancel
    // live, is heard: false then, the window saying that the work is
    // stopping, and the result must not go in. Also false after any earlier
    // Cancel. Windows of tests that make nothing on the screen may only
    // answer.
    virtual bool Finishing(const std::wstring& message)
    {
        (void)message;
        return true;
    }
    // Before the window is replaced by the next window of the same work: it
    // takes its Cancel away as Finishing does, its bar and text left as they
    // are, and hears a press made while the user saw the Cancel live. False
    // when the user pressed Cancel on it at any time: the work is cancelled,
    // and the window must stay, saying that the work is stopping, in place
    // of the next one. A window that wraps another passes this on; one that
    // does not ends as Finishing would, text unchanged.
    virtual bool HandOver() { return Finishing(std::wstring()); }
};

// How long a window that took a Cancel goes on saying that the work is
// stopping before it closes, at the least: work that ends at the moment of the
// press would otherwise close the window as it is told, and the user would
// never see the press heard. The window answers meanwhile.
inline constexpr int kStoppingInSightMs = 400;

struct ProgressWindowStyle {
    bool modal = true;
    bool canAbort = true;
};

using ProgressWindowFactory = std::function<std::unique_ptr<ProgressWindow>(
    const std::wstring& title, const std::wstring& message, int maximum, ProgressWindowStyle style)>;

// A shown window; the window closes when the object is destroyed.
std::unique_ptr<ProgressWindow> OpenProgressWindow(const std::wstring& title, const std::wstring& message,
                                                   int maximum, ProgressWindowStyle style);
// The toolkit's dialog whatever factory is installed, for a factory that
// watches the real window.
std::unique_ptr<ProgressWindow> OpenToolkitProgressWindow(const std::wstring& title, const std::wstring& message,
                                                          int maximum, ProgressWindowStyle style);
// Null returns to the toolkit's dialog.
void SetProgressWindowFactory(ProgressWindowFactory factory);

