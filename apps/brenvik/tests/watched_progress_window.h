#pragma once
// The toolkit's real progress window with a test watching it: every position
// its bar is asked to show, the moment it is told that the work is finishing
// (its Cancel already taken away) and its going. Everything else is the real
// window's.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <wx/progdlg.h>
#include <wx/toplevel.h>

#include "ProgressWindow.h"

class WatchedProgressWindow : public ProgressWindow {
public:
    struct Watch {
        // Before the real window is updated; `message` empty when unchanged.
        std::function<void(int position, const std::wstring& message)> updated;
        std::function<void()> finishing;
        std::function<void()> closed;
    };

    WatchedProgressWindow(std::unique_ptr<ProgressWindow> real, Watch watch)
        : real(std::move(real)), watch(std::move(watch))
    {
    }
    ~WatchedProgressWindow() override
    {
        if (watch.closed)
            watch.closed();
    }
    bool Update(int position, const std::wstring& message) override
    {
        if (watch.updated)
            watch.updated(position, message);
        return real->Update(position, message);
    }
    bool IsShown() const override { return real->IsShown(); }
    void Repaint() override { real->Repaint(); }
    bool Finishing(const std::wstring& message) override
    {
        const bool going = real->Finishing(message);
        if (watch.finishing)
            watch.finishing();
        return going;
    }
    bool HandOver() override { return real->HandOver(); }

private:
    std::unique_ptr<ProgressWindow> real;
    Watch watch;
};

// Windows of the toolkit, each watched as `watchOf` says for its title and
// the maximum of its bar; install with SetProgressWindowFactory.
inline ProgressWindowFactory WatchedProgressWindows(
    std::function<WatchedProgressWindow::Watch(const std::wstring& title, int maximum)> watchOf)
{
    return [watchOf = std::move(watchOf)](const std::wstring& title, const std::wstring& message, int maximum,
                                          ProgressWindowStyle style) -> std::unique_ptr<ProgressWindow> {
        return std::make_unique<WatchedProgressWindow>(OpenToolkitProgressWindow(title, message, maximum, style),
                                                       watchOf(title, maximum));
    };
}

// The last progress window of the toolkit shown on the screen, or null.
inline wxGenericProgressDialog* LastShownProgressDialog()
{
    wxGenericProgressDialog* found = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window); dialog && dialog->IsShown())
            found = dialog;
    return found;
}
