#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "bv/Primitives.h"

namespace bvView {

// Six floats per corner (x, y, z, then the normal), three corners per face.
// The normal is the one the corners turn about, not the one the face stores:
// files give zero normals, or normals pointing inwards on one shell only, and
// a face lit by such a normal is drawn dark. Two-sided lighting then shades a
// face right whichever way its corners turn.
std::vector<float> MeshVertexData(const std::vector<CFace2>& faces);
// The same, calling `done` with the count of faces made after every block of
// them; it may throw to stop.
// Any run of faces may be made on its own: each face's data depends on it alone.
std::vector<float> MeshVertexData(std::span<const CFace2> faces, const std::function<void(std::size_t)>& done);

} // namespace bvView
