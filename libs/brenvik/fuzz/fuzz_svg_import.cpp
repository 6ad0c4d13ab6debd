// SVG text from outside through nanosvg and the flattening: any bytes give
// finite polylines or none, and never touch memory they do not own.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "brenvik/SvgImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The parser writes into its input, so it gets a copy of the bytes.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<CPolyline> closed, open;
    if (!ReadSvgText(text, closed, open))
        return 0;
    for (const auto* list : {&closed, &open})
        for (const CPolyline& polyline : *list)
            for (const Point& p : polyline)
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    std::abort();
    return 0;
}
