// The main window's rules that need no window: where it is placed, when the
// update offer is due, the demo part's bytes, the recent-file labels and which
// menu items a command's answers enable.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

#include "DemoModel.h"
#include "MainFrame.h"
#include "MainMenus.h"
#include "MainWindowStartup.h"
#include "command_fixtures.h"

namespace {

// Feeds the main window's free functions fixed inputs and compares the plain values they return,
// with no frame created. The update counter is changed in place by each call, the demo model is
// decoded and walked facet by facet as raw bytes, and the menu rule is asked through a stub
// command with fixed answers. Each test builds its own inputs, so none relies on another having
// run.
TEST(MainWindowRules, PlacementKeepsTheWindowOnTheWorkArea)
{
    struct Case {
        wxPoint pos;
        wxSize size, area;
        wxRect want;
    };
    // A size is raised to 1024 x 800 and then cut to the area, so in the last row the 800 x 600
    // area wins over the minimum. A position is at least 20 and at most 200 short of the far edge:
    // 3000, 3000 becomes 1920 - 200 = 1720 and 1040 - 200 = 840, so a window may still reach past
    // the area.
    const Case cases[] = {
        {{100, 100}, {300, 200}, {1920, 1040}, {100, 100, 1024, 800}},
        {{3000, 3000}, {1200, 900}, {1920, 1040}, {1720, 840, 1200, 900}},
        {{0, 0}, {0, 0}, {1920, 1040}, {20, 20, 1024, 800}},
        {{-50, -50}, {5000, 5000}, {1920, 1040}, {20, 20, 1920, 1040}},
        {{20, 20}, {0, 0}, {800, 600}, {20, 20, 800, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceMainWindow(c.pos, c.size, c.area), c.want) << c.pos.x << "," << c.size.x << " on " << c.area.x;
}

TEST(MainWindowRules, TheUpdateOfferComesAtTheTwentiethStartThenEveryTenth)
{
    // Each call takes one off, leaving 1 after start 19. Start 20 uses that up, makes the offer
    // and sets 10, which puts the next offer at start 30.
    int counter = 20;
    std::vector<int> offers;
    for (int start = 1; start <= 30; ++start) {
        if (UpdateOfferDue(counter))
            offers.push_back(start);
        if (start == 19) {
            EXPECT_EQ(counter, 1);
        }
        if (start == 20) {
            EXPECT_EQ(counter, 10);
        }
    }
    EXPECT_EQ(offers, (std::vector<int>{20, 30}));
    // Zero and negative counts must also give the offer and reset to 10, or a bad stored value
    // would count down without end.
    for (int stored : {0, -3, 1}) {
        int c = stored;
        EXPECT_TRUE(UpdateOfferDue(c)) << stored;
        EXPECT_EQ(c, 10);
    }
}

// Copies the bytes because the 50-byte facet stride leaves many floats off a four-byte boundary.
// The caller must keep at + 4 within the string, and the host must be little-endian like the file
// format.
float ReadFloat(const std::string& bytes, std::size_t at)
{
    float f;
    std::memcpy(&f, bytes.data() + at, 4);
    return f;
}

TEST(MainWindowRules, TheDemoPartIsAClosedBinaryStlOf220Facets)
{
    const std::string_view text = DemoModelBase64();
    // 14780 characters are 3695 groups of four, or 11085 bytes; the single padding character takes
    // one off. The resulting 11084 is 84 + 220 * 50.
    EXPECT_EQ(text.size(), 14780u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '='), 1);
    const std::string stl = DemoModelStl();
    ASSERT_EQ(stl.size(), 11084u);
    EXPECT_NE(stl.rfind("solid", 0), 0u) << "a header beginning with solid reads as ASCII";
    std::uint32_t count = 0;
    std::memcpy(&count, stl.data() + 80, 4);
    ASSERT_EQ(count, 220u);

    // The bounds start inverted so that the first vertex replaces both.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    // Closed and consistently turned: every directed edge meets its reverse exactly once.
    std::map<std::tuple<float, float, float, float, float, float>, int> edges;
    for (std::uint32_t f = 0; f < count; ++f) {
        // Skips the 80-byte header, the 4-byte count and the facet's 12-byte normal; facet 1 has
        // its first vertex at 84 + 50 + 12 = 146.
        const std::size_t at = 84 + 50 * f + 12;
        float v[3][3];
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a) {
                v[k][a] = ReadFloat(stl, at + 12 * k + 4 * a);
                lo[a] = std::min(lo[a], v[k][a]);
                hi[a] = std::max(hi[a], v[k][a]);
            }
        for (int k = 0; k < 3; ++k) {
            const float* p = v[k];
            const float* q = v[(k + 1) % 3];
            // Keys are exact coordinates, so neighbouring facets must store a shared corner with
            // equal floats; a rounding difference would show up as an open edge.
            ++edges[{p[0], p[1], p[2], q[0], q[1], q[2]}];
        }
    }
    for (const auto& [edge, uses] : edges) {
        const auto& [a, b, c, d, e, f] = edge;
        ASSERT_EQ(uses, 1);
        ASSERT_EQ(edges.count({d, e, f, a, b, c}), 1u) << "an open edge";
    }
    for (int a = 0; a < 3; ++a) {
        EXPECT_FLOAT_EQ(lo[a], 0.0f) << a;
        EXPECT_FLOAT_EQ(hi[a], a < 2 ? 50.0f : 6.0f) << a;
    }

    // The bytes reach the command as they are, NUL bytes included.
    std::string passed;
    ASSERT_TRUE(DemoModelOpenArgs().Get("data").GetString(passed));
    EXPECT_EQ(passed, stl);
    std::string units;
    DemoModelOpenArgs().Get("units").GetString(units);
    EXPECT_EQ(units, "mm");
    bool asPlaced = false;
    EXPECT_TRUE(DemoModelOpenArgs().Get("no_orient").GetBool(asPlaced));
    EXPECT_TRUE(asPlaced);
}

TEST(MainWindowRules, RecentFileLabelsAndMenuKeys)
{
    EXPECT_EQ(RecentFileLabel(L"/home/me/jobs/part.stl"), "part.stl");
    // A name without an extension gets a trailing dot.
    EXPECT_EQ(RecentFileLabel(L"/home/me/jobs/README"), "README.");
    EXPECT_EQ(RecentFileLabel(L"/home/me/Fish & Chips.bvf"), "Fish & Chips.bvf");
    EXPECT_EQ(NormaliseMenuLabel("Save Relief as &Bitmap"), "Save Relief as Bitmap");
    EXPECT_EQ(NormaliseMenuLabel(wxString::FromUTF8("&Öffnen")), "Öffnen");
}

// A command whose answers the table sets.
struct Answering : TestCommand {
    Answering(bool threeAxis, bool flip, bool polygon, bool relief)
        : TestCommand("MenuRulesAnswering"), answers{threeAxis, flip, polygon, relief}
    {
    }
    bool EnabledFor3Axis() override { return answers[0]; }
    bool EnabledForFlip() override { return answers[1]; }
    // Fixed at false, so the rows expected to be enabled also show that this answer does not block
    // them.
    bool EnabledForReserved() override { return false; }
    bool EnabledForPolygonModel() override { return answers[2]; }
    bool EnabledForRelief() override { return answers[3]; }
    bool answers[4];
};

TEST(MainWindowRules, AnItemIsEnabledByTheAnswersForTheJobAndTheModel)
{
    struct Case {
        bool threeAxis, flip, polygon, relief;
        MenuDocumentKind kind;
        bool enabled;
    };
    // Job kind 0 asks the three-axis answer, 1 the flip answer and 2 neither; the model's own
    // answer must then agree. Each disabled row has just one relevant answer set to false.
    const Case cases[] = {
        // A quick-flip job without a model asks nothing.
        {false, false, false, false, {2, false, false}, true},
        // A polygon model in a three-axis job needs both answers.
        {true, true, true, false, {0, true, false}, true},
        {false, true, true, true, {0, true, false}, false},
        {true, true, false, true, {0, true, false}, false},
        {true, false, true, true, {1, true, false}, false},
        {true, true, true, false, {1, false, true}, false},
        {false, false, true, true, {2, false, true}, true},
    };
    for (const Case& c : cases) {
        Answering command(c.threeAxis, c.flip, c.polygon, c.relief);
        EXPECT_EQ(MenuItemEnabled(command, c.kind), c.enabled)
            << c.kind.jobKind << c.kind.polygonModel << c.kind.reliefModel;
    }
}

}  // namespace
