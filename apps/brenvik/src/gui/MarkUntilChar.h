#pragma once
// Highlights text controls in a pale colour until the user first types into
// them. The helper sits on each control's handler chain, looks at key events
// only, and passes every event on, so the control's own handlers and
// validator still run. The controls must outlive the helper. GUI thread only.
//
// The toolkit lets a handler belong to one chain only, so each control gets a
// small link of its own that hands its events to the helper first.

#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/event.h>

class wxTextCtrl;
class wxWindow;

namespace bvGUI {

class MarkUntilChar : public wxEvtHandler {
public:
    static const wxColour& HighlightColour();

    // Without a colour the first added control's background is the one restored.
    MarkUntilChar();
    explicit MarkUntilChar(const wxColour& normal);
    ~MarkUntilChar() override;
    MarkUntilChar(const MarkUntilChar&) = delete;
    MarkUntilChar& operator=(const MarkUntilChar&) = delete;

    void SetNormalColour(const wxColour& colour);
    // Throws bv::Exception, changing nothing, when the window is no text control.
    void AddWindow(wxWindow* window);

    bool ProcessEvent(wxEvent& event) override;

private:
    class Link;
    // Gives a key event's control back its normal colour.
    void LookAt(wxEvent& event);

    wxColour normalColour;
    bool initialised = false;
    std::vector<wxTextCtrl*> controls;
    std::vector<std::unique_ptr<Link>> links;
};

}  // namespace bvGUI
