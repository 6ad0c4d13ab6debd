#include "view/MeshVertices.h"

namespace bvView {

std::vector<float> MeshVertexData(const std::vector<CFace2>& faces) { return MeshVertexData(faces, {}); }

std::vector<float> MeshVertexData(std::span<const CFace2> faces, const std::function<void(std::size_t)>& done)
{
    // Some 30 ms of work between two calls of `done`.
    constexpr std::size_t kFacesPerBlock = 1 << 16;
    std::vector<float> data;
    data.reserve(faces.size() * 18);
    std::size_t count = 0;
    for (const CFace2& f : faces) {
        if (done && ++count % kFacesPerBlock == 0)
            done(count);
        // In double precision, as a thin face's turn is lost in single.
        Point n = (Point(f.v[0]) - Point(f.v[2])).Cross(Point(f.v[1]) - Point(f.v[2]));
        const Pointf normal = n.Normalize() ? Pointf(n) : f.normal;
        for (const Pointf& v : f.v)
            data.insert(data.end(), {v.x, v.y, v.z, normal.x, normal.y, normal.z});
    }
    return data;
}

} // namespace bvView
