#pragma once
// Every user action is a command: one object per class, alive for the whole
// run, registered by name in one process-wide registry. The controller runs
// commands by name; the menus ask them whether they may run.
//
// A command that is busy for the whole of its Run opens a CCommandGuard as its
// first statement. That is the one supported way to mark a command running: the
// guard ends the command on every way out, exceptions included, so a failed run
// never leaves the command marked running (which would refuse later commands).
//
// Everything here runs on the GUI thread.

#include <memory>
#include <string>

class CBrenvik;
class CBrenvikDoc;
class json_value;

// Whatever is offered to the commands; no command takes anything yet.
struct CommandOffer {
    virtual ~CommandOffer() = default;
};

class CCAMCommand {
public:
    CCAMCommand() = default;
    explicit CCAMCommand(bool allowWhileBusy) : allowWhileBusy(allowWhileBusy) {}
    CCAMCommand(const CCAMCommand&) = delete;
    CCAMCommand& operator=(const CCAMCommand&) = delete;

    // The argument object is the caller's (an undefined value when none was given).
    virtual bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) = 0;
    virtual bool Offer(CBrenvik* app, CBrenvikDoc* doc, std::shared_ptr<CommandOffer> offer);
    // The registry key; matched ignoring letter case.
    virtual const char* GetName() = 0;
    // Leaves the registry.
    virtual ~CCAMCommand();
    virtual bool EnabledFor3Axis() = 0;
    virtual bool EnabledForFlip() = 0;
    virtual bool EnabledForReserved() = 0;
    virtual bool EnabledForPolygonModel() = 0;
    virtual bool EnabledForRelief() = 0;
    virtual bool IsHidden() { return false; }
    // A command that shows no window of its own and only asks the view for a
    // frame: a frame waiting when it is queued is drawn with its own.
    virtual bool OnlyAsksForAFrame() { return false; }
    // While a running command answers true, a refusable close is refused.
    virtual bool PreventsClose() { return false; }
    // The main window is closing: commands with dialog loops end them.
    virtual void OnAppClosing() {}

    bool IsEnabled() const { return enabled; }
    void Enable() { enabled = true; }
    void Disable() { enabled = false; }
    bool IsRunning() const { return running; }
    bool AllowWhileBusy() const { return allowWhileBusy; }
    void BeginCommand();
    // Clears the flags, then refreshes the job panel's setup rows and toolpath list.
    void EndCommand();
    void SetExclusiveView(bool exclusive);
    bool HasExclusiveView() const { return running && exclusiveView; }

protected:
    // The last step of every derived constructor. A name already taken (in any
    // letter case) leaves this command outside the registry.
    void Register();

    bool allowWhileBusy = false;
    bool enabled = true;
    bool running = false;
    bool exclusiveView = false;
};

// Begins the command now and ends it when the scope is left, however it is left.
class CCommandGuard {
public:
    explicit CCommandGuard(CCAMCommand* command);
    ~CCommandGuard();
    // For a command that stays running after Run (behind a modeless window):
    // from here on the command ends itself.
    void KeepRunning() { command = nullptr; }
    CCommandGuard(const CCommandGuard&) = delete;
    CCommandGuard& operator=(const CCommandGuard&) = delete;

private:
    CCAMCommand* command;
};

// The registry, in registration order.
CCAMCommand* FindCommand(std::string name);
void UnregisterCommand(CCAMCommand* command);
// Puts `replacement` in the place of the command registered under its name (or
// at the end when there is none) and returns the command it displaced. Tests
// stand recorders in for the real commands this way and put them back after.
CCAMCommand* ReplaceRegisteredCommand(CCAMCommand* replacement);
// Refused (false) while any command runs; otherwise true at the first command that takes it.
bool OfferToCommands(CBrenvik* app, CBrenvikDoc* doc, std::shared_ptr<CommandOffer> offer);
bool DisableCommand(std::string name);
void EnableAllCommands();
void NotifyAppClosing();
unsigned GetCommandCount();
CCAMCommand* GetCommandAt(unsigned index);
// Running commands; with blockingOnly, those that may not run while busy.
int CountRunningCommands(bool blockingOnly);
