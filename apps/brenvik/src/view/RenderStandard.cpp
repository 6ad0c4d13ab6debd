/*
 * Updates the display objects from the document and then draws them in slices. Update hands the
 * model and job to bvView; Draw paints the scene registry whole and starts on the object table;
 * DrawMore continues with the same cursor until whole is true.
 */
#include <spdlog/spdlog.h>

#include "Command.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/Exception.h"
#include "view/RenderController.h"
#include "view/Renderers.h"
#include "view/Scene.h"
#include "view/Scene2.h"

namespace {

bool AnyCommandHasExclusiveView()
{
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        const CCAMCommand* command = GetCommandAt(i);
        if (command != nullptr && command->HasExclusiveView())
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<CRenderController> MakeRenderStandard()
{
    return std::shared_ptr<CRenderController>(new CRenderStandard());
}

void CRenderStandard::Update(bool interacting, CBrenvikDoc* doc)
{
    if (state == nullptr || doc == nullptr)
        return;
    // Nothing around a paint catches: a damaged model or job must not end the program.
    try {
        const std::shared_ptr<CGeometry> geometry = doc->GetGeometry();
        // During an exclusive view null is passed, which removes the model's display objects and
        // makes the next real geometry count as new.
        bvView::DrawModel(AnyCommandHasExclusiveView() ? nullptr : geometry);
        // Skipped for this frame when DrawModel throws.
        if (const std::shared_ptr<CJob> job = doc->GetJob())
            bvView::DrawJob(job, interacting);
    } catch (const bv::Exception& e) {
        spdlog::error("View: {}", e.message);
    } catch (const std::exception& e) {
        spdlog::error("View: {}", e.what());
    } catch (...) {
        spdlog::error("View: the model or the job could not be drawn");
    }
}

void CRenderStandard::Draw(bool, CBrenvikDoc* doc)
{
    // Set first, so a frame with nothing to draw counts as finished.
    whole = true;
    if (state == nullptr || doc == nullptr)
        return;
    bv::scene::Get().Draw(*state);
    // A new cursor abandons whatever an unfinished earlier frame had left.
    cursor = scene2::frame_cursor();
    whole = scene2::object_table::Get().DrawSlice(*state, cursor, sliceUnits);
}

void CRenderStandard::DrawMore()
{
    if (whole || state == nullptr) {
        whole = true;
        return;
    }
    whole = scene2::object_table::Get().DrawSlice(*state, cursor, sliceUnits);
}

BoundingBox CRenderStandard::GetBounds(bool, CBrenvikDoc*)
{
    BoundingBox box = bv::scene::Get().GetBounds();
    box.Extend(scene2::object_table::Get().GetBounds());
    return box;
}
