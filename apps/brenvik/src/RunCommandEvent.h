#pragma once
// A window event that carries a command name and its arguments through the
// event loop, so that a command runs later on the GUI thread.

#include <string>

#include <wx/event.h>

#include "bv/json.h"

class bvRunCommandEvent : public wxEvent {
public:
    bvRunCommandEvent(wxEventType type, int id, std::string command);
    bvRunCommandEvent(wxEventType type, int id, std::string command, const json_value& args);
    bvRunCommandEvent(const bvRunCommandEvent& other);
    wxEvent* Clone() const override { return new bvRunCommandEvent(*this); }
    wxEventCategory GetEventCategory() const override { return wxEVT_CATEGORY_UI; }

    std::string command;
    json_value args;
};

wxDECLARE_EVENT(bvEVT_RUN_COMMAND, bvRunCommandEvent);
