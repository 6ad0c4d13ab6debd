/*
 * Holds one contour of an operation: offsets its path to the side chosen by flip, and converts
 * path, identifier and flip to and from JSON. Point lists first go to a deferred route, with
 * point-by-point conversion as the fallback.
 */
#include "camlib/OpContour.h"

#include "bv/JsonArchive.h"
#include "bv/JsonPointLists.h"
#include "bv/json.h"
#include "bv/clipper_poly2.h"

bool OpContour::Offset(double distance)
{
    // Earlier results are dropped first. With flip set, a distance of 3 is applied as -3.
    offsetPaths.clear();
    return OffsetPolyline(path, offsetPaths, flip ? -distance : distance);
}

json_value OpContour::ToJSON() const
{
    json_value value = json_value::Object();
    json_value& points = value["path"];
    if (!DeferJsonPointList(points, path.points)) {
        CPolylinef copy = path;
        // The second argument gives the direction: 0 writes here, 1 reads in FromJSON.
        JsonArchive(points, 0, copy);
    }
    value["uuid"].SetString(uuid);
    value["flip"].SetBool(flip);
    return value;
}

bool OpContour::FromJSON(const json_value& value)
{
    // A failed key does not stop the reading; the others are still taken and the result is false.
    bool ok = true;
    const json_value& points = value.Get("path");
    if (TakeJsonPointList(points, path.points)) {
        // Read and checked point by point as the parse went.
    } else if (points.IsArray()) {
        path.Clear();
        for (int i = 0; i < points.Size(); ++i) {
            json_value item;
            item.Assign(points.Item(i));
            Point p;
            if (JsonArchive(item, 1, p))
                path.points.emplace_back(p);
        }
    } else {
        ok = false;
    }
    if (!value.Get("uuid").GetString(uuid))
        ok = false;
    if (!value.Get("flip").GetBool(flip, true))
        ok = false;
    return ok;
}
