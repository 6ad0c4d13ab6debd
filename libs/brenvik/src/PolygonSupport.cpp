#include "brenvik/PolygonSupport.h"

#include <cmath>

#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/JsonArchive.h"
#include "bv/JsonArchiveList.h"
#include "bv/Matrix.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"
#include "camlib/cl_geometry.h"

namespace {

constexpr int kRings = 40;
// Shorter than this a support has no direction: two points within the
// program's point tolerance are one point.
constexpr double kMinLength = 1e-5;

} // namespace

void PolygonSupport::SetFixed(const Point& s, const Point& e)
{
    fixed_ = true;
    start = s;
    end = e;
}

void PolygonSupport::SetFromPoint(const Point& r, bool toMax)
{
    fixed_ = false;
    ref = r;
    maxDir = toMax;
}

// The ends of a support from a point: along the direction through the
// reference point, the end lies on the box side that maxDir names, and the
// start lies on the model where the line last leaves it on the way to that
// side, moved half the support's width back into the part so the bar is
// joined to it. Both ends keep the reference point's other coordinates. A
// part that reaches past that side leaves no room for a bar and is refused.
bool PolygonSupport::PlaceFromPoint(CPolygonModel2& model, const BoundingBox& box)
{
    const Point d = horizontal ? Point(1, 0, 0) : Point(0, 1, 0);
    Point first, last;
    if (!model.IntersectLine(ref, ref + d, first, last) || !box.ContainsXY(ref))
        return false;
    const Point lo = box.GetMin(), hi = box.GetMax();
    Point e = ref;
    if (horizontal)
        e.x = maxDir ? hi.x : lo.x;
    else
        e.y = maxDir ? hi.y : lo.y;
    const Point hit = maxDir ? last : first;
    const double inward = maxDir ? -width / 2 : width / 2;
    start = hit + d * inward;
    end = e;
    const double room = (end - start).Dot(d);
    return maxDir ? room > 0 : room < 0;
}

bool PolygonSupport::Build(CPolygonModel2& model, BoundingBox box)
{
    triangles.clear();
    if (!fixed_ && !PlaceFromPoint(model, box))
        return false;
    if ((end - start).Length() < kMinLength)
        return false;
    BuildTube();
    return true;
}

void PolygonSupport::BuildTube()
{
    const Point up(0, 0, 1);
    Point u = start - end;
    u.Normalize();
    // A vertical support has no side vector: its rings collapse onto the
    // vertical line through each end.
    const Point side = up.Cross(u);
    Point S[kRings], E[kRings];
    for (int i = 0; i < kRings; ++i) {
        const double angle = i * 2.0 * M_PI / kRings;
        const Point c = side * (std::cos(angle) * width / 2) + up * (std::sin(angle) * height / 2);
        S[i] = start + c;
        E[i] = end + c;
    }
    triangles.reserve(3 * kRings);
    for (int i = 0; i < kRings; ++i) {
        const int j = (i + 1) % kRings;
        Point n = (E[j] - E[i]).Cross(S[i] - E[i]);
        n.Normalize();
        triangles.emplace_back(S[i], E[i], E[j], n);
        triangles.emplace_back(E[j], S[j], S[i], n);
        triangles.emplace_back(start, S[i], S[j], u);
    }
}

BoundingBox PolygonSupport::GetBounds() const
{
    return GetBoundsInFrame(CoordFrame());
}

BoundingBox PolygonSupport::GetBoundsInFrame(CoordFrame frame) const
{
    BoundingBox box;
    for (const CFace2& f : triangles)
        for (const Pointf& p : f.v)
            box.Extend(frame.InverseTransform(Point(p)));
    return box;
}

void PolygonSupport::Transform(const CoordFrame& frame, bool toWorld)
{
    for (CFace2& f : triangles) {
        if (f.CheckOrder()) {
            f.Transform(frame, toWorld);
            continue;
        }
        // The collapsed faces of a vertical support have no order to check.
        for (Pointf& p : f.v)
            p = toWorld ? frame.Transform(p) : frame.InverseTransform(p);
    }
}

void PolygonSupport::AddToCLGeometry(const std::shared_ptr<bv::cl_geometry>& cl) const
{
    for (const CFace2& f : triangles)
        cl->AddTriangle(Point(f.v[0]), Point(f.v[1]), Point(f.v[2]), 1);
}

std::shared_ptr<bvIndexedPolygonObject> PolygonSupport::ToIndexed() const
{
    return bvPolygonObject(kPolygonSupport, triangles).ToIndexed();
}

bool JsonArchive(json_value& value, int mode, PolygonSupport& s)
{
    json_value missing;
    const auto key = [&](const char* name) -> json_value& { return JsonArchiveMember(value, mode, name, missing); };
    bool ok = JsonArchive(key("start"), mode, s.start);
    ok = JsonArchive(key("end"), mode, s.end) && ok;
    ok = JsonArchive(key("ref"), mode, s.ref) && ok;
    ok = JsonArchive(key("maxDir"), mode, s.maxDir) && ok;
    ok = JsonArchive(key("horizontal"), mode, s.horizontal) && ok;
    ok = JsonArchive(key("fixed_"), mode, s.fixed_) && ok;
    ok = JsonArchive(key("width"), mode, s.width) && ok;
    ok = JsonArchive(key("height"), mode, s.height) && ok;

    ok = JsonArchiveList(key("triangles"), mode, s.triangles,
                         [](json_value& v, int m, CFace2& f) { return JsonArchive(v, m, f); }) &&
         ok;
    return ok;
}
