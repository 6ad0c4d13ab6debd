/*
 * Builds the program-zero marker from lines, arrows and letter strokes, and outlines the stock's
 * base. AddProgramZero picks one of the two marker forms; both take scaled axes from AxesOf and
 * share AddLetters, which spans the letters on the screen's up and right directions. The id of
 * each object added to the table is appended to the caller's list, which the caller needs to
 * remove it later.
 */
#include "view/ProgramZeroMarker.h"

#include "brenvik/Job.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "view/GLEngine.h"
#include "view/Scene2.h"
#include "view/SceneDrawing.h"
#include "view/SceneShapes.h"

namespace {

// The other sizes follow from this one: arrow radius 1.0, letter half-height 1.25 for unit view
// vectors, and letters centred 22.5 units from the origin along a unit axis.
constexpr double kMarkerSize = 20.0;
constexpr double kArrowRadius = 0.05 * kMarkerSize;
constexpr double kLetterScale = 0.0625 * kMarkerSize;
constexpr double kLetterDistance = 1.125;

struct MarkerAxes {
    Point o, x, y, z;
};

MarkerAxes AxesOf(const ProgramZero& zero)
{
    return {zero.GetOrigin(), zero.GetXAxis() * kMarkerSize, zero.GetYAxis() * kMarkerSize, zero.GetZAxis() * kMarkerSize};
}

// The screen's up and right in model space; the top view's without an engine.
void ViewDirections(Point& up, Point& right)
{
    if (CGLEngine* engine = GetSceneEngine()) {
        engine->GetViewVectors(up, right);
        return;
    }
    up = Point(0.0, 1.0, 0.0);
    right = Point(1.0, 0.0, 0.0);
}

void AddLine(scene2::object_table& table, const Point& a, const Point& b, const GLColor& color,
             std::vector<std::uint32_t>& ids)
{
    ids.push_back(table.AddPolyline(CPolylinef(Pointf(a), Pointf(b)), color));
}

void AddLetters(scene2::object_table& table, const MarkerAxes& m, const Point& u, const Point& w,
                std::vector<std::uint32_t>& ids)
{
    // With u up and w right, a is the upper left corner, b the upper right, c the lower left and d
    // the lower right; e lies straight below the centre. X is a-d and c-b, Y joins the centre to
    // a, b and e, and Z runs a, b, c, d.
    const Point a = (u - w) * kLetterScale;
    const Point b = (u + w) * kLetterScale;
    const Point c = (Point() - u - w) * kLetterScale;
    const Point d = (w - u) * kLetterScale;
    const Point e = u * -kLetterScale;
    const Point px = m.o + m.x * kLetterDistance;
    const Point py = m.o + m.y * kLetterDistance;
    const Point pz = m.o + m.z * kLetterDistance;
    AddLine(table, px + a, px + d, GLColor::Red, ids);
    AddLine(table, px + c, px + b, GLColor::Red, ids);
    AddLine(table, py, py + a, GLColor::Green, ids);
    AddLine(table, py, py + b, GLColor::Green, ids);
    AddLine(table, py, py + e, GLColor::Green, ids);
    AddLine(table, pz + a, pz + b, GLColor::Blue, ids);
    AddLine(table, pz + b, pz + c, GLColor::Blue, ids);
    AddLine(table, pz + c, pz + d, GLColor::Blue, ids);
}

} // namespace

void AddProgramZeroMarkerFull(scene2::object_table& table, const ProgramZero& zero, std::vector<std::uint32_t>& ids)
{
    const MarkerAxes m = AxesOf(zero);
    std::vector<CFace2> faces;
    const std::pair<Point, GLColor> arrows[] = {{m.x, GLColor::Red}, {m.y, GLColor::Green}, {m.z, GLColor::Blue}};
    for (const auto& [axis, color] : arrows) {
        // A damaged job can hold a zero axis, which has no direction to point in.
        if (axis.Length() == 0.0)
            continue;
        AddArrow(m.o, m.o + axis, kArrowRadius, faces);
        ids.push_back(table.AddMesh(faces, color));
        faces.clear();
    }
    Point u, w;
    ViewDirections(u, w);
    // Unit vectors give letters of a fixed size in model space; the small marker keeps the
    // engine's lengths, so its letters scale with them.
    u.Normalize();
    w.Normalize();
    AddLetters(table, m, u, w, ids);
}

void AddProgramZeroMarkerSmall(scene2::object_table& table, const ProgramZero& zero, std::vector<std::uint32_t>& ids)
{
    const MarkerAxes m = AxesOf(zero);
    AddLine(table, m.o, m.o + m.x, GLColor::Red, ids);
    AddLine(table, m.o, m.o + m.y, GLColor::Green, ids);
    AddLine(table, m.o, m.o + m.z, GLColor::Blue, ids);
    Point u, w;
    ViewDirections(u, w);
    AddLetters(table, m, u, w, ids);
}

void AddProgramZero(scene2::object_table& table, const CJob& job, const cam_setup& setup, bool forceSmall,
                    std::vector<std::uint32_t>& ids)
{
    const ProgramZero pz = setup.GetProgramZero();
    if (GetShowFullProgramZero() && !forceSmall)
        AddProgramZeroMarkerFull(table, pz, ids);
    else
        AddProgramZeroMarkerSmall(table, pz, ids);
    // A job without stock has no rectangle to show.
    const std::shared_ptr<CStock> stock = job.GetStock();
    if (!stock)
        return;
    // The box is measured in the setup's frame, so SetTransform below must carry its corners back
    // to model space. p1 keeps p0's z: a minimum of (0, 0, -20) and a size of 100 by 60 by 20 give
    // a flat rectangle from (0, 0, -20) to (100, 60, -20).
    const BoundingBox box = stock->GetBoundingBox(pz.GetFrame());
    const Point size = box.GetSize();
    const Point p0 = box.min;
    const Point p1 = p0 + Point(size.x, size.y, 0.0);
    std::vector<CPolylinef> lines;
    AddRectangleWithCross(p0, p1, lines);
    const std::uint32_t id = table.AddPolylines(lines, GLColor::Red);
    ids.push_back(id);
    table.SetTransform(id, pz.GetFrame().GetMatrix().ToGlm());
}
