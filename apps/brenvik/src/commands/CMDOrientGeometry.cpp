#include "commands/CMDOrientGeometry.h"

#include <exception>
#include <utility>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "MainFrameWindow.h"
#include "MainWindowHook.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "bv/BoundingBox.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/GuiPlatform.h"
#include "commands/ImportWindow.h"
#include "commands/OpenedModel.h"
#include "commands/PolledWorker.h"
#include "commands/OrientChoice.h"
#include "commands/OrientDialog.h"

namespace {

OrientViewFactory& Factory()
{
    static OrientViewFactory factory;
    return factory;
}

std::unique_ptr<OrientView> MakeView(CCMDOrientGeometry& command)
{
    if (Factory()) {
        AwaitNoOrientWindow();
        return Factory()(command);
    }
    return MakeOrientDialogView(command);
}

// The loop also ends when the main window went away under it.
bool MainWindowHidden()
{
    wxWindow* window = GetMainFrameWindow();
    return window && !window->IsShown();
}

}  // namespace

void SetOrientViewFactory(OrientViewFactory factory) { Factory() = std::move(factory); }

bool CCMDOrientGeometry::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    const std::shared_ptr<CGeometry> geometry = doc ? doc->GetGeometry() : nullptr;
    if (!geometry || !geometry->IsPolygonModel()) {
        AwaitNoOrientWindow();
        return true;
    }
    // The side picked right after an open (which passes "fileUnitsFixed") is
    // the last step of that open: a part just opened has nothing to save yet.
    partOfOpen = args.HasMember("fileUnitsFixed") && !doc->HasUnsavedChanges();
    closing = false;
    controller = app;
    document = doc->shared_from_this();
    heldOrientation = kOrientTop;
    // Never changed: each side turns a copy of it, and the loaded side is it.
    loadedGeometry = geometry;
    loadedStock = doc->GetJob()->GetStock();
    BeginCommand();
    try {
        orientation = GuessOrientation(loadedGeometry->GetBoundingBox(false));
        dialog = MakeView(*this);
        dialog->ShowSizes(doc);
        ApplyFirstOrientation();
    } catch (...) {
        // A command that cannot start must not stay marked running.
        AwaitNoOrientWindow();
        Finish();
        throw;
    }
    while (!closing && dialog->IsShown() && !MainWindowHidden())
        dialog->WaitForEvents();
    if (closing) {
        // The application is going away; the dialog goes with it.
        Finish();
        return false;
    }
    if (orientation != kOrientTop)
        PushOrientUndo();
    const bool endsAnOpen = partOfOpen;
    Finish();
    if (endsAnOpen)
        doc->MarkUnchanged();
    return true;
}

void CCMDOrientGeometry::Finish()
{
    if (dialog)
        dialog->Close();
    dialog.reset();
    document.reset();
    partOfOpen = false;
    loadedGeometry.reset();
    loadedStock.reset();
    EndCommand();
}

void CCMDOrientGeometry::PushOrientUndo()
{
    std::weak_ptr<CBrenvikDoc> weak = document;
    std::shared_ptr<CGeometry> geometry = loadedGeometry;
    std::shared_ptr<CStock> stock = loadedStock;
    const PointMap back = OrientationMap(*loadedGeometry, heldOrientation, true);
    auto record = bvUndoFunction::Create(wxGetTranslation("Orient Geometry").ToStdWstring(),
                                         [weak, geometry, stock, back] {
        const std::shared_ptr<CBrenvikDoc> doc = weak.lock();
        if (!doc)
            return false;
        // The loaded part was never changed: every other side turned a copy, supports included.
        doc->SetGeometry(geometry);
        if (stock)
            doc->GetJob()->SetStock(stock);
        MoveOperationPoints(*doc, back);
        return true;
    });
    document->PushUndo(record);
    if (MainWindowHook* window = GetMainWindowHook())
        window->UpdateUndoMenu();
}

void CCMDOrientGeometry::ApplyOrientation(int previous)
{
    if (!running || !document || !loadedGeometry)
        return;
    if (!TurnsThePart(orientation)) {
        Place(loadedGeometry);
        return;
    }
    std::exception_ptr failure;
    if (PlaceTurnedCopy(failure))
        return;
    // A Cancel, or a turn that failed, keeps the side shown before; the
    // dialog's buttons say so again.
    orientation = previous;
    if (failure)
        GetPlatform()->Error(FailureText(failure));
    if (dialog && running)
        dialog->ShowSizes(document.get());
}

bool CCMDOrientGeometry::PlaceTurnedCopy(std::exception_ptr& failure)
{
    // A large part's turned copy and what the view draws of it are made as an
    // open makes a part, behind a progress window whose Cancel keeps the side
    // shown before.
    std::shared_ptr<CGeometry> turned;
    const int code = orientation;
    const std::shared_ptr<CGeometry> loaded = loadedGeometry;
    PolledRun run = RunBehindPopupProgress(wxGetTranslation("Orienting Geometry").ToStdWstring(),
                                           [&](const std::shared_ptr<bv::progress>& progress) {
                                               turned = OrientedCopy(*loaded, code, progress.get());
                                           });
    // A Cancel heard inside the turn ends it with the cancel's exception.
    if (run.failure && !run.cancelled) {
        failure = run.failure;
        return false;
    }
    OpenedView view;
    return !run.cancelled && turned && running && run.Take([&] {
        view.Offer();
        Place(turned);
    }, view.Step(turned));
}

void CCMDOrientGeometry::ApplyFirstOrientation()
{
    if (!TurnsThePart(orientation)) {
        Place(loadedGeometry);
        return;
    }
    // Right after an open, with no window of the command's own painted yet.
    std::exception_ptr failure;
    if (PlaceTurnedCopy(failure))
        return;
    if (failure)
        std::rethrow_exception(failure);
    orientation = kOrientTop;
    if (running)
        Place(loadedGeometry);
}

void CCMDOrientGeometry::Place(const std::shared_ptr<CGeometry>& oriented)
{
    if (!running || !document || !oriented)
        return;
    const BoundingBox before = ModelBoxWithoutSupports(*document);
    document->SetGeometry(oriented);
    // Choosing a side is not a step of its own in the undo list.
    FitStockToGeometryUndoable(document, before);
    // The job's picks turn from the side they were on; a copy's supports
    // are still where the loaded part had them.
    if (heldOrientation != orientation) {
        MoveOperationPoints(*document, OrientationMap(*loadedGeometry, heldOrientation, true));
        MoveOperationPoints(*document, OrientationMap(*loadedGeometry, orientation));
        heldOrientation = orientation;
    }
    if (orientation != kOrientTop)
        MoveSupports(*document, OrientationMap(*loadedGeometry, orientation));
    // The fit draws the view as the program next waits for events: the
    // orient window, just opened, paints first.
    GetImportWindow().ZoomAll();
    // Until the dialog ends the side stays part of the open, so quitting
    // meanwhile has nothing to save.
    if (partOfOpen)
        document->MarkUnchanged();
    if (dialog)
        dialog->ShowSizes(document.get());
}

void CCMDOrientGeometry::ApplyOrientationBusy(int previous)
{
    // A turn has a progress window of its own.
    std::unique_ptr<wxBusyInfo> busy = dialog && !TurnsThePart(orientation)
                                           ? dialog->ShowBusy(wxGetTranslation("Orienting Geometry"))
                                           : nullptr;
    ApplyOrientation(previous);
}

void CCMDOrientGeometry::Flip()
{
    const int previous = orientation;
    orientation = FlipOrientation(orientation);
    ApplyOrientationBusy(previous);
}

void CCMDOrientGeometry::SelectOrientation(int code)
{
    if (code < 0 || code >= kOrientationCount)
        return;
    const int previous = orientation;
    orientation = code;
    ApplyOrientationBusy(previous);
}
