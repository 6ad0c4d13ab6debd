/*
 * Finds the operation named by the UUID, looks up the command for its kind in a table and queues
 * that command. The editing itself happens when the queued command runs, not inside this one.
 */
#include "CMDEditToolpath.h"

#include <wx/intl.h>

#include "Brenvik.h"
#include "ToolpathCommandFlow.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "bv/json.h"
#include "camlib/GuiPlatform.h"
#include "camlib/bvOp2D.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpPocket.h"
#include "camlib/bvOpRough.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "camlib/bvOpWaterline.h"

namespace {

template <class Op>
bool Is(const CMachineOp& op)
{
    // Also matches classes derived from Op, not just Op itself.
    return dynamic_cast<const Op*>(&op) != nullptr;
}

struct EditRow {
    bool (*matches)(const CMachineOp&);
    const char* command;
};

// Searched from the top, and the first match wins. If one listed class ever derives from another,
// the derived one must stand above its base, or the base's command would open it. A new kind of
// operation needs a row here to be editable.
const EditRow kEditRows[] = {
    {Is<bvOp2D>, "cutout_toolpath"},
    {Is<bvOpDrilling>, "drill"},
    {Is<bvOpFinish>, "finishing3d_toolpath"},
    {Is<bvOpParallelFinish>, "parallel_finish_toolpath"},
    {Is<bvOpPencil>, "pencil_finish_toolpath"},
    {Is<bvOpPocket>, "toolpath_pocket"},
    {Is<bvOpRough>, "roughing_toolpath"},
    {Is<bvOpContour>, "toolpath_contour"},
    {Is<bvOpWaterline>, "waterline_finish_toolpath"},
    {Is<bvOpFace>, "facing_toolpath"},
    {Is<bvOpStockEdgePrep>, "StockPrepToolpath"},
};

}  // namespace

const char* EditCommandFor(const CMachineOp& op)
{
    for (const EditRow& row : kEditRows)
        if (row.matches(op))
            return row.command;
    return nullptr;
}

bool CCMDEditToolpath::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    CCommandGuard guard(this);
    const std::string uuid = ArgumentUuid(args);
    // Ends without a message, unlike a UUID that matches no operation.
    if (uuid.empty())
        return false;
    std::shared_ptr<CMachineOp> op = FindMachineOp(doc->GetJob(), uuid);
    if (!op) {
        GetPlatform()->Error(wxGetTranslation("Toolpath not found").ToStdWstring());
        return false;
    }
    // The arguments go along unchanged, so the queued command finds the same UUID and looks the
    // operation up itself.
    if (const char* command = EditCommandFor(*op))
        app->QueueCommand(command, args);
    return true;
}
