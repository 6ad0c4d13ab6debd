/*
 * Checks the texts the job panel shows for a document: lengths in the display unit, the name of
 * the program zero, and the values and visibility of the setup rows. The length tests call the
 * formatter directly, and one of them feeds its output back through the reader for typed lengths.
 * The row tests change the job or the geometry and then compute the texts again, because a result
 * already taken does not follow later changes. The locale loop alters a setting of the whole
 * process and has to restore it before another test runs.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>
#include <string>

#include "Brenvik.h"
#include "JobPanelTexts.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/Point.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "comma_decimal_user.h"
#include "bv/str.h"
#include "gui/TypedNumber.h"

namespace {

// Under a comma-decimal locale the panel writes its lengths as the dialogs
// do: each text reads back, by the rule a field reads what is typed, as the
// value it shows.
TEST(PanelLength, UsesTheDecimalSeparatorOfTheDialogs)
{
    CommaDecimalUser comma;
    if (!comma.active)
        GTEST_SKIP() << "de_DE.UTF-8 not installed";
    ASSERT_EQ(UserDecimalSeparator(), L',');
    // The stored value is in millimetres whatever unit is shown: 0.025 mm / 25.4 = 0.00098 in,
    // which four decimals round to 0,0010.
    const struct {
        double mm;
        bool displayMM;
        const wchar_t* shown;
    } cases[] = {{25.0, true, L"25,0000 mm"}, {0.025, false, L"0,0010 in"}, {12.7, false, L"0,5000 in"},
                 {0.0, true, L"0,0000 mm"}, {-1234.5678, true, L"-1234,5678 mm"}};
    for (const auto& c : cases) {
        const std::wstring text = FormatPanelLength(c.mm, c.displayMM);
        EXPECT_EQ(text, c.shown);
        const auto read = ReadTypedLength(text);
        ASSERT_TRUE(read) << ToUtf8(text);
        // The reader reports 1 for millimetres and 0 for inches, so the suffix has to survive the
        // round trip and not just the number.
        EXPECT_EQ(read->unit, c.displayMM ? 1 : 0);
        // Half a step of the fourth decimal is the most that rounding can lose; 0.0010 against
        // 0.00098 is off by about 0.000016.
        EXPECT_NEAR(read->value, c.displayMM ? c.mm : c.mm / 25.4, 5e-5);
    }
}

class PanelTextsTest : public ::testing::Test {
protected:
    // Google Test builds the fixture anew for each test, so each one starts from the defaults of a
    // new document.
    std::shared_ptr<CBrenvikDoc> doc = std::make_shared<CBrenvikDoc>();
    CJob& job() { return *doc->GetJob(); }
    SetupRowTexts Texts(bool mm = false) { return ComputeSetupRowTexts(*doc, mm); }
};

TEST(PanelLength, ReadsInTheDisplayUnitWhateverTheProgramsOwnLocale)
{
    // Copied into a string because a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // A null result means the locale is not installed; the pass is skipped, and the \"C\" pass
        // still tests the format.
        if (!std::setlocale(LC_ALL, locale))
            continue;
        // The point must stay even while the C library would print a comma: the separator comes
        // from the user's setting, not from the program's locale.
        EXPECT_EQ(FormatPanelLength(0.025, false), L"0.0010 in") << locale;
        EXPECT_EQ(FormatPanelLength(0.025, true), L"0.0250 mm") << locale;
        EXPECT_EQ(FormatPanelLength(12.7, false), L"0.5000 in") << locale;
        EXPECT_EQ(FormatPanelLength(0.0, true), L"0.0000 mm") << locale;
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(PanelTextsTest, ProgramZeroNamesCornerAndHeightOrAsksForAnEdit)
{
    // Asked before a setup and stock are ensured, so the default text has to be there for an
    // untouched document.
    EXPECT_EQ(ProgramZeroText(doc->GetJob()), L" (SW Corner, Top Z)");
    job().EnsureSetupAndStock();
    struct Case {
        int x, y, z;
        const wchar_t* text;
    };
    // In each axis 0 is the minimum, 1 the maximum and 2 the middle. Codes 1, 0, 0 are thus high
    // X, low Y, low Z: the SE corner at the bottom. Two middles in X and Y merge into \"Center
    // XY\".
    const Case cases[] = {
        {2, 1, 2, L" (Center Back, Middle Z)"}, {1, 0, 0, L" (SE Corner, Bottom Z)"},
        {2, 2, 1, L" (Center XY, Top Z)"},      {0, 2, 0, L" (Center Left, Bottom Z)"},
        {1, 1, 1, L" (NE Corner, Top Z)"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(job().SetProgramZeroAnchors(c.x, c.y, c.z));
        EXPECT_EQ(ProgramZeroText(doc->GetJob()), c.text) << c.x << c.y << c.z;
    }
    job().SetProgramZero(Point(1, 2, 3));
    EXPECT_EQ(ProgramZeroText(doc->GetJob()), L"Edit") << "an explicit point";
    EXPECT_EQ(ProgramZeroText(nullptr), L"Edit");
}

// A zero placed directly (read back from a file, or by the quick flip) is named
// from where it lies on the block as its own setup sees it.
TEST_F(PanelTextsTest, ZerosPlacedDirectlyAreNamedWhereEachSetupSeesThem)
{
    const auto block = MakeRectStock(Point(0, 0, 0), Point(100, 60, 30));
    struct Case {
        const char* name;
        std::function<void(CJob&)> arrange;
        const wchar_t* top;
        const wchar_t* bottom;  // null: no bottom row
    };
    // A flip job's bottom setup sees the block turned over about X. The corner (100, 60, 30) is
    // mirrored to (100, 0, 0), and with Y and Z reversed that is again the NE corner at the top,
    // so both rows read alike.
    const Case cases[] = {
        {"three-axis zero on a corner", [](CJob& j) { j.SetProgramZero(Point(100, 0, 0)); }, L" (SE Corner, Bottom Z)",
         nullptr},
        {"three-axis zero inside the block", [](CJob& j) { j.SetProgramZero(Point(10, 20, 5)); }, L"Edit", nullptr},
        {"flip anchored on the centre of the bottom",
         [](CJob& j) {
             j.MakeFlipJob();
             j.SetProgramZeroAnchors(CJob::kAnchorMiddle, CJob::kAnchorMiddle, CJob::kAnchorMin);
         },
         L" (Center XY, Bottom Z)", L" (Center XY, Bottom Z)"},
        {"flip zero typed on the NE top corner",
         [](CJob& j) {
             j.MakeFlipJob();
             j.SetProgramZero(Point(100, 60, 30));
         },
         L" (NE Corner, Top Z)", L" (NE Corner, Top Z)"},
        {"quick flip",
         [](CJob& j) {
             j.MakeQuickFlipJob();
             j.GetSetup(0)->SetProgramZero(ProgramZero::FromOrigin(Point(50, 30, 30)));
             j.GetSetup(1)->SetStock(MakeRectStock(Point(2, 2, 0), Point(98, 58, 28)));
             // X (1,0,0) and Y (0,-1,0) make Z point down. On a block from (2, 2, 0) to (98, 58,
             // 28) this setup therefore finds its lowest Y at 58 and its lowest Z at 28, which
             // names the zero SW Corner, Bottom Z.
             j.GetSetup(1)->SetProgramZero(ProgramZero::FromAxes(Point(2, 58, 28), Point(1, 0, 0), Point(0, -1, 0)));
         },
         L" (Center XY, Top Z)", L" (SW Corner, Bottom Z)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one document, so each goes back to a three-axis job on the full block
        // before it is arranged.
        job().Make3AxisJob();
        job().SetStock(block);
        c.arrange(job());
        const SetupRowTexts t = Texts();
        EXPECT_EQ(t.programZero, c.top);
        EXPECT_EQ(t.showBottomZero, c.bottom != nullptr);
        if (c.bottom)
            EXPECT_EQ(t.bottomZero, c.bottom);
    }
}

TEST_F(PanelTextsTest, ANewDocumentReadsItsDefaults)
{
    const SetupRowTexts t = Texts();
    EXPECT_EQ(t.rotateScale, L"Edit");
    EXPECT_EQ(t.stock, L"Edit");
    EXPECT_EQ(t.material, L"Aluminum - 6061");
    EXPECT_EQ(t.regions, L"Edit");
    EXPECT_EQ(t.supports, L"Edit");
    EXPECT_EQ(t.jobType, L"3-Axis");
    EXPECT_EQ(t.tolerance, L"0.0010 in");
    // The same stored tolerance of 0.025 mm, which reads 0.0010 in above.
    EXPECT_EQ(Texts(true).tolerance, L"0.0250 mm");
    EXPECT_EQ(t.area, L"Geometry Only");
    EXPECT_TRUE(t.showMargin && t.showSupports && t.showJobType);
}

TEST_F(PanelTextsTest, RowsFollowTheJob)
{
    // One boundary and one exclusion: the row gives the sum of both lists.
    job().GetMachineBoundary().emplace_back();
    job().GetMachineExclusion().emplace_back();
    EXPECT_EQ(Texts().regions, L"2 Defined");

    job().MakeFlipJob();
    EXPECT_EQ(Texts().jobType, L"Flip Job");
    job().MakeQuickFlipJob();
    EXPECT_EQ(Texts().jobType, L"Quick Flip Job");

    job().SetMachineWholeStock(true);
    job().SetMachineMargin(12.7);
    SetupRowTexts t = Texts();
    EXPECT_EQ(t.area, L"Whole Stock");
    EXPECT_FALSE(t.showMargin);
    EXPECT_EQ(t.margin, L"0.5000 in") << "set even while hidden";

    // The ampersand has to come through as it is, neither dropped nor doubled.
    doc->SetMaterial(MaterialDefinition("Wood", "Hard & Soft", 0.1, 100, 1, 5, 0.2, 1));
    EXPECT_EQ(Texts().material, L"Wood - Hard & Soft");
}

TEST_F(PanelTextsTest, AReliefHidesSupportsAndJobType)
{
    doc->SetGeometry(std::make_shared<bvReliefModel>());
    const SetupRowTexts t = Texts();
    EXPECT_FALSE(t.showSupports);
    EXPECT_FALSE(t.showJobType);
    // Visibility follows the geometry of the moment, so a polygon model brings the row back.
    doc->SetGeometry(std::make_shared<CPolygonModel2>());
    EXPECT_TRUE(Texts().showSupports);
}

TEST(PanelTextsController, AFreshStartShowsTheControllersMaterial)
{
    // Reads the controller's own document, whose material differs from the aluminium that a bare
    // new document reports.
    EXPECT_EQ(ComputeSetupRowTexts(*GetController().GetDoc(), false).material, L"Wood - Hard");
}

}  // namespace
