// The polygon model's flat export and its job-file form.
#include "brenvik/PolygonModel.h"

#include "bv/JsonArchive.h"
#include "bv/JsonArchiveList.h"
#include "bv/PolygonObject.h"
#include "bv/Primitives.h"
#include "bv/json.h"

// Writes every object's triangles as one flat list, sorted by kind into model or check_surfaces;
// object boundaries are lost, and the bars in the supports list are not written.
json_value CPolygonModel2::ToJSON(double scale)
{
    json_value v;
    v["type"].SetString(std::string("polygon"));
    json_value& model = v["model"];
    json_value& check = v["check_surfaces"];
    model.SetArray();
    check.SetArray();
    v["edges"].SetArray();
    for (const auto& object : objects) {
        json_value& list = object->GetKind() == kPolygonSupport ? check : model;
        for (const CFace2& f : object->Triangles())
            list.Append(ToJson(f, scale));
    }
    return v;
}

// One body serves both reading and writing, so a member added here is handled in both directions.
// Each call stands before && ok, so one failed member does not keep the later ones from being
// handled.
bool JsonArchive(json_value& value, int mode, CPolygonModel2& model, json_deferred* deferred, json_face_lists* faces,
                 bv::progress* progress)
{
    json_value missing;
    const auto key = [&](const char* name) -> json_value& { return JsonArchiveMember(value, mode, name, missing); };
    bool ok = JsonArchive(key("is2d"), mode, model.is2d);
    // The extents written are the model's as it is: the cache may still hold
    // those from before the last move, turn or scale.
    if (mode != kJsonArchiveRead) {
        // The two points are thrown away; the call is made to fill extentsMin and extentsMax,
        // written next.
        Point lo, hi;
        model.CalcExtents(lo, hi);
    }
    ok = JsonArchive(key("min"), mode, model.extentsMin) && ok;
    ok = JsonArchive(key("max"), mode, model.extentsMax) && ok;
    // Bars carry their own triangles, so reading them needs no rebuild against the objects, which
    // come later.
    ok = JsonArchiveList(key("supports"), mode, model.supports,
                  [](json_value& v, int m, PolygonSupport& s) { return JsonArchive(v, m, s); }) &&
         ok;
    ok = JsonArchiveList(key("objects"), mode, model.objects,
                  [deferred, faces, progress](json_value& v, int m, std::shared_ptr<bvPolygonObject>& o) {
                      return JsonArchive(v, m, o, deferred, faces, progress);
                  }) &&
         ok;
    return ok;
}
