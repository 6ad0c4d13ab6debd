// Bindings of points, boxes, faces and point lists.
//
// Reading looks members up without creating them: a read must not turn a value of the
// wrong kind into an empty Object, nor add members to the tree it reads (the tree may be
// shared, and the Undefined that a failed lookup returns is process-wide).

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bv/JsonArchiveList.h"
#include "JsonArchiveRead.h"
#include "bv/BoundingBox.h"
#include "bv/JsonArchive.h"
#include "bv/JsonPointLists.h"
#include "bv/Point.h"
#include "bv/Polyline.h"
#include "bv/Polyline2d.h"
#include "bv/Primitives.h"
#include "bv/json.h"

constexpr int kRead = kJsonArchiveRead;

namespace {

// A coordinate must be finite: the reader turns a number too large for a double
// into infinity, and an infinite point would reach every computation that bounds,
// rasterises or outlines the geometry.
bool ReadDouble(const json_value& value, double& out)
{
    double read = out;
    if (!value.GetDouble(read, true) || !std::isfinite(read))
        return false;
    out = read;
    return true;
}

// Point readers that report failure instead of throwing, shared by the point bindings
// and the list readers. Every coordinate is tried; a failed one keeps its old value.
bool ReadPoint(const json_value& value, Point& p)
{
    if (!value.IsObject())
        return false;
    const bool x = ReadDouble(value.Get("x"), p.x);
    const bool y = ReadDouble(value.Get("y"), p.y);
    const bool z = ReadDouble(value.Get("z"), p.z);
    return x && y && z;
}

bool ReadPoint(const json_value& value, Point2d& p)
{
    if (!value.IsObject())
        return false;
    const bool x = ReadDouble(value.Get("x"), p.x);
    const bool y = ReadDouble(value.Get("y"), p.y);
    return x && y;
}

bool ReadPoint(const json_value& value, Pointf& p)
{
    Point wide(p);
    if (!ReadPoint(value, wide) || !bv::json_archive_detail::FitsFloat(wide.x) ||
        !bv::json_archive_detail::FitsFloat(wide.y) || !bv::json_archive_detail::FitsFloat(wide.z))
        return false;
    p = Pointf(wide);
    return true;
}

void WritePoint(json_value& value, const Point& p)
{
    value["x"].SetDouble(p.x);
    value["y"].SetDouble(p.y);
    value["z"].SetDouble(p.z);
}

// As the lists written straight write a float.
void WritePoint(json_value& value, const Pointf& p)
{
    value["x"].SetDouble(JsonFloat(p.x));
    value["y"].SetDouble(JsonFloat(p.y));
    value["z"].SetDouble(JsonFloat(p.z));
}

void WritePoint(json_value& value, const Point2d& p)
{
    value["x"].SetDouble(p.x);
    value["y"].SetDouble(p.y);
}

// One point through the coordinate helpers above.
template <class P>
bool BindPoint(json_value& value, int mode, P& field)
{
    if (mode != kRead) {
        WritePoint(value, field);
        return true;
    }
    return ReadPoint(value, field);
}

// An Array of point objects in order, by the list rule of every binding.
template <class P>
bool BindPoints(json_value& value, int mode, std::vector<P>& points)
{
    return JsonArchiveList(value, mode, points, BindPoint<P>);
}

}  // namespace

bool JsonArchive(json_value& value, int mode, Point& field) { return BindPoint(value, mode, field); }

bool JsonArchive(json_value& value, int mode, Pointf& field)
{
    if (mode != kRead) {
        WritePoint(value, field);
        return true;
    }
    // Through the float binding, so that an unreadable coordinate throws.
    using bv::json_archive_detail::ReadFloat;
    const json_value& v = value;
    field.x = ReadFloat(v.Get("x"), field.x);
    field.y = ReadFloat(v.Get("y"), field.y);
    field.z = ReadFloat(v.Get("z"), field.z);
    return true;
}

bool JsonArchive(json_value& value, int mode, Point2d& field) { return BindPoint(value, mode, field); }

bool JsonArchive(json_value& value, int mode, BoundingBox& field)
{
    if (mode != kRead) {
        WritePoint(value["min"], field.min);
        WritePoint(value["max"], field.max);
        return true;
    }
    const json_value& v = value;
    Point a = field.min, b = field.max;
    const bool okMin = ReadPoint(v.Get("min"), a);
    const bool okMax = ReadPoint(v.Get("max"), b);
    if (!okMin || !okMax)
        return false;
    field = BoundingBox(a, b);
    return true;
}

namespace {

bool IsNumber(const json_value& v) { return v.IsDouble() || v.IsInt() || v.IsLong(); }

// The flat form of a face, the corners' and the normal's twelve coordinates
// in one Array, each a number within single precision.
bool ReadFlatFace(const json_value& value, CFace2& field)
{
    if (value.Size() != 12)
        return false;
    double c[12];
    for (int i = 0; i < 12; ++i) {
        const json_value& item = value.Item(i);
        if (!IsNumber(item) || !ReadDouble(item, c[i]) || !bv::json_archive_detail::FitsFloat(c[i]))
            return false;
    }
    Pointf pts[4];
    for (int k = 0; k < 4; ++k)
        pts[k] = Pointf(Point(c[3 * k], c[3 * k + 1], c[3 * k + 2]));
    field = CFace2(Point(pts[0]), Point(pts[1]), Point(pts[2]), Point(pts[3]));
    return true;
}

}  // namespace

bool JsonArchive(json_value& value, int mode, CFace2& field)
{
    if (mode != kRead) {
        std::vector<Pointf> pts{field.v[0], field.v[1], field.v[2], field.normal};
        return BindPoints(value, mode, pts);
    }
    // Read in place, as the point list rule reads them: every entry must be a
    // point, and a short array is a failed read, never a read past its end.
    // (A model holds millions of faces: no list is made for each.)
    if (!value.IsArray() || value.Size() < 4)
        return false;
    if (IsNumber(value.Item(0)))
        return ReadFlatFace(value, field);
    Pointf pts[4];
    for (int i = 0; i < value.Size(); ++i) {
        Pointf extra;
        if (!ReadPoint(value.Item(i), i < 4 ? pts[i] : extra))
            return false;
    }
    field = CFace2(Point(pts[0]), Point(pts[1]), Point(pts[2]), Point(pts[3]));
    return true;
}

// One point as json_value::WritePretty lays out an Object: its members on
// lines of their own at `indent`, the closing brace at the same depth.
static void AppendPointPretty(std::string& out, const std::string& indent, const Pointf& point)
{
    static constexpr const char* kKeys[3] = {"\"x\":", "\"y\":", "\"z\":"};
    const float coordinates[3] = {point.x, point.y, point.z};
    out.push_back('{');
    for (int c = 0; c < 3; ++c) {
        if (c > 0)
            out.push_back(',');
        out.push_back('\n');
        out += indent;
        out += kKeys[c];
        AppendJsonNumber(out, coordinates[c]);
    }
    out.push_back('\n');
    out += indent;
    out += "}\n";
}

bool WriteFacesPretty(json_text_sink& sink, const std::vector<CFace2>& faces, int level)
{
    // The layout of json_value::WritePretty: a face is an Array one level in,
    // each of its points an Object two levels in, indented by that level.
    std::string& out = sink.text;
    const std::string indent(static_cast<std::size_t>(std::max(level + 2, 0)), '\t');
    out.push_back('[');
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        const CFace2& face = faces[i];
        const Pointf* points[4] = {&face.v[0], &face.v[1], &face.v[2], &face.normal};
        out.push_back('[');
        for (int k = 0; k < 4; ++k) {
            if (k > 0)
                out.push_back(',');
            AppendPointPretty(out, indent, *points[k]);
        }
        out.push_back(']');
        if (!sink.Drain())
            return false;
    }
    out.push_back(']');
    return true;
}

bool WritePointsPretty(json_text_sink& sink, const std::vector<Pointf>& points, int level)
{
    // The layout of json_value::WritePretty: each point an Object one level in.
    constexpr std::size_t kPointsAPiece = 4096;
    std::string& out = sink.text;
    const std::string indent(static_cast<std::size_t>(std::max(level + 1, 0)), '\t');
    out.push_back('[');
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        AppendPointPretty(out, indent, points[i]);
        if ((i + 1) % kPointsAPiece == 0 && !sink.Drain())
            return false;
    }
    out.push_back(']');
    return true;
}

bool JsonArchive(json_value& value, int mode, std::vector<Point>& field) { return BindPoints(value, mode, field); }

bool JsonArchive(json_value& value, int mode, std::vector<Pointf>& field) { return BindPoints(value, mode, field); }

bool JsonArchive(json_value& value, int mode, CPolyline& field) { return BindPoints(value, mode, field.points); }

bool JsonArchive(json_value& value, int mode, CPolylinef& field)
{
    if (mode == kRead && TakeJsonPointList(value, field.points))
        return true;
    return BindPoints(value, mode, field.points);
}

bool JsonArchive(json_value& value, int mode, CPolyline2d& field) { return BindPoints(value, mode, field.points); }
