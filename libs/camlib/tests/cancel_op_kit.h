#pragma once
// What the tests that cancel an operation's calculation share: operations
// with a tool of the kit's, a square outline about the kit hemisphere's
// middle, and the progress an operation reports through under the
// calculation's root.

#include <memory>

#include "bv/progress.h"
#include "camlib/OpContour.h"
#include "bv/dimension.h"
#include "gouge_jobs.h"

namespace cancel_kit {

// An operation of kind Op with the kit's cutter of that kind and diameter.
template <class Op>
std::shared_ptr<Op> OpWithTool(cltest::JobCutter cutter, double diameterMM, double toleranceMM)
{
    auto op = std::make_shared<Op>();
    op->SetTool(cltest::JobTool(cutter, diameterMM));
    op->SetTolerance(Dimension::FromMM(toleranceMM));
    return op;
}

// A square of side 40 about the hemisphere's middle at height z.
inline OpContour SquareAbout(double z)
{
    CPolylinef path;
    const float h = static_cast<float>(z);
    for (const auto& p : {Pointf(-20, -20, h), Pointf(20, -20, h), Pointf(20, 20, h), Pointf(-20, 20, h),
                          Pointf(-20, -20, h)})
        path.Add(p);
    return OpContour(path);
}

// The progress of operation `index` once the calculation has made it; null
// before.
inline std::shared_ptr<bv::progress> OperationProgress(bv::progress& root, int index)
{
    if (root.GetChildCount() != 3)
        return nullptr;
    const std::shared_ptr<bv::progress> ops = root.GetChild(2);
    return index < ops->GetChildCount() ? ops->GetChild(index) : nullptr;
}

}  // namespace cancel_kit
