/*
 * Pins down what callers may rely on from two grid types. CZData throws a bv::Exception with a
 * fixed text for a bad index, while dimensioned_data_map answers its cell calls with null or false
 * and adds an origin and a cell size for converting between world positions and indices. Failing
 * CZData calls go through ThrownMessage, which turns the exception into a string to compare. Each
 * test builds its own grid, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "bv/ZData.h"

namespace {

// The message of the bv::Exception that `access` throws, or "" when it does not throw.
std::string ThrownMessage(const std::function<void()>& access)
{
    // Only bv::Exception is turned into text; another exception type escapes and fails the test.
    // Whatever the access returns is dropped.
    try {
        access();
    } catch (const bv::Exception& e) {
        return e.message;
    }
    return "";
}

const char* const kGetX = "CZData::GetData- x > Width or < 0";
const char* const kGetY = "CZData::GetData- y > Height or < 0";
// Only the row check tells the const overload apart; a bad column gives kGetX from both overloads.
const char* const kGetConstY = "CZData::GetData const- y > Height or < 0";
const char* const kSetX = "CZData::SetData- x > Width or < 0";
const char* const kSetY = "CZData::SetData- y > Height or < 0";

} // namespace

TEST(CZData, EveryAccessorRefusesABadIndexWithItsOwnMessage)
{
    CZData<int> grid(3, 2, 7);
    // The const reference picks the const overload of GetData, which the non-const grid would not.
    const CZData<int>& constGrid = grid;
    struct Case {
        int x, y;
        const char* get;
        const char* getConst;
        const char* set;
    } cases[] = {
        {3, 0, kGetX, kGetX, kSetX},  // an index equal to the width fails too
        {-1, 0, kGetX, kGetX, kSetX},
        {0, 2, kGetY, kGetConstY, kSetY},
        {0, -1, kGetY, kGetConstY, kSetY},
        {-1, -1, kGetX, kGetX, kSetX}, // x is tested first
        {5, 9, kGetX, kGetX, kSetX},
    };
    for (const Case& c : cases) {
        // All cases fail on the same lines, so the trace names the pair at fault.
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(ThrownMessage([&] { grid.GetData(c.x, c.y); }), c.get);
        EXPECT_EQ(ThrownMessage([&] { constGrid.GetData(c.x, c.y); }), c.getConst);
        EXPECT_EQ(ThrownMessage([&] { constGrid.GetValue(c.x, c.y); }), c.getConst);
        EXPECT_EQ(ThrownMessage([&] { grid.SetData(c.x, c.y, 1); }), c.set);
    }
    // A failed access leaves every cell as it was.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(grid.GetValue(x, y), 7);
}

TEST(CZData, AnEmptyGridRefusesEveryIndexWithTheColumnMessage)
{
    CZData<float> grid;
    EXPECT_EQ(grid.GetWidth(), 0);
    EXPECT_EQ(grid.GetHeight(), 0);
    EXPECT_EQ(ThrownMessage([&] { grid.GetData(0, 0); }), kGetX);
    // With width 0 even x = 0 is out of range, so the column check fails before the row is looked
    // at.
    EXPECT_EQ(ThrownMessage([&] { grid.GetValue(0, 0); }), kGetX);
    EXPECT_EQ(ThrownMessage([&] { grid.SetData(0, 0, 1.0f); }), kSetX);
}

TEST(CZData, CellsAreStoredRowByRowAndResizeClearsThem)
{
    CZData<int> grid(3, 2, 0);
    grid.SetData(2, 0, 5);
    // The non-const GetData gives a reference into the grid, so assigning to it changes the cell.
    grid.GetData(0, 1) = 6;
    EXPECT_EQ(grid.GetValue(2, 0), 5);
    EXPECT_EQ(grid.GetValue(0, 1), 6);
    EXPECT_EQ(grid.GetValue(1, 1), 0);

    grid.Resize(3, 2, 9); // the same size still resets every cell
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(grid.GetValue(x, y), 9);

    grid.Resize(4, 1, 2);
    EXPECT_EQ(grid.GetWidth(), 4);
    EXPECT_EQ(grid.GetHeight(), 1);
    EXPECT_EQ(grid.GetValue(3, 0), 2);
    // Row 1 was valid at 3 by 2 and is refused once the height is 1.
    EXPECT_EQ(ThrownMessage([&] { grid.GetData(0, 1); }), kGetY);

    grid.Resize(-2, -3, 1); // a negative side is an empty one, not a huge one
    EXPECT_EQ(grid.GetWidth(), 0);
    EXPECT_EQ(grid.GetHeight(), 0);
}

TEST(CZData, ACopyIsIndependentOfItsSource)
{
    CZData<int> source(2, 2, 1);
    CZData<int> copy(source);
    // One write on each side, to different cells, so shared storage would show in either
    // direction.
    copy.SetData(1, 1, 8);
    source.SetData(0, 0, 3);
    EXPECT_EQ(source.GetValue(1, 1), 1);
    EXPECT_EQ(copy.GetValue(0, 0), 1);
    EXPECT_EQ(copy.GetValue(1, 1), 8);
}

TEST(CZData, BooleanCellsAreWrittenThroughTheBitReference)
{
    CZData<bool> marks(4, 3, false);
    marks.GetData(3, 2) = true;
    marks.SetData(0, 1, true);
    EXPECT_TRUE(marks.GetValue(3, 2));
    EXPECT_TRUE(marks.GetValue(0, 1));
    EXPECT_FALSE(marks.GetValue(1, 1));
    // The grid is not const, yet the const text is expected: GetValue reports a bad row as the
    // const GetData does.
    EXPECT_EQ(ThrownMessage([&] { marks.GetValue(0, 3); }), kGetConstY);
}

TEST(DimensionedDataMap, StartsUninitialisedAndInitSetsEverything)
{
    dimensioned_data_map<float> map;
    // A cell size of -1 marks a map that Init has not set up.
    EXPECT_EQ(map.GetCellSize(), -1.0);
    EXPECT_EQ(map.GetWidth(), 0);
    EXPECT_EQ(map.GetCell(0, 0), nullptr);

    EXPECT_TRUE(map.Init(10.0, -4.0, 5, 3, 0.5, 1.5f));
    EXPECT_EQ(map.GetWidth(), 5);
    EXPECT_EQ(map.GetHeight(), 3);
    EXPECT_EQ(map.GetOriginX(), 10.0);
    EXPECT_EQ(map.GetOriginY(), -4.0);
    EXPECT_EQ(map.GetCellSize(), 0.5);
    // Stops the test on null, since the next line dereferences the pointer. (4, 2) is the last
    // cell of 5 by 3.
    ASSERT_NE(map.GetCell(4, 2), nullptr);
    EXPECT_EQ(*map.GetCell(4, 2), 1.5f);
}

TEST(DimensionedDataMap, BadIndicesGiveNullOrFalseAndNeverThrow)
{
    dimensioned_data_map<float> map;
    map.Init(0.0, 0.0, 2, 2, 1.0, 0.0f);
    struct Index {
        int i, j;
    } outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {-5, 7}};
    for (const Index& c : outside) {
        EXPECT_FALSE(map.InRange(c.i, c.j));
        EXPECT_EQ(map.GetCell(c.i, c.j), nullptr);
        EXPECT_FALSE(map.SetCell(c.i, c.j, 4.0f));
        EXPECT_NO_THROW(map.SetMax(c.i, c.j, 4.0f));
    }
    EXPECT_TRUE(map.SetCell(1, 1, 4.0f));
    EXPECT_EQ(*map.GetCell(1, 1), 4.0f);
    EXPECT_EQ(*map.GetCell(0, 0), 0.0f);
}

TEST(DimensionedDataMap, WorldToCellRoundsToTheNearestCentreHalfwayUp)
{
    dimensioned_data_map<float> map;
    // With origin 0 and cell size 1 the index is the floor of the position plus 0.5: 0.49 gives 0,
    // 0.5 gives 1, -0.5 gives 0 and 3.5 gives 4, one past the last row.
    map.Init(0.0, 0.0, 4, 4, 1.0, 0.0f);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y;
        int i, j;
        bool inside;
    } cases[] = {
        {0.5, 0.49, 1, 0, true},
        {-0.5, 0.0, 0, 0, true},
        {-0.51, 0.0, -1, 0, false}, // the index is written even outside
        {3.49, 3.5, 3, 4, false},
        {2.0, 2.0, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        // No case expects 99, so an index left unwritten fails the comparison.
        int i = 99, j = 99;
        EXPECT_EQ(map.WorldToCell(c.x, c.y, i, j), c.inside);
        EXPECT_EQ(i, c.i);
        EXPECT_EQ(j, c.j);
    }

    // Positions no int can hold land far outside rather than in undefined behaviour.
    const double far[][2] = {{nan, 0.0}, {0.0, nan}, {1e300, 0.0}, {0.0, -1e300},
                             {std::numeric_limits<double>::infinity(), 0.0}};
    for (const auto& p : far) {
        // (0, 0) lies inside the map, so InRange can only be false below if WorldToCell overwrote
        // the indices.
        int i = 0, j = 0;
        EXPECT_FALSE(map.WorldToCell(p[0], p[1], i, j));
        EXPECT_FALSE(map.InRange(i, j));
    }
}

TEST(DimensionedDataMap, CellToWorldIsTheCellCentreWithoutARangeCheck)
{
    dimensioned_data_map<float> map;
    map.Init(10.0, 20.0, 2, 2, 0.25, 0.0f);
    double x = 0, y = 0;
    // 10 + 3 * 0.25 = 10.75 and 20 - 1 * 0.25 = 19.75, though neither index is inside the 2 by 2
    // map.
    EXPECT_TRUE(map.CellToWorld(3, -1, x, y));
    EXPECT_DOUBLE_EQ(x, 10.75);
    EXPECT_DOUBLE_EQ(y, 19.75);

    int i = 0, j = 0;
    // Offsets of 0.12 stay just under half a cell (0.125): 0.37 / 0.25 = 1.48 rounds to 1, and
    // -0.48 rounds to 0.
    EXPECT_TRUE(map.WorldToCell(10.25 + 0.12, 20.0 - 0.12, i, j));
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 0);
}

TEST(DimensionedDataMap, SetMaxStoresOnlyAStrictlyGreaterNumber)
{
    dimensioned_data_map<float> map;
    map.Init(0.0, 0.0, 1, 1, 1.0, 0.0f);
    float& cell = *map.GetCell(0, 0);

    map.SetMax(0, 0, -0.0f); // equal: the cell keeps its own zero
    // -0.0 compares equal to 0.0, so only the sign bit shows whether the cell was replaced.
    EXPECT_FALSE(std::signbit(cell));
    // Every ordered comparison with NaN is false, so a strict greater-than test keeps the old
    // value.
    map.SetMax(0, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(cell, 0.0f);
    map.SetMax(0, 0, 2.5f);
    EXPECT_EQ(cell, 2.5f);
    map.SetMax(0, 0, 1.0f);
    EXPECT_EQ(cell, 2.5f);
    map.SetMax(1, 0, 9.0f);
    EXPECT_EQ(cell, 2.5f);
}

TEST(CZData, RowsAreTheCellsOfOneRowAndABadRowIsRefused)
{
    CZData<int> grid(3, 2, 0);
    grid.SetData(2, 1, 5);
    grid.Row(1)[0] = 4;
    EXPECT_EQ(grid.Row(1)[2], 5);
    EXPECT_EQ(grid.GetData(0, 1), 4);
    for (const int y : {-1, 2})
        EXPECT_EQ(ThrownMessage([&] { grid.Row(y); }), "CZData::Row- y > Height or < 0");
    dimensioned_data_map<float> map;
    map.Init(0, 0, 2, 2, 1.0, 1.5f);
    EXPECT_EQ(map.Row(1)[1], 1.5f);
    // Row throws on a map too, unlike GetCell, which returns null for a bad index.
    EXPECT_EQ(ThrownMessage([&] { map.Row(3); }), "CZData::Row- y > Height or < 0");
}
