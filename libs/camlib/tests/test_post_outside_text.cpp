// Text from outside the definition (the file's name and folder, comments such
// as operation names, tool and stock texts) reaches no controller as a command
// and makes no line longer than a controller takes in: through every definition
// we ship, and one that inserts every text it can, hostile names leave no byte
// GRBL acts on wherever it stands, no line over 120 bytes, no comment LinuxCNC
// acts on, and the same motion as a plain name.

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "bv/Matrix.h"
#include "bv/str.h"
#include "camlib/PostOutput.h"
#include "camlib/Stock.h"
#include "file_bytes.h"
#include "post_test_support.h"
#include "rs274_run.h"
#include "temp_dir.h"
#include "test_ops.h"

namespace {

class PostOutsideTextTest : public PostLocaleTest {};
POST_LOCALES(PostOutsideTextTest);

// GRBL 1.1 takes these out of the stream wherever they stand: feed hold,
// cycle start, status report, soft reset, and the extended set above 127.
bool ActedOnAnywhere(unsigned char c) { return c == '!' || c == '~' || c == '?' || c == 0x18 || c >= 0x80; }

// Its receive buffer holds 128 bytes; the longest line we allow leaves room for a CR LF.
constexpr std::size_t kLongestGcodeLine = 120;

// A definition that inserts every outside text there is, beside words of its own.
const char* const kEveryText =
    "DESCRIPTION = \"every text\"\nUNITS = mm\nCOMMENT_START = (\nCOMMENT_END = )\n"
    "START = G21 G90 ([FILENAME]) ([PATHNAME|@]) G17\nSTART = ([CUTVIEWERSTOCK])\n"
    "TOOLCHANGE = [T] M6 ([TOOLDESC]) ([CUTVIEWERTOOL]) ([FILENAME]) [S]\n"
    "FEED_RATE_MOVE = G1 [X] [Y] [Z] [F]\nRAPID_RATE_MOVE = G0 [X] [Y] [Z]\n"
    "CW_ARC_MOVE = G2 [X] [Y] [I] [J] [F]\nCCW_ARC_MOVE = G3 [X] [Y] [I] [J] [F]\nEND = M5\nEND = M2\n";

// Every line of the text, its line end taken off (a carriage return too).
std::vector<std::string> ProgramLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void WriteHostileProgram(CPostOutput& out, const std::string& comment)
{
    auto tool = MakeTestTool(1, 6.0);
    tool->SetRPM(12000);
    out.SetInputUnits(Dimension::kMM);
    out.SetHome(Point(0, 0, 10));
    out.SetRetractHeight(10);
    out.SetFeedrate(800);
    out.SetPlungeRate(250);
    out.SetExtents(Point(0, 0, -10), Point(60, 50, 0));
    out.SetStock(CoordFrame(), std::make_shared<CRectStock>(BoundingBox(Point(0, 0, -10), Point(60, 50, 0))));
    out.Start();
    out.ToolChange(tool);
    out.Retract();
    out.Comment(comment);
    out.Rapid(Point(5, 5, 3));
    out.Plunge(-1);
    out.Linear(Point(25, 5, -1));
    out.ArcXY(Point(25, 15, -1), Point(25, 5, -1), Point(35, 15, -1), true);
    out.Comment(comment + comment);
    out.Linear(Point(35, 25, -1));
    out.Retract();
    out.SetSpindleSpeed(0);
}

// The program written to a file of that name in the folder.
std::string WrittenHostile(const std::string& definition, const std::filesystem::path& folder, const std::string& name,
                    const std::string& comment, bool crlf)
{
    CPostOutput out(Dimension::FromMM(0.01));
    const bool loaded = definition.rfind("DESCRIPTION", 0) == 0 ? out.LoadFromText(definition.c_str())
                                                                 : out.Load(ToWide(definition));
    EXPECT_TRUE(loaded) << ToUtf8(out.GetErrorMessage());
    out.SetCrLfLineEnds(crlf);
    const std::filesystem::path path = folder / name;
    EXPECT_TRUE(out.Open(ToWide(path.string())));
    WriteHostileProgram(out, comment);
    EXPECT_TRUE(out.Close());
    const std::string text = ReadAll(path.string());
    std::filesystem::remove(path);
    return text;
}

std::string MotionAndMessages(const std::string& canon, std::string& acted)
{
    std::istringstream in(canon);
    std::string motion;
    for (std::string line; std::getline(in, line);) {
        for (const char* call : {"STRAIGHT_TRAVERSE(", "STRAIGHT_FEED(", "ARC_FEED("})
            if (const auto at = line.find(call); at != std::string::npos)
                motion += line.substr(at) + "\n";
        for (const char* call : {"MESSAGE(", "LOG", "PROBE", "PYTHON"})
            if (line.find(call) != std::string::npos)
                acted += line + "\n";
    }
    return motion;
}

}  // namespace

TEST_P(PostOutsideTextTest, HostileNamesReachNoControllerAsCommands)
{
    std::vector<std::string> definitions;
    for (const auto& path : ShippedDefinitions())
        definitions.push_back(path.string());
    ASSERT_GE(definitions.size(), 4u);
    definitions.push_back(kEveryText);

    const std::string longName = std::string(193, 'n') + ".ngc";  // 197 bytes, most a folder takes
    const std::string wordyName = std::string(60, 'a') + "! " + std::string(60, 'b') + "?.nc";
    struct Hostile {
        const char* why;
        std::string name, comment;
    };
    const Hostile cases[] = {
        {"realtime bytes", "urgent! part ~1 ok?.nc", "Pocket! feed ~hold? now"},
        {"long", longName, std::string(400, 'c')},
        {"long with realtime bytes", wordyName, wordyName + wordyName},
        {"control bytes", "a\x18" "b\x01" "c\x7f" "d\x1b.nc", "op\x18 \x01 \x13 \x11 end"},
        {"non-ASCII", "Fr\xc3\xa4s \xc4\x85 \xc4\x90 \xc2\x85 \xc2\xa0.nc", "Tasche \xc4\x85\xc4\x90 \xe2\x82\xac"},
        {"LinuxCNC's message", "MSG,hello.nc", "msg,operation"},
        {"LinuxCNC's debug", " debug,#5220.nc", "  DEBUG,#<_x>"},
        {"LinuxCNC's log", "LOGOPEN,evil.nc", "logappend,evil.txt"},
        {"LinuxCNC's probe file", "PROBEOPEN evil.nc", "probeclose"},
        {"LinuxCNC's print and abort", "print,hi.nc", "abort,stop"},
        {"breaking out", "a)\nG0 Z-50\n(b;.nc", "x) G0 Z-50 (y; M2"},
    };
    const std::vector<cltest::Rs274Tool> tools = {{1, 6.0}};
    TempDir dir;
    for (const std::string& definition : definitions) {
        const bool shipped = definition.rfind("DESCRIPTION", 0) != 0;
        SCOPED_TRACE(shipped ? std::filesystem::path(definition).filename().string() : "every text");
        const std::string plain = WrittenHostile(definition, dir.path(), "part.nc", "Pocket", false);
        const cltest::Rs274Result plainRun = cltest::RunRs274(plain, tools);
        ASSERT_TRUE(plainRun.accepted) << plainRun.Describe() << "\n" << plain;
        std::string plainActed;
        const std::string plainMotion = MotionAndMessages(plainRun.canon, plainActed);
        EXPECT_EQ(plainActed, "");

        for (const Hostile& h : cases)
            for (const bool crlf : {false, true}) {
                SCOPED_TRACE(std::string(h.why) + (crlf ? ", CR LF" : ""));
                const std::string program = WrittenHostile(definition, dir.path(), h.name, h.comment, crlf);
                ASSERT_FALSE(program.empty());
                for (const std::string& line : ProgramLines(program)) {
                    EXPECT_LE(line.size(), kLongestGcodeLine) << line;
                    for (const char c : line)
                        EXPECT_FALSE(ActedOnAnywhere(static_cast<unsigned char>(c)))
                            << "byte " << int(static_cast<unsigned char>(c)) << " in " << line;
                    // Every comment that opens closes on its line, and the
                    // definition's own words around it stay.
                    EXPECT_EQ(std::count(line.begin(), line.end(), '('), std::count(line.begin(), line.end(), ')'))
                        << line;
                }
                if (!shipped) {
                    const std::string first = ProgramLines(program).front();
                    EXPECT_EQ(first.rfind("G21 G90 (", 0), 0u) << first;
                    EXPECT_EQ(first.substr(first.size() - 5), ") G17") << first;
                }
                if (crlf)
                    continue;
                // Under a comma-decimal locale the same bytes as under "C",
                // which the interpreter reads.
                if (std::string(GetParam()) != "C") {
                    const std::string saved = std::setlocale(LC_ALL, nullptr);
                    const std::locale savedGlobal = std::locale::global(std::locale::classic());
                    std::setlocale(LC_ALL, "C");
                    const std::string plainLocale = WrittenHostile(definition, dir.path(), h.name, h.comment, crlf);
                    std::locale::global(savedGlobal);
                    std::setlocale(LC_ALL, saved.c_str());
                    EXPECT_EQ(program, plainLocale);
                    continue;
                }
                const cltest::Rs274Result run = cltest::RunRs274(program, tools);
                ASSERT_TRUE(run.accepted) << run.Describe() << "\n" << program;
                std::string acted;
                EXPECT_EQ(MotionAndMessages(run.canon, acted), plainMotion);
                EXPECT_EQ(acted, "") << program;
            }
    }
}

// A long name is cut, never the words of the line: with two names in one line
// each keeps about half of the room the line has left.
TEST_P(PostOutsideTextTest, ALongLineLosesTheEndsOfItsLongestTexts)
{
    Post post = LoadedPost("UNITS = mm\nFEED_RATE_MOVE = G1 [X]\nSTART = G0 X1 ([FILENAME]) ([PATHNAME]) Y2\n"
                           "COMMENT_START = (\nCOMMENT_END = )\n");
    post.SetFileName(std::wstring(150, L'f'));
    post.SetPathName(L"/p/" + std::wstring(150, L'p'));
    const std::string start = post.Start();
    ASSERT_EQ(start.back(), '\n');
    ASSERT_EQ(start.size() - 1, 120u) << start;
    EXPECT_EQ(start.rfind("G0 X1 (", 0), 0u) << start;
    EXPECT_EQ(start.substr(start.size() - 5), ") Y2\n") << start;
    const std::size_t files = std::count(start.begin(), start.end(), 'f');
    const std::size_t folder = std::count(start.begin(), start.end(), 'p') + 1;  // the "/p/"
    EXPECT_LE(std::max(files, folder) - std::min(files, folder), 1u) << start;

    // A name that fits is kept whole, and so is a short comment.
    post.SetFileName(L"part.nc");
    post.SetPathName(L"/p/");
    EXPECT_EQ(post.Start(), "G0 X1 (part.nc) (/p/) Y2\n");
    EXPECT_EQ(post.Comment(std::string(200, 'c')), "(" + std::string(118, 'c') + ")\n");
    // Names in a comment's text are expanded, and what they give is the
    // comment's text, cut like it.
    std::string names;
    for (int k = 0; k < 40; ++k)
        names += "[X][FILENAME]";
    const std::string comment = post.Comment(names);
    EXPECT_EQ(comment.size() - 1, 120u) << comment;
    EXPECT_EQ(comment.rfind("(X0.000part.ncX0.000", 0), 0u) << comment;
    EXPECT_EQ(comment.substr(comment.size() - 2), ")\n") << comment;
}

// The definition's own templates go to the controller as they stand: one that
// holds a byte a controller acts on wherever it stands is refused, naming its
// line; such a byte in its description or a comment line harms nothing.
TEST_P(PostOutsideTextTest, ADefinitionWhoseTemplatesHoldRealtimeBytesIsRefused)
{
    const std::string base = "UNITS = mm\nFEED_RATE_MOVE = G1 [X]\n";
    const std::pair<std::string, std::string> refused[] = {
        {"START = (Check the tool!)\n", "START"},
        {"COMMENT_START = ~\n", "COMMENT_START"},
        {"TOOLCHANGE = M0 (ready?)\n", "TOOLCHANGE"},
        {"END = M2\x18\n", "END"},
        {"CW_ARC_MOVE = G2 [X] (\xc4\x85)\n", "CW_ARC_MOVE"},
        {"RAPID_RATE_MOVE = G0 [X] \xc2\x85\n", "RAPID_RATE_MOVE"},
    };
    for (const auto& [line, key] : refused) {
        Post post;
        EXPECT_FALSE(post.LoadFromText((base + line).c_str())) << line;
        EXPECT_NE(ToUtf8(post.GetErrorMessage()).find("Line 3: " + key + " holds a character"), std::string::npos)
            << ToUtf8(post.GetErrorMessage());
    }
    LoadedPost(base + "DESCRIPTION = \"Mill! (fr\xc3\xa4s)\"\n; what? it stops!\nSTART = G21\n");
}

// Nor may its own text and numbers make a line longer than a controller takes
// in; the texts it inserts do not count, as they are cut to fit.
TEST_P(PostOutsideTextTest, ADefinitionThatCanWriteTooLongALineIsRefused)
{
    const std::string base = "UNITS = mm\nFEED_RATE_MOVE = G1 [X] [Y] [Z] [F]\n";
    const std::pair<std::string, std::string> refused[] = {
        {"START = (" + std::string(120, 's') + ")\n", "Line 3: START can write a line of 122 bytes"},
        {"FORMAT = [X|@|X" + std::string(100, 'x') + "|1.3]\n", "Line 2: FEED_RATE_MOVE can write a line of"},
        {"COMMENT_START = (" + std::string(120, 'c') + "\n", "Line 3: COMMENT_START can write a line of 121"},
        {"CW_ARC_MOVE = N[N] G2 [X] [Y] [Z] [I] [J] [F] [S] [T] [XMIN] [YMIN]\n",
         "Line 3: CW_ARC_MOVE can write a line of"},
    };
    for (const auto& [line, message] : refused) {
        Post post;
        EXPECT_FALSE(post.LoadFromText((base + line).c_str())) << line;
        EXPECT_NE(ToUtf8(post.GetErrorMessage()).find(message), std::string::npos) << ToUtf8(post.GetErrorMessage());
    }
    // An arc line replaced by a short one, and names however long, load.
    LoadedPost(base + "CW_ARC_MOVE = (" + std::string(120, 'a') + ")\nCW_ARC_MOVE = G2 [X] [Y] [I] [J]\n"
                      "START = ([FILENAME]) ([PATHNAME]) ([TOOLDESC]) ([CUTVIEWERTOOL]) ([CUTVIEWERSTOCK])\n");
}
