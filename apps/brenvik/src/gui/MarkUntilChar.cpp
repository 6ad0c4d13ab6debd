/*
 * Paints text controls in a highlight colour and restores the normal one at a control's first key
 * event. AddWindow pushes a link onto each control's handler chain, which shows events to LookAt
 * before passing them on; the destructor takes the links off. One normal colour serves all the
 * controls, and it must be known before the first is painted, since it may be read from that
 * control.
 */
#include "gui/MarkUntilChar.h"

#include <wx/textctrl.h>

#include "bv/Exception.h"
#include "bv/InternalCheck.h"

namespace bvGUI {

class MarkUntilChar::Link : public wxEvtHandler {
public:
    explicit Link(MarkUntilChar& owner) : owner(owner) {}
    bool ProcessEvent(wxEvent& event) override
    {
        owner.LookAt(event);
        return wxEvtHandler::ProcessEvent(event);
    }

private:
    MarkUntilChar& owner;
};

const wxColour& MarkUntilChar::HighlightColour()
{
    static const wxColour colour(255, 255, 140, 255);
    return colour;
}

MarkUntilChar::MarkUntilChar() = default;

MarkUntilChar::MarkUntilChar(const wxColour& normal) : normalColour(normal), initialised(true) {}

MarkUntilChar::~MarkUntilChar()
{
    for (size_t i = 0; i < controls.size(); ++i) {
        // Popping takes off the topmost handler, so it fits only while the link is on top; below a
        // handler pushed later, the link must be removed by name. False stops the pop from
        // deleting the link, which the vector owns.
        if (controls[i]->GetEventHandler() == links[i].get())
            controls[i]->PopEventHandler(false);
        else
            controls[i]->RemoveEventHandler(links[i].get());
    }
}

void MarkUntilChar::SetNormalColour(const wxColour& colour)
{
    normalColour = colour;
    initialised = true;
}

void MarkUntilChar::AddWindow(wxWindow* window)
{
    auto* control = dynamic_cast<wxTextCtrl*>(window);
    if (!control) {
        BV_VERIFY(false, "MarkUntilChar::AddWindow() window is a wxTextCtrl");
        throw bv::Exception("MarkUntilChar::AddWindow() couldn't cast to wxTextCtrl");
    }
    if (!initialised)
        SetNormalColour(control->GetBackgroundColour());
    control->SetBackgroundColour(HighlightColour());
    links.push_back(std::make_unique<Link>(*this));
    control->PushEventHandler(links.back().get());
    controls.push_back(control);
}

void MarkUntilChar::LookAt(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Arrow keys and key releases count too, not only typed characters.
    if (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP && type != wxEVT_CHAR && type != wxEVT_CHAR_HOOK)
        return;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window || !BV_VERIFY(initialised, "MarkUntilChar initialised"))
        return;
    if (window->GetBackgroundColour() != normalColour) {
        window->SetBackgroundColour(normalColour);
        window->Refresh(true);
    }
}

// Serves events sent to the helper itself; the links call LookAt directly.
bool MarkUntilChar::ProcessEvent(wxEvent& event)
{
    LookAt(event);
    return wxEvtHandler::ProcessEvent(event);
}

}  // namespace bvGUI
