// Binary STL bytes from outside: read or refused, never more facets than the
// bytes hold, every kept facet's normal a unit or none at all: a facet whose
// corners' turn rounds to nothing keeps no direction here, and the weld and
// the model's check judge it.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bv/StlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<CFace2> faces;
    const StlReadResult result =
        ReadBinaryStlFromMemory(std::string(reinterpret_cast<const char*>(data), size), faces, kStlMaxFaces);
    if (result.ok != result.message.empty())
        std::abort();
    if (size >= 84 && faces.size() > (size - 84) / 50)
        std::abort();
    for (const CFace2& face : faces) {
        const double length = face.normal.Length();
        if (!(length == 0.0 || std::fabs(length - 1.0) < 1e-3))
            std::abort();
    }
    return 0;
}
