#include "gui/TitleWidening.h"

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/eventfilter.h>

#include "gui/FieldWidth.h"

namespace {

class TitleWideningFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_SHOW || !static_cast<wxShowEvent&>(event).IsShown())
            return Event_Skip;
        // Every window's show passes here: frames, panels and popups too, so
        // the object's class is asked before it is taken for a dialog.
        // The dialog's own class sees the event afterwards and may size it again;
        // widening never narrows, so what it sets stays unless it is too narrow.
        if (auto* dialog = dynamic_cast<wxDialog*>(event.GetEventObject()))
            WidenForTitle(dialog);
        return Event_Skip;
    }
};

}  // namespace

void InstallTitleWidening()
{
    // Never removed: it must outlive every dialog, and the toolkit's list of
    // filters keeps working through the program's end.
    static TitleWideningFilter* const filter = [] {
        auto* made = new TitleWideningFilter;
        wxEvtHandler::AddFilter(made);
        return made;
    }();
    (void)filter;
}
