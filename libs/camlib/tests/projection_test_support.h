#pragma once
// A drop-cutter target given by a height function, for tests of the code that
// samples, projects and refines paths without a mesh.

#include <atomic>
#include <functional>

#include "camlib/DropCutterTarget.h"
#include "camlib/ProjectedPoint.h"

namespace cltest {

class HeightTarget : public cam::DropCutterTarget {
public:
    explicit HeightTarget(std::function<double(double, double)> f) : f_(std::move(f)) {}

    bool DropCutter(ProjectedPoint& p, const bv::cl_cutter&, int) const override
    {
        drops.fetch_add(1, std::memory_order_relaxed);
        const double z = f_(p.p.x, p.p.y);
        if (!(z > p.p.z))
            return false;
        p.p.z = static_cast<float>(z);
        p.SetContact(3);
        p.SetU(1.0);
        p.SetMarked(false);
        return true;
    }

    mutable std::atomic<int> drops{0};

private:
    std::function<double(double, double)> f_;
};

} // namespace cltest
