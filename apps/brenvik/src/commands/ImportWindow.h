#pragma once
// What an import asks of the main window once the document holds the new
// content: the recent-file list, the rebuild for the changed document, and the
// view's zoom and redraw. The main window installs itself here; until then (and
// in headless runs) a stand-in keeps the recent-file list in memory, clears the
// undo list and refreshes the job panel through the main-window hook.
// GUI thread only.

#include <string>
#include <vector>

class CBrenvikDoc;

class ImportWindow {
public:
    virtual ~ImportWindow() = default;
    // A non-empty path goes to the front of the list; the empty path changes nothing.
    virtual void AddRecentFile(const std::wstring& path) = 0;
    virtual void AfterDocumentChange() = 0;
    // Fits the view to everything and draws it, both when the window's event
    // loop next gets to it.
    virtual void ZoomAll() = 0;
    virtual void RefreshView() = 0;
};

// The installed window, or the stand-in.
ImportWindow& GetImportWindow();
// Null returns to the stand-in.
void SetImportWindow(ImportWindow* window);

// The stand-in's list, newest first, at most five entries.
const std::vector<std::wstring>& GetStandInRecentFiles();
void ClearStandInRecentFiles();

// The common end of every successful open: the recent file (unless empty) and
// the rebuild for the changed document.
void FinishDocumentChange(const std::wstring& path);
// A step the main window runs when its event loop next gets to it: zoom to
// everything, redraw, and queue "FitToWindow". Whatever the command queues
// after this call (the orientation of a mesh) therefore runs first.
void PostViewFit();
