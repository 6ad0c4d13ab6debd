// The texts of the geometry properties dialog, worked out without a window.

#include <gtest/gtest.h>

#include "commands/GeometryProperties.h"
#include "place_part_fixtures.h"
#include "relief_edit_fixtures.h"

namespace {

TEST(GeometryProperties, ExtentsInBothUnitsAndTheTriangleLine)
{
    // A cube of 25.4 mm is one inch long, so both units give round texts. Its six faces of two
    // triangles each make the 12 in the last line.
    const auto cube = ModelOf({BoxMesh(Point(0, 0, 0), Point(25.4, 25.4, 25.4))});
    struct Case {
        bool isMM;
        const wchar_t *min, *max, *size;
    };
    for (const Case& c : {Case{true, L"0.00 mm", L"25.40 mm", L"25.40 mm"}, Case{false, L"0.000 in", L"1.000 in", L"1.000 in"}}) {
        const GeometryPropertyTexts texts = MakeGeometryPropertyTexts(*cube, c.isMM);
        // The nine values lie in groups of three, one per axis: minimum at 0 to 2, maximum at 3 to
        // 5, size at 6 to 8.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(texts.values[axis], c.min);
            EXPECT_EQ(texts.values[3 + axis], c.max);
            EXPECT_EQ(texts.values[6 + axis], c.size);
        }
        EXPECT_EQ(texts.triangles, L"12 Triangles");
    }

    // At two decimals -0.001 would round to -0.00.
    const auto nearZero = ModelOf({BoxMesh(Point(-0.001, 0, 0), Point(10, 10, 10))});
    EXPECT_EQ(MakeGeometryPropertyTexts(*nearZero, true).values[0], L"0.00 mm") << "never a minus sign";

    const auto two = ModelOf({BoxMesh(Point(0, 0, 0), Point(1, 1, 1)), BoxMesh(Point(5, 5, 5), Point(6, 6, 6))});
    EXPECT_EQ(MakeGeometryPropertyTexts(*two, true).triangles, L"24 Triangles");
}

TEST(GeometryProperties, EmptyModelAndRelief)
{
    CPolygonModel2 empty;
    const GeometryPropertyTexts none = MakeGeometryPropertyTexts(empty, false);
    // Without any points, all nine extents read zero.
    for (const auto& text : none.values)
        EXPECT_EQ(text, L"0.000 in");
    EXPECT_EQ(none.triangles, L"0 Triangles");

    const auto relief = SteppedRelief();
    const GeometryPropertyTexts texts = MakeGeometryPropertyTexts(*relief, true);
    Point lo, hi;
    relief->GetExtents(lo, hi);
    EXPECT_EQ(texts.values[6], Dimension(1, hi.x - lo.x).ToWString(2, true));
    // Guards the comparison above, which would prove little if the relief had no width. A relief
    // has an empty triangle line, unlike the empty model with its "0 Triangles".
    EXPECT_NE(texts.values[6], L"0.00 mm");
    EXPECT_EQ(texts.triangles, L"");
}

}  // namespace
