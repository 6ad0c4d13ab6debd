// The rules of the stock and program zero dialogs, apart from their windows:
// how a stock edit is absorbed, where the nine program-zero points lie, which
// one a click picks and which keys keep a chosen point.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <wx/defs.h>

#include "commands/MaxDepthValues.h"
#include "commands/ProgramZeroPositions.h"
#include "commands/StockValues.h"

namespace {

// A 100 x 40 x 10 model with a 120 x 60 x 20 stock placed 10 / 10 / 5 around it.
StockValues Around100()
{
    return StockValuesFrom(BoundingBox(Point(0, 0, 0), Point(100, 40, 10)),
                           BoundingBox(Point(-10, -10, -5), Point(110, 50, 15)), true);
}

TEST(StockRules, EditsAreAbsorbedAsTheDialogPromises)
{
    struct Case {
        const char* what;
        void (*edit)(StockValues&);
        double size, low, high;
        bool fixed;
    };
    const Case cases[] = {
        {"size 120 splits the difference",
         [](StockValues& v) {
             v.low[0] = 3;
             v.high[0] = 30;
             StockSizeEdited(v, 0, 120);
         },
         120, 10, 10, false},
        {"fixed stock: left 15 moves the right margin",
         [](StockValues& v) { StockMarginEdited(v, 0, false, 15, true); }, 120, 15, 5, true},
        {"free stock: left 15 grows the stock", [](StockValues& v) { StockMarginEdited(v, 0, false, 15, false); },
         125, 15, 10, false},
        {"fixed stock: right 25 moves the left margin",
         [](StockValues& v) { StockMarginEdited(v, 0, true, 25, true); }, 120, -5, 25, true},
        {"centre on 4 and 16", [](StockValues& v) { CentreStockAxis(v, 0, 4, 16); }, 120, 10, 10, false},
        {"fit", [](StockValues& v) { FitStockToModel(v); }, 100, 0, 0, false},
        // The check box counts only at a margin edit: a size edit keeps the state of the last one.
        {"size edit after a fixed margin edit keeps the flag",
         [](StockValues& v) {
             StockMarginEdited(v, 0, false, 15, true);
             StockSizeEdited(v, 0, 130);
         },
         130, 15, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StockValues values = Around100();
        c.edit(values);
        EXPECT_DOUBLE_EQ(values.size[0], c.size);
        EXPECT_DOUBLE_EQ(values.low[0], c.low);
        EXPECT_DOUBLE_EQ(values.high[0], c.high);
        EXPECT_EQ(values.fixedStock, c.fixed);
        // The other axes are never touched by an X edit (fit sets them all).
        if (std::string(c.what) != "fit") {
            EXPECT_DOUBLE_EQ(values.size[1], 60);
            EXPECT_DOUBLE_EQ(values.low[2], 5);
        }
    }
}

TEST(StockRules, TheBlockIsPlacedByTheLowMarginsAndSizedByTheSizes)
{
    const BoundingBox model(Point(0, 0, 0), Point(100, 40, 10));
    StockValues values = Around100();
    EXPECT_DOUBLE_EQ(values.high[2], 5);
    // A model sticking out of the stock gives a negative margin; the high ones follow from the sizes.
    values.low[1] = -2;
    values.high[0] = 999;
    const BoundingBox box = StockBoxFrom(values, model);
    EXPECT_DOUBLE_EQ(box.GetMin().x, -10);
    EXPECT_DOUBLE_EQ(box.GetMin().y, 2);
    EXPECT_DOUBLE_EQ(box.GetMin().z, -5);
    EXPECT_DOUBLE_EQ(box.GetMax().x, 110);
    EXPECT_DOUBLE_EQ(box.GetMax().y, 62);
    EXPECT_DOUBLE_EQ(box.GetMax().z, 15);
}

TEST(StockRules, ANumberTooLargeToHoldReadsAsNoNumber)
{
    EXPECT_EQ(FieldLength(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(FieldLength(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(FieldLength(std::nan("")), 0.0);
    EXPECT_EQ(FieldLength(-12.5), -12.5);
}

TEST(MaxDepthRules, HalfAndWholeStockHeight)
{
    const BoundingBox stock(Point(0, 0, -25), Point(10, 10, 0));
    EXPECT_DOUBLE_EQ(MiddleOfStockDepth(stock), 12.5);
    EXPECT_DOUBLE_EQ(BottomOfStockDepth(stock), 25);
}

TEST(ProgramZeroRules, NinePositionsWithTheirCodes)
{
    // offset, codes (X, Y) by index: back row, middle row, front row.
    const int expected[9][4] = {{63, 7, 0, 1},  {123, 7, 2, 1},  {183, 7, 1, 1},  {33, 37, 0, 2}, {93, 37, 2, 2},
                                {153, 37, 1, 2}, {3, 67, 0, 0}, {63, 67, 2, 0}, {123, 67, 1, 0}};
    const auto withPicture = MakeXYPositions(200, 120, 200, 90);
    const auto withoutPicture = MakeXYPositions(200, 120, 0, 0);
    ASSERT_EQ(withPicture.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(withPicture[i].x, expected[i][0]);
        EXPECT_EQ(withPicture[i].y, 15 + expected[i][1]);
        EXPECT_FALSE(withPicture[i].marked);
        // Without a picture the points are placed as for a 0 by 0 one.
        EXPECT_EQ(withoutPicture[i].x, 100 + expected[i][0]);
        EXPECT_EQ(withoutPicture[i].y, 60 + expected[i][1]);
        EXPECT_EQ(GetXYPlace(i).xCode, expected[i][2]);
        EXPECT_EQ(GetXYPlace(i).yCode, expected[i][3]);
        EXPECT_EQ(XYPositionOfCodes(expected[i][2], expected[i][3]), i);
    }
    // Both codes must be anchored for a mark.
    EXPECT_EQ(XYPositionOfCodes(0, 3), -1);
    EXPECT_EQ(XYPositionOfCodes(3, 3), -1);
}

TEST(ProgramZeroRules, AClickPicksTheFirstPositionCloserThan25Pixels)
{
    const int offX = 7, offY = 11;  // an odd picture
    const auto positions = MakeXYPositions(200, 120, 186, 98);
    ASSERT_EQ(positions[0].x, offX + 63);
    ASSERT_EQ(positions[0].y, offY + 7);
    struct Case {
        int x, y, index;
    };
    const Case cases[] = {
        {offX + 48, offY + 22, 0},  // 21.2 from both 0 and 3: the lower index
        {offX + 63, offY + 7, 0},   {offX + 93, offY + 37, 4},  {offX + 123 + 24, offY + 67, 8},
        {offX + 123 + 25, offY + 67, -1},  // exactly 25 is not closer
        {offX + 200, offY + 110, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitXYPosition(positions, c.x, c.y), c.index) << c.x << ", " << c.y;
}

TEST(ProgramZeroRules, AnchoredValues)
{
    EXPECT_EQ(AnchoredValue(kZeroAtMinimum, -4, 20), -4);
    EXPECT_EQ(AnchoredValue(kZeroAtMaximum, -4, 20), 20);
    EXPECT_EQ(AnchoredValue(kZeroAtMiddle, -4, 20), 8);
}

TEST(ProgramZeroRules, KeysThatKeepTheChosenPoint)
{
    for (int key : {WXK_LEFT, WXK_RIGHT, WXK_UP, WXK_DOWN, WXK_NUMPAD_LEFT, WXK_PAGEUP, WXK_PAGEDOWN,
                    WXK_NUMPAD_PAGEDOWN, WXK_HOME, WXK_END, WXK_NUMPAD_HOME, WXK_TAB, WXK_NUMPAD_TAB, WXK_BACK,
                    WXK_DELETE, WXK_NUMPAD_DELETE})
        EXPECT_TRUE(KeyKeepsAnchors(key)) << key;
    for (int key : {int('1'), int('0'), int('-'), int('.'), int('M'), int(WXK_NUMPAD5), int(WXK_RETURN), int(WXK_SPACE)})
        EXPECT_FALSE(KeyKeepsAnchors(key)) << key;
}

}  // namespace
