/*
 * Checks the exact text a Post writes for each call, using definitions given as strings. Small
 * factories wrap calls such as Rapid or SetFeedRate as Events, and RunSequence plays a list of
 * them on one Post, so the state one event leaves (position, feed, whether a run has begun)
 * decides what the next one writes. The later tests call a Post directly and depend on order in
 * the same way: moving a call changes the lines expected after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bv/dimension.h"
#include "camlib/Post.h"
#include "camlib/Tool.h"
#include "post_test_support.h"
#include "test_ops.h"

namespace {

class PostExpandTest : public PostLocaleTest {};
POST_LOCALES(PostExpandTest);

using Event = std::function<std::string(Post&)>;

Event RapidTo(double x, double y, double z) { return [=](Post& p) { return p.Rapid(x, y, z); }; }
Event FeedTo(double x, double y, double z) { return [=](Post& p) { return p.Feed(x, y, z); }; }
Event PlungeTo(double z) { return [=](Post& p) { return p.Plunge(z); }; }
Event RetractUp() { return [](Post& p) { return p.Retract(); }; }
Event Cw(double x, double y) { return [=](Post& p) { return p.ArcCW(x, y, 1, 0); }; }
Event Ccw(double x, double y) { return [=](Post& p) { return p.ArcCCW(x, y, 1, 0); }; }
Event Rotate(double a) { return [=](Post& p) { return p.Rotary(a); }; }
// A setter writes no line, so the event returns "-" to keep events and expected equally long. An
// empty string would not do, since it stands for a move whose line was dropped.
Event Feedrate(double f)
{
    return [=](Post& p) {
        p.SetFeedRate(f);
        return std::string("-");
    };
}
Event RapidRate(double f)
{
    return [=](Post& p) {
        p.SetRapidRate(f);
        return std::string("-");
    };
}

struct Sequence {
    const char* name;
    std::string definition;
    std::vector<Event> events;
    std::vector<std::string> expected;
};

void RunSequence(const Sequence& s)
{
    Post post = LoadedPost("UNITS = mm\n" + s.definition);
    // The loop indexes expected by event number, so unequal lengths must stop here. ASSERT_EQ
    // returns from this function only; the caller goes on with the next sequence.
    ASSERT_EQ(s.events.size(), s.expected.size()) << s.name;
    for (std::size_t i = 0; i < s.events.size(); ++i)
        EXPECT_EQ(s.events[i](post), s.expected[i]) << s.name << ", event " << i;
}

// Each template prints its own leading word, so the output names the rule chosen. The plain arc
// rules also leave out [F]: FCW X3.000 F100 is followed by CW X4.000.
const std::string kAllMoves = "FIRST_FEED_RATE_MOVE = FF [X] [F]\nFEED_RATE_MOVE = F [X] [F]\n"
                              "FIRST_RAPID_RATE_MOVE = FR [X]\nRAPID_RATE_MOVE = R [X]\n"
                              "FIRST_CW_ARC_MOVE = FCW [X] [F]\nCW_ARC_MOVE = CW [X]\n"
                              "FIRST_CCW_ARC_MOVE = FCCW [X] [F]\nCCW_ARC_MOVE = CCW [X]\n";

}  // namespace

TEST_P(PostExpandTest, TheTemplateForEachLine)
{
    // In "FIRST_ rules" a change of feedrate begins a new run: after 100 becomes 200, the next
    // feed prints FF X11.000 F200. A new rapid rate does not, so X9.000 still prints with R. Both
    // plunges print FF, and so does the feed after them.
    const std::vector<Sequence> sequences = {
        // No line carries a feed of zero: F starts at the feedrate, and a
        // plunge without a plunge rate plunges at the feedrate.
        {"only FEED_RATE_MOVE",
         "FEED_RATE_MOVE = G1 [X] [Z] [F]\n",
         {Feedrate(100), RapidTo(1, 0, 5), PlungeTo(-1), RetractUp(), FeedTo(2, 0, -1)},
         {"-", "G1 X1.000 Z5.000 F100\n", "G1 X1.000 Z-1.000 F100\n", "G1 X1.000 Z0.000 F100\n",
          "G1 X2.000 Z-1.000 F100\n"}},
        {"FIRST_ rules",
         kAllMoves,
         {Feedrate(100), FeedTo(1, 0, 0), FeedTo(2, 0, 0), Cw(3, 0), Cw(4, 0), Ccw(5, 0), Ccw(6, 0), RapidTo(7, 0, 0),
          RapidTo(8, 0, 0), RapidRate(900), RapidTo(9, 0, 0), FeedTo(10, 0, 0), Feedrate(200), FeedTo(11, 0, 0),
          PlungeTo(-1), PlungeTo(-2), FeedTo(12, 0, 0)},
         {"-", "FF X1.000 F100\n", "F X2.000 F100\n", "FCW X3.000 F100\n", "CW X4.000\n", "FCCW X5.000 F100\n",
          "CCW X6.000\n", "FR X7.000\n", "R X8.000\n", "-", "R X9.000\n", "FF X10.000 F100\n", "-",
          "FF X11.000 F200\n", "FF X11.000 F200\n", "FF X11.000 F200\n", "FF X12.000 F200\n"}},
        {"retract falls back to the rapid templates",
         "FEED_RATE_MOVE = F [Z]\nRAPID_RATE_MOVE = R [Z]\nFIRST_RAPID_RATE_MOVE = FR [Z]\n",
         {FeedTo(0, 0, -1), RetractUp(), RetractUp(), RapidTo(0, 0, 3), RetractUp()},
         {"F Z-1.000\n", "FR Z0.000\n", "R Z0.000\n", "FR Z3.000\n", "R Z0.000\n"}},
        // Rapids to the position just written go nowhere and write nothing;
        // the feed after them is still in its run.
        {"modal X, Y, Z and F",
         "FORMAT = [X|#| X|1.3]\nFORMAT = [Y|#| Y|1.3]\nFORMAT = [Z|#| Z|1.3]\nFORMAT = [F|#| F|1.0]\n"
         "FEED_RATE_MOVE = G1[X][Y][Z][F]\nRAPID_RATE_MOVE = G0[X][Y][Z]\n",
         {Feedrate(300), FeedTo(1, 2, 3), FeedTo(1, 2, 3), FeedTo(1, 2, 4), RapidTo(1, 2, 4), RapidTo(1, 2, 4),
          FeedTo(1, 2, 4), Cw(1, 2), Rotate(10)},
         {"-", "G1 X1.000 Y2.000 Z3.000 F300\n", "", "G1 Z4.000\n", "", "", "", "", "G1 F300\n"}},
        {"modal coordinates with F at every line",
         "FORMAT = [X|#| X|1.3]\nFORMAT = [Y|#| Y|1.3]\nFORMAT = [Z|#| Z|1.3]\nFEED_RATE_MOVE = G1[X][Y][Z] [F]\n",
         {Feedrate(300), FeedTo(1, 2, 3), FeedTo(1, 2, 3)},
         {"-", "G1 X1.000 Y2.000 Z3.000 F300\n", "G1 F300\n"}},
        // A line dropped because nothing changed leaves its run unbroken, so the
        // next line still carries the motion word of its run's first line.
        {"a dropped line starts no run",
         "FORMAT = [X|#| X|1.3]\nFIRST_FEED_RATE_MOVE = G1[X]\nFEED_RATE_MOVE = [X]\n"
         "FIRST_RAPID_RATE_MOVE = G0[X]\nRAPID_RATE_MOVE = [X]\n",
         {RapidTo(1, 0, 0), FeedTo(1, 0, 0), FeedTo(2, 0, 0), RapidTo(2, 0, 0), RapidTo(3, 0, 0)},
         {"G0 X1.000\n", "", "G1 X2.000\n", "", "G0 X3.000\n"}},
        // Turning the part moves it under the cutter: the next move states every axis.
        {"a rotary move restates the position",
         "FORMAT = [X|#| X|1.3]\nFORMAT = [Y|#| Y|1.3]\nFORMAT = [Z|#| Z|1.3]\nFORMAT = [F|#| F|1.0]\n"
         "FORMAT = [R|@| A|1.3]\nFEED_RATE_MOVE = G1[X][Y][Z][R][F]\n",
         {Feedrate(300), FeedTo(1, 2, 3), Rotate(90), FeedTo(1, 2, 3)},
         {"-", "G1 X1.000 Y2.000 Z3.000 A0.000 F300\n", "G1 A90.000\n", "G1 X1.000 Y2.000 Z3.000 A90.000\n"}},
        {"rotary moves set R",
         "FEED_RATE_MOVE = G1 [R] [F]\nROTARY_AXIS_SIGNED = yes\n",
         {Feedrate(50), Rotate(90), Rotate(90)},
         {"-", "G1 R90.000 F50\n", "G1 R90.000 F50\n"}},
    };
    for (const Sequence& s : sequences)
        RunSequence(s);
}

TEST_P(PostExpandTest, LineNumbersToolsAndFixedVariables)
{
    // Without LINE_NUM_ keys numbering starts at 10 in steps of 2, and each [N] takes a number:
    // Start uses 10, 12 and 14, the feed 16. The CHANGERPM block then prints N10 and the feed
    // after it N12.
    Post post = LoadedPost("UNITS = mm\nFEED_RATE_MOVE = [N] G1 [X]\nSTART = [N] [N]\nSTART = [N|@]\n"
                           "TOOLCHANGE = M6 [T] was [TP] [S]\nCHANGERPM = [N]\nEND = [FR] [RH] [SZ] [XH] [ZH]\n");
    EXPECT_EQ(post.Start(), "N10 N12\nN14\n");
    EXPECT_EQ(post.Feed(1, 0, 0), "N16 G1 X1.000\n");
    EXPECT_EQ(post.ChangeRPM(1000), "S1000\nN10\n");
    EXPECT_EQ(post.Feed(2, 0, 0), "N12 G1 X2.000\n");
    auto first = MakeTestTool(3, 6.0);
    first->SetRPM(5000);
    EXPECT_EQ(post.ToolChange(*first), "M6 T3 was T0 S5000\n");
    auto second = MakeTestTool(7, 3.0);
    second->SetRPM(12000);
    EXPECT_EQ(post.ToolChange(*second), "M6 T7 was T3 S12000\n");
    EXPECT_EQ(post.End(), "FR0 RH0.000  XH0.000 ZH0.000\n");
    // The retract height shows in [SZ], which is empty until it is set and then reads 5.000000,
    // while [RH] goes on printing 0.000.
    post.SetRapidRate(2500);
    post.SetRetractHeight(5);
    post.SetHome(1, 2, 30);
    EXPECT_EQ(post.End(), "FR2500 RH0.000 5.000000 XH1.000 ZH30.000\n");
}

TEST_P(PostExpandTest, LinesWithOnlyNumbersOrTextAreKept)
{
    Post post = LoadedPost("UNITS = mm\nFORMAT = [X|#|X|1.3]\nFEED_RATE_MOVE = [N] G1 [X]\n"
                           "CW_ARC_MOVE = [N] G2 [FILENAME]\nCCW_ARC_MOVE = [N] G3 [X]\n");
    post.Start();
    EXPECT_EQ(post.Feed(1, 0, 0), "N10 G1 X1.000\n");
    EXPECT_EQ(post.Feed(1, 0, 0), "");  // dropped, and its number is used
    // The dropped line used N12, so this one gets N14. It stays although FILENAME is empty,
    // because its template has no coordinate that could be left out.
    EXPECT_EQ(post.ArcCW(1, 0, 0, 0), "N14 G2 \n");
    EXPECT_EQ(post.ArcCCW(1, 0, 0, 0), "");
}

TEST_P(PostExpandTest, ReferencesInTheTemplateOnly)
{
    // A known upper-case name is expanded when it stands alone or with "|@", which prints the
    // value even if unchanged. [x], [X|#] and the unclosed [X|@ stay as text, and [[Y]] keeps its
    // outer brackets. STOCKX is 4 - (-1) = 5.
    Post post = LoadedPost("UNITS = mm\nFORMAT = [X|#|X|1.3]\nFEED_RATE_MOVE = G1\n"
                           "START = [X|@] [X] [X|@]\nSTART = [Q] [x] [X|#] [X|@ [[Y]] [Y|@|] [ZMAX] [STOCKX]\n"
                           "END = [FILENAME] [PATHNAME|@] [TOOLDESC|@] [CUTVIEWERSTOCK] [CUTVIEWERTOOL]\n");
    post.SetExtents(-1, -2, -3, 4, 5, 6);
    EXPECT_EQ(post.Start(), "X0.000 X0.000 X0.000\n[Q] [x] [X|#] [X|@ [Y0.000] [Y|@|] 6.000 5.000\n");
    // [X] in a file name stays as text. The non-ASCII letter, the parentheses, the semicolon and
    // the control characters each become "_", so the line feed cannot put G0 Z-50 on a line of its
    // own.
    post.SetFileName(L"[X] p\u00e4rt (1);\nG0 Z-50\r\t\x7f.nc");
    post.SetPathName(L"/tmp/");
    post.SetStockText("STOCK/BLOCK,1,2,3");
    EXPECT_EQ(post.End(), "[X] p_rt _1___G0 Z-50___.nc /tmp/  STOCK/BLOCK,1,2,3 \n");
}

TEST_P(PostExpandTest, CommentsAndTheTextsTheyCarry)
{
    Post paren = LoadedPost("UNITS = mm\nFEED_RATE_MOVE = G1\nCOMMENT_START = (\nCOMMENT_END = )\n"
                            "TOOLCHANGE = ([TOOLDESC]) ([CUTVIEWERTOOL])\n");
    // The ")" would end the comment early and the line feed would turn G0 Z-5 into a move, so both
    // become "_". Unlike in a file name, [X] is expanded here.
    EXPECT_EQ(paren.Comment("Rough (top); [X]\n G0 Z-5"), "(Rough _top__ X0.000_ G0 Z-5)\n");
    auto tool = MakeTestTool(4, 6.0);
    EXPECT_EQ(paren.ToolChange(*tool), "(" + ToUtf8(tool->GetDescriptionText()) + ") (" +
                                           ToUtf8(tool->GetAPTLine(Dimension::kMM)) + ")\n");

    Post semicolon = LoadedPost("UNITS = mm\nFEED_RATE_MOVE = G1\nCOMMENT_START = #\n");
    // The start mark is replaced inside the text too, and parentheses and ";" go even though this
    // definition does not use them.
    EXPECT_EQ(semicolon.Comment("a#b (c) d;e\tf"), "#a_b _c_ d_e_f\n");

    Post inch = LoadedPost("UNITS = inch\nFEED_RATE_MOVE = G1\nTOOLCHANGE = [CUTVIEWERTOOL]\n");
    EXPECT_EQ(inch.ToolChange(*tool), ToUtf8(tool->GetAPTLine(Dimension::kInch)) + "\n");
}
