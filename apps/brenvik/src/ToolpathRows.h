#pragma once
// The rows of the job panel's toolpath list and how a dragged row is dropped,
// as plain functions over the job's setups and the rows' rectangles, so the
// arithmetic at setup boundaries can be checked without a window. Rows walk
// the setups in order and each setup's operations in order; the row count
// runs on across setups.

#include <memory>
#include <string>
#include <vector>

class CMachineOp;
class cam_setup;

using SetupList = std::vector<std::shared_ptr<cam_setup>>;

std::shared_ptr<CMachineOp> FindToolpathByRow(const SetupList& setups, int row);
std::shared_ptr<cam_setup> FindSetupOfRow(const SetupList& setups, int row);
// The row's place inside its setup; -1 when no operation has the row.
int RowIndexInSetup(const SetupList& setups, int row);

// " [Top Setup]   Roughing".
std::wstring ToolpathRowText(const cam_setup& setup, const CMachineOp& op);

struct RowRect {
    int top = 0;
    int height = 0;
};

// The insertion position, in rows, for a drop at pointer height y: after the
// row under the pointer when on its lower half (and it is not the source),
// before it otherwise; -1 off every row.
int DropTargetRow(const std::vector<RowRect>& rows, int y, int source);

// Moves the operation of row `source` to the insertion position `target`
// within its own setup; true when the order changed.
bool MoveToolpath(const SetupList& setups, int source, int target);

// The drop at the end of a drag over `rowCount` rows: logs what happens and
// moves when there is a move to make; true when the order changed.
bool DropToolpath(const SetupList& setups, int rowCount, int source, int target);
