#pragma once
// Allocation failures on demand for the tests: the test program replaces the
// global allocation functions, so a thread can ask that one of its next
// allocations throw std::bad_alloc, as when memory runs out.

// The allocation after this many more fails; -1 turns failing off.
void FailAllocationAfter(long allocations);
// Allocations made on this thread since the last reset.
void ResetAllocationCount();
long AllocationCount();
// The bytes this thread has allocated less those it has freed (a block freed
// on another thread stays counted where it was made).
long long LiveBytes();

// While one lives, the bytes every thread holds are counted together, from
// none when it starts: PeakBytes is the most held at once since then (a
// block made before and freed meanwhile counts against it).
class CountingAllBytes {
public:
    CountingAllBytes();
    ~CountingAllBytes();
    CountingAllBytes(const CountingAllBytes&) = delete;
    CountingAllBytes& operator=(const CountingAllBytes&) = delete;
    long long PeakBytes() const;
};

// Fails the given allocation for the life of the object.
class FailingAllocation {
public:
    explicit FailingAllocation(long allocations) { FailAllocationAfter(allocations); }
    ~FailingAllocation() { FailAllocationAfter(-1); }
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
};
