/*
 * Counts the allocations made by thirty adds to a new grid, then repeats those adds once per
 * allocation with that one set to fail, expecting std::bad_alloc to come out each time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>

#include "bv/BoundingBox.h"
#include "camlib/cl_geometry.h"
#include "failing_allocation.h"

using bv::cl_geometry;

TEST(ClGeometry, RunningOutOfMemoryWhileAddingReachesTheCaller)
{
    struct Case {
        const char* name;
        std::function<void(cl_geometry&, int)> add;
    } cases[] = {
        {"triangle", [](cl_geometry& g, int k) { g.AddTriangle({1.0 * k, 0, 0}, {k + 1.0, 0, 0}, {1.0 * k, 1, 1}, 0); }},
        {"facet", [](cl_geometry& g, int k) { g.AddFacet({1.0 * k, 0, 0}, {k + 1.0, 0, 0}, {1.0 * k, 1, 1}, 0); }},
        {"point", [](cl_geometry& g, int k) { g.AddPoint({1.0 * k, 2, 0}, {0, 0, 1}, 0, false); }},
        {"segment", [](cl_geometry& g, int k) { g.AddLine({1.0 * k, 0, 0}, {k + 0.5, 3, 1}, {0, 0, 1}, 0, false); }},
    };
    // The adds reach x = 30 (k = 29, plus 1), y = 3 and z = 1, all inside this box.
    const BoundingBox box({0, 0, 0}, {40, 4, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto counting = cl_geometry::Create(box, 200, 1e-6, 0, false);
        // Reset after Create, so only the adds are counted; the failure below is likewise armed
        // after Create.
        ResetAllocationCount();
        for (int k = 0; k < 30; ++k)
            c.add(*counting, k);
        const long allocations = AllocationCount();
        ASSERT_GT(allocations, 0);
        // Whichever allocation fails, the failure reaches the caller.
        for (long fail = 0; fail < allocations; ++fail) {
            // A reused grid could have spare capacity and allocate less, leaving the last counts
            // unreached.
            auto g = cl_geometry::Create(box, 200, 1e-6, 0, false);
            bool reported = false;
            FailAllocationAfter(fail);
            try {
                for (int k = 0; k < 30; ++k)
                    c.add(*g, k);
            } catch (const std::bad_alloc&) {
                reported = true;
            }
            // Disarmed before the assertion, whose message may itself allocate.
            FailAllocationAfter(-1);
            ASSERT_TRUE(reported) << "allocation " << fail << " of " << allocations;
        }
    }
}
