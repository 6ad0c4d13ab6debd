#pragma once
// The document's job: the setups that machine the model (one for a three-axis
// job, top and bottom for a flip job), the machining boundary and exclusion
// outlines, where program zero sits on the stock, and the job-wide settings it
// pushes into every setup. All lengths are millimetres.
//
// Threads: the job is used on the GUI thread, except WriteToolpaths, which the
// G-code writer runs on its own thread while the GUI thread only polls, and the
// setup calculation's worker. `setupsMutex` guards the setup list; while
// holding it the job calls setup operations that take the setup's own
// operation lock, so the order is always job mutex, then setup mutex. No job
// operation takes the mutex while holding it.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bv/Polyline.h"
#include "bv/dimension.h"

class CGeometry;
class CMachineOp;
class COutput;
class CStock;
class cam_setup;
class json_value;
class bvProgressBar;
struct Point;
struct ProgramZero;
namespace bv {
class progress;
}

class CJob {
public:
    // Where program zero sits on the stock box, per axis.
    static constexpr int kAnchorMin = 0;
    static constexpr int kAnchorMax = 1;
    static constexpr int kAnchorMiddle = 2;
    static constexpr int kAnchorExplicit = 3;

    CJob();
    virtual ~CJob();
    CJob(const CJob&) = delete;
    CJob& operator=(const CJob&) = delete;

    // Calculates every setup; the bottom setup sees the outlines mirrored into
    // its view. False with the text to show in `error` when any setup failed,
    // or, before any work, when a value that reaches the G-code lies outside
    // the range its dialog accepts (named in `unit`, the unit the user reads
    // lengths in: Dimension::kMM or kInch).
    virtual bool Calculate(std::shared_ptr<CGeometry> model, std::shared_ptr<bvProgressBar> bar,
                           std::wstring& error, int unit = Dimension::kMM);
    virtual int GetSetupCount() const;
    // Sends setup `index`'s enabled and selected operations to the output; false,
    // nothing written, for an index that names no setup.
    virtual bool WriteToolpaths(int index, COutput* output, bv::progress* progress);
    // Empty for an index that names no setup.
    virtual std::wstring GetSetupName(int index) const;
    // Empty for an index that names no setup.
    virtual std::shared_ptr<cam_setup> GetSetup(int index) const;
    virtual std::vector<std::shared_ptr<cam_setup>> GetSetups() const;
    virtual std::wstring GetDescription() const;
    // The top setup's stock; empty when there is no setup.
    virtual std::shared_ptr<CStock> GetStock() const;
    virtual bool CanSetProgramZero() const { return true; }
    // The rapid height in the top setup's coordinates.
    virtual double GetSafeZ() const;
    virtual void SetTolerance(double mm);
    virtual double GetTolerance() const { return tolerance; }
    virtual void InvalidateToolpaths();
    virtual void ClearMachineOps();
    virtual bool GetFixedSafeZ(double& z) const { return false; }
    virtual double GetMachineMargin() const { return machineMargin; }
    virtual void SetMachineMargin(double mm);
    virtual bool GetMachineWholeStock() const { return machineWholeStock; }
    virtual void SetMachineWholeStock(bool whole);
    // The rapid height in the coordinates of a setup with that program zero: the
    // stock's top there plus the retract height (the default one while unset).
    virtual double GetSafeZ(const ProgramZero& zero) const;
    // A summary for the application's scripting side; nothing reads it back.
    virtual json_value ToJSON();

    void Make3AxisJob();
    void MakeFlipJob();
    void MakeQuickFlipJob();
    bool Is3AxisJob() const { return kind == 0; }
    // Only kind 1: a quick flip job answers false.
    bool IsFlipJob() const { return kind == 1; }
    bool IsQuickFlipJob() const { return kind == 2; }
    int GetKind() const { return kind; }

    // The kind, the setups and the program-zero anchors, the setups held as the
    // very objects (operations, stocks, program zeros and depths in them). A
    // change of kind builds new setups and leaves these alone, so putting them
    // back undoes it exactly.
    struct SetupState {
        int kind = 0;
        std::vector<std::shared_ptr<cam_setup>> setups;
        int anchorX = 0, anchorY = 0, anchorZ = 1;
    };
    SetupState GetSetupState() const;
    // Refuses a state without setups. The watchers hear nothing: one of them
    // would set the depth from the stock, and the setups hold their own.
    bool RestoreSetupState(const SetupState& state);

    // Gives the stock to every setup, places program zero on it by the stored
    // anchors and tells the watchers.
    bool SetStock(std::shared_ptr<CStock> stock);
    // Program zero at an explicit point; all anchors become explicit.
    void SetProgramZero(const Point& origin);
    Point GetProgramZero() const;
    // False, nothing changed, without a stock or a setup.
    bool SetProgramZeroAnchors(int x, int y, int z);
    void GetProgramZeroAnchors(int& x, int& y, int& z) const;
    // Stored as given; below 0 (-1 is "not set") the safe heights use the default.
    void SetRetractHeight(double mm) { retractHeight = mm; }
    double GetRetractHeight() const { return retractHeight; }
    void SetMaxDepth(double mm);
    double GetMaxDepth() const;
    std::vector<CPolyline>& GetMachineBoundary() { return machineBoundary; }
    std::vector<CPolyline>& GetMachineExclusion() { return machineExclusion; }
    void PushSettingsToSetups();
    void EnsureSetupAndStock();

    // Places the operation with the job tolerance in the top setup and a copy
    // (same uuid) in every further setup; adding an edited operation again
    // refreshes the copies. The AND of the setups' answers.
    bool AddMachineOp(std::shared_ptr<CMachineOp> op);
    // Removes every operation with its uuid from every setup, so no copy is
    // left to calculate or write; true when one was removed.
    bool RemoveMachineOp(std::shared_ptr<CMachineOp> op);
    void SelectAllMachineOps();

    // Names other parts of the application use.
    bool IsThreeAxis() const { return Is3AxisJob(); }
    bool IsFlip() const { return IsFlipJob(); }
    bool IsQuickFlip() const { return IsQuickFlipJob(); }
    double GetMachiningMargin() const { return GetMachineMargin(); }
    void SetMachiningMargin(double mm) { SetMachineMargin(mm); }

    // The message for the first value that reaches the G-code outside the
    // range its dialog accepts; Calculate refuses such a job, and a save asks
    // again, since the retract height changes without a recalculation.
    std::optional<std::wstring> ValueProblem(int unit = Dimension::kMM) const { return ValueProblem(GetSetups(), unit); }

private:
    std::optional<std::wstring> ValueProblem(const std::vector<std::shared_ptr<cam_setup>>& list, int unit) const;
    double SafeZ(const std::shared_ptr<CStock>& stock, const ProgramZero& zero) const;
    void RebuildSetups(int newKind, bool flip);

    int kind = 0;
    std::vector<CPolyline> machineBoundary;
    std::vector<CPolyline> machineExclusion;
    std::vector<std::shared_ptr<cam_setup>> setups;
    mutable std::mutex setupsMutex;
    int zeroAnchorX = 0;
    int zeroAnchorY = 0;
    int zeroAnchorZ = 1;
    double retractHeight = -1.0;
    double tolerance = 0.025;
    double machineMargin = 8.0;
    bool machineWholeStock = false;
};

// 0.1 inch in millimetres, 2.54: the rapid clearance while the job has none set.
double GetDefaultRetractHeight(const CJob* job = nullptr);
// The first operation with the uuid, top setup first.
std::shared_ptr<CMachineOp> FindMachineOp(const CJob& job, const std::string& uuid);
void SelectAllMachineOps(CJob& job);
inline std::shared_ptr<CMachineOp> FindMachineOp(const std::shared_ptr<CJob>& job, const std::string& uuid)
{
    return job ? FindMachineOp(*job, uuid) : nullptr;
}
inline void SelectAllMachineOps(const std::shared_ptr<CJob>& job)
{
    if (job)
        SelectAllMachineOps(*job);
}
