/*
 * Models stock as a block along the axes, held as its min and max corners. Moving, scaling and
 * placing return a new block and leave this one alone, while CentreAt and SortCorners change it in
 * place. GetTriangles turns the corners into a surface in a given frame, and the bounding box and
 * the IsBelow test are both taken from those triangles.
 */
#include "camlib/Stock.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "bv/Exception.h"
#include "bv/JsonArchive.h"
#include "bv/Matrix.h"
#include "bv/Primitives.h"
#include "bv/dimension.h"
#include "bv/json.h"

namespace {

Point MulPerAxis(const Point& p, double sx, double sy, double sz) { return Point(p.x * sx, p.y * sy, p.z * sz); }

}  // namespace

std::shared_ptr<CStock> MakeRectStock(const Point& a, const Point& b)
{
    return std::make_shared<CRectStock>(BoundingBox(a, b));
}

// An invalid box assigns nothing, so the corners keep their initial values.
CRectStock::CRectStock(const BoundingBox& box)
{
    if (box.IsValid()) {
        min = box.GetMin();
        max = box.GetMax();
    }
}

BoundingBox CRectStock::GetBoundingBox() const { return GetBoundingBox(CoordFrame()); }

BoundingBox CRectStock::GetBoundingBox(const CoordFrame& frame) const
{
    return GetFacesBoundingBox(GetTriangles(frame));
}

std::shared_ptr<CStock> CRectStock::Translated(const Point& offset) const
{
    return MakeRectStock(min + offset, max + offset);
}

// The centre stays put: x from 0 to 10 scaled by 2 becomes -5 to 15, where Scaled, which works
// from the origin, gives 0 to 20.
std::shared_ptr<CStock> CRectStock::ScaledAboutCentre(double sx, double sy, double sz) const
{
    const Point c = GetCentre();
    return MakeRectStock(c + MulPerAxis(min - c, sx, sy, sz), c + MulPerAxis(max - c, sx, sy, sz));
}

std::shared_ptr<CStock> CRectStock::Scaled(double sx, double sy, double sz) const
{
    return MakeRectStock(MulPerAxis(min, sx, sy, sz), MulPerAxis(max, sx, sy, sz));
}

std::shared_ptr<CStock> CRectStock::FromBox(const BoundingBox& box) const
{
    return std::make_shared<CRectStock>(box);
}

std::shared_ptr<CStock> CRectStock::CentredOn(const BoundingBox& box) const
{
    return Translated(box.GetCenter() - GetCentre());
}

// Sets the bottom of the stock, not its top, to gap under the bottom of the box. With the box at z
// = 0, a gap of 2 and min.z = 5, the shift is -7 and the stock starts at -2.
std::shared_ptr<CStock> CRectStock::PlacedBelow(const BoundingBox& box, double gap) const
{
    return Translated(Point(0.0, 0.0, box.GetMin().z - gap - min.z));
}

// Writes the three sizes, then the min corner negated, all measured in the frame: a corner at x =
// -5 comes out as 5.000.
std::string CRectStock::Description(const CoordFrame& frame, int fromUnit, int toUnit) const
{
    const Point p = frame.InverseTransform(min);
    const Point q = frame.InverseTransform(max);
    auto conv = [&](double v) { return Dimension::Convert(v, fromUnit, toUnit); };
    // The negation follows the conversion, so a zero corner is written "-0.000".
    return fmt::format("STOCK/BLOCK, {:02.3f}, {:02.3f}, {:02.3f}, {:02.3f}, {:02.3f}, {:02.3f}", conv(q.x - p.x),
                       conv(q.y - p.y), conv(q.z - p.z), -conv(p.x), -conv(p.y), -conv(p.z));
}

std::string CRectStock::Description() const { throw bv::Exception("CStock::Description Not Implemented"); }

// One vertex at or above z is enough for false. The negated comparison makes a NaN coordinate fail
// too.
bool CRectStock::IsBelow(double z, const ProgramZero& programZero) const
{
    for (const CFace2& face : GetTriangles(programZero.GetFrame()))
        for (const Pointf& v : face.v)
            if (!(static_cast<double>(v.z) < z))
                return false;
    return true;
}

json_value CRectStock::ToJSON(int unit) const
{
    // Every unit other than kMM is written as inches.
    const bool mm = unit == Dimension::kMM;
    // The corners are millimetres; an inch request converts them, so that the numbers
    // and the "UNITS_MM" flag always agree.
    const double scale = mm ? 1.0 : Dimension::Convert(1.0, Dimension::kMM, Dimension::kInch);
    json_value out = json_value::Object();
    out["MIN"] = ToJson(min * scale);
    out["MAX"] = ToJson(max * scale);
    out["UNITS_MM"].SetBool(mm);
    return out;
}

// A null pointer or another kind of stock fails the cast and is unequal.
bool CRectStock::IsEqual(const std::shared_ptr<CStock>& other) const
{
    const auto* rect = dynamic_cast<const CRectStock*>(other.get());
    return rect != nullptr && rect->min == min && rect->max == max;
}

std::vector<CFace2> CRectStock::GetTriangles(const CoordFrame& frame) const
{
    const Point dx(max.x - min.x, 0, 0), dy(0, max.y - min.y, 0), dz(0, 0, max.z - min.z);
    std::vector<CFace2> faces;
    // A block flat along one axis would have sides without area, whose normals are zero, so it
    // gets no triangles at all.
    if (DOUBLE_EQ(dx.x, 0.0) || DOUBLE_EQ(dy.y, 0.0) || DOUBLE_EQ(dz.z, 0.0))
        return faces;
    const struct {
        Point o, a, b;
    } quads[] = {
        {min + dz, dx, dy},            // top
        {min + dy, dx, dy * -1.0},     // bottom
        {min, dz, dy},                 // x = min.x
        {min + dx + dy, dz, dy * -1.0},  // x = max.x
        {min, dx, dz},                 // y = min.y
        {min + dx + dy, dx * -1.0, dz},  // y = max.y
    };
    faces.reserve(12);
    for (const auto& q : quads) {
        // The edges in the table are ordered so that a x b points out of the block; swapping a
        // pair turns that face inside out. Both triangles below wind the same way as this normal.
        const Point n = q.a.Cross(q.b);
        const Point far = q.o + q.a + q.b;
        faces.emplace_back(q.o, q.o + q.a, far, n);
        faces.emplace_back(far, q.o + q.b, q.o, n);
    }
    for (CFace2& face : faces)
        face.Transform(frame, false);
    return faces;
}

void CRectStock::CentreAt(const Point& p)
{
    // Taken before min is overwritten, since the size depends on both old corners.
    const Point half = (max - min) / 2.0;
    min = p - half;
    max = p + half;
}

// The edges count as inside; beyond them the height is the stock's bottom.
double CRectStock::GetTopAt(double x, double y) const
{
    if (x < min.x || y < min.y || x > max.x || y > max.y)
        return min.z;
    return max.z;
}

void CRectStock::SortCorners()
{
    if (min.x > max.x)
        std::swap(min.x, max.x);
    if (min.y > max.y)
        std::swap(min.y, max.y);
    if (min.z > max.z)
        std::swap(min.z, max.z);
}
