/*
 * Keeps a setup's stock, regions and machining limits beside its ordered list of operations, and
 * marks the operations out of date when one of those inputs changes. The list is guarded by
 * opsLock, which is not recursive, so the setters call InvalidateOps without holding it. GetOps
 * and GetOperations hand out copies of the list, so callers walk it unlocked while the shared
 * pointers keep removed operations alive.
 */
#include "camlib/CamSetup.h"

#include "bv/json.h"
#include "camlib/MachineOp.h"
#include "camlib/Stock.h"

cam_setup::cam_setup(const std::wstring& name)
    : stock(MakeRectStock(Point(0, 0, 0), Point(20, 20, 20))), description(name)
{
}

cam_setup::~cam_setup() = default;

json_value cam_setup::ToJSON() const
{
    json_value value = json_value::Object();
    value["maxDepth"].SetDouble(maxDepth);
    value["machineMargin"].SetDouble(machineMargin);
    value["machineEntireStock"].SetBool(machineEntireStock);
    value["description"].SetString(description);
    json_value toolpaths = json_value::Array();
    for (const auto& op : GetOperations())
        toolpaths.Append(op->ToJSON());
    value["toolpaths"] = std::move(toolpaths);
    return value;
}

// Invalidates even when the zero is unchanged, unlike the setters below that compare first.
void cam_setup::SetProgramZero(const ProgramZero& zero)
{
    programZero = zero;
    InvalidateOps();
}

void cam_setup::SetMaxDepth(double mm)
{
    if (mm != maxDepth) {
        maxDepth = mm;
        InvalidateOps();
    }
}

void cam_setup::SetMachineMargin(double mm)
{
    if (mm != machineMargin) {
        machineMargin = mm;
        InvalidateOps();
    }
}

void cam_setup::SetMachineEntireStock(bool entire)
{
    if (entire != machineEntireStock) {
        machineEntireStock = entire;
        InvalidateOps();
    }
}

// False only for a null stock. An equal stock counts as success but keeps the present object and
// the calculated toolpaths.
bool cam_setup::SetStock(std::shared_ptr<CStock> newStock)
{
    if (!newStock)
        return false;
    if (newStock->IsEqual(stock))
        return true;
    stock = std::move(newStock);
    InvalidateOps();
    return true;
}

// Runs under opsLock, so an operation's SetTolerance must not call back into the list methods
// here.
void cam_setup::SetTolerance(double mm)
{
    std::lock_guard<std::mutex> guard(opsLock);
    for (const auto& op : ops)
        op->SetTolerance(Dimension::FromMM(mm));
}

void cam_setup::SetRegions(const std::vector<CPolyline>& boundaryOutlines,
                           const std::vector<CPolyline>& exclusionOutlines)
{
    boundaries.clear();
    exclusions.clear();
    InvalidateOps();
    for (const CPolyline& outline : boundaryOutlines)
        boundaries.emplace_back(outline);
    for (const CPolyline& outline : exclusionOutlines)
        exclusions.emplace_back(outline);
}

// True only when the operation is appended. One already listed is left alone, and one with a
// listed UUID replaces that entry at its position; both return false.
bool cam_setup::AddOp(std::shared_ptr<CMachineOp> op)
{
    std::lock_guard<std::mutex> guard(opsLock);
    for (auto& listed : ops) {
        if (listed == op)
            return false;
        if (listed->GetUUID() == op->GetUUID()) {
            // The interface has no polymorphic assignment, and assigning across
            // kinds would slice: the new object takes the listed one's place.
            listed = std::move(op);
            return false;
        }
    }
    ops.push_back(std::move(op));
    return true;
}

// Matches by pointer, not by UUID: another object with the same UUID stays listed.
bool cam_setup::RemoveOp(const std::shared_ptr<CMachineOp>& op)
{
    std::lock_guard<std::mutex> guard(opsLock);
    const auto before = ops.size();
    std::erase(ops, op);
    return ops.size() != before;
}

// The target is a gap in the list before the move, so `to` may equal the count, and from + 1
// changes nothing. With A B C D, moving 0 to 2 gives B A C D, and 3 to 1 gives A D B C.
bool cam_setup::MoveOp(int from, int to)
{
    std::lock_guard<std::mutex> guard(opsLock);
    const int count = static_cast<int>(ops.size());
    if (from == to || from < 0 || to < 0 || from >= count || to > count || to == from + 1)
        return false;
    auto op = ops[static_cast<size_t>(from)];
    if (to < from) {
        ops.erase(ops.begin() + from);
        ops.insert(ops.begin() + to, std::move(op));
    } else {
        // Inserting behind `from` leaves that index valid for the erase.
        ops.insert(ops.begin() + to, std::move(op));
        ops.erase(ops.begin() + from);
    }
    return true;
}

size_t cam_setup::GetOpCount() const
{
    std::lock_guard<std::mutex> guard(opsLock);
    return ops.size();
}

std::shared_ptr<CMachineOp> cam_setup::GetOp(size_t index) const
{
    std::lock_guard<std::mutex> guard(opsLock);
    return index < ops.size() ? ops[index] : nullptr;
}

void cam_setup::ClearOps()
{
    std::lock_guard<std::mutex> guard(opsLock);
    ops.clear();
}

std::vector<std::shared_ptr<CMachineOp>> cam_setup::GetOps() const
{
    std::lock_guard<std::mutex> guard(opsLock);
    return ops;
}

std::vector<std::shared_ptr<const CMachineOp>> cam_setup::GetOperations() const
{
    std::lock_guard<std::mutex> guard(opsLock);
    return {ops.begin(), ops.end()};
}

void cam_setup::InvalidateOps()
{
    std::lock_guard<std::mutex> guard(opsLock);
    for (const auto& op : ops)
        op->Invalidate();
}
