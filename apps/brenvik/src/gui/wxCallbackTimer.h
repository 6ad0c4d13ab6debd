#pragma once
// A toolkit timer that runs a stored callback each time it fires, in place of
// sending its owner a timer event. GUI thread only.

#include <functional>
#include <utility>

#include <wx/timer.h>

namespace bvGUI {

class wxCallbackTimer : public wxTimer {
public:
    wxCallbackTimer(wxEvtHandler* owner, std::function<void()> callback)
        : wxTimer(owner, -1), callback(std::move(callback))
    {
    }

    void Notify() override
    {
        if (callback)
            callback();
    }

private:
    std::function<void()> callback;
};

}  // namespace bvGUI
