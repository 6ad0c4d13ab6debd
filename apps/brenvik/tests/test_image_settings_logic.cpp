// The image-settings coupling without a window: a fake view holds the field
// texts, and each handler runs as the dialog's events would run it.

#include <gtest/gtest.h>

#include <map>

#include "ImageSettingsLogic.h"
#include "comma_locale.h"
#include "brenvik/ReliefModel.h"
#include "bv/str.h"

namespace {

class FakeView : public ImageSettingsView {
public:
    std::wstring GetFieldText(ImageField field) override { return fields[field]; }
    void SetFieldText(ImageField field, const std::wstring& text) override
    {
        fields[field] = text;
        ++writes;
    }
    bool IsResizeTicked() override { return ticked; }
    void SetResizeTicked(bool on) override { ticked = on; }
    bool IsBlackLowSelected() override { return blackLow; }
    void SelectBlackLow(bool low) override { blackLow = low; }
    void SetUnitLabels(const std::wstring& u, const std::wstring& d) override
    {
        units = u;
        density = d;
    }
    void ShowRefusal(const std::wstring& message) override { refusals.push_back(message); }
    bool AskToContinue(const std::wstring& message) override
    {
        questions.push_back(message);
        return answerYes;
    }

    std::map<ImageField, std::wstring> fields;
    bool ticked = false;
    bool blackLow = true;
    bool answerYes = true;
    int writes = 0;
    std::wstring units, density;
    std::vector<std::wstring> refusals, questions;
};

// The dialog as the command fills it, by default for a 1000 x 500 picture,
// X = 100 mm.
void FillImageSettings(ImageSettingsLogic& logic, bool metric, bool allowResize, double xMM = 100, int width = 1000,
          int height = 500)
{
    logic.pixelWidth = width;
    logic.pixelHeight = height;
    logic.xSize = xMM;
    logic.ySize = xMM * height / width;
    logic.zSize = 10;
    logic.pixelsPerMM = 150 / 25.4;
    logic.metric = metric;
    logic.allowResize = allowResize;
    ASSERT_TRUE(logic.Prepare());
}

class ImageSettingsLogicTest : public ::testing::Test {
protected:
    void Fill(bool metric, bool allowResize, double xMM = 100, int width = 1000, int height = 500)
    {
        FillImageSettings(logic, metric, allowResize, xMM, width, height);
    }
    // The user types into a field: the text changes and its handler runs.
    void Type(ImageField field, const std::wstring& text)
    {
        view.fields[field] = text;
        if (field == ImageField::X)
            logic.OnXSize();
        else if (field == ImageField::Y)
            logic.OnYSize();
        else if (field == ImageField::Resolution)
            logic.OnResolution();
        logic.OnUpdateUI();
    }
    std::wstring Text(ImageField field) { return view.fields[field]; }

    FakeView view;
    ImageSettingsLogic logic{view};
};

} // namespace

TEST_F(ImageSettingsLogicTest, FixedPixelCountTiesSizesAndResolution)
{
    Fill(true, false);
    EXPECT_EQ(view.units, L"Units are MM");
    EXPECT_EQ(view.density, L"Pixels/MM");
    EXPECT_EQ(Text(ImageField::X), L"100.00");
    EXPECT_EQ(Text(ImageField::Y), L"50.00");
    EXPECT_EQ(Text(ImageField::Resolution), L"10.0");

    Type(ImageField::X, L"200");
    EXPECT_EQ(Text(ImageField::Y), L"100.00");
    EXPECT_EQ(Text(ImageField::Resolution), L"5.0");

    Type(ImageField::Resolution, L"20");
    EXPECT_EQ(Text(ImageField::X), L"50.000");
    EXPECT_EQ(Text(ImageField::Y), L"25.000");

    Type(ImageField::Y, L"100");
    EXPECT_EQ(Text(ImageField::X), L"200.00");
    EXPECT_EQ(Text(ImageField::Resolution), L"5.0");

    ASSERT_TRUE(logic.OnOK());
    EXPECT_DOUBLE_EQ(logic.xSize, 200);
    EXPECT_DOUBLE_EQ(logic.pixelsPerMM, 5);
    EXPECT_FALSE(logic.allowResize);
}

TEST_F(ImageSettingsLogicTest, InchModeShowsInchesAndAsksAbove300PerInch)
{
    Fill(false, false, 25.4);
    EXPECT_EQ(view.density, L"Pixels/Inch");
    EXPECT_EQ(Text(ImageField::X), L"1.00");
    EXPECT_EQ(Text(ImageField::Resolution), L"1000.0");

    view.answerYes = false;
    EXPECT_FALSE(logic.OnOK());
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0], L"Excessive memory use and calculation time can result if more than 300 "
                                 L"pixels/inch are used.  Do you want to continue?");
    view.answerYes = true;
    EXPECT_TRUE(logic.OnOK());
}

TEST_F(ImageSettingsLogicTest, ResolutionQuestionThresholds)
{
    const struct {
        bool metric;
        const wchar_t* resolution;
        bool asks;
    } cases[] = {
        {true, L"12", false}, {true, L"12.01", true}, {false, L"300", false}, {false, L"300.1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.metric << " " << c.resolution);
        FakeView v;
        ImageSettingsLogic l{v};
        FillImageSettings(l, c.metric, true);
        v.fields[ImageField::Resolution] = c.resolution;
        EXPECT_TRUE(l.OnOK());
        EXPECT_EQ(v.questions.size(), c.asks ? 1u : 0u);
        if (c.asks && c.metric)
            EXPECT_NE(v.questions[0].find(L"12 pixels/MM"), std::wstring::npos);
    }
}

TEST_F(ImageSettingsLogicTest, AllowResizeFreesTheResolutionUntilUnticked)
{
    Fill(true, true);
    Type(ImageField::Resolution, L"3");
    EXPECT_EQ(Text(ImageField::X), L"100.00");
    EXPECT_EQ(Text(ImageField::Y), L"50.00");

    // Unticking recomputes the resolution from X and the width at the next pass.
    view.ticked = false;
    logic.OnUpdateUI();
    EXPECT_EQ(Text(ImageField::Resolution), L"10.0");
    EXPECT_FALSE(logic.allowResize);
}

// A resolution below one pixel a millimetre is refused where it is typed,
// not raised to one behind the user's back.
TEST_F(ImageSettingsLogicTest, ResizedPixelCountUsesAtLeastOnePixelPerMM)
{
    Fill(true, true);
    view.fields[ImageField::Resolution] = L"0.5";
    ASSERT_FALSE(logic.OnOK());
    ASSERT_EQ(view.refusals.size(), 1u);
    EXPECT_EQ(view.refusals[0], L"Pixels/MM must be between '1.0' and '899.9'");
    view.fields[ImageField::Resolution] = L"1";
    ASSERT_TRUE(logic.OnOK());
    EXPECT_DOUBLE_EQ(logic.pixelsPerMM, 1.0);
    EXPECT_EQ(logic.pixelWidth, 100);
    EXPECT_EQ(logic.pixelHeight, 50);
    EXPECT_TRUE(logic.allowResize);
}

// While resizing, the resolution's top end is the one whose relief keeps
// each side below 90000 pixels: it follows the larger of X and Y, and is
// told as the field shows it, in the dialog's unit.
TEST_F(ImageSettingsLogicTest, RefusalsKeepTheDialogOpen)
{
    const struct {
        const char* name;
        const wchar_t* x;
        const wchar_t* y;
        const wchar_t* resolution;
        const wchar_t* message;  // empty: accepted
        bool inch = false;
    } cases[] = {
        {"no digits", L"100", L"50", L"abc", L"Pixels/MM must be between '1.0' and '899.9'"},
        {"zero", L"100", L"50", L"0", L"Pixels/MM must be between '1.0' and '899.9'"},
        // No relief is made smaller than 2 mm a side: no size below is taken.
        {"X zero", L"0", L"50", L"10", L"X must be between '2.000' and '10000.000'"},
        {"X negative zero", L"-0", L"50", L"10", L"X must be between '2.000' and '10000.000'"},
        {"Y below a relief's least", L"100", L"1.999", L"10", L"Y must be between '2.000' and '10000.000'"},
        {"X at a relief's least", L"2", L"50", L"10", L""},
        // 9000 mm at 10 pixels a millimetre is 90000 pixels across.
        {"90000 across", L"9000", L"50", L"10", L"Pixels/MM must be between '1.0' and '9.9'"},
        {"89999 across", L"8999.9", L"50", L"10", L""},
        {"90000 high", L"100", L"9000", L"10", L"Pixels/MM must be between '1.0' and '9.9'"},
        {"90000 high at 9.9", L"100", L"9000", L"9.9", L""},
        // The largest size at the largest resolution: ten thousand times the cap.
        {"far past the cap", L"10000", L"50", L"90000", L"Pixels/MM must be between '1.0' and '8.9'"},
        {"the least X's top end", L"2", L"2", L"45000", L"Pixels/MM must be between '1.0' and '44999.9'"},
        {"at the least X's top end", L"2", L"2", L"44999.9", L""},
        // Sizes and resolutions with no finite number, or beyond their ranges, are named.
        {"X beyond any machine", L"1e9", L"50", L"10", L"X must be between '2.000' and '10000.000'"},
        {"X no finite number", L"1e999", L"50", L"10", L"X must be between '2.000' and '10000.000'"},
        {"Y no number", L"100", L"mm", L"10", L"Y must be between '2.000' and '10000.000'"},
        {"resolution no finite number", L"100", L"50", L"inf", L"Pixels/MM must be between '1.0' and '899.9'"},
        {"resolution beyond range", L"100", L"50", L"1e308", L"Pixels/MM must be between '1.0' and '899.9'"},
        // Each side passes and the sizes ask for more cells than a relief can
        // hold, but the picture is never enlarged: the relief is its own size.
        {"sizes above the picture's", L"8000", L"8000", L"10", L""},
        // In inches the ends are pixels an inch: 393.7 in at 228.6 is 89999 pixels.
        {"inch top end", L"393.7", L"2", L"228.6", L"", true},
        {"inch past the top end", L"393.7", L"2", L"228.7", L"Pixels/Inch must be between '25.4' and '228.6'", true},
        {"inch below one a millimetre", L"393.7", L"2", L"25.3", L"Pixels/Inch must be between '25.4' and '228.6'",
         true},
        {"inch least", L"393.7", L"2", L"25.4", L"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView v;
        ImageSettingsLogic l{v};
        FillImageSettings(l, !c.inch, true);
        v.fields[ImageField::X] = c.x;
        v.fields[ImageField::Y] = c.y;
        v.fields[ImageField::Resolution] = c.resolution;
        v.answerYes = true;
        const bool accepted = l.OnOK();
        EXPECT_EQ(accepted, std::wstring(c.message).empty());
        if (!accepted) {
            ASSERT_EQ(v.refusals.size(), 1u);
            EXPECT_NE(v.refusals[0].find(c.message), std::wstring::npos) << ToUtf8(v.refusals[0]);
        } else {
            // The relief made at it is within the pixel limit on both sides.
            EXPECT_LT(l.pixelWidth, 90000);
            EXPECT_LT(l.pixelHeight, 90000);
        }
    }
}

TEST_F(ImageSettingsLogicTest, FixedSizePictureOverTheCellCapIsRefused)
{
    // 20000 x 10000 pixels: each side is allowed, the relief is not.
    Fill(true, false, 2000, 20000, 10000);
    EXPECT_FALSE(logic.OnOK());
    ASSERT_EQ(view.refusals.size(), 1u);
    EXPECT_NE(view.refusals[0].find(L"more than"), std::wstring::npos);
    EXPECT_GT(20000.0 * 10000.0, double(bvReliefModel::kMaxCells));
}

TEST_F(ImageSettingsLogicTest, AShrunkPictureOverTheCellCapIsRefused)
{
    // 60000 x 60000 pixels shrunk to 54000 across: each side is allowed, the relief is not.
    Fill(true, true, 6000, 60000, 60000);
    view.fields[ImageField::Resolution] = L"9";
    view.answerYes = true;
    EXPECT_FALSE(logic.OnOK());
    ASSERT_EQ(view.refusals.size(), 1u);
    EXPECT_NE(view.refusals[0].find(L"more than"), std::wstring::npos);
}

TEST_F(ImageSettingsLogicTest, PictureWithoutPixelsIsRefusedBeforeShowing)
{
    for (const auto& [w, h] : {std::pair{0, 500}, std::pair{1000, 0}}) {
        FakeView v;
        ImageSettingsLogic l{v};
        l.pixelWidth = w;
        l.pixelHeight = h;
        l.xSize = 100;
        EXPECT_FALSE(l.Prepare());
        ASSERT_EQ(v.refusals.size(), 1u);
        EXPECT_EQ(v.refusals[0], L"Image dimensions must be greater than zero");
        EXPECT_TRUE(v.fields.empty());
    }
}

TEST_F(ImageSettingsLogicTest, OwnWritesDoNotReenterTheCoupling)
{
    Fill(true, false);
    // A handler running while the dialog writes (as a non-quiet write would
    // trigger it) must change nothing.
    logic.updating = true;
    const int before = view.writes;
    view.fields[ImageField::X] = L"300";
    logic.OnXSize();
    logic.OnYSize();
    logic.OnResolution();
    EXPECT_EQ(view.writes, before);
    EXPECT_EQ(Text(ImageField::Y), L"50.00");
    logic.updating = false;
}

TEST_F(ImageSettingsLogicTest, HeightMappingComesBackFromTheRadio)
{
    logic.blackIsLow = false;
    Fill(true, true);
    EXPECT_FALSE(view.blackLow);
    view.blackLow = true;
    logic.Finish();
    EXPECT_TRUE(logic.blackIsLow);
}

class ImageSettingsCommaLocale : public CommaLocale {};

TEST_F(ImageSettingsCommaLocale, FieldsUseAPointAndReadEitherSeparator)
{
    FakeView view;
    ImageSettingsLogic logic{view};
    logic.pixelWidth = 1000;
    logic.pixelHeight = 500;
    logic.xSize = 100;
    logic.ySize = 50;
    logic.zSize = 2.5;
    logic.metric = true;
    ASSERT_TRUE(logic.Prepare());
    EXPECT_EQ(view.fields[ImageField::Z], L"2.50");
    view.fields[ImageField::X] = L"12.5";
    logic.OnXSize();
    EXPECT_EQ(view.fields[ImageField::Y], L"6.25");
    EXPECT_EQ(view.fields[ImageField::Resolution], L"80.0");
}
