/*
 * The layout is derived in one direction and read back in the other. LayOutQuickFlip builds the
 * top stock from the part and the entered block, then the bottom stock, zeros and depths from that
 * top stock; RerunSettings takes differences of the same boxes to recover the lengths.
 * QuickFlipProblem has to pass first, because the layout does not check its values.
 */
#include "QuickFlipLayout.h"

#include <wx/intl.h>

BoundingBox CentredStockBox(const BoundingBox& part, const Point& stockSize)
{
    const Point centre = part.GetCenter();
    return BoundingBox(centre - stockSize / 2.0, centre + stockSize / 2.0);
}

QuickFlipLayout LayOutQuickFlip(const BoundingBox& part, const Point& stockSize, const QuickFlipSettings& settings)
{
    QuickFlipLayout layout;
    const BoundingBox centred = CentredStockBox(part, stockSize);
    const double bottomZ = part.min.z - settings.geometryOffset;
    // Both references name the boxes inside `layout`, so the bottom is measured from the stored
    // top. With a part from (0, 0, 0) to (100, 50, 20), a block of 120 x 70 x 30, offset 5, edge
    // 10 and facing 2, the top runs from (-10, -10, -5) to (110, 60, 25) and the bottom from (0,
    // 0, -5) to (100, 50, 23).
    const BoundingBox& t = layout.top =
        BoundingBox(Point(centred.min.x, centred.min.y, bottomZ), Point(centred.max.x, centred.max.y, bottomZ + stockSize.z));
    const double e = settings.edgeDistance;
    const BoundingBox& b = layout.bottom =
        BoundingBox(Point(t.min.x + e, t.min.y + e, t.min.z), Point(t.max.x - e, t.max.y - e, t.max.z - settings.faceDepth));
    layout.topZero = ProgramZero::FromOrigin(Point(t.GetCenter().x, t.GetCenter().y, t.max.z));
    layout.bottomZero = ProgramZero::FromAxes(Point(b.min.x, b.max.y, b.max.z), Point(1, 0, 0), Point(0, -1, 0));
    layout.topDepth = (t.max.z - t.min.z) - settings.geometryOffset;
    layout.bottomDepth = b.max.z - b.min.z;
    return layout;
}

std::optional<std::wstring> QuickFlipProblem(const Point& stockSize, const QuickFlipSettings& settings)
{
    // Equality is refused as well: an edge distance of 10 on a width of 20 would leave a bottom
    // stock of no width.
    if (2.0 * settings.edgeDistance >= stockSize.x || 2.0 * settings.edgeDistance >= stockSize.y)
        return wxGetTranslation("The edge distance must be less than half the stock's width and height")
            .ToStdWstring();
    if (settings.faceDepth >= stockSize.z)
        return wxGetTranslation("The facing depth must be less than the stock's thickness").ToStdWstring();
    return std::nullopt;
}

QuickFlipSettings RerunSettings(const BoundingBox& part, const BoundingBox& centredTop, const BoundingBox& earlierTop,
                                const BoundingBox& bottom)
{
    QuickFlipSettings settings;
    // Undoes the layout's steps: widths of 120 and 100 give (120 - 100) / 2 = 10. Only X is
    // needed, since each side in Y is cut by the same distance.
    settings.edgeDistance = ((centredTop.max.x - centredTop.min.x) - (bottom.max.x - bottom.min.x)) / 2.0;
    settings.geometryOffset = part.min.z - earlierTop.min.z;
    settings.faceDepth = earlierTop.max.z - bottom.max.z;
    return settings;
}
