/*
 * Keeps the process-wide list of commands and the running state of each. A command enters the list
 * through Register and leaves it on destruction; lookups, offers, enabling and the closing notice
 * walk that list in its order. CCommandGuard brackets a run with BeginCommand and EndCommand, and
 * CountRunningCommands reads the flags they set, which is how an offer is held back during a run.
 */
#include "Command.h"

#include <algorithm>
#include <utility>
#include <cctype>
#include <vector>

#include "MainWindowHook.h"
#include "view/ViewChanges.h"

namespace {

std::vector<CCAMCommand*>& Registry()
{
    static std::vector<CCAMCommand*> commands;
    return commands;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Returns a reference to the pointer, so the getter and the setter share one variable. It is null
// until a hook is set, and EndCommand then skips the panel refreshes.
MainWindowHook*& InstalledHook()
{
    static MainWindowHook* hook = nullptr;
    return hook;
}

}  // namespace

MainWindowHook* GetMainWindowHook() { return InstalledHook(); }
void SetMainWindowHook(MainWindowHook* hook) { InstalledHook() = hook; }

bool CCAMCommand::Offer(CBrenvik*, CBrenvikDoc*, std::shared_ptr<CommandOffer>) { return false; }

CCAMCommand::~CCAMCommand() { UnregisterCommand(this); }

void CCAMCommand::BeginCommand()
{
    running = true;
    exclusiveView = false;
    // A command may take the view for itself.
    MarkViewChanged();
}

void CCAMCommand::SetExclusiveView(bool exclusive)
{
    exclusiveView = exclusive;
    // The view hides the model while a command has it for itself.
    MarkViewChanged();
}

void CCAMCommand::EndCommand()
{
    // The flags are cleared before the refreshes, so a refresh that throws still leaves the
    // command not running.
    running = false;
    exclusiveView = false;
    MarkViewChanged();
    if (MainWindowHook* window = GetMainWindowHook()) {
        window->UpdateSetupPanel();
        window->UpdateToolpathList();
    }
}

void CCAMCommand::Register()
{
    // GetName is pure virtual in this class, so the lookup works only once the derived
    // constructor's body is running.
    if (!FindCommand(GetName()))
        Registry().push_back(this);
}

CCommandGuard::CCommandGuard(CCAMCommand* command) : command(command) { command->BeginCommand(); }

CCommandGuard::~CCommandGuard()
{
    // Null after KeepRunning: the command then calls EndCommand itself.
    if (!command)
        return;
    try {
        command->EndCommand();
    } catch (...) {
        // A refresh that fails must not replace the exception being handled.
    }
}

CCAMCommand* FindCommand(std::string name)
{
    const std::string wanted = Lower(std::move(name));
    for (CCAMCommand* command : Registry())
        if (Lower(command->GetName()) == wanted)
            return command;
    return nullptr;
}

// Searches by address, not by name: the base destructor calls this when the derived GetName can no
// longer be called.
void UnregisterCommand(CCAMCommand* command)
{
    auto& commands = Registry();
    const auto it = std::find(commands.begin(), commands.end(), command);
    if (it != commands.end())
        commands.erase(it);
}

CCAMCommand* ReplaceRegisteredCommand(CCAMCommand* replacement)
{
    auto& commands = Registry();
    // Taken out first, so that a replacement already in the list is not found below as the command
    // it displaces.
    UnregisterCommand(replacement);
    const std::string wanted = Lower(replacement->GetName());
    // The loop variable refers to the slot itself, so the exchange keeps the position and with it
    // the order.
    for (CCAMCommand*& command : commands)
        if (Lower(command->GetName()) == wanted)
            return std::exchange(command, replacement);
    commands.push_back(replacement);
    return nullptr;
}

bool OfferToCommands(CBrenvik* app, CBrenvikDoc* doc, std::shared_ptr<CommandOffer> offer)
{
    // Commands that may run while busy count here too, so one of them running is enough to refuse
    // the offer.
    if (CountRunningCommands(false) > 0)
        return false;
    for (CCAMCommand* command : Registry())
        if (command->Offer(app, doc, offer))
            return true;
    return false;
}

bool DisableCommand(std::string name)
{
    CCAMCommand* command = FindCommand(std::move(name));
    if (!command)
        return false;
    command->Disable();
    return true;
}

void EnableAllCommands()
{
    for (CCAMCommand* command : Registry())
        command->Enable();
}

void NotifyAppClosing()
{
    for (CCAMCommand* command : Registry())
        command->OnAppClosing();
}

unsigned GetCommandCount() { return static_cast<unsigned>(Registry().size()); }

// The index is not checked; it must be below GetCommandCount().
CCAMCommand* GetCommandAt(unsigned index) { return Registry()[index]; }

int CountRunningCommands(bool blockingOnly)
{
    int count = 0;
    // With one ordinary command and one AllowWhileBusy command running, the count is 2, or 1 with
    // blockingOnly.
    for (CCAMCommand* command : Registry())
        if (command->IsRunning() && !(blockingOnly && command->AllowWhileBusy()))
            ++count;
    return count;
}
