/*
 * Keeps one list of setups in step with the values that belong to the whole job, then has those
 * setups calculated and written out. The job holds its own copy of tolerance, margin and
 * whole-stock choice and pushes it into the setups, while stock and maximum depth live in the
 * setups and are read back from the first one. Setting a stock re-applies the zero anchors, which
 * moves the program zero, which in turn marks the toolpaths for recalculation. The list is guarded
 * by a mutex that a thread cannot take twice, so a method must release it before it calls another
 * one that locks.
 */
#include "brenvik/Job.h"

#include "brenvik/EventWatcher.h"
#include "brenvik/Geometry.h"
#include "bv/InternalCheck.h"
#include "bv/JsonArchive.h"
#include "bv/Matrix.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/SetupValueCheck.h"
#include "camlib/Stock.h"
#include "camlib/Translate.h"

#include <cmath>

namespace {

// In millimetres, half an inch; used only when there is no earlier setup to take the depth from.
constexpr double kDefaultDepth = 12.7;

std::shared_ptr<cam_setup> NewSetup(const char* name)
{
    return MakeC3AxisSetup(bv::Translate(name));
}

// The bottom setup looks at the part from below: turned 180 degrees about X.
ProgramZero BottomZero(const Point& origin)
{
    // With X kept and Y reversed, a right-handed Z comes out as (0, 0, -1), so the setup's up is
    // the part's down.
    return ProgramZero::FromAxes(origin, Point(1, 0, 0), Point(0, -1, 0));
}

// For a box side from 10 to 30, the middle anchor gives 20 and the maximum 30. An explicit anchor
// ignores the box, and a value not listed here counts as the minimum.
double AnchoredCoordinate(int anchor, double current, double lo, double hi)
{
    switch (anchor) {
    case CJob::kAnchorExplicit:
        return current;
    case CJob::kAnchorMax:
        return hi;
    case CJob::kAnchorMiddle:
        return (lo + hi) / 2.0;
    default:
        return lo;
    }
}


// Order counts: the same outlines listed in another order, or one outline started at another
// point, are taken as different.
bool SameOutlines(const std::vector<MachineBoundary>& held, const std::vector<CPolyline>& outlines)
{
    if (held.size() != outlines.size())
        return false;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const CPolyline& a = held[i].GetPolyline();
        const CPolyline& b = outlines[i];
        if (a.Size() != b.Size())
            return false;
        for (int k = 0; k < a.Size(); ++k)
            if (!(a.At(k) == b.At(k)))
                return false;
    }
    return true;
}

// Handing a setup its outlines marks its operations for recalculation, so the
// same outlines are not handed again: what an earlier, cancelled calculation
// finished stays finished.
void UpdateRegions(cam_setup& setup, const std::vector<CPolyline>& boundary, const std::vector<CPolyline>& exclusion)
{
    // Boundaries and exclusions are handed over together, so a change in either one replaces both.
    if (!SameOutlines(setup.GetBoundaries(), boundary) || !SameOutlines(setup.GetExclusions(), exclusion))
        setup.SetRegions(boundary, exclusion);
}

// The setup takes only its origin off the outlines it is handed, so each point is
// handed as where the setup's frame sees it plus that origin: the bottom setup
// machines the place the user drew, however its zero was placed. Heights keep
// their distance below the top setup's zero.
std::vector<CPolyline> TurnedForSetup(std::vector<CPolyline> outlines, const cam_setup& top, const cam_setup& setup)
{
    const CoordFrame frame = setup.GetProgramZero().GetFrame();
    const Point origin = frame.GetOrigin();
    const double topZ = top.GetProgramZero().GetOrigin().z;
    for (CPolyline& outline : outlines)
        for (int i = 0; i < outline.Size(); ++i) {
            // The outlines were taken by value, so the job's own stay as drawn. Example for a
            // bottom origin of (10, 40, -20) and a top zero at height 0: the point (50, 30, -2) is
            // seen at X 40, Y 10 and becomes (50, 50, -22), still 2 below its zero.
            Point& p = outline.At(i);
            const Point seen = frame.InverseTransform(p);
            p = Point(seen.x + origin.x, seen.y + origin.y, p.z - topZ + origin.z);
        }
    return outlines;
}

} // namespace

// 2.54 mm, which SafeZ falls back on when the job's retract height is negative.
double GetDefaultRetractHeight(const CJob*)
{
    return Dimension::InchToMM(0.1);
}

CJob::CJob()
{
    Make3AxisJob();
}

CJob::~CJob() = default;

// Replaces all setups with new ones, so the operations held by the old ones are not carried over.
// Takes the list's mutex itself; the caller must not hold it.
void CJob::RebuildSetups(int newKind, bool flip)
{
    kind = newKind;
    std::lock_guard<std::mutex> guard(setupsMutex);
    // Depth and stock exist only in the setups, so they are read before the list is cleared.
    const double depth = setups.empty() ? kDefaultDepth : setups.front()->GetMaxDepth();
    const std::shared_ptr<CStock> stock = setups.empty() ? nullptr : setups.front()->GetStock();
    setups.clear();
    setups.push_back(NewSetup("Top Setup"));
    if (flip) {
        setups.push_back(NewSetup("Bottom Setup"));
        // A starting place only; for a job of kind 1, SetProgramZero later puts it opposite the
        // top zero.
        setups[1]->SetProgramZero(BottomZero(Point(0, 0, 0)));
    }
    for (const auto& setup : setups) {
        setup->SetMaxDepth(depth);
        // A three-axis rebuild starts from the setup's own default stock.
        if (flip && stock)
            setup->SetStock(stock);
        // The job's settings survive the rebuild: what is calculated is what
        // a save writes and a reopening gives back.
        setup->SetTolerance(tolerance);
        setup->SetMachineEntireStock(machineWholeStock);
        setup->SetMachineMargin(machineMargin);
    }
}

void CJob::Make3AxisJob()
{
    RebuildSetups(0, false);
}

void CJob::MakeFlipJob()
{
    RebuildSetups(1, true);
}

void CJob::MakeQuickFlipJob()
{
    MakeFlipJob();
    // Set last, because MakeFlipJob leaves the kind at 1.
    kind = 2;
}

// The state shares the setups with the job instead of copying them: a later change inside a setup
// shows in the state too, whereas a rebuild, which makes new setups, does not touch it.
CJob::SetupState CJob::GetSetupState() const
{
    SetupState state;
    state.kind = kind;
    state.setups = GetSetups();
    GetProgramZeroAnchors(state.anchorX, state.anchorY, state.anchorZ);
    return state;
}

// A state without setups is refused and leaves the job as it was. Tolerance and margins are not
// part of the state.
bool CJob::RestoreSetupState(const SetupState& state)
{
    if (state.setups.empty())
        return false;
    {
        std::lock_guard<std::mutex> guard(setupsMutex);
        setups = state.setups;
    }
    kind = state.kind;
    zeroAnchorX = state.anchorX;
    zeroAnchorY = state.anchorY;
    zeroAnchorZ = state.anchorZ;
    return true;
}

int CJob::GetSetupCount() const
{
    std::lock_guard<std::mutex> guard(setupsMutex);
    return static_cast<int>(setups.size());
}

std::shared_ptr<cam_setup> CJob::GetSetup(int index) const
{
    std::lock_guard<std::mutex> guard(setupsMutex);
    if (index < 0 || static_cast<std::size_t>(index) >= setups.size())
        return nullptr;
    return setups[static_cast<std::size_t>(index)];
}

// Returns a copy of the list, so callers can walk it without the lock and call methods that lock,
// and the setups stay alive even if the job is rebuilt meanwhile.
std::vector<std::shared_ptr<cam_setup>> CJob::GetSetups() const
{
    std::lock_guard<std::mutex> guard(setupsMutex);
    return setups;
}

std::wstring CJob::GetSetupName(int index) const
{
    if (index != 0 && index != 1)
        return std::wstring();
    const std::shared_ptr<cam_setup> setup = GetSetup(index);
    return setup ? setup->GetDescription() : std::wstring();
}

std::wstring CJob::GetDescription() const
{
    return bv::Translate(kind == 1 ? "Two-Side Milling Job" : "3-Axis Job");
}

std::shared_ptr<CStock> CJob::GetStock() const
{
    std::lock_guard<std::mutex> guard(setupsMutex);
    return setups.empty() ? nullptr : setups.front()->GetStock();
}

bool CJob::SetStock(std::shared_ptr<CStock> stock)
{
    // Every setup always holds a stock.
    if (!BV_VERIFY(stock, "a job given no stock"))
        return false;
    {
        // This block ends before the anchors are re-applied, since that call locks the same mutex.
        std::lock_guard<std::mutex> guard(setupsMutex);
        for (const auto& setup : setups)
            setup->SetStock(stock);
    }
    // Keeps an anchored zero on the new box: anchored to the top, it goes from 20 to 30 when the
    // stock's top does. An explicit coordinate stays where it is.
    SetProgramZeroAnchors(zeroAnchorX, zeroAnchorY, zeroAnchorZ);
    NotifyStockChanged(stock);
    return true;
}

void CJob::SetProgramZero(const Point& origin)
{
    const auto list = GetSetups();
    if (list.empty())
        return;
    list[0]->SetProgramZero(ProgramZero::FromOrigin(origin));
    // A zero given as a point no longer follows the stock; SetProgramZeroAnchors puts its anchors
    // back after calling this.
    zeroAnchorX = zeroAnchorY = zeroAnchorZ = kAnchorExplicit;
    const std::shared_ptr<CStock> stock = list[0]->GetStock();
    if (kind == 1 && list.size() >= 2 && stock) {
        // The same point mirrored about the box's centre in Y and within the box in Z.
        const BoundingBox box = stock->GetBoundingBox();
        const Point c = box.GetCenter();
        const Point o = list[0]->GetProgramZero().GetOrigin();
        // For a box with Y 0 to 60 and Z -20 to 0, a top zero at Y 10, Z 0 gives a bottom zero at
        // Y 50, Z -20. A top zero 5 below the upper face gives one 5 above the lower face.
        list[1]->SetProgramZero(BottomZero(Point(o.x, c.y - (o.y - c.y), box.min.z - (o.z - box.max.z))));
    }
    InvalidateToolpaths();
}

Point CJob::GetProgramZero() const
{
    std::lock_guard<std::mutex> guard(setupsMutex);
    return setups.empty() ? Point(0, 0, 0) : setups.front()->GetProgramZero().GetOrigin();
}

bool CJob::SetProgramZeroAnchors(int x, int y, int z)
{
    const std::shared_ptr<CStock> stock = GetStock();
    if (!stock || GetSetupCount() == 0)
        return false;
    const BoundingBox box = stock->GetBoundingBox(CoordFrame());
    const Point current = GetProgramZero();
    const Point zero(AnchoredCoordinate(x, current.x, box.min.x, box.max.x),
                     AnchoredCoordinate(y, current.y, box.min.y, box.max.y),
                     AnchoredCoordinate(z, current.z, box.min.z, box.max.z));
    SetProgramZero(zero);
    // Stored after SetProgramZero, which has just reset all three to explicit.
    zeroAnchorX = x;
    zeroAnchorY = y;
    zeroAnchorZ = z;
    return true;
}

void CJob::GetProgramZeroAnchors(int& x, int& y, int& z) const
{
    x = zeroAnchorX;
    y = zeroAnchorY;
    z = zeroAnchorZ;
}

// Takes no lock and is handed the stock, so that it can be called with the setups' mutex held.
double CJob::SafeZ(const std::shared_ptr<CStock>& stock, const ProgramZero& zero) const
{
    // An unset (or negative) retract height would put rapids inside the stock.
    const double retract = retractHeight < 0.0 ? GetDefaultRetractHeight(this) : retractHeight;
    double fixed = 0.0;
    // A fixed height wins over the stock, which may then be null: 50 with a retract of 2.54 gives
    // 52.54.
    if (GetFixedSafeZ(fixed))
        return fixed + retract;
    if (!BV_VERIFY(stock.get(), "stock.get()"))
        return -1.0;
    // Measured in the zero's own frame, so for the bottom setup the highest face is the part's
    // underside.
    return stock->GetBoundingBox(zero.GetFrame()).max.z + retract;
}

double CJob::GetSafeZ(const ProgramZero& zero) const
{
    return SafeZ(GetStock(), zero);
}

double CJob::GetSafeZ() const
{
    std::lock_guard<std::mutex> guard(setupsMutex);
    if (setups.empty())
        return 0.0;
    return SafeZ(setups.front()->GetStock(), setups.front()->GetProgramZero());
}

void CJob::SetMaxDepth(double mm)
{
    std::lock_guard<std::mutex> guard(setupsMutex);
    // The sign is dropped: -6 and 6 both mean 6 mm deep.
    for (const auto& setup : setups)
        setup->SetMaxDepth(std::fabs(mm));
}

double CJob::GetMaxDepth() const
{
    std::lock_guard<std::mutex> guard(setupsMutex);
    return setups.empty() ? 0.0 : setups.front()->GetMaxDepth();
}

void CJob::SetTolerance(double mm)
{
    tolerance = mm;
    {
        std::lock_guard<std::mutex> guard(setupsMutex);
        for (const auto& setup : setups)
            setup->SetTolerance(mm);
    }
    InvalidateToolpaths();
}

void CJob::SetMachineMargin(double mm)
{
    // An unchanged margin returns early, so finished toolpaths are not marked for recalculation.
    if (mm == machineMargin)
        return;
    machineMargin = mm;
    InvalidateToolpaths();
    PushSettingsToSetups();
}

void CJob::SetMachineWholeStock(bool whole)
{
    machineWholeStock = whole;
    // Machining the whole stock forces the margin to zero; switching it off again does not bring
    // the earlier margin back.
    if (whole)
        SetMachineMargin(0.0);
    // Needed even after SetMachineMargin, which does nothing when the margin was zero already.
    InvalidateToolpaths();
    PushSettingsToSetups();
}

void CJob::PushSettingsToSetups()
{
    std::lock_guard<std::mutex> guard(setupsMutex);
    for (const auto& setup : setups) {
        setup->SetTolerance(tolerance);
        setup->SetMachineEntireStock(machineWholeStock);
        setup->SetMachineMargin(machineMargin);
    }
}

void CJob::InvalidateToolpaths()
{
    std::lock_guard<std::mutex> guard(setupsMutex);
    for (const auto& setup : setups)
        setup->InvalidateOps();
}

void CJob::ClearMachineOps()
{
    std::lock_guard<std::mutex> guard(setupsMutex);
    for (const auto& setup : setups)
        setup->ClearOps();
}

void CJob::EnsureSetupAndStock()
{
    // The setup comes first: a stock is stored only in setups, so with none there SetStock would
    // have nowhere to put it.
    if (GetSetupCount() == 0)
        Make3AxisJob();
    if (!GetStock())
        SetStock(MakeRectStock(Point(0, 0, 0), Point(1, 1, 1)));
}

bool CJob::AddMachineOp(std::shared_ptr<CMachineOp> op)
{
    if (!op)
        return false;
    op->SetTolerance(Dimension::FromMM(tolerance));
    bool ok = true;
    const auto list = GetSetups();
    // The first setup gets the operation itself and the others a clone each. AddOp stands before
    // "&& ok" so that one refusal does not keep the remaining setups from getting theirs.
    for (std::size_t i = 0; i < list.size(); ++i)
        ok = list[i]->AddOp(i == 0 ? op : op->Clone()) && ok;
    PushSettingsToSetups();
    return ok;
}

// Goes through every setup without stopping at the first match, so that copies sharing the UUID
// are removed as well; true if at least one was removed.
bool CJob::RemoveMachineOp(std::shared_ptr<CMachineOp> op)
{
    if (!op)
        return false;
    const std::string uuid = op->GetUUID();
    bool removed = false;
    for (const auto& setup : GetSetups())
        for (const auto& listed : setup->GetOps())
            if (listed == op || listed->GetUUID() == uuid)
                removed = setup->RemoveOp(listed) || removed;
    return removed;
}

void CJob::SelectAllMachineOps()
{
    for (const auto& setup : GetSetups())
        for (const auto& op : setup->GetOps())
            op->SetSelected(true);
}

// The setups are searched in order, so the top setup's operation is found before a bottom one with
// the same UUID; null when there is none.
std::shared_ptr<CMachineOp> FindMachineOp(const CJob& job, const std::string& uuid)
{
    for (const auto& setup : job.GetSetups())
        for (const auto& op : setup->GetOps())
            if (op->GetUUID() == uuid)
                return op;
    return nullptr;
}

void SelectAllMachineOps(CJob& job)
{
    job.SelectAllMachineOps();
}

bool CJob::WriteToolpaths(int index, COutput* output, bv::progress* progress)
{
    if (index != 0 && index != 1)
        return false;
    const std::shared_ptr<cam_setup> setup = GetSetup(index);
    if (!setup)
        return false;
    // Each setup is written with the safe height of its own zero, not the top setup's.
    const double z = GetSafeZ(setup->GetProgramZero());
    // The writer steps a progress; a caller without a display still gets one.
    std::shared_ptr<bv::progress> own;
    // The owner is declared outside this block so that the progress lives until the writing is
    // done.
    if (!progress) {
        own = bv::progress::Create();
        progress = own.get();
    }
    return WriteSetupToolpaths(setup, output, z, true, progress);
}

// Gives the first problem found, in the order retract height, boundaries, exclusions, setups; once
// there is one, the remaining checks are skipped.
std::optional<std::wstring> CJob::ValueProblem(const std::vector<std::shared_ptr<cam_setup>>& list, int unit) const
{
    std::optional<std::wstring> problem = RetractHeightProblem(retractHeight, unit);
    for (const auto* outlines : {&machineBoundary, &machineExclusion})
        for (const CPolyline& outline : *outlines)
            if (!problem)
                problem = OutlineProblem(outline, unit);
    for (const auto& setup : list)
        if (!problem)
            problem = SetupValueProblem(*setup, unit);
    return problem;
}

// False with a text means failure, false with an empty text means the user cancelled. Callers have
// to tell the two apart by the text.
bool CJob::Calculate(std::shared_ptr<CGeometry> model, std::shared_ptr<bvProgressBar> bar, std::wstring& error,
                     int unit)
{
    const auto list = GetSetups();
    if (list.empty()) {
        error = bv::Translate("No machine setups");
        return false;
    }
    std::size_t count = 0;
    // Counted over all setups, so one setup may be empty as long as another has operations.
    for (const auto& setup : list)
        count += setup->GetOpCount();
    if (count == 0) {
        error = bv::Translate("No machine operations enabled");
        return false;
    }
    if (!BV_VERIFY(model, "a job calculated without a model")) {
        error = bv::Translate("No model to machine");
        return false;
    }
    // Refused before any work: a value the dialogs would not accept, from a
    // file, would otherwise end in an exception or in G-code no machine takes.
    if (auto problem = ValueProblem(list, unit)) {
        error = *problem;
        return false;
    }
    const auto calculate = [&](const std::shared_ptr<cam_setup>& setup, std::wstring& text) {
        // A setup without operations has nothing to calculate; the job as a whole has some.
        if (setup->GetOpCount() == 0)
            return true;
        auto* driver = dynamic_cast<C3AxisSetup*>(setup.get());
        if (!BV_VERIFY(driver, "a setup that is not a C3AxisSetup")) {
            text = bv::Translate("Toolpath calculation failed");
            return false;
        }
        return driver->CalculateSetup(model, bar, text);
    };
    UpdateRegions(*list[0], machineBoundary, machineExclusion);
    // Text left over from the caller would make a cancelled top setup look like a failed one.
    error.clear();
    const bool topOk = calculate(list[0], error);
    // A setup that stops without a text was cancelled: the user must not wait
    // for the bottom setup after pressing Cancel. A failed top setup still
    // leaves the bottom one worth calculating, and its text is the one shown.
    const bool topCancelled = !topOk && error.empty();
    if (list.size() != 2 || topCancelled)
        return topOk;
    // The outlines are turned by the program zeros as they stand now, so moving a zero takes
    // effect at the next calculation.
    UpdateRegions(*list[1], TurnedForSetup(machineBoundary, *list[0], *list[1]),
                  TurnedForSetup(machineExclusion, *list[0], *list[1]));
    std::wstring bottomError;
    const bool bottomOk = calculate(list[1], bottomError);
    // After a good top setup the text is the bottom's, empty if that succeeded or was cancelled.
    // When both fail, the two texts go on separate lines, or on one if they are equal.
    if (topOk)
        error = bottomError;
    else if (!bottomError.empty() && bottomError != error)
        error += L"\n" + bottomError;
    return topOk && bottomOk;
}

json_value CJob::ToJSON()
{
    // A job without setup or stock is given default ones before writing, which is why saving can
    // change the job.
    EnsureSetupAndStock();
    json_value value = json_value::Object();
    value["JOB_TYPE"] = json_value::String(kind == 1 ? "flip" : "3axis");
    value["RETRACT_HEIGHT"] = json_value::Double(retractHeight);
    if (const auto stock = GetStock())
        value["STOCK"] = stock->ToJSON(Dimension::kMM);
    const std::shared_ptr<cam_setup> top = GetSetup(0);
    json_value ops = json_value::Array();
    if (top) {
        value["SETUP"] = top->ToJSON();
        // The operations listed are those of the top setup.
        for (const auto& op : top->GetOps())
            ops.Append(op->ToJSON());
    }
    value["ZERO"] = ToJson(GetProgramZero());
    value["TOOLPATHS"] = std::move(ops);
    return value;
}
