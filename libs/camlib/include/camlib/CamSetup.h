#pragma once
// One clamping of the stock on the machine: the stock, program zero, the
// machining boundaries and exclusions, the depth and margin limits, and the
// operations done in this clamping, in machining order.
//
// The operation list is guarded by its own lock and handed out as copies; every
// other field is changed on the GUI thread only, and read there, by the
// calculation while the GUI thread waits for it, and by the toolpath writer.
// Every change that alters the toolpaths' geometry marks all operations for
// recalculation.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bv/Matrix.h"
#include "camlib/MachineBoundary.h"

class CAMGeometry;
class CMachineOp;
class CPolyline;
class CStock;
class json_value;
namespace bv {
class progress;
}

class cam_setup {
public:
    // Codes of the calculation's outcome.
    static constexpr int kAllSucceeded = 0;
    static constexpr int kOutOfMemory = 1;
    static constexpr int kNoOperations = 2;
    static constexpr int kOther = 3;
    // Every operation to generate lacks a tool with a size.
    static constexpr int kNoUsableTool = 4;

    explicit cam_setup(const std::wstring& name);
    virtual ~cam_setup();
    cam_setup(const cam_setup&) = delete;
    cam_setup& operator=(const cam_setup&) = delete;

    virtual std::shared_ptr<CStock> GetStock() const { return stock; }
    // {"maxDepth", "machineMargin", "machineEntireStock", "description",
    // "toolpaths": every operation's JSON in list order}.
    virtual json_value ToJSON() const;

    std::wstring GetDescription() const { return description; }
    ProgramZero GetProgramZero() const { return programZero; }
    void SetProgramZero(const ProgramZero& zero);
    double GetMaxDepth() const { return maxDepth; }
    void SetMaxDepth(double mm);
    double GetMachineMargin() const { return machineMargin; }
    void SetMachineMargin(double mm);
    bool GetMachineEntireStock() const { return machineEntireStock; }
    void SetMachineEntireStock(bool entire);
    // Nothing changes when the stock equals the current one. A null stock is
    // refused (false): a setup always has one.
    bool SetStock(std::shared_ptr<CStock> newStock);
    // Every operation's tolerance, raised to the minimum where finer.
    void SetTolerance(double mm);
    // Replaces both outline lists, each entry with a fresh identity.
    void SetRegions(const std::vector<CPolyline>& boundaryOutlines, const std::vector<CPolyline>& exclusionOutlines);
    const std::vector<MachineBoundary>& GetBoundaries() const { return boundaries; }
    const std::vector<MachineBoundary>& GetExclusions() const { return exclusions; }

    // Appends the operation unless it is listed: false for the same object, and
    // false for an operation with the uuid of a listed one, which it then
    // replaces at that place (an edited copy coming back).
    bool AddOp(std::shared_ptr<CMachineOp> op);
    // Removes every entry that is the object; true when one was removed.
    bool RemoveOp(const std::shared_ptr<CMachineOp>& op);
    // Moves the operation at `from` to before the one at `to` (counted before the
    // move); false, unchanged, when that would not move it or an index is out of range.
    bool MoveOp(int from, int to);
    size_t GetOpCount() const;
    std::shared_ptr<CMachineOp> GetOp(size_t index) const;  // empty past the end
    void ClearOps();
    std::vector<std::shared_ptr<CMachineOp>> GetOps() const;
    std::vector<std::shared_ptr<const CMachineOp>> GetOperations() const;
    void InvalidateOps();

    // Computes the toolpath of every enabled operation that needs it, in list
    // order, stopping at the first that fails. Runs on the calculation thread
    // while the GUI thread waits. `target` is moved into program-zero
    // coordinates. True when every generator that ran succeeded or nothing
    // needed calculating; `code` (may be null) receives one of the codes above.
    bool Calculate(std::shared_ptr<CAMGeometry> target, std::shared_ptr<bv::progress> root, int* code);

private:
    std::vector<std::shared_ptr<CMachineOp>> ops;
    mutable std::mutex opsLock;
    ProgramZero programZero;
    std::vector<MachineBoundary> boundaries;
    std::vector<MachineBoundary> exclusions;
    std::shared_ptr<CStock> stock;
    double maxDepth = 0.0;
    double machineMargin = 0.0;
    bool machineEntireStock = true;
    std::wstring description;
};

// The descriptions of the operations, comma-separated.
std::wstring OperationNames(const std::vector<std::shared_ptr<CMachineOp>>& ops);
// The enabled operations still to calculate whose tool is missing or has no size.
std::vector<std::shared_ptr<CMachineOp>> OperationsWithoutTool(const cam_setup& setup);
