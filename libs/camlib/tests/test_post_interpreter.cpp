// Every definition we ship writes G-code that LinuxCNC's interpreter accepts and
// reads as the path the sink was given, whatever the file name, the comments or
// the locale.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <locale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bv/Matrix.h"
#include "bv/progress.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/PostOutput.h"
#include "camlib/Stock.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "post_test_support.h"
#include "rs274_run.h"
#include "test_ops.h"
#include "file_bytes.h"

namespace {

// One program with every kind of event; returns the positions it visits, in millimetres.
std::vector<Point> WriteProgram(CPostOutput& out)
{
    std::vector<Point> visited;
    Point at(0, 0, 0);
    auto go = [&](const Point& p) {
        at = p;
        visited.push_back(p);
    };
    const double safe = 10.0;
    auto tool1 = MakeTestTool(1, 6.0);
    tool1->SetRPM(12000);
    auto tool2 = MakeTestTool(2, 3.0);
    tool2->SetRPM(9000);

    out.SetInputUnits(Dimension::kMM);
    out.SetHome(Point(0, 0, safe));
    out.SetRetractHeight(safe);
    out.SetFeedrate(800);
    out.SetPlungeRate(250);
    out.SetExtents(Point(0, 0, -10), Point(60, 50, 0));
    out.SetStock(CoordFrame(), std::make_shared<CRectStock>(BoundingBox(Point(0, 0, -10), Point(60, 50, 0))));
    out.Start();
    out.ToolChange(tool1);
    out.Retract();
    go(Point(0, 0, safe));
    out.Comment("Pocket (rough); \x01 [X] \n G0 Z-50 %");
    out.Rapid(Point(5, 5, 3));
    go(Point(5, 5, 3));
    out.Plunge(-1);
    go(Point(5, 5, -1));
    out.Linear(Point(25, 5, -1));
    go(Point(25, 5, -1));
    out.ArcXY(Point(25, 15, -1), Point(25, 5, -1), Point(35, 15, -1), true);
    go(Point(35, 15, -1));
    out.Linear(Point(35, 25, -1));
    go(Point(35, 25, -1));
    out.ArcXY(Point(45, 25, -1), Point(35, 25, -1), Point(45, 35, -1), false);
    go(Point(45, 35, -1));
    out.Retract();
    go(Point(45, 35, safe));
    out.SetSpindleSpeed(15000);

    out.ToolChange(tool2);
    out.SetFeedrate(500);
    out.SetPlungeRate(200);
    out.Comment("Finish\r\n(M2)");
    out.RapidXY(Point(10, 10, 99));
    go(Point(10, 10, safe));
    out.RapidZ(2);
    go(Point(10, 10, 2));
    out.Plunge(-2);
    go(Point(10, 10, -2));
    out.Linear(Point(10, 30, -2));
    go(Point(10, 30, -2));
    out.Linear(Point(10, 30, -2));
    out.Linear(Point(30, 30, -2.5));
    go(Point(30, 30, -2.5));
    out.Drill(-3);
    go(Point(30, 30, -3));
    out.Retract();
    go(Point(30, 30, safe));
    out.Rapid(Point(0, 0, safe));
    go(Point(0, 0, safe));
    out.SetSpindleSpeed(0);
    return visited;
}

// Writes the program through a definition into a file; the positions it visits
// come back in the definition's unit.
std::vector<Point> WriteFile(const std::filesystem::path& definition, const std::string& path)
{
    CPostOutput out(Dimension::FromMM(0.01));
    EXPECT_TRUE(out.Load(definition.wstring())) << ToUtf8(out.GetErrorMessage());
    EXPECT_TRUE(out.Open(ToWide(path)));
    std::vector<Point> visited = WriteProgram(out);
    EXPECT_TRUE(out.Close());
    Post post;
    post.Load(definition.wstring());
    for (Point& p : visited)
        p = p * Dimension::Convert(1.0, Dimension::kMM, post.GetUnits());
    return visited;
}

std::vector<Point> WithoutRepeats(const std::vector<Point>& points, double tolerance)
{
    std::vector<Point> kept;
    for (const Point& p : points)
        if (kept.empty() || std::fabs(p.x - kept.back().x) > tolerance || std::fabs(p.y - kept.back().y) > tolerance ||
            std::fabs(p.z - kept.back().z) > tolerance)
            kept.push_back(p);
    return kept;
}

// Centre and turn (1 counter-clockwise, -1 clockwise) of each ARC_FEED call.
std::vector<std::pair<Point, int>> Arcs(const std::string& canon)
{
    std::vector<std::pair<Point, int>> arcs;
    std::istringstream in(canon);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("ARC_FEED(");
        if (at == std::string::npos)
            continue;
        std::string args = line.substr(at + 9);
        std::replace(args.begin(), args.end(), ',', ' ');
        std::istringstream numbers(args);
        numbers.imbue(std::locale::classic());
        double endX, endY, centreX, centreY, turn;
        if (numbers >> endX >> endY >> centreX >> centreY >> turn)
            arcs.push_back({Point(centreX, centreY, 0), turn > 0 ? 1 : -1});
    }
    return arcs;
}

std::string MotionLines(const std::string& canon)
{
    std::istringstream in(canon);
    std::string motion;
    for (std::string line; std::getline(in, line);)
        for (const char* call : {"STRAIGHT_TRAVERSE(", "STRAIGHT_FEED(", "ARC_FEED("})
            if (const auto at = line.find(call); at != std::string::npos)
                motion += line.substr(at) + "\n";
    return motion;
}

}  // namespace

TEST(PostInterpreter, EveryShippedDefinitionWritesWhatTheInterpreterReads)
{
    const std::vector<cltest::Rs274Tool> tools = {{1, 6.0}, {2, 3.0}};
    const auto definitions = ShippedDefinitions();
    ASSERT_GE(definitions.size(), 4u);
    TempDir dir;
    for (const auto& definition : definitions) {
        SCOPED_TRACE(definition.filename().string());
        const std::string plain = dir / "plain.ngc";
        const std::vector<Point> expected = WriteFile(definition, plain);
        const std::string program = ReadAll(plain);
        const cltest::Rs274Result run = cltest::RunRs274(program, tools);
        ASSERT_TRUE(run.accepted) << run.Describe() << "\n" << program;

        Post post;
        post.Load(definition.wstring());
        const double tolerance = post.GetUnits() == Dimension::kMM ? 6e-4 : 1.1e-4;
        // Repeated positions (a rapid line whose words were all left out) count once.
        std::string why;
        EXPECT_TRUE(cltest::SameMoveEnds(WithoutRepeats(expected, tolerance), WithoutRepeats(run.ends, tolerance),
                                         tolerance, &why))
            << why << "\n" << run.canon;
        // The two arcs of the program: about (25, 15) counter-clockwise, about (45, 25) clockwise.
        const double toUnit = Dimension::Convert(1.0, Dimension::kMM, post.GetUnits());
        const auto arcs = Arcs(run.canon);
        ASSERT_EQ(arcs.size(), 2u);
        EXPECT_NEAR(arcs[0].first.x, 25 * toUnit, tolerance);
        EXPECT_NEAR(arcs[0].first.y, 15 * toUnit, tolerance);
        EXPECT_EQ(arcs[0].second, 1);
        EXPECT_NEAR(arcs[1].first.x, 45 * toUnit, tolerance);
        EXPECT_NEAR(arcs[1].first.y, 25 * toUnit, tolerance);
        EXPECT_EQ(arcs[1].second, -1);

        // A file name made to break out of its comment changes no motion.
        const std::string hostile = dir / "a)\nG0 Z-50\n(b;.nc";
        WriteFile(definition, hostile);
        const cltest::Rs274Result hostileRun = cltest::RunRs274(ReadAll(hostile), tools);
        ASSERT_TRUE(hostileRun.accepted) << hostileRun.Describe() << "\n" << ReadAll(hostile);
        EXPECT_EQ(MotionLines(hostileRun.canon), MotionLines(run.canon));
        std::filesystem::remove(hostile);

        // Byte for byte the same file under a comma-decimal locale.
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            const std::string german = dir / "plain.ngc";
            WriteFile(definition, german);
            std::setlocale(LC_ALL, saved.c_str());
            EXPECT_EQ(ReadAll(german), program);
        }
    }
}

TEST(PostInterpreter, ShippedDefinitionsDescribeThemselves)
{
    for (const auto& definition : ShippedDefinitions()) {
        std::string description, extension;
        EXPECT_TRUE(Post::ReadDescription(definition.wstring(), description)) << definition;
        EXPECT_TRUE(Post::ReadFileExtension(definition.wstring(), extension)) << definition;
        Post post;
        EXPECT_TRUE(post.Load(definition.wstring())) << ToUtf8(post.GetErrorMessage());
        EXPECT_EQ(post.GetDescription(), description);
        EXPECT_TRUE(post.SupportsArcs());
    }
}

namespace {

// The value of every F word of the program (an F followed by a number).
std::vector<double> FeedWords(const std::string& program)
{
    std::vector<double> rates;
    for (std::size_t at = program.find('F'); at != std::string::npos; at = program.find('F', at + 1)) {
        const char next = at + 1 < program.size() ? program[at + 1] : ' ';
        if (!std::isdigit(static_cast<unsigned char>(next)) && next != '.' && next != '-')
            continue;
        std::istringstream number(program.substr(at + 1, 32));
        number.imbue(std::locale::classic());
        double rate = 0;
        if (number >> rate)
            rates.push_back(rate);
    }
    return rates;
}

// One setup of the operation over a 60 x 40 stock, its moves generated.
std::string ProgramOf(const std::shared_ptr<CMachineOp2D>& op, const std::filesystem::path& definition)
{
    const BoundingBox box(Point(0, 0, -10), Point(60, 40, 0));
    EXPECT_TRUE(op->Generate(box, Point(0, 0, 0), bv::progress::Create()));
    auto setup = MakeC3AxisSetup(L"Top Setup");
    setup->SetStock(MakeRectStock(box.min, box.max));
    setup->AddOp(op);
    CPostOutput out(Dimension::FromMM(0.01));
    EXPECT_TRUE(out.Load(definition.wstring())) << ToUtf8(out.GetErrorMessage());
    out.OpenMemory();
    out.SetHome(Point(0, 0, 10));
    EXPECT_TRUE(setup->WriteToolpaths(&out, 10.0, true, false, bv::progress::Create().get()));
    EXPECT_TRUE(out.Close());
    return out.GetWrittenText();
}

}  // namespace

// Facing and stock-edge preparation take a plunge rate of 0, which plunges at
// the feedrate; and a feed slower than a definition's F format can print is
// written as the least feed it prints. No controller is handed a feed of zero.
TEST(PostInterpreter, NoShippedDefinitionWritesAFeedOfZero)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<CMachineOp2D>()> make;
        double feed, plunge;
    };
    const auto facing = [] { return std::make_shared<bvOpFace>(); };
    const auto edges = [] { return std::make_shared<bvOpStockEdgePrep>(); };
    const Case cases[] = {
        {"facing, plunge 0", facing, 1000, 0},
        {"stock edge, plunge 0", edges, 1000, 0},
        // 1 mm/min is 0.04 in/min, which the inch definitions print with one decimal.
        {"facing at 1 mm/min", facing, 1, 1},
    };
    const auto definitions = ShippedDefinitions();
    ASSERT_GE(definitions.size(), 4u);
    for (const Case& c : cases)
        for (const auto& definition : definitions) {
            SCOPED_TRACE(std::string(c.name) + ", " + definition.filename().string());
            const std::shared_ptr<CMachineOp2D> op = c.make();
            op->SetTool(MakeTestTool(1, 6.0));
            op->SetFeedrate(c.feed);
            op->SetPlungeRate(c.plunge);
            const std::string program = ProgramOf(op, definition);
            const cltest::Rs274Result run = cltest::RunRs274(program, {{1, 6.0}});
            ASSERT_TRUE(run.accepted) << run.Describe() << "\n" << program;
            Post post;
            post.Load(definition.wstring());
            const double toUnit = Dimension::Convert(1.0, Dimension::kMM, post.GetUnits());
            const std::vector<double> rates = FeedWords(program);
            ASSERT_FALSE(rates.empty()) << program;
            for (const double rate : rates) {
                EXPECT_GT(rate, 0.0) << program;
                // Every plunge at the feedrate: one rate throughout, as close
                // to it as the definition prints.
                EXPECT_NEAR(rate, c.feed * toUnit, post.GetUnits() == Dimension::kMM ? 0.5 : 0.1) << program;
            }
        }
}
