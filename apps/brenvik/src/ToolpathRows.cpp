/*
 * Maps rows numbered across all setups to an operation and its place in one setup, and carries out
 * the drop of a dragged row. DropTargetRow turns the pointer height into an insertion position,
 * DropToolpath filters out drops that change nothing, and MoveToolpath converts the rest to places
 * inside the source's setup.
 */
#include "ToolpathRows.h"

#include <spdlog/spdlog.h>

#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"

namespace {

struct RowPlace {
    std::shared_ptr<cam_setup> setup;
    std::shared_ptr<CMachineOp> op;
    int indexInSetup = -1;
};

// With setups of two and three operations, row 3 skips the first two and gives index 1 in the
// second setup. Null setups take up no rows.
RowPlace LocateRow(const SetupList& setups, int row)
{
    if (row < 0)
        return {};
    int first = 0;
    for (const auto& setup : setups) {
        if (!setup)
            continue;
        const auto ops = setup->GetOps();
        const int count = static_cast<int>(ops.size());
        if (row < first + count)
            return {setup, ops[row - first], row - first};
        first += count;
    }
    return {};
}

}  // namespace

std::shared_ptr<CMachineOp> FindToolpathByRow(const SetupList& setups, int row) { return LocateRow(setups, row).op; }

std::shared_ptr<cam_setup> FindSetupOfRow(const SetupList& setups, int row) { return LocateRow(setups, row).setup; }

int RowIndexInSetup(const SetupList& setups, int row) { return LocateRow(setups, row).indexInSetup; }

std::wstring ToolpathRowText(const cam_setup& setup, const CMachineOp& op)
{
    return L" [" + setup.GetDescription() + L"]   " + op.GetDescription();
}

int DropTargetRow(const std::vector<RowRect>& rows, int y, int source)
{
    int hit = -1;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (y >= rows[i].top && y < rows[i].top + rows[i].height) {
            hit = i;
            break;
        }
    }
    int target = hit;
    // A row with top 20 and height 20 gives its own number up to y = 30 and the next one from 31.
    if (hit >= 0 && y > rows[hit].top + rows[hit].height / 2 && hit != source)
        target = hit + 1;
    spdlog::info("Target: {}", target);
    return target;
}

bool MoveToolpath(const SetupList& setups, int source, int target)
{
    const int delta = target - source;
    if (delta == 0 || delta == 1)
        return false;
    const RowPlace place = LocateRow(setups, source);
    if (!place.op)
        return false;
    // The limit is inclusive because an insertion position may follow the last operation. In a
    // setup of two, moving row 0 to position 2 puts it last, while position 3 belongs to the next
    // setup and is refused.
    const int to = place.indexInSetup + delta;
    if (to < 0 || to > static_cast<int>(place.setup->GetOpCount()))
        return false;
    return place.setup->MoveOp(place.indexInSetup, to);
}

bool DropToolpath(const SetupList& setups, int rowCount, int source, int target)
{
    if (source >= rowCount - 1 && target >= source) {
        spdlog::info("Last -> Last");
        return false;
    }
    if (target == source) {
        spdlog::info("SAME");
        return false;
    }
    spdlog::info("Move {} -> {}", source, target);
    // A drop off every row gives -1, which no setup place matches.
    if (target < 0)
        return false;
    return MoveToolpath(setups, source, target);
}
