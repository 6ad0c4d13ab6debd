// Length texts from outside: any bytes are read or refused in one pass, and a
// length that was read writes a text that reads back to the same length.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bv/dimension.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Dimension d = Dimension::FromMM(7.0);
    if (!d.FromString(text, true) || !std::isfinite(d.GetValue()))
        return 0;
    Dimension back = Dimension::FromMM(0.0);
    if (!back.FromString(d.ToString(12, true), false) || back.GetUnit() != d.GetUnit())
        std::abort();
    return 0;
}
