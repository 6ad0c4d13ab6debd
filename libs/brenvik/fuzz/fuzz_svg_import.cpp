// SVG text from outside through nanosvg and the flattening: any bytes give
// finite polylines, none, or a refusal naming the memory they need, and never
// touch memory they do not own.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "brenvik/SvgImport.h"
#include "bv/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The parser writes into its input, so it gets a copy of the bytes.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<CPolyline> closed, open;
    try {
        if (!ReadSvgText(text, closed, open))
            return 0;
    } catch (const bv::Exception&) {
        return 0;  // more than this computer holds, refused
    }
    for (const auto* list : {&closed, &open})
        for (const CPolyline& polyline : *list)
            for (const Point& p : polyline)
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    std::abort();
    return 0;
}
