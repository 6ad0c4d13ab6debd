#pragma once

// Lowers the priority of long computations for as long as the guard lives, so
// the desktop stays responsive. On Linux only the calling thread (and threads it
// starts afterwards) is lowered: a normal user may lower a priority but not raise
// it again, so lowering the whole process would leave the interface slowed after
// the computation. The destructor restores what it changed where it is allowed
// to; guards nest. Never fails.
class ProcessPriorityGuard {
public:
    ProcessPriorityGuard();
    ~ProcessPriorityGuard();
    ProcessPriorityGuard(const ProcessPriorityGuard&) = delete;
    ProcessPriorityGuard& operator=(const ProcessPriorityGuard&) = delete;

    bool Changed() const { return changed; }

private:
    bool changed = false;
    int saved = 0;
};
