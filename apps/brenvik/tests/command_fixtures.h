/*
 * Lets a test put its own command and window hook in the program's place and see what reached
 * them. Both install themselves on construction, and the results are read from public members: a
 * run count, and the refresh calls in the order they came.
 */
#pragma once
// A command whose behaviour a test chooses, and a main window that records the
// refreshes it is asked for.

#include <functional>
#include <string>
#include <vector>

#include "Command.h"
#include "MainWindowHook.h"

class TestCommand : public CCAMCommand {
public:
    using Body = std::function<bool(TestCommand&, json_value&)>;
    // Guarded: runs the body inside a CCommandGuard, as commands do.
    TestCommand(std::string name, Body body = {}, bool allowWhileBusy = false)
        : CCAMCommand(allowWhileBusy), name(std::move(name)), body(std::move(body))
    {
        // Done in the body, once the name is set, because GetName returns that string's
        // characters.
        Register();
    }
    bool Run(CBrenvik*, CBrenvikDoc*, json_value& args) override
    {
        CCommandGuard guard(this);
        // Counted before the body, which therefore sees 1 on its first run, and counted even if it
        // returns false.
        ++runs;
        return body ? body(*this, args) : true;
    }
    const char* GetName() override { return name.c_str(); }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
    void SetRunning(bool on) { running = on; }

    std::string name;
    Body body;
    int runs = 0;
};

class RecordingWindow : public MainWindowHook {
public:
    RecordingWindow() { SetMainWindowHook(this); }
    // Clears the hook without restoring an earlier one, so keep one window alive at a time.
    ~RecordingWindow() override { SetMainWindowHook(nullptr); }
    void UpdateSetupPanel() override { calls.push_back("setup"); }
    void UpdateToolpathList() override { calls.push_back("toolpaths"); }
    void UpdateUndoMenu() override { calls.push_back("undo"); }
    bool IsBeingDestroyed() const override { return destroying; }

    std::vector<std::string> calls;
    bool destroying = false;
};
