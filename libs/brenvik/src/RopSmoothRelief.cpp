/*
 * Smooths a relief's heights with a ReliefSmoother and holds the level and iteration count it runs
 * with. Apply loads the model, iterates on the coarse grid, and refines and stores the result,
 * both at intervals during the run and once at its end. Editing or copying parameters sets
 * `changed` and moves `revision` on; a finished Apply clears the flag and raises the revision too.
 */
#include "brenvik/RopSmoothRelief.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "brenvik/ReliefModel.h"
#include "brenvik/ReliefSmoother.h"
#include "brenvik/ReliefUi.h"
#include "camlib/Translate.h"
#include "bv/progress.h"

namespace {

constexpr int kShowEvery = 10;
constexpr int kDialogMaxLevel = 99;

// A count out of range becomes the maximum, not the nearest bound: the -1 that Create passes means
// kMaxIterations.
int ClampIterations(int n) { return n <= 0 || n > bvRopSmoothRelief::kMaxIterations ? bvRopSmoothRelief::kMaxIterations : n; }

} // namespace

std::shared_ptr<bvReliefOperation> bvRopSmoothRelief::Create()
{
    return std::make_shared<bvRopSmoothRelief>(kDefaultLevel, -1);
}

bvRopSmoothRelief::bvRopSmoothRelief(int newLevel, int newIterations)
    : level(std::max(0, std::min(100, newLevel))), iterations(ClampIterations(newIterations))
{
}

bvRopSmoothRelief::bvRopSmoothRelief(const bvRopSmoothRelief& other)
    : bvReliefOperation(),
      enabled(other.enabled),
      changed(true),
      revision(other.revision + 1),
      level(other.level),
      iterations(other.iterations)
{
}

std::shared_ptr<bvReliefOperation> bvRopSmoothRelief::Clone() const
{
    return std::make_shared<bvRopSmoothRelief>(*this);
}

bool bvRopSmoothRelief::IsApplicable(CGeometry* model) { return dynamic_cast<bvReliefModel*>(model) != nullptr; }

ReliefImage bvRopSmoothRelief::GetIcon() { return ReliefImage(20, 20); }

std::wstring bvRopSmoothRelief::GetDescription()
{
    return ReliefText("Smooth (") + bv::TranslateFormat("Level={}, {} Iterations)", level, iterations);
}

std::string bvRopSmoothRelief::GetScriptLine(std::string)
{
    return "bv.AddSmoothOperation(" + fmt::format("{},{})", level, iterations);
}

bool bvRopSmoothRelief::Apply(CGeometry* model, std::shared_ptr<undo::bvUndo>& undo,
                              std::shared_ptr<bvProgressBar> progress)
{
    if (!CanApply(model))
        return false;
    auto* relief = static_cast<bvReliefModel*>(model);
    // Made before the first StoreToRelief, while the relief still has its old heights.
    undo = relief->MakeReplaceUndo();
    target = relief;
    // Resets `target` on every way out, an exception included, so no pointer to the model outlives
    // the call.
    struct ClearTarget {
        bvReliefModel*& t;
        ~ClearTarget() { t = nullptr; }
    } clearTarget{target};

    ReliefSmoother smoother;
    smoother.SetLevel(level);
    smoother.LoadRelief(model);
    const ReliefUi& ui = GetReliefUi();
    if (progress) {
        progress->SetRange(0, iterations, ReliefText("Smoothing Relief"));
        progress->Show();
    }
    if (ui.focusMainFrame)
        ui.focusMainFrame();
    smoother.BuildCoarseGrid(1);
    // The count Run returns replaces the one asked for; the description, the script line and a
    // later Apply then use it.
    iterations = smoother.Run(iterations, [&](int i) {
        // Iterations 11 to 19 pass straight through; at 20 the view is refreshed and a cancel is
        // noticed.
        if (i % kShowEvery != 0)
            return true;
        if (progress && !progress->Update(static_cast<unsigned>(i)))
            return false;
        smoother.Refine();
        smoother.StoreToRelief(target);
        smoother.ResetVelocity();
        if (ui.refreshView)
            ui.refreshView();
        return true;
    });
    // Brings in the iterations since the last multiple of ten. It runs after a cancel too, so the
    // relief keeps what was reached and Apply returns true.
    smoother.Refine();
    smoother.StoreToRelief(model);
    if (progress)
        progress->Done();
    changed = false;
    ++revision;
    return true;
}

bool bvRopSmoothRelief::EditParameters(CGeometry*, std::shared_ptr<undo::bvUndo>& undo)
{
    // Made before the parameters change, and dropped if the dialog is absent or declined.
    // shared_from_this needs this operation to be owned by a shared_ptr.
    auto record = std::make_shared<UndoEditParameters>(shared_from_this());
    record->SetName(ReliefText("Edit Smooth Parameters"));
    undo = record;
    int chosen = level;
    const ReliefUi& ui = GetReliefUi();
    if (!ui.editSmoothLevel || !ui.editSmoothLevel(ReliefText("Smooth Bitmap"), chosen)) {
        undo.reset();
        return false;
    }
    level = std::max(0, std::min(kDialogMaxLevel, chosen));
    // An earlier Apply may have stored a different count here, so a new level starts from the full
    // one.
    iterations = kMaxIterations;
    changed = true;
    ++revision;
    return true;
}

bool bvRopSmoothRelief::CopyParametersFrom(std::shared_ptr<bvReliefOperation> source)
{
    auto* other = dynamic_cast<bvRopSmoothRelief*>(source.get());
    if (!other)
        return false;
    enabled = other->enabled;
    iterations = other->iterations;
    level = other->level;
    changed = true;
    revision = other->revision + 1;
    return true;
}
