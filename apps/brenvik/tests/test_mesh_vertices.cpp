// The normals the view lights a mesh with.

#include <gtest/gtest.h>

#include <vector>

#include "view/MeshVertices.h"

namespace {

Pointf NormalOfCorner(const std::vector<float>& data, int face, int corner)
{
    const std::size_t at = static_cast<std::size_t>(face * 18 + corner * 6 + 3);
    return Pointf(data[at], data[at + 1], data[at + 2]);
}

} // namespace

// A face turning anticlockwise seen from +z, stored with the normals files give.
TEST(MeshVertices, EveryCornerIsLitByTheNormalItsCornersTurnAbout)
{
    struct Case {
        const char* what;
        Pointf stored;
    };
    const Case cases[] = {
        {"stored as written", Pointf(0, 0, 1)},
        {"stored as zero", Pointf(0, 0, 0)},
        {"stored pointing inwards", Pointf(0, 0, -1)},
        {"stored not of unit length", Pointf(0, 0, 7)},
        {"stored sideways", Pointf(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CFace2> faces{CFace2(Point(15, 10, 20), Point(25, 10, 20), Point(25, 20, 20), Point(c.stored))};
        const std::vector<float> data = bvView::MeshVertexData(faces);
        ASSERT_EQ(data.size(), 18u);
        for (int corner = 0; corner < 3; ++corner) {
            EXPECT_EQ(NormalOfCorner(data, 0, corner), Pointf(0, 0, 1));
            EXPECT_EQ(data[corner * 6], faces[0].v[corner].x);
            EXPECT_EQ(data[corner * 6 + 2], faces[0].v[corner].z);
        }
    }
}

// A face whose corners turn the other way is lit from its other side, which
// two-sided lighting shows from outside; a face with no area keeps its normal.
TEST(MeshVertices, ReversedAndFlatFaces)
{
    const std::vector<CFace2> faces{
        CFace2(Point(0, 0, 0), Point(0, 10, 0), Point(10, 0, 0), Point(0, 0, 1)),
        CFace2(Point(0, 0, 0), Point(5, 0, 0), Point(10, 0, 0), Point(0, 1, 0)),
    };
    const std::vector<float> data = bvView::MeshVertexData(faces);
    ASSERT_EQ(data.size(), 36u);
    EXPECT_EQ(NormalOfCorner(data, 0, 1), Pointf(0, 0, -1));
    EXPECT_EQ(NormalOfCorner(data, 1, 2), Pointf(0, 1, 0));
}
