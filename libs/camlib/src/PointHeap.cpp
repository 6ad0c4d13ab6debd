/*
 * Allocates points from a private heap when Create made one and from malloc otherwise, with the
 * New functions returning null on failure and the Make functions throwing instead.
 */
#include "camlib/PointHeap.h"

#include <cstdlib>
#include <new>

#include "bv/platform/private_heap.h"

PointHeap::PointHeap() = default;
PointHeap::~PointHeap() = default;
PointHeap::PointHeap(PointHeap&&) noexcept = default;
PointHeap& PointHeap::operator=(PointHeap&&) noexcept = default;

PointHeap PointHeap::Create()
{
    PointHeap h;
    h.heap_ = std::make_unique<bv::PrivateHeap>();
    return h;
}

void PointHeap::Destroy() { heap_.reset(); }

std::size_t PointHeap::ReservedBytes() const { return heap_ ? heap_->GetReservedBytes() : 0; }

void* PointHeap::Alloc(int, std::size_t bytes)
{
    return heap_ ? heap_->Alloc(bytes) : std::malloc(bytes);
}

void PointHeap::Free(int, void* p)
{
    // Blocks of a private heap are not given back singly. After Destroy this would pass their
    // pointers to std::free, so none may be freed then.
    if (!heap_)
        std::free(p);
}

ProjectedPoint* PointHeap::NewPoint()
{
    void* m = Alloc(0, sizeof(ProjectedPoint));
    return m ? new (m) ProjectedPoint() : nullptr;
}

ProjectedPoint* PointHeap::NewCopy(const ProjectedPoint& point)
{
    void* m = Alloc(0, sizeof(ProjectedPoint));
    return m ? new (m) ProjectedPoint(point) : nullptr;
}

ProjectedPoint* PointHeap::MakePoint()
{
    if (ProjectedPoint* p = NewPoint())
        return p;
    throw std::bad_alloc();
}

ProjectedPoint* PointHeap::MakeCopy(const ProjectedPoint& point)
{
    if (ProjectedPoint* p = NewCopy(point))
        return p;
    throw std::bad_alloc();
}

void PointHeap::FreeAll(ProjectedPointList& list)
{
    // No destructor is run, and the list keeps its pointers, which must not be used once their
    // memory is freed.
    for (ProjectedPoint* p : list)
        Free(0, p);
}
