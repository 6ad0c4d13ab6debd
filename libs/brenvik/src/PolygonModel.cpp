/*
 * Keeps a mesh model as a list of polygon objects plus a list of support bars, and turns both into
 * a cl_geometry or a polygon_geometry. Supports occur in two forms: objects of kind
 * kPolygonSupport, and PolygonSupport bars whose triangles come from PolygonSupport::Build. For a
 * bar placed from a point, Build looks back into the model through IntersectLine, so the objects
 * have to be in place before such bars are added or rebuilt. CalcExtents caches the extents behind
 * extentsValid, and MakeCAMGeometry keeps one outline cache in the model.
 */
#include "brenvik/PolygonModel.h"

#include <algorithm>

#include "bv/BoundingBox.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/Matrix.h"
#include "bv/PolygonObject.h"
#include "bv/Primitives.h"
#include "bv/progress.h"
#include "camlib/OutlineCache.h"
#include "camlib/PolygonGeometry.h"
#include "camlib/Tuning.h"
#include "camlib/cl_geometry.h"

// Objects are held by shared pointer, so each is made anew; copying the pointers would let a move
// of the copy move the original too. The outline cache is not carried over.
CPolygonModel2::CPolygonModel2(const CPolygonModel2& other)
    : CGeometry(),
      is2d(other.is2d),
      extentsMin(other.extentsMin),
      extentsMax(other.extentsMax),
      extentsValid(other.extentsValid),
      supports(other.supports)
{
    objects.reserve(other.objects.size());
    for (const auto& object : other.objects)
        objects.push_back(MakePolygonObject(*object));
}

std::shared_ptr<CGeometry> CPolygonModel2::Clone() const
{
    return std::make_shared<CPolygonModel2>(*this);
}

void CPolygonModel2::Transform(const CoordFrame& frame, bool toWorld)
{
    for (auto& object : objects)
        object->Transform(frame, toWorld);
    for (PolygonSupport& support : supports)
        support.Transform(frame, toWorld);
    Changed();
    Invalidate();
}

// Leaving supports out means both forms: the objects of that kind and the bars in the supports
// list.
BoundingBox CPolygonModel2::GetBoundingBox(bool excludeSupports)
{
    BoundingBox box;
    for (auto& object : objects)
        if (!(excludeSupports && object->GetKind() == kPolygonSupport))
            box.Extend(object->GetBounds());
    if (!excludeSupports)
        for (const PolygonSupport& support : supports)
            box.Extend(support.GetBounds());
    return box;
}

BoundingBox CPolygonModel2::GetBoundingBox(CoordFrame frame, bool excludeSupports)
{
    BoundingBox box;
    for (auto& object : objects)
        if (!(excludeSupports && object->GetKind() == kPolygonSupport))
            box.Extend(object->GetBoundsInFrame(frame));
    if (!excludeSupports)
        for (const PolygonSupport& support : supports)
            box.Extend(support.GetBoundsInFrame(frame));
    return box;
}

// The result is null once the work is cancelled at a triangle or in Build, so callers must test
// it.
std::shared_ptr<bv::cl_geometry> CPolygonModel2::MakeCLGeometry(double toolSize, double pointSize,
                                                                double lineTolerance,
                                                                std::shared_ptr<bv::progress> progress)
{
    if (!progress)
        progress = bv::progress::Create();
    progress->Reset();
    auto perObject = progress->AddChild();
    perObject->CreateChildren(static_cast<int>(objects.size()));
    auto build = progress->AddChild();

    // The count is unsigned and is capped before the cast, so a huge model cannot turn it
    // negative.
    const int count = static_cast<int>(std::min<unsigned>(GetTriangleCount(), 0x7fffffffu));
    auto cl = bv::cl_geometry::Create(GetBoundingBox(CoordFrame(), false), count, lineTolerance, toolSize, true);
    const bool asPoints = GetSmallTrianglesAsPoints();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto child = perObject->GetChild(static_cast<int>(i));
        if (!cl || child->IsCancelled())
            continue;
        const bvPolygonObject& object = *objects[i];
        child->SetSteps(static_cast<int>(object.GetTriangleCount()));
        for (const CFace2& f : object.Triangles()) {
            const Point c0(f.v[0]), c1(f.v[1]), c2(f.v[2]);
            const double ex = std::max({c0.x, c1.x, c2.x}) - std::min({c0.x, c1.x, c2.x});
            const double ey = std::max({c0.y, c1.y, c2.y}) - std::min({c0.y, c1.y, c2.y});
            Point normal(f.normal);
            if (normal.z < 0)
                normal = normal * -1.0;
            // A triangle whose x and y spans are both below pointSize goes in as its three
            // corners. With a pointSize of 0.1, spans of 0.05 and 0.08 give points, while 0.05 and
            // 0.2 stay a triangle.
            if (asPoints && pointSize > std::max(ex, ey)) {
                cl->AddPoint(c0, normal, 0, false);
                cl->AddPoint(c1, normal, 0, false);
                cl->AddPoint(c2, normal, 0, false);
            } else {
                cl->AddTriangle(c0, c1, c2, 0);
            }
            // The break leaves only this object's triangles; the null pointer is what skips the
            // remaining objects, the supports and Build.
            if (!child->Step()) {
                cl.reset();
                break;
            }
        }
        child->Finish();
    }
    if (cl) {
        // Bars go in as triangles whatever their size, with 1 as the last argument where objects
        // pass 0, and before Build, which needs the full set.
        for (const PolygonSupport& support : supports)
            support.AddToCLGeometry(cl);
        if (!cl->Build(build))
            cl.reset();  // cancelled: an unbuilt geometry answers nothing
    }
    progress->Finish();
    return cl;
}

std::shared_ptr<CAMGeometry> CPolygonModel2::MakeCAMGeometry()
{
    auto target = std::make_shared<polygon_geometry>();
    // Made on first use and then kept by the model, so later geometries share the same cache.
    if (!outlineCache)
        outlineCache = std::make_shared<outline_cache>();
    target->SetOutlineCache(outlineCache);
    for (const auto& object : objects)
        target->AddPart(object->ToIndexed());
    for (const PolygonSupport& support : supports)
        target->AddPartCopy(support.ToIndexed());
    return target;
}

// Neither form of support counts towards the extents. The result is true even without objects,
// when the corners are those of an empty box.
bool CPolygonModel2::CalcExtents(Point& min, Point& max)
{
    if (!extentsValid) {
        BoundingBox box;
        const CoordFrame identity;
        for (const auto& object : objects)
            if (object->GetKind() != kPolygonSupport)
                box.Extend(object->GetBoundsInFrame(identity));
        extentsMax = box.GetMax();
        extentsMin = box.GetMin();
        extentsValid = true;
    }
    min = extentsMin;
    max = extentsMax;
    return true;
}

bool CPolygonModel2::Translate(const Point& offset)
{
    for (auto& object : objects)
        object->Translate(offset.x, offset.y, offset.z);
    Changed();
    Invalidate();
    return true;
}

// The rotation is about the origin, so the centre is moved there and back: half a turn about Z at
// (2, 2, 0) takes (3, 2, 0) to (1, 0, 0), (-1, 0, 0) and then (1, 2, 0). The axis indexes the
// table unchecked and must be 0, 1 or 2.
void CPolygonModel2::Turn(int axis, const Point& centre, double degrees, bv::progress* progress)
{
    constexpr void (bvPolygonObject::*kRotate[3])(double, bv::progress*) = {
        &bvPolygonObject::RotateX, &bvPolygonObject::RotateY, &bvPolygonObject::RotateZ};
    for (auto& object : objects) {
        object->Translate(-centre.x, -centre.y, -centre.z, progress);
        ((*object).*kRotate[axis])(degrees, progress);
        object->Translate(centre.x, centre.y, centre.z, progress);
    }
    // Invalidated first so the extents that UpdateExtents computes are fresh.
    Invalidate();
    UpdateExtents();
    Invalidate();
}

bool CPolygonModel2::RotateX(const Point& centre, double degrees)
{
    Turn(0, centre, degrees, nullptr);
    return true;
}

bool CPolygonModel2::RotateY(const Point& centre, double degrees)
{
    Turn(1, centre, degrees, nullptr);
    return true;
}

bool CPolygonModel2::RotateZ(const Point& centre, double degrees)
{
    Turn(2, centre, degrees, nullptr);
    return true;
}

bool CPolygonModel2::Scale(double sx, double sy, double sz)
{
    for (auto& object : objects)
        object->Scale(sx, sy, sz);
    Changed();
    Invalidate();
    return true;
}

void CPolygonModel2::AddObject(std::shared_ptr<bvPolygonObject> object)
{
    objects.push_back(std::move(object));
    Changed();
    Invalidate();
}

void CPolygonModel2::RemoveObject(int i)
{
    objects.erase(objects.begin() + i);
    Invalidate();
}

void CPolygonModel2::ClearObjects()
{
    objects.clear();
    Changed();
    Invalidate();
}

void CPolygonModel2::RemoveSupportObjects()
{
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const auto& o) { return o->GetKind() == kPolygonSupport; }),
                  objects.end());
    Invalidate();
}

// False means only that there was nothing to check; what CheckModel finds does not reach the
// caller.
bool CPolygonModel2::CheckAll()
{
    if (objects.empty())
        return false;
    for (auto& object : objects)
        object->CheckModel();
    Changed();
    Invalidate();
    return true;
}

unsigned int CPolygonModel2::GetTriangleCount() const
{
    unsigned int n = 0;
    for (const auto& object : objects)
        n += static_cast<unsigned int>(object->GetTriangleCount());
    return n;
}

// Gives the hits furthest back and furthest on along the line from a to b, the same point twice if
// there is one hit, and leaves both untouched if there is none. The points a and b must differ,
// since their distance is the divisor.
bool CPolygonModel2::IntersectLine(const Point& a, const Point& b, Point& first, Point& last) const
{
    const double length = (b - a).Length();
    bool found = false;
    double tMin = 0, tMax = 0;
    for (const auto& object : objects)
        for (const CFace2& f : object->Triangles()) {
            Point h;
            if (!IntersectLineTriangle(Point(f.v[0]), Point(f.v[1]), Point(f.v[2]), a, b, h))
                continue;
            const double dA = (h - a).Length(), dB = (h - b).Length();
            double t = dA / length;
            // Distances have no sign, so it is worked out here: with a at 0 and b at 1, a hit at
            // -2 has dA 2 and dB 3 and gets t = -2, while one at 3 has dA 3 and dB 2 and keeps t =
            // 3.
            if (dB > length && dB > dA)
                t = -t; // beyond a, away from b
            if (!found) {
                first = last = h;
                tMin = tMax = t;
                found = true;
            } else if (t < tMin) {
                first = h;
                tMin = t;
            } else if (t > tMax) {
                last = h;
                tMax = t;
            }
        }
    return found;
}

// The caller may edit through the reference, so the change is announced beforehand. Adding or
// removing supports can leave the reference dangling.
PolygonSupport& CPolygonModel2::GetSupport(int i)
{
    Changed();
    return supports[static_cast<std::size_t>(i)];
}

// The bar is built before it joins the list, so a refused one leaves the model as it was.
bool CPolygonModel2::AddSupport(PolygonSupport support, BoundingBox box)
{
    if (!support.Build(*this, box))
        return false;
    supports.push_back(std::move(support));
    Changed();
    return true;
}

void CPolygonModel2::RemoveSupport(int i)
{
    supports.erase(supports.begin() + i);
    Changed();
    Invalidate();
}

void CPolygonModel2::ClearSupports()
{
    supports.clear();
    Changed();
    Invalidate();
}

bool CPolygonModel2::RebuildSupports(BoundingBox box)
{
    bool all = true;
    // Build stands before the && so that every bar is rebuilt even after one fails. A failed bar
    // stays in the list without triangles, as Build clears them first.
    for (PolygonSupport& support : supports)
        all = support.Build(*this, box) && all;
    if (!supports.empty()) {
        Changed();
        Invalidate();
    }
    return all;
}
