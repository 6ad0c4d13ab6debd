#include "view/MeshVertices.h"

namespace bvView {

std::vector<float> MeshVertexData(const std::vector<CFace2>& faces)
{
    std::vector<float> data;
    data.reserve(faces.size() * 18);
    for (const CFace2& f : faces) {
        // In double precision, as a thin face's turn is lost in single.
        Point n = (Point(f.v[0]) - Point(f.v[2])).Cross(Point(f.v[1]) - Point(f.v[2]));
        const Pointf normal = n.Normalize() ? Pointf(n) : f.normal;
        for (const Pointf& v : f.v)
            data.insert(data.end(), {v.x, v.y, v.z, normal.x, normal.y, normal.z});
    }
    return data;
}

} // namespace bvView
