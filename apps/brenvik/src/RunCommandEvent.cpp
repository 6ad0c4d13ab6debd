/*
 * Defines the command event's type and constructors; the base class takes id before type, the
 * reverse of the order here.
 */
#include "RunCommandEvent.h"

wxDEFINE_EVENT(bvEVT_RUN_COMMAND, bvRunCommandEvent);

bvRunCommandEvent::bvRunCommandEvent(wxEventType type, int id, std::string command)
    : wxEvent(id, type), command(std::move(command))
{
}

bvRunCommandEvent::bvRunCommandEvent(wxEventType type, int id, std::string command, const json_value& args)
    : wxEvent(id, type), command(std::move(command)), args(args)
{
}

// Clone copies through this, so a new field must be added here too.
bvRunCommandEvent::bvRunCommandEvent(const bvRunCommandEvent& other)
    : wxEvent(other), command(other.command), args(other.args)
{
}
