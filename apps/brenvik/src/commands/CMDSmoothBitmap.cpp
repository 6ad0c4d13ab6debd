/*
 * Smooths the heights of a relief and records the change for undo. Run asks the operation for its
 * parameters, applies it behind a progress display and pushes the returned record as one undo
 * step. The operation and the progress display come from replaceable factories, with built-in
 * defaults when a factory is empty. Both endings that changed the heights go through
 * AfterHeightsChanged, so toolpaths and views follow the new surface.
 */
#include "commands/CMDSmoothBitmap.h"

#include <utility>

#include <wx/intl.h>

#include "MainWindowHook.h"
#include "PopupProgressBar.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/ReliefModel.h"
#include "brenvik/RopSmoothRelief.h"
#include "camlib/GuiPlatform.h"
#include "commands/CommandView.h"
#include "commands/ImportWindow.h"

namespace {

// Kept inside the function so that it is constructed on first use, even when a setter runs during
// static initialisation elsewhere; the setter and the command reach the same object.
SmoothProgressFactory& ProgressFactory()
{
    static SmoothProgressFactory factory;
    return factory;
}

SmoothOperationFactory& OperationFactory()
{
    static SmoothOperationFactory factory;
    return factory;
}

std::shared_ptr<bvReliefOperation> MakeSmoothing()
{
    if (OperationFactory())
        return OperationFactory()();
    return std::make_shared<bvRopSmoothRelief>(bvRopSmoothRelief::kDefaultLevel, bvRopSmoothRelief::kMaxIterations);
}

std::shared_ptr<bvProgressBar> MakeProgress(const std::wstring& title)
{
    return ProgressFactory() ? ProgressFactory()(title) : CPopupProgressBar::Create(title);
}

// Toolpaths computed on the old heights no longer fit the relief, so they are invalidated before
// the views are redrawn.
void AfterHeightsChanged(CBrenvikDoc* doc)
{
    doc->GetJob()->InvalidateToolpaths();
    RedrawCommandView();
    GetImportWindow().RefreshView();
}

}  // namespace

void SetSmoothProgressFactory(SmoothProgressFactory factory) { ProgressFactory() = std::move(factory); }

void SetSmoothOperationFactory(SmoothOperationFactory factory) { OperationFactory() = std::move(factory); }

bool CCMDSmoothBitmap::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const auto relief = std::dynamic_pointer_cast<bvReliefModel>(doc ? doc->GetGeometry() : nullptr);
    if (!relief) {
        GetPlatform()->Error(wxGetTranslation("Geometry is not bitmap or relief").ToStdWstring());
        return false;
    }
    const std::shared_ptr<bvReliefOperation> smoothing = MakeSmoothing();
    std::shared_ptr<undo::bvUndo> editRecord;
    // A refusal here comes before the progress display is made and before any height is touched.
    if (!smoothing->EditParameters(relief.get(), editRecord))
        return false;

    std::shared_ptr<undo::bvUndo> heightsBefore;
    // A false result is taken as nothing changed: no undo step and no refresh. An operation
    // stopped halfway must therefore return true and hand over its record for the partial result
    // to be undoable.
    if (!smoothing->Apply(relief.get(), heightsBefore,
                          MakeProgress(wxGetTranslation("Smooth Relief").ToStdWstring())))
        return false;
    if (!heightsBefore) {
        // The heights changed with nothing to give them back: say so rather than pass it over.
        AfterHeightsChanged(doc);
        GetPlatform()->Error(
            wxGetTranslation("The relief was smoothed but the step cannot be undone").ToStdWstring());
        return false;
    }
    doc->PushUndo(bvUndoVec::Create(wxGetTranslation("Smooth Relief").ToStdWstring(), {heightsBefore}));
    // The hook may be null, and the undo step stands without it.
    if (MainWindowHook* window = GetMainWindowHook())
        window->UpdateUndoMenu();
    AfterHeightsChanged(doc);
    return true;
}
