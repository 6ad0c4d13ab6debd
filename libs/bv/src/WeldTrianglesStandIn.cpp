/*
 * Sends the corners of all faces through one VertexHash, so that corners welded together share an
 * index across faces.
 */
#include "WeldTrianglesStandIn.h"

#include "bv/VertexHash.h"

std::shared_ptr<bvPolygonObject> WeldTriangles(int kind, std::vector<CFace2> faces)
{
    auto object = std::make_shared<bvPolygonObject>();
    object->kind = kind;
    VertexHash hash(0.0025, 50000);
    for (const CFace2& f : faces) {
        std::array<int, 3> idx;
        for (int k = 0; k < 3; ++k)
            idx[k] = hash.FindOrAdd(Point(f.v[k].x, f.v[k].y, f.v[k].z));
        if (idx[0] == idx[1] || idx[1] == idx[2] || idx[2] == idx[0])
            continue;
        object->triangles.push_back(f);
        object->indices.push_back(idx);
    }
    // Corners of dropped faces went into the hash too, so some vertices may belong to no triple.
    object->vertices = hash.GetPoints();
    return object;
}
