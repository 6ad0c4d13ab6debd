#pragma once
// Near-duplicate removal with a look at the Cancel as it goes: the edge
// chains of a part are a hundred thousand or more.
#include <functional>
#include <vector>

#include "bv/Polyline.h"

namespace bv::detail {

// As RemoveDuplicatePolylines3d, calling `poll` every so many points.
void RemoveDuplicatePolylines3dPolled(std::vector<CPolylinef>& list, double tolerance,
                                      const std::function<void()>& poll);

}  // namespace bv::detail
