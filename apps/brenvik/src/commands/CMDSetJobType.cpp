/*
 * Gives the loaded model a job kind. A relief or a 2D polygon model is reset to the three-axis job
 * without a question, while any other polygon model with triangles goes to the job dialog. Once a
 * model is known to exist, a JobTypeRun object spans the rest of the run, so each later return
 * ends the command and then refreshes the window through FinishJobTypeCommand.
 */
#include "CMDSetJobType.h"

#include <optional>

#include <spdlog/spdlog.h>

#include "Brenvik.h"
#include "JobTypeReset.h"
#include "MainFrame.h"
#include "MenuRebuild.h"
#include "SelectJobDialog.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"

namespace {

// Keeps the command running while it lives; on every way out, exceptions
// included, the command ends first and the window then follows the job.
class JobTypeRun {
public:
    explicit JobTypeRun(CCAMCommand* command) { guard.emplace(command); }
    ~JobTypeRun()
    {
        // Reset by hand because a member is destroyed only after this body, which would refresh
        // the window while the command still ran.
        guard.reset();
        // An exception that left a destructor would terminate the program, so a failed refresh is
        // only logged.
        try {
            FinishJobTypeCommand();
        } catch (const std::exception& e) {
            spdlog::error("Refreshing after the job type failed: {}", e.what());
        }
    }
    JobTypeRun(const JobTypeRun&) = delete;
    JobTypeRun& operator=(const JobTypeRun&) = delete;

private:
    std::optional<CCommandGuard> guard;
};

}  // namespace

void FinishJobTypeCommand()
{
    CMainFrame* frame = GetMainFrame();
    if (frame)
        frame->Refresh(true);
    RebuildMenus();
    if (frame)
        frame->RefreshView();
}

bool CCMDSetJobType::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    const std::shared_ptr<CGeometry> model = doc->GetGeometry();
    if (!model)
        return false;
    // Made after the null test: without a model nothing is refreshed, while a model without
    // triangles returns false and still gets the refresh.
    JobTypeRun run(this);
    if (std::dynamic_pointer_cast<bvReliefModel>(model)) {
        ResetToThreeAxisJobUndoable(doc);
        return true;
    }
    const auto polygons = std::dynamic_pointer_cast<CPolygonModel2>(model);
    if (!polygons || polygons->GetTriangleCount() == 0)
        return false;
    if (model->Is2D()) {
        ResetToThreeAxisJobUndoable(doc);
        return true;
    }
    AskJobChoice(GetMainFrame(), doc);
    return true;
}
