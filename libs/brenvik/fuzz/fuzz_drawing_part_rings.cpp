// Drawings drawn from a seed out of every family the drawing tests draw
// (drawing_families.h), at any size or past the bound of a piece, each part
// held against the region GEOS finds (drawing_part_faults.h). An input is a
// family's byte, a byte whose lowest bit asks for sizes past the bound, and
// the seed's eight bytes, lowest first; missing bytes are zero. A fault
// names the family, the seed and the drawing's measures, for a fixed row.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing_families.h"
#include "drawing_part_faults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t bytes[10] = {};
    for (std::size_t i = 0; i < size && i < sizeof bytes; ++i)
        bytes[i] = data[i];
    const int family = bytes[0] % drawing_families::kDrawnFamilies;
    const bool pastTheBound = (bytes[1] & 1) != 0;
    unsigned long long seed = 0;
    for (int i = 9; i >= 2; --i)
        seed = seed << 8 | bytes[i];
    const drawing_families::Drawing drawing = drawing_families::DrawnFromSeed(seed, family, pastTheBound);
    const std::string faults = drawing_part_faults::PartFaults(drawing.outlines);
    if (!faults.empty()) {
        std::fprintf(stderr, "%s:\n%s", drawing.name.c_str(), faults.c_str());
        std::abort();
    }
    return 0;
}
