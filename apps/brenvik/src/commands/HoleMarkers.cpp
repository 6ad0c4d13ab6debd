/*
 * Builds line and cylinder markers for a list of holes and keeps the ids under which the shared
 * scene table holds them. Draw clears the earlier markers, gathers the geometry of the drawn holes
 * and adds at most three objects: lines, plain cylinders and highlighted ones. The destructor
 * clears as well, so the markers do not outlast their owner.
 */
#include "commands/HoleMarkers.h"

#include <algorithm>

#include "bv/Polyline.h"
#include "view/Scene2.h"
#include "view/SceneShapes.h"

HoleMarkers::HoleMarkers(HoleMarkerStyle style, double topZ, double bottomZ)
    : style(style), topZ(topZ), bottomZ(bottomZ)
{
}

HoleMarkers::~HoleMarkers() { Clear(); }

void HoleMarkers::Clear() { scene2::object_table::Get().RemoveAll(ids); }

void HoleMarkers::Draw(const std::vector<hole>& holes, int selectedIndex)
{
    Clear();
    std::vector<CPolylinef> lines;
    std::vector<CFace2> plain, highlighted;
    // A side of two triangles and two end fans per segment.
    std::size_t drawn = 0;
    for (const hole& h : holes)
        drawn += h.enabled ? 1 : 0;
    // Three drawn holes at 100 segments reserve 1200 faces. The max keeps a negative segment count
    // from turning into a huge unsigned size.
    plain.reserve(drawn * 4 * static_cast<std::size_t>(std::max(style.segments, 0)));
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const hole& h = holes[i];
        const bool selected = static_cast<int>(i) == selectedIndex;
        if (!h.enabled && !selected)
            continue;
        lines.emplace_back(Pointf(Point(h.p.x, h.p.y, topZ)), Pointf(Point(h.p.x, h.p.y, bottomZ)));
        const Point upper(h.p.x, h.p.y, h.zmax + style.extension);
        const Point lower(h.p.x, h.p.y, h.zmin);
        // A 10 mm hole at factor 0.95 gets a radius of 4.75.
        const double radius = style.radiusFactor * h.diameter / 2;
        if (upper.z > lower.z && radius > 0)
            MakeCylinder(upper, lower, radius, style.segments, selected ? highlighted : plain);
    }
    scene2::object_table& table = scene2::object_table::Get();
    if (!lines.empty())
        ids.push_back(table.AddPolylines(lines, style.line));
    if (!plain.empty())
        ids.push_back(table.AddMesh(plain, style.marker));
    if (!highlighted.empty())
        ids.push_back(table.AddMesh(highlighted, style.selected));
}
