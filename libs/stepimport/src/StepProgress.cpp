#include "StepProgress.h"

#include <TopoDS_Shape.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>

#include <algorithm>
#include <mutex>
#include <string>

#include "bv/MemoryNeed.h"
#include "bv/platform/memory_info.h"

namespace {

thread_local StepProgress* current = nullptr;

// The library's reading of a file ends each part's transfer with healing
// through the one algorithm container it keeps; this one marks the phase,
// and heals nothing once the import is stopped.
class HealingPhase : public XSAlgo_AlgoContainer {
public:
    TopoDS_Shape ProcessShape(const TopoDS_Shape& shape, const Standard_Real precision, const Standard_Real maxTolerance,
                              const Standard_CString resources, const Standard_CString sequence,
                              Handle(Standard_Transient) & info, const Message_ProgressRange& range,
                              const Standard_Boolean nonManifold) const override
    {
        StepProgress* progress = CurrentStepProgress::Get();
        if (!progress)
            return XSAlgo_AlgoContainer::ProcessShape(shape, precision, maxTolerance, resources, sequence, info,
                                                      range, nonManifold);
        // A part transferred after a stop is not kept: no need to heal it.
        if (progress->Stopped())
            return shape;
        const StepImportPhase before = progress->Phase();
        progress->SetPhase(StepImportPhase::Healing);
        struct Restore {
            StepProgress& progress;
            StepImportPhase phase;
            ~Restore() { progress.SetPhase(phase); }
        } restore{*progress, before};
        progress->Going();
        return XSAlgo_AlgoContainer::ProcessShape(shape, precision, maxTolerance, resources, sequence, info, range,
                                                  nonManifold);
    }
};

// The library may ask many times a millisecond; the memory is read at most
// every few milliseconds.
constexpr std::chrono::milliseconds kMemoryLookInterval{5};

}  // namespace

StepProgress::StepProgress(StepReport report) : report_(std::move(report)) {}

bool StepProgress::Going()
{
    if (watching_ && !memoryRanOut_) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastLook_ >= kMemoryLookInterval) {
            lastLook_ = now;
            memoryRanOut_ = double(bv::GetResidentMemoryBytes()) - startBytes_ > limit_;
        }
    }
    if (!stopped_ && report_ && !report_(phase_, GetPosition()))
        stopped_ = true;
    return !stopped_ && !memoryRanOut_;
}

void StepProgress::WatchMemory()
{
    startBytes_ = double(bv::GetResidentMemoryBytes());
    // What this computer holds beyond what the process holds already, and
    // no more than the machine has free now.
    const double computer = double(bv::GetComputerMemoryBytes());
    const double available = double(bv::GetAvailableMemoryBytes());
    limit_ = computer > 0 ? std::max(0.0, computer - startBytes_) : 1e15;
    if (available > 0)
        limit_ = std::min(limit_, available);
    memoryRanOut_ = false;
    watching_ = true;
    lastLook_ = {};
}

CurrentStepProgress::CurrentStepProgress(StepProgress& progress) : outer_(current) { current = &progress; }

CurrentStepProgress::~CurrentStepProgress() { current = outer_; }

StepProgress* CurrentStepProgress::Get() { return current; }

void InstallStepHealingPhase()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Made first, so that the library's own first use does not put its
        // plain container back over this one.
        XSAlgo::Init();
        XSAlgo::SetAlgoContainer(new HealingPhase);
    });
}
