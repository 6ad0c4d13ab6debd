// DXF text from outside, read and joined into outlines as the extrusion does:
// any bytes must give finite outlines, none, or a refusal naming the memory
// they need.

#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bv/Exception.h"
#include "camlib/DXFReader.h"
#include "camlib/JoinOpenPolylines.h"
#include "camlib/OutlineCopyDistance.h"

namespace {

void CheckFinite(const std::vector<CPolyline>& polylines)
{
    for (const CPolyline& polyline : polylines)
        for (const Point& p : polyline)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DXFReader reader;
    try {
        reader.ReadDxfText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const bv::Exception&) {
        return 0;  // more than this computer holds, refused
    }
    for (const DxfLayer& layer : reader.GetLayers())
        CheckFinite(layer.polylines);
    const double tolerance = reader.UnitsKnown() ? 0.0254 / reader.GetUnitScale() : 0.001;
    std::vector<CPolyline> closed, open;
    CollectDrawingOutlines(reader.GetLayers(), tolerance,
                           OutlineCopyDistance(reader.UnitsKnown(), reader.GetUnitScale()), closed, open);
    CheckFinite(closed);
    CheckFinite(open);
    for (const CPolyline& outline : closed)
        if (outline.Size() < 3)
            std::abort();
    return 0;
}
