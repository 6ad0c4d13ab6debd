/*
 * Feeds definitions to a Post as text or files and checks what the loader accepts, how it words a
 * refusal and what the settings do to the output. ErrorOf takes the definitions that must fail;
 * StartOf and LoadedPost load others, which are judged mostly by the lines the Post writes. The
 * scale tests also give the same format to a PostVar and examine single words. The static Read
 * functions, tested last, pick the description, extension or warnings out of a file without a Post
 * and follow rules of their own.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bv/dimension.h"
#include "bv/fileutil.h"
#include "bv/str.h"
#include "camlib/Post.h"
#include "camlib/PostVar.h"
#include "camlib/Translate.h"
#include "hostile_numbers.h"
#include "post_test_support.h"

namespace {

class PostLoadTest : public PostLocaleTest {};
POST_LOCALES(PostLoadTest);

constexpr const char* kMinimal = "FEED_RATE_MOVE = G1 [X] [Y] [Z]\nUNITS = mm\n";

std::string ErrorOf(const std::string& text)
{
    Post post;
    EXPECT_FALSE(post.LoadFromText(text.c_str())) << text;
    return ToUtf8(post.GetErrorMessage());
}

// What a loaded definition writes for its START block.
std::string StartOf(const std::string& lines)
{
    Post post = LoadedPost(std::string(kMinimal) + lines);
    return post.Start();
}

}  // namespace

TEST_P(PostLoadTest, EveryMessageWithItsLineNumber)
{
    const std::string comments = "; one\n;two\n   ; three\n\t;four\n";
    struct Case {
        std::string text;
        std::string message;
    };
    // The scale limits follow from value times scale, printed with the format's decimals. S at
    // 150000 x 90000000000 is 1.35e16, which has 17 digits where 15 are allowed. X at 10000 x
    // 0.00000001 is 0.0001, which three decimals print as 0. With 0.0000001 the same travel prints
    // as 0.001, but one printed step then stands for a travel of 10000, far coarser than the limit
    // of 1.
    const std::vector<Case> cases = {
        {"START = G90\n", "Post Processor Error: FEED_RATE_MOVE not defined."},
        {"START = G90", "Post Processor Error: FEED_RATE_MOVE not defined."},
        {"FEED_RATE_MOVE = G1 [X]\n", "Post Processor Error: UNITS not defined."},
        {comments + "G0 X0\nthis line is never read\n", "Post Processor Error: Line 5 is invalid."},
        {"FEED_RATE_MOVE = G1\n\n\n\n\n\nG0 X0\nEND", "Post Processor Error: Line 7 is invalid."},
        {comments + "START = \"\"\n", "Post Processor Error in Line 5: Right-Hand Side is Blank"},
        {"START =\n", "Post Processor Error in Line 1: Right-Hand Side is Blank"},
        {comments + "UNITS = cm\n", "Post Processor Error in Line 5: Invalid Unit Type"},
        {comments + "FORMAT = [X|@|X|1.33|1]\n", "Post Processor Error in line 5: Bad Variable Format\n"},
        {comments + "FORMAT = [Q|@|Q|1.3|1]\n", "Post Processor Error in line 5: No Variable Named \"Q\".\n"},
        {"FORMAT = [FILENAME|@|F|1.3|1]\n", "Post Processor Error in line 1: No Variable Named \"FILENAME\".\n"},
        {"FORMAT = [X|@|X|1.3|inf]\n",
         "Post Processor Error in line 1: Bad Variable Format: its scale is no finite number other than 0\n"},
        {"FORMAT = [X|@|X|1.3|1e999]\n",
         "Post Processor Error in line 1: Bad Variable Format: its scale is no finite number other than 0\n"},
        {"FORMAT = [X|@|X|1.3|nan]\n",
         "Post Processor Error in line 1: Bad Variable Format: its scale is no finite number other than 0\n"},
        {comments + "FORMAT = [X|@|X|1.3|1e308]\n",
         "Post Processor Error in line 5: Bad Variable Format: its scale cannot write a travel of 10000 as a number "
         "of at most 15 digits\n"},
        {"FORMAT = [Y|@|Y|1.3|1e300]\n",
         "Post Processor Error in line 1: Bad Variable Format: its scale cannot write a travel of 10000 as a number "
         "of at most 15 digits\n"},
        {comments + "FORMAT = [X|#| X|1.3|0]\n",
         "Post Processor Error in line 5: Bad Variable Format: its scale is no finite number other than 0\n"},
        {"FORMAT = [X|#| X|1.3|mm]\n",
         "Post Processor Error in line 1: Bad Variable Format: its scale is no finite number other than 0\n"},
        {comments + "FORMAT = [S|@|S|1.0|90000000000]\n",
         "Post Processor Error in line 5: Bad Variable Format: its scale cannot write a speed of 150000 as a number "
         "of at most 15 digits\n"},
        {"FORMAT = [X|#| X|1.3|0.00000001]\n",
         "Post Processor Error in line 1: Bad Variable Format: its scale writes a travel of 10000 as 0\n"},
        {"FORMAT = [F|#| F|1.0|9e10]\n",
         "Post Processor Error in line 1: Bad Variable Format: its scale cannot write a feed of 25400 as a number "
         "of at most 15 digits\n"},
        {comments + "LINE_NUM_INCREMENT = -2\n",
         "Post Processor Error in Line 5: LINE_NUM_INCREMENT must be a whole number from 1 to 1000000"},
        {"LINE_NUM_INCREMENT = 0\n",
         "Post Processor Error in Line 1: LINE_NUM_INCREMENT must be a whole number from 1 to 1000000"},
        {"LINE_NUM_INCREMENT = two\n",
         "Post Processor Error in Line 1: LINE_NUM_INCREMENT must be a whole number from 1 to 1000000"},
        {"LINE_NUM_INCREMENT = 1000001\n",
         "Post Processor Error in Line 1: LINE_NUM_INCREMENT must be a whole number from 1 to 1000000"},
        {"LINE_NUM_START = -10\n",
         "Post Processor Error in Line 1: LINE_NUM_START must be a whole number from 0 to 999999999"},
        {"LINE_NUM_START = 99999999999999999999\n",
         "Post Processor Error in Line 1: LINE_NUM_START must be a whole number from 0 to 999999999"},
        {"LINE_NUM_MAXIMUM = -1\n",
         "Post Processor Error in Line 1: LINE_NUM_MAXIMUM must be a whole number from 0 to 2147483647"},
        {"FORMAT = [F|#| F|1.0|-1]\n",
         "Post Processor Error in line 1: Bad Variable Format: its scale writes every feed as a negative number\n"},
        {"FORMAT = [S|@|S|1.0|-1]\n",
         "Post Processor Error in line 1: Bad Variable Format: its scale writes every speed as a negative number\n"},
        {"FORMAT = [X|#| X|1.3|0.0000001]\n",
         "Post Processor Error in line 1: Bad Variable Format: its scale writes a travel in steps coarser than 1\n"},
        {"FORMAT = [S|@|S|1.0|0.001]\n",
         "Post Processor Error in line 1: Bad Variable Format: its scale writes a speed in steps coarser than 100\n"},
        {"FEED_RATE_MOVE = G1\nSTART = " + std::string(Post::kMaxLineLength, 'x') + "\n",
         "Post Processor Error: Line 2 is invalid."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.text), c.message) << c.text.substr(0, 80);

    Post post;
    EXPECT_FALSE(post.Load(L"/nonexistent/folder/x.con"));
    EXPECT_EQ(ToUtf8(post.GetErrorMessage()),
              "Post Processor Error: Couldn't open configuration file \"/nonexistent/folder/x.con\" for read.");
}

// Every hostile text as a scale of each kind of variable: refused naming its
// line, or loaded writing the variable's largest value as a short, finite,
// non-zero word.
TEST_P(PostLoadTest, HostileScalesAreRefusedWithTheirLineOrWriteShortWords)
{
    const struct {
        const char* name;
        double largest;
    } kinds[] = {{"X", 10000}, {"F", 25400}, {"S", 150000}};
    for (const auto& kind : kinds)
        for (const HostileNumber& h : HostileNumbers()) {
            SCOPED_TRACE(std::string(kind.name) + " " + h.label);
            // The name serves as the prefix too, so its length is what gets cut from the word
            // below. The loader and PostVar receive the same string, so the word tested has the
            // format that was accepted.
            const std::string definition = fmt::format("[{0}|@|{0}|1.3|{1}]", kind.name, h.text);
            Post post;
            const bool loaded = post.LoadFromText(
                ("FEED_RATE_MOVE = G1 [X] [F]\nUNITS = mm\n; a comment\nFORMAT = " + definition + "\n").c_str());
            if (!loaded) {
                // Searching backwards from position 0 tests for a prefix; the reason that follows
                // differs with the text. FORMAT is the fourth line, after two settings and a
                // comment.
                EXPECT_EQ(ToUtf8(post.GetErrorMessage()).rfind("Post Processor Error in line 4: Bad Variable Format", 0),
                          0u)
                    << ToUtf8(post.GetErrorMessage());
                continue;
            }
            PostVar v;
            ASSERT_TRUE(v.ReadFormat(definition));
            const std::string word = v.ForceOutput(kind.largest).substr(std::strlen(kind.name));
            // Either letter gives away "inf" or "nan". The next two checks want a digit other than
            // 0, and at most 15 digits without counting sign or point.
            EXPECT_EQ(word.find_first_of("in"), std::string::npos) << word;
            EXPECT_NE(word.find_first_of("123456789"), std::string::npos) << word;
            EXPECT_LE(std::count_if(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }), 15)
                << word;
        }
}

// Whatever scale a variable loads with, its words keep apart two values one
// coarsest step apart, and a feed or a speed is never written negative.
TEST_P(PostLoadTest, LoadedScalesResolveTheirStepsAndKeepFeedsAndSpeedsPositive)
{
    const struct {
        const char* name;
        double step;  // the coarsest change a word must still show
        bool signed_;
    } kinds[] = {{"X", 1.0, true}, {"Z", 1.0, true}, {"F", 100.0, false}, {"S", 100.0, false}};
    const char* const scales[] = {"1", "-1", "25.4", "0.0393701", "0.001", "0.0001", "0.0000001", "0.016667",
                                  "-0.016667", "60", "1000", "39370", "-25400", "0.5", "-0.001", "1e-12"};
    for (const auto& kind : kinds)
        for (const char* format : {"1.0", "1.3", "1.4", "+1.1"})
            for (const char* scale : scales) {
                const std::string definition = fmt::format("[{0}|@|{0}|{1}|{2}]", kind.name, format, scale);
                SCOPED_TRACE(definition);
                Post post;
                // A refused combination is no failure here. X with format 1.0 and scale 0.001 has
                // to be refused, since 0 and 1 would both print as 0; with format 1.3 they print
                // as 0.000 and 0.001 and can be told apart.
                if (!post.LoadFromText(("FEED_RATE_MOVE = G1 [X] [F]\nUNITS = mm\nFORMAT = " + definition + "\n")
                                           .c_str()))
                    continue;
                PostVar v;
                ASSERT_TRUE(v.ReadFormat(definition));
                for (const double at : {0.0, 1.0, 12.345, 5000.0}) {
                    const std::string a = v.ForceOutput(at);
                    const std::string b = v.ForceOutput(at + kind.step);
                    EXPECT_NE(a, b) << at;
                    // For F and S the value behind b is at least 100, so a minus sign in it could
                    // only come from the scale.
                    if (!kind.signed_)
                        EXPECT_EQ(b.find('-'), std::string::npos) << b;
                }
            }
}

TEST_P(PostLoadTest, LineNumbersCountFromTheirSettings)
{
    // Reading stops where the number ends, so "100 ; first line" gives 100, and a plus sign is
    // allowed. A maximum of 0 sets no limit: 100 is already above it, yet the count goes on to
    // 105.
    Post post = LoadedPost(std::string(kMinimal) +
                           "LINE_NUM_START = 100 ; first line\nLINE_NUM_INCREMENT = +5\nLINE_NUM_MAXIMUM = 0\n"
                           "START = [N] G90\nSTART = [N] G21\n");
    EXPECT_EQ(post.Start(), "N100 G90\nN105 G21\n");
}

TEST_P(PostLoadTest, TheFirstErrorEndsTheRead)
{
    Post post;
    // START = B and both required keys stand after the broken line and are not read; if reading
    // went on, Start would write B as well.
    EXPECT_FALSE(post.LoadFromText("START = A\nbroken\nSTART = B\nFEED_RATE_MOVE = G1\nUNITS = mm\n"));
    EXPECT_EQ(post.Start(), "A\n");  // what came before the error stays
}

TEST_P(PostLoadTest, TranslatedMessagesWithBrokenPlaceholdersFallBackToEnglish)
{
    // This translation asks for two arguments where the message has one, so it cannot be formatted
    // and the English text is used instead. Other messages pass through unchanged.
    bv::SetTranslator([](const char* text) {
        const std::string english = text;
        if (english == "Post Processor Error: Line {} is invalid.")
            return std::wstring(L"Zeile {} {} ungültig.");
        return ToWide(english);
    });
    EXPECT_EQ(ErrorOf("oops\n"), "Post Processor Error: Line 1 is invalid.");
    bv::SetTranslator([](const char* text) {
        return std::string(text) == "Post Processor Error: Line {} is invalid." ? std::wstring(L"Zeile {} ungültig.")
                                                                                 : ToWide(text);
    });
    EXPECT_EQ(ErrorOf("oops\n"), "Zeile 1 ungültig.");
    // The translator belongs to no Post and would outlive this test, so it is cleared for the ones
    // that follow. A failing ASSERT placed above would return before reaching this line.
    bv::SetTranslator({});
}

TEST_P(PostLoadTest, TrimmingAndQuotes)
{
    struct Case {
        const char* value;
        const char* start;
    };
    // Blanks, tabs and a carriage return are trimmed first, then a quote is taken off either end,
    // paired or not. Blanks inside the quotes therefore stay, and so does a quote in the middle. A
    // ";" behind the value is part of it, only the first "=" divides key from value, and a
    // backslash followed by n stays two characters.
    const Case cases[] = {
        {"  89\t", "89\n"},      {"\t89 ", "89\n"},         {"89\t ", "89\n"},
        {"89\t \r", "89\n"},     {"  8 9", "8 9\n"},        {" 1", "1\n"},
        {"1 ", "1\n"},           {"\"G90 \"", "G90 \n"},    {"\" G90\"", " G90\n"},
        {"\"G90", "G90\n"},      {"G90\"", "G90\n"},        {"\"a\"b\"", "a\"b\n"},
        {"G90 ; begin", "G90 ; begin\n"}, {"a=b", "a=b\n"}, {"X\\nY", "X\\nY\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartOf(std::string("START =") + c.value + "\n"), c.start) << c.value;
    // No blanks beside "=".
    Post post = LoadedPost("FEED_RATE_MOVE=G1 [X] [Y] [Z]\nUNITS=mm\n");
    EXPECT_EQ(post.Feed(1, 2, 3), "G1 X1.000 Y2.000 Z3.000\n");
    // A machine counted in motor steps per inch.
    Post steps = LoadedPost("FEED_RATE_MOVE = G1 [X]\nUNITS = inch\nFORMAT = [X|@|X|1.0|25400]\n");
    EXPECT_EQ(steps.Feed(0.5, 0, 0), "G1 X12700\n");
}

TEST_P(PostLoadTest, KeysThatCollectReplaceOrSet)
{
    // START and CHANGERPM gather one line for each use, while the arc moves, COMMENT_START and
    // DESCRIPTION keep the last one. Keys are matched by case, so "Start" and "units" are passed
    // over without an error, just like the unknown key. END_OF_LINE = CRLF leaves the line ends of
    // the output at \n.
    Post post = LoadedPost(std::string(kMinimal) +
                           "START = A\nSTART = B\n"
                           "CW_ARC_MOVE = first\nCW_ARC_MOVE = second [X]\nCCW_ARC_MOVE = ccw [X]\n"
                           "CHANGERPM = M3 [S]\nCHANGERPM = G4 P1\n"
                           "COMMENT_START = first\nCOMMENT_START = (\n"
                           "units = inch\nStart = C\nUNKNOWN_KEY = ignored\n"
                           "END_OF_LINE = CRLF\nDESCRIPTION = One\nDESCRIPTION = Two\nFILE_EXTENSION = tap\n");
    EXPECT_EQ(post.Start(), "A\nB\n");
    EXPECT_TRUE(post.SupportsArcs());
    EXPECT_EQ(post.ArcCW(1, 0, 0, 0), "second X1.000\n");
    // The S line comes ahead of the CHANGERPM block, and it is written even where a definition has
    // no such block, as the plain Post below shows.
    EXPECT_EQ(post.ChangeRPM(1200), "S1200\nM3 S1200\nG4 P1\n");
    EXPECT_EQ(post.Comment("hi"), "(hi\n");
    EXPECT_EQ(post.GetUnits(), Dimension::kMM);  // "units" is not "UNITS"
    EXPECT_EQ(post.GetDescription(), "Two");
    EXPECT_EQ(post.GetFileExtension(), "tap");

    Post plain = LoadedPost(kMinimal);
    EXPECT_EQ(plain.ChangeRPM(0), "S0\n");
    EXPECT_EQ(plain.Comment("not written"), "");
    EXPECT_FALSE(plain.SupportsArcs());
    EXPECT_FALSE(plain.IsRotaryEnabled());
}

TEST_P(PostLoadTest, UnitsAndTheRotaryAxis)
{
    const std::pair<const char*, int> units[] = {{"Metric", Dimension::kMM}, {"mm", Dimension::kMM},
                                                 {"MM", Dimension::kMM},     {"Inch", Dimension::kInch},
                                                 {"in", Dimension::kInch}};
    for (const auto& [text, unit] : units)
        EXPECT_EQ(LoadedPost(std::string("FEED_RATE_MOVE = G1\nUNITS = ") + text + "\n").GetUnits(), unit) << text;

    // Mentioning the axis switches it on: a FORMAT for R does, and so does ROTARY_AXIS_SIGNED even
    // when its value is No. A FORMAT of X that prints the letter A does not, because the name
    // before the first bar decides.
    EXPECT_TRUE(LoadedPost(std::string(kMinimal) + "FORMAT = [R|@|A|1.3]\n").IsRotaryEnabled());
    EXPECT_TRUE(LoadedPost(std::string(kMinimal) + "ROTARY_AXIS_SIGNED = No\n").IsRotaryEnabled());
    EXPECT_FALSE(LoadedPost(std::string(kMinimal) + "FORMAT = [X|@|A|1.3]\n").IsRotaryEnabled());
}

TEST_P(PostLoadTest, FormatReplacesTheWholeVariable)
{
    Post post = LoadedPost(std::string(kMinimal) + "FORMAT = [X|#|  X|+2.1|10]\nLINE_NUM_START = 5x\n"
                                                   "LINE_NUM_INCREMENT = 3\nSTART = [N] [N] [X]\n");
    // X is 1 x 10 = 10, printed with a sign and one decimal. The two blanks of its prefix add to
    // the one in the template, and Y and Z keep their default format.
    EXPECT_EQ(post.Feed(1, 2, 3), "G1   X+10.0 Y2.000 Z3.000\n");
    // LINE_NUM_START = 5x is read as 5. Unlike a feed line, a START line is kept when its only
    // coordinate prints nothing.
    EXPECT_EQ(post.Start(), "N5 N8 \n");  // X was handed out already
    EXPECT_TRUE(post.HasVariable("SZ"));
    EXPECT_FALSE(post.HasVariable("Q"));
    EXPECT_FALSE(post.HasVariable("FILENAME"));
    double value = -1;
    // The value comes back unscaled, as the 1 given to Feed and not the 10.0 that was written.
    EXPECT_TRUE(post.GetVariableValue("X", value));
    EXPECT_EQ(value, 1.0);
    EXPECT_FALSE(post.GetVariableValue("Q", value));
}

TEST_P(PostLoadTest, FilesWithWindowsLineEndsLoadTheSame)
{
    TempDir dir;
    std::string text;
    ASSERT_TRUE(ReadFileToString(DataFile("generic_mm.con"), text));
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::wstring crlfPath = ToWide(dir.Write("crlf.con", crlf));

    Post lf, windows;
    ASSERT_TRUE(lf.Load(DataFile("generic_mm.con"))) << ToUtf8(lf.GetErrorMessage());
    ASSERT_TRUE(windows.Load(crlfPath)) << ToUtf8(windows.GetErrorMessage());
    for (Post* p : {&lf, &windows}) {
        p->SetFileName(L"part.nc");
        p->SetFeedRate(500);
    }
    EXPECT_EQ(windows.Start(), lf.Start());
    EXPECT_EQ(windows.Feed(1, 2, 3), lf.Feed(1, 2, 3));
    EXPECT_EQ(windows.Comment("x"), lf.Comment("x"));
    EXPECT_EQ(windows.End(), lf.End());
    // Comparing the two posts with each other would also pass if both were wrong alike; the fixed
    // text rules that out.
    EXPECT_EQ(lf.End(), "M5\nM30\n");

    std::string value;
    EXPECT_TRUE(Post::ReadDescription(crlfPath, value));
    EXPECT_EQ(value, "Generic mm");
    EXPECT_TRUE(Post::ReadFileExtension(crlfPath, value));
    EXPECT_EQ(value, "nc");
    // Each warning ends in a line feed, and the carriage returns of the file do not come through.
    EXPECT_EQ(Post::ReadWarnings(crlfPath), "Check the work offset before running.\nCoolant is not switched.\n");
}

TEST_P(PostLoadTest, HeaderScans)
{
    const std::wstring unquoted = DataFile("description_unquoted.con");
    Post post;
    ASSERT_TRUE(post.Load(unquoted)) << ToUtf8(post.GetErrorMessage());
    EXPECT_EQ(post.GetDescription(), "Unquoted machine");
    // The old content shows that a failed scan clears its result. The scan wants the description
    // in quotes, which Load does not: the same file has just loaded as "Unquoted machine".
    std::string value = "stale";
    EXPECT_FALSE(Post::ReadDescription(unquoted, value));
    EXPECT_EQ(value, "");
    // The first extension holds a "-", which the scan does not admit.
    EXPECT_TRUE(Post::ReadFileExtension(unquoted, value));
    EXPECT_EQ(value, "tap");
    EXPECT_EQ(Post::ReadWarnings(unquoted), "");
    EXPECT_FALSE(Post::ReadDescription(L"/nonexistent.con", value));
    EXPECT_EQ(Post::ReadWarnings(L"/nonexistent.con"), "");

    TempDir dir;
    const std::wstring scanned = ToWide(dir.Write(
        "scan.con", "  DESCRIPTION =  \"  Spaced  \" trailing text\nDESCRIPTION = \"Second\"\n"
                    "FILE_EXTENSION=\"a_1\"\nWARNING = \"\"\nWARNING=\"b\"\n" +
                        std::string(Post::kMaxLineLength + 10, 'W') + "\nWARNING = \"c\"\n"));
    // The scan takes the first DESCRIPTION, where a load keeps the last. It also trims the blanks
    // inside the quotes and ignores the text behind them.
    EXPECT_TRUE(Post::ReadDescription(scanned, value));
    EXPECT_EQ(value, "Spaced");
    EXPECT_TRUE(Post::ReadFileExtension(scanned, value));
    EXPECT_EQ(value, "a_1");
    // The empty warning still adds its line feed, hence the leading one. The row of W is longer
    // than kMaxLineLength, which would end a load, but the scan passes over it and still finds
    // "c".
    EXPECT_EQ(Post::ReadWarnings(scanned), "\nb\nc\n");
}
