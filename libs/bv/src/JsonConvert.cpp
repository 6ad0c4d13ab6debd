// One-way conversions of geometry to and from json_value.

#include "bv/BoundingBox.h"
#include "bv/JsonArchive.h"
#include "bv/Point.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "bv/json.h"

namespace {

// Coordinate i of a point given as an Array [x, y, z] or an Object {"x","y","z"}. An
// Array too short to hold it fails rather than reading past its end.
bool ReadCoordinate(const json_value& value, int i, double& out)
{
    static const char* const keys[3] = {"x", "y", "z"};
    if (value.IsArray())
        return i < value.Size() && value.Item(i).GetDouble(out, true);
    return value.Get(keys[i]).GetDouble(out, true);
}

}  // namespace

json_value ToJson(const Point& p)
{
    json_value v = json_value::Object();
    v["x"].SetDouble(p.x);
    v["y"].SetDouble(p.y);
    v["z"].SetDouble(p.z);
    return v;
}

json_value ToJson(const Pointf& p) { return ToJson(Point(p)); }

json_value ToJson(const Point2d& p)
{
    json_value v = json_value::Object();
    v["x"].SetDouble(p.x);
    v["y"].SetDouble(p.y);
    return v;
}

json_value ToJson(const CPolylinef& polyline)
{
    json_value v = json_value::Array();
    v.Reserve(polyline.Size());
    for (const Pointf& p : polyline.points)
        v.Append(ToJson(p));
    return v;
}

json_value ToJson(const BoundingBox& box)
{
    json_value v = json_value::Object();
    v.SetMember("min", ToJson(box.min));
    v.SetMember("max", ToJson(box.max));
    return v;
}

json_value ToJson(const CFace2& face, double scale)
{
    json_value v = json_value::Array();
    for (const Pointf& vertex : face.v) {
        // Only the corners are scaled; the normal is a direction and goes out as it is. With scale
        // 2 a corner (1, 2, 3) is written as (2, 4, 6), while a normal (0, 0, 1) stays the same.
        Pointf scaled = vertex;
        scaled *= scale;
        v.Append(ToJson(scaled));
    }
    v.Append(ToJson(face.normal));
    return v;
}

bool FromJson(const json_value& value, Point& p)
{
    if (!value.IsArray() && !value.IsObject())
        return false;
    // Coordinates go into a local point, so p never ends up with a mix of old and new ones. The
    // Array [1, 2] has no third entry, so z fails and p is reset to Point(), whereas a value of
    // the wrong kind has already returned with p unchanged.
    Point read;
    const bool x = ReadCoordinate(value, 0, read.x);
    const bool y = ReadCoordinate(value, 1, read.y);
    const bool z = ReadCoordinate(value, 2, read.z);
    if (!(x && y && z)) {
        p = Point();
        return false;
    }
    p = read;
    return true;
}

bool FromJson(const json_value& value, Pointf& p)
{
    Point wide(p);
    const bool ok = FromJson(value, wide);
    p = Pointf(wide);
    return ok;
}

bool FromJson(const json_value& value, CPolylinef& polyline)
{
    if (!value.IsArray())
        return false;
    // Cleared only once the value is known to be an Array, so a value of another kind leaves the
    // old points. An entry that does not read is skipped without failing the call: three entries
    // with a bad second one give two points and true.
    polyline.Clear();
    const int n = value.Size();
    for (int i = 0; i < n; ++i) {
        Pointf p;
        if (FromJson(value.Item(i), p))
            polyline.Add(p);
    }
    return true;
}

bool FromJson(const json_value& value, BoundingBox& box)
{
    if (!value.IsObject())
        return false;
    // The box is replaced even when a corner fails, with Point() passed for that corner, so
    // callers must test the result before using it.
    Point a, b;
    const bool okMin = FromJson(value.Get("min"), a);
    const bool okMax = FromJson(value.Get("max"), b);
    box = BoundingBox(a, b);
    return okMin && okMax;
}
