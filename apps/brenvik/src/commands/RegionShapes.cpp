/*
 * Clicked points become outlines here, and the job's two region lists become one list for the
 * user. A dialog code gives the shape, ShapeOutline builds a finished rectangle or circle, and
 * PreviewOf draws the unfinished one from the same builders, adding what closes it on screen.
 * RegionListLabels and FindRegionListEntry must keep the same order, regions before exclusions, or
 * a chosen label would lead to another region.
 */
#include "RegionShapes.h"

#include <cmath>
#include <numbers>

#include <wx/intl.h>
#include <wx/string.h>

#include "brenvik/Job.h"

namespace {

constexpr double kMarkerHalf = 0.25;

// The count of points is fixed and `steps` sets only their spacing: with 100 steps the last point
// stands at 356.4 degrees, with 99 it falls on the first. Points start at angle 0, at (c.x + r,
// c.y), so `e` sets the radius but need not be a point of the ring itself.
CPolyline Ring(const Point& c, const Point& e, int steps)
{
    const double r = c.Distance(e);
    CPolyline ring;
    for (int i = 0; i < kCirclePoints; ++i) {
        const double t = 2 * std::numbers::pi * i / steps;
        ring.Add(Point(c.x + r * std::cos(t), c.y + r * std::sin(t), c.z));
    }
    return ring;
}

}  // namespace

RegionKind RegionKindOf(int code)
{
    static const char* const kCentre = "Click on center and corner";
    static const char* const kCorners = "Click on two corners";
    static const char* const kCircle = "Click on center and edge";
    static const char* const kPolygon = "Click on each point.  Right click to end polyline.";
    // An exclusion's code is that of the same shape to machine plus 5. Other codes give shape None
    // with a null prompt, so the caller must test the shape before using the text.
    switch (code) {
    case 1: return {RegionShape::CentreRectangle, false, kCentre};
    case 2: return {RegionShape::CornerRectangle, false, kCorners};
    case 3: return {RegionShape::Circle, false, kCircle};
    case 4: return {RegionShape::Polygon, false, kPolygon};
    case 6: return {RegionShape::CentreRectangle, true, kCentre};
    case 7: return {RegionShape::CornerRectangle, true, kCorners};
    case 8: return {RegionShape::Circle, true, kCircle};
    case 9: return {RegionShape::Polygon, true, kPolygon};
    default: return {};
    }
}

CPolyline RectFromCorners(const Point& a, const Point& b)
{
    // The four corners are stored without repeating the first. Their turning direction follows the
    // clicks: from (0, 0) to (10, 5) they run counter-clockwise, from (0, 0) to (-10, 5)
    // clockwise.
    CPolyline rect;
    rect.Add(a);
    rect.Add(Point(b.x, a.y, a.z));
    rect.Add(b);
    rect.Add(Point(a.x, b.y, a.z));
    return rect;
}

CPolyline RectFromCentreAndCorner(const Point& c, const Point& k)
{
    // The offsets keep their signs, which makes `k` the third point whichever corner was clicked:
    // centre (10, 10) and corner (13, 12) give (7, 8), (13, 8), (13, 12), (7, 12).
    const double dx = k.x - c.x;
    const double dy = k.y - c.y;
    CPolyline rect;
    rect.Add(Point(c.x - dx, c.y - dy, c.z));
    rect.Add(Point(c.x + dx, c.y - dy, c.z));
    rect.Add(Point(c.x + dx, c.y + dy, c.z));
    rect.Add(Point(c.x - dx, c.y + dy, c.z));
    return rect;
}

CPolyline CircleRegion(const Point& c, const Point& e) { return Ring(c, e, kCirclePoints); }

CPolyline ShapeOutline(RegionShape shape, const Point& first, const Point& second)
{
    switch (shape) {
    case RegionShape::CentreRectangle: return RectFromCentreAndCorner(first, second);
    case RegionShape::CornerRectangle: return RectFromCorners(first, second);
    case RegionShape::Circle: return CircleRegion(first, second);
    // A polygon has no outline from two points, so it comes back empty like None.
    default: return CPolyline();
    }
}

RegionPreview PreviewOf(const RegionDrawing& d)
{
    RegionPreview preview;
    if (d.shape == RegionShape::Polygon) {
        const int n = d.clicked.Size();
        if (n == 1) {
            // A single point has no line to show, so it is marked by two pairs of ends, one pair
            // across and one upright, each 0.5 mm long.
            const Point& p = d.clicked.At(0);
            preview.shape.Add(Point(p.x - kMarkerHalf, p.y, p.z));
            preview.shape.Add(Point(p.x + kMarkerHalf, p.y, p.z));
            preview.shape.Add(Point(p.x, p.y - kMarkerHalf, p.z));
            preview.shape.Add(Point(p.x, p.y + kMarkerHalf, p.z));
            preview.band.Add(p);
            preview.band.Add(d.current);
        } else if (n == 2) {
            preview.shape = d.clicked;
            preview.band.Add(d.clicked.At(1));
            preview.band.Add(d.current);
        } else if (n > 2) {
            preview.shape = d.clicked;
            // The band runs from the first point through the cursor to the last one, showing both
            // sides that a click here would leave the polygon with.
            preview.band.Add(d.clicked.At(0));
            preview.band.Add(d.current);
            preview.band.Add(d.clicked.At(n - 1));
        }
        return preview;
    }
    // Until the first click `first` holds no chosen point, so nothing is drawn.
    if (!d.firstSet)
        return preview;
    if (d.shape == RegionShape::Circle) {
        // One step fewer per turn, so the last point closes the ring.
        preview.shape = Ring(d.first, d.current, kCirclePoints - 1);
    } else if (d.shape != RegionShape::None) {
        preview.shape = ShapeOutline(d.shape, d.first, d.current);
        // Only the rectangles get here, so the outline has four points and At(0) exists; repeating
        // it closes the preview, while the stored outline stays at four.
        preview.shape.Add(preview.shape.At(0));
    }
    return preview;
}

std::vector<std::wstring> RegionListLabels(CJob& job)
{
    std::vector<std::wstring> labels;
    const wxString region = wxGetTranslation("Region ");
    const wxString exclude = wxGetTranslation("Exclude ");
    for (std::size_t i = 0; i < job.GetMachineBoundary().size(); ++i)
        labels.push_back((region + wxString::FromDouble(static_cast<double>(i + 1), 0)).ToStdWstring());
    for (std::size_t i = 0; i < job.GetMachineExclusion().size(); ++i)
        labels.push_back((exclude + wxString::FromDouble(static_cast<double>(i + 1), 0)).ToStdWstring());
    return labels;
}

bool FindRegionListEntry(CJob& job, int entry, RegionListEntry& found)
{
    if (entry < 0)
        return false;
    // With two regions and one exclusion, entry 1 is region index 1, entry 2 is exclusion index 0
    // and entry 3 is past the end. `found` is left unchanged when the answer is false.
    const std::size_t i = static_cast<std::size_t>(entry);
    const std::size_t boundaries = job.GetMachineBoundary().size();
    if (i < boundaries) {
        found = {false, i};
        return true;
    }
    // The subtraction cannot wrap below zero, because smaller entries have already returned.
    if (i - boundaries < job.GetMachineExclusion().size()) {
        found = {true, i - boundaries};
        return true;
    }
    return false;
}
