#pragma once
// Where the points of projected paths live. A private heap serves one run of
// an operation and releases every point at once when it goes; the process
// heap (a default PointHeap) allocates and frees point by point. Both may be
// used from several threads at once.
#include <memory>

#include "camlib/ProjectedPoint.h"

namespace bv {
class PrivateHeap;
}

class PointHeap {
public:
    // The process heap.
    PointHeap();
    ~PointHeap();
    PointHeap(const PointHeap&) = delete;
    PointHeap& operator=(const PointHeap&) = delete;
    PointHeap(PointHeap&&) noexcept;
    PointHeap& operator=(PointHeap&&) noexcept;

    // A private heap, released whole by Destroy or the destructor.
    static PointHeap Create();
    // Releases a private heap with every point in it; the process heap stays.
    void Destroy();
    bool IsPrivate() const { return heap_ != nullptr; }
    // Bytes a private heap took from the system; 0 for the process heap.
    std::size_t ReservedBytes() const;

    // Null when no memory is left.
    void* Alloc(int flags, std::size_t bytes);
    // Frees on the process heap only; a private heap keeps its memory until it goes.
    void Free(int flags, void* p);
    ProjectedPoint* NewPoint();
    ProjectedPoint* NewCopy(const ProjectedPoint& point);
    // As NewPoint and NewCopy, but throw std::bad_alloc instead of giving null.
    ProjectedPoint* MakePoint();
    ProjectedPoint* MakeCopy(const ProjectedPoint& point);
    // Frees every point of the list (process heap); the list itself stays as it is.
    void FreeAll(ProjectedPointList& list);

private:
    std::unique_ptr<bv::PrivateHeap> heap_;
};
