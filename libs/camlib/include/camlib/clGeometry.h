#pragma once
// The cutter-location geometry of a model, shared by the 3-D generators of one
// calculation run. Only what the setup calculation asks of it so far.

#include <cstdint>

namespace bv {

class cl_geometry {
public:
    virtual ~cl_geometry() = default;
    // Bytes in use.
    virtual std::uint32_t GetMemoryUse() const { return 0; }
};

}  // namespace bv
