#include <spdlog/spdlog.h>

#include "bv/JsonArchive.h"
#include "bv/JsonArchiveList.h"
#include "bv/JsonFaceLists.h"
#include "bv/JsonPointLists.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/json.h"
#include "bv/str.h"

constexpr int kRead = kJsonArchiveRead;

namespace {

// A face's corners and normal as twelve numbers in one Array: less than half
// the text of four point objects, so that the largest models a reader gives
// fit a job file.
json_value FlatFace(const CFace2& face)
{
    json_value v = json_value::Array();
    for (const Pointf* p : {&face.v[0], &face.v[1], &face.v[2], &face.normal}) {
        v.Append(json_value::Double(JsonFloat(p->x)));
        v.Append(json_value::Double(JsonFloat(p->y)));
        v.Append(json_value::Double(JsonFloat(p->z)));
    }
    return v;
}

// The text the tree of flat faces gives, written straight from the list.
bool WriteFlatFaces(json_text_sink& sink, const std::vector<CFace2>& faces)
{
    std::string& out = sink.text;
    out.push_back('[');
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        const CFace2& face = faces[i];
        out.push_back('[');
        bool first = true;
        for (const Pointf* p : {&face.v[0], &face.v[1], &face.v[2], &face.normal}) {
            for (const float c : {p->x, p->y, p->z}) {
                if (!first)
                    out.push_back(',');
                first = false;
                AppendJsonNumber(out, c);
            }
        }
        out.push_back(']');
        if (!sink.Drain())
            return false;
    }
    out.push_back(']');
    return true;
}

bool BindEdge(json_value& value, int mode, PolygonEdge& edge)
{
    if (mode == kRead && !value.IsObject())
        return false;
    json_value& polyline = value["polyline"];
    bool ok = (mode != kRead && DeferJsonPointList(polyline, edge.polyline.points)) ||
              JsonArchive(polyline, mode, edge.polyline);
    ok = JsonArchive(value["uuid"], mode, edge.uuid) && ok;
    return ok;
}

} // namespace

bool JsonArchive(json_value& value, int mode, bvPolygonObject& object, json_deferred* deferred,
                 json_face_lists* faces, bv::progress* progress)
{
    if (mode == kRead && !value.IsObject())
        return false;
    bool ok = true;
    json_value missing;
    const auto key = [&](const char* name) -> json_value& { return JsonArchiveMember(value, mode, name, missing); };
    ok = JsonArchive(key("name"), mode, object.name) && ok;
    ok = JsonArchive(key("bounds"), mode, object.bounds) && ok;
    int kind = object.kind;
    if (JsonArchive(key("type"), mode, kind))
        object.kind = kind;
    else
        ok = false;
    const bool flat = mode != kRead && object.triangles.size() > GetMostFacesWrittenAsPoints();
    if (mode != kRead && deferred) {
        json_value& list = value["triangles"];
        list.SetArray();
        const std::vector<CFace2>& triangles = object.triangles;
        deferred->writers[&list] = [&triangles, flat](json_text_sink& sink, int level) {
            return flat ? WriteFlatFaces(sink, triangles) : WriteFacesPretty(sink, triangles, level);
        };
    } else if (flat) {
        json_value& list = value["triangles"];
        list.SetArray();
        for (const CFace2& face : object.triangles)
            list.Append(FlatFace(face));
    } else if (mode == kRead && faces && value.HasMember("triangles") &&
               faces->Take(value.Get("triangles"), object.triangles)) {
        // Read and checked face by face as the parse went.
    } else if (!JsonArchiveList(key("triangles"), mode, object.triangles,
                                [](json_value& v, int m, CFace2& f) { return JsonArchive(v, m, f); })) {
        // The list stops at the first face it cannot take, so its size names that face.
        spdlog::warn("Polygon object \"{}\": face {} is refused (not four points of finite "
                     "coordinates within single precision)",
                     ToUtf8(object.name), object.triangles.size());
        ok = false;
    }
    // The box is the triangles': a file's own may be stale or false.
    if (mode == kRead)
        object.RecomputeBounds();
    if (mode == kRead && !object.edges)
        object.edges = std::make_shared<bvPolygonObject::EdgeList>();
    bvPolygonObject::EdgeList none;  // an object without an edge list writes an empty one
    ok = JsonArchiveList(key("edges"), mode, object.edges ? *object.edges : none, BindEdge) && ok;

    if (mode == kRead && object.triangles.size() < static_cast<std::size_t>(std::max(0, GetEdgeTriangleLimit()))) {
        RebuildPolylines(object.triangles, object.openPolylines, object.closedPolylines);
        // The rebuild keeps the uuids of the edges read wherever they are unchanged,
        // so the paths that operations picked on them still match.
        object.BuildEdges(true, progress);
    }
    return ok;
}

bool JsonArchive(json_value& value, int mode, std::shared_ptr<bvPolygonObject>& object, json_deferred* deferred,
                 json_face_lists* faces, bv::progress* progress)
{
    if (mode != kRead && !object)
        return false;
    if (mode == kRead && !object)
        object = MakePolygonObject(kPolygonPart);
    return JsonArchive(value, mode, *object, deferred, faces, progress);
}
