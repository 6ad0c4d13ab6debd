#pragma once
// "orientgeometry": after a mesh is loaded, lays it on a sensible side at once
// and keeps a small modeless dialog open in which the user picks another side
// or flips the current one. Every pick of another side turns a fresh copy of
// the part as it was loaded, the loaded side is the loaded part itself, and the
// stock is fitted to it. Ending on a side other than the loaded one
// leaves one "Orient Geometry" record that gives back the loaded part and stock.
// Run right after an open, the side chosen belongs to the open: a document that
// had no unsaved changes when it began has none when it ends.

#include <exception>
#include <functional>
#include <memory>

#include "Command.h"

class CGeometry;
class CStock;
class CCMDOrientGeometry;
class wxBusyInfo;
class wxString;

// What the command asks of its dialog; tests answer it with a script.
class OrientView {
public:
    virtual ~OrientView() = default;
    // The sizes of the document's part and the radio button of the current side.
    virtual void ShowSizes(CBrenvikDoc* doc) = 0;
    // The command runs while its dialog is shown.
    virtual bool IsShown() const = 0;
    // Serves the user: dispatches pending events, waiting at most 100 ms.
    virtual void WaitForEvents() = 0;
    // A notice over the dialog while a pick is worked out; null for none.
    virtual std::unique_ptr<wxBusyInfo> ShowBusy(const wxString& text) = 0;
    // Hides and destroys the dialog.
    virtual void Close() = 0;
};

using OrientViewFactory = std::function<std::unique_ptr<OrientView>(CCMDOrientGeometry&)>;
// Empty: the real dialog.
void SetOrientViewFactory(OrientViewFactory factory);

class CCMDOrientGeometry : public CCAMCommand {
public:
    CCMDOrientGeometry() { Register(); }

    // True when the user ended the dialog or there was nothing to orient;
    // false when the application closed meanwhile.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "orientgeometry"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return false; }
    void OnAppClosing() override { closing = true; }

    // Makes the chosen side the document's; a Cancel of its turn, or a turn
    // that failed (said), goes back to side `previous`.
    void ApplyOrientation(int previous);
    void ApplyOrientationBusy(int previous);
    void Flip();
    // A radio button of the dialog was chosen.
    void SelectOrientation(int code);
    int GetOrientation() const { return orientation; }

private:
    // The guess: as ApplyOrientation, a turned copy behind a progress window.
    void ApplyFirstOrientation();
    // Places a turned copy of the loaded part for the chosen side; false when
    // the user cancelled or the turn failed (`failure` then holds why).
    bool PlaceTurnedCopy(std::exception_ptr& failure);
    // Makes `oriented` the document's part for the chosen side.
    void Place(const std::shared_ptr<CGeometry>& oriented);
    void Finish();
    void PushOrientUndo();

    bool closing = false;
    // Run right after an open of a document that had nothing to save.
    bool partOfOpen = false;
    CBrenvik* controller = nullptr;
    std::shared_ptr<CBrenvikDoc> document;
    int orientation = 0;
    // The side the job's operations were last turned to with the part.
    int heldOrientation = 0;
    std::unique_ptr<OrientView> dialog;
    // What the document held at the start, for the undo record.
    std::shared_ptr<CGeometry> loadedGeometry;
    std::shared_ptr<CStock> loadedStock;
};
