#pragma once
// What the command machinery asks of the main window. The main window installs
// itself here once it exists; until then (and in headless runs) the refreshes do
// nothing, so commands can run without a window.

class MainWindowHook {
public:
    virtual ~MainWindowHook() = default;
    // Rebuild the job panel's setup rows from the document.
    virtual void UpdateSetupPanel() = 0;
    // Rebuild the job panel's toolpath list.
    virtual void UpdateToolpathList() = 0;
    // Make the Undo item follow the document's undo list.
    virtual void UpdateUndoMenu() = 0;
    // True while the window is being torn down: nothing may touch it then.
    virtual bool IsBeingDestroyed() const = 0;
};

// The installed main window, or null.
MainWindowHook* GetMainWindowHook();
// Installs the main window (null removes it). GUI thread only.
void SetMainWindowHook(MainWindowHook* hook);
