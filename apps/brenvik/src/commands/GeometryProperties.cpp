#include "commands/GeometryProperties.h"

#include <fmt/format.h>

#include "PrintfTranslation.h"
#include "brenvik/Geometry.h"
#include "brenvik/PolygonModel.h"
#include "bv/Point.h"
#include "bv/dimension.h"

namespace {

constexpr int kUnitMM = 1;
constexpr int kUnitInch = 0;

}  // namespace

GeometryPropertyTexts MakeGeometryPropertyTexts(CGeometry& model, bool isMM)
{
    Point lo, hi;
    // An empty model has no extents to give: its zeros stand.
    if (!model.IsEmpty())
        model.GetExtents(lo, hi);
    const int decimals = isMM ? 2 : 3;
    if (!isMM) {
        lo /= 25.4;
        hi /= 25.4;
    }
    const double numbers[9] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    GeometryPropertyTexts texts;
    for (int i = 0; i < 9; ++i)
        texts.values[static_cast<std::size_t>(i)] =
            Dimension(isMM ? kUnitMM : kUnitInch, numbers[i]).ToWString(decimals, true);
    if (const auto* polygons = dynamic_cast<const CPolygonModel2*>(&model)) {
        // A catalog's "%ld" is filled here by fmt; a translation with other
        // conversions has already fallen back to the English text.
        wxString line = TranslatePrintf("%ld Triangles");
        line.Replace("%ld", wxString::FromUTF8(fmt::format("{}", polygons->GetTriangleCount())), false);
        texts.triangles = line.ToStdWstring();
    }
    return texts;
}
