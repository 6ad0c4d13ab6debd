/*
 * Copies a model's objects and bakes each copy's placement inside a worker callback, then gives
 * the finished list to the caller's install function. The callback fills a list that the waiting
 * function owns, and that list is moved out only after a run that neither failed nor was
 * cancelled, so install gets a full set.
 */
#include "commands/BakeBehindProgress.h"

#include <wx/intl.h>

#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/progress.h"
#include "camlib/GuiPlatform.h"
#include "commands/PolledWorker.h"

bool BakeIsShort(const CPolygonModel2& model)
{
    return double(model.GetTriangleCount()) < kBakedTrianglesInPlaceBelow;
}

std::vector<std::shared_ptr<bvPolygonObject>> BakedCopies(const std::vector<std::shared_ptr<bvPolygonObject>>& objects,
                                                         bv::progress& progress)
{
    std::vector<std::shared_ptr<bvPolygonObject>> baked;
    baked.reserve(objects.size());
    for (const auto& object : objects) {
        progress.CheckCancel();
        auto copy = MakePolygonObject(*object);
        copy->ApplyPlacement();
        baked.push_back(std::move(copy));
        // With four objects the first copy reports 0.25 and the last 1.0. An empty list never gets
        // here, so nothing divides by zero.
        progress.SetFraction(double(baked.size()) / double(objects.size()));
    }
    return baked;
}

bool BakeBehindProgress(const std::vector<std::shared_ptr<bvPolygonObject>>& objects,
                        const std::function<void(std::vector<std::shared_ptr<bvPolygonObject>>)>& install)
{
    std::vector<std::shared_ptr<bvPolygonObject>> baked;
    PolledRun run = RunBehindPopupProgress(wxGetTranslation("Arranging...").ToStdWstring(),
                                           [&](const std::shared_ptr<bv::progress>& progress) {
                                               baked = BakedCopies(objects, *progress);
                                           });
    // A failure on a cancelled run raises no message.
    if (run.failure && !run.cancelled) {
        GetPlatform()->Error(FailureText(run.failure));
        return false;
    }
    return !run.cancelled && run.Take([&] { install(std::move(baked)); });
}
