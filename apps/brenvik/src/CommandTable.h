#pragma once
// The commands of the program as data: one row per command, in registration
// order, with the answers its object must give. Start-up makes the objects of
// the rows that have one, and each registers itself under the row's name.

#include <span>

#include "Command.h"

struct CommandRow {
    const char* name;       // the registry key, as GetName returns it
    const char* className;
    bool allowWhileBusy;
    bool enabledFor3Axis;
    bool enabledForFlip;
    bool enabledForPolygonModel;
    bool enabledForRelief;
    // The command's one object, made on first call; null while the command is not built.
    CCAMCommand& (*object)();
};

// The one object of a command class, alive until the process ends.
template <class Command>
CCAMCommand& CommandObject()
{
    static Command command;
    return command;
}

std::span<const CommandRow> CommandTable();

// Makes the objects of the rows in row order; each registers itself.
void RegisterCommands(std::span<const CommandRow> rows = CommandTable());
