#pragma once
// One import's progress as OpenCASCADE sees it: the library's reports and
// break questions go to whoever runs the import, with the phase the import is
// in; and while a solid is meshed, the memory the process holds is watched.

#include <Message_ProgressIndicator.hxx>

#include <chrono>
#include <functional>

#include "stepimport/StepImport.h"

// Told the phase and the fraction of the whole import done; false means stop.
using StepReport = std::function<bool(StepImportPhase, double)>;

class StepProgress : public Message_ProgressIndicator {
public:
    explicit StepProgress(StepReport report);

    void SetPhase(StepImportPhase phase) { phase_ = phase; }
    StepImportPhase Phase() const { return phase_; }

    // Reports the position and asks whether to go on; false from the first
    // no on, and once the memory watch has ended the work.
    bool Going();
    // Told to stop, by the answer to a report.
    bool Stopped() const { return stopped_; }

    // From now on the work ends once the process holds more memory than this
    // computer has beyond what the process holds now (or than the machine
    // has free now, when that is less). The import's estimate refuses what
    // the computer cannot hold; this catches a surface it misjudged.
    void WatchMemory();
    void StopWatchingMemory() { watching_ = false; }
    bool MemoryRanOut() const { return memoryRanOut_; }
    // The memory the watch allowed, in bytes.
    double WatchedLimit() const { return limit_; }

    Standard_Boolean UserBreak() override { return !Going(); }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override { Going(); }

private:
    StepReport report_;
    StepImportPhase phase_ = StepImportPhase::Reading;
    bool stopped_ = false;
    bool watching_ = false;
    bool memoryRanOut_ = false;
    double startBytes_ = 0;
    double limit_ = 0;
    std::chrono::steady_clock::time_point lastLook_{};
};

// Makes a progress the one of the import running on this thread while it
// lives, for the healing the library starts by itself.
class CurrentStepProgress {
public:
    explicit CurrentStepProgress(StepProgress& progress);
    ~CurrentStepProgress();
    CurrentStepProgress(const CurrentStepProgress&) = delete;
    CurrentStepProgress& operator=(const CurrentStepProgress&) = delete;
    // Null when no import runs on this thread.
    static StepProgress* Get();

private:
    StepProgress* outer_;
};

// Makes the library's healing report as its own phase. Idempotent; called by
// the fault handling's installation.
void InstallStepHealingPhase();
