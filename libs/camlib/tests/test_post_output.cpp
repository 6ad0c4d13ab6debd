/*
 * Checks the G-code that CPostOutput writes from a post definition, comparing whole texts so that
 * a changed digit, blank or line end fails. The early tests keep the output in memory through
 * MemorySink; the later ones write to a temporary folder and read the file back. The order of
 * calls is the same throughout: load a definition, open, set the state, make the moves, then
 * Close, which adds the END lines and puts the finished file in place. FailingSink swaps in a file
 * layer that runs out of room, to show that a broken write leaves the old program alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bv/Matrix.h"
#include "bv/fileutil.h"
#include "bv/progress.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/PostOutput.h"
#include "camlib/Stock.h"
#include "post_test_support.h"
#include "test_ops.h"
#include "file_bytes.h"
#include "temp_dir.h"

namespace {

// Each TEST_P body runs once per locale parameter, so the expected strings, with their decimal
// points, must hold under every one of them.
class PostOutputTest : public PostLocaleTest {};
POST_LOCALES(PostOutputTest);

// Holds no FORMAT line and no retract, plunge or drill template. Coordinates therefore print with
// three decimals and are repeated even when unchanged, and tests append the lines they need.
const std::string kMetric = "UNITS = mm\nFEED_RATE_MOVE = G1 [X] [Y] [Z] [F]\nRAPID_RATE_MOVE = G0 [X] [Y] [Z]\n"
                            "CW_ARC_MOVE = G2 [X] [Y] [I] [J]\nCCW_ARC_MOVE = G3 [X] [Y] [I] [J]\n";

// A sink in memory mode with a definition from text.
struct MemorySink {
    CPostOutput out{Dimension::FromMM(0.01)};
    explicit MemorySink(const std::string& definition)
    {
        // EXPECT rather than ASSERT, because a gtest ASSERT returns from the function and cannot
        // be used in a constructor. After a failed load the test goes on and reports its text
        // mismatches too.
        EXPECT_TRUE(out.LoadFromText(definition.c_str())) << ToUtf8(out.GetErrorMessage());
        out.OpenMemory();
    }
    std::string Text() const { return out.GetWrittenText(); }
};

// Output has bare line feeds unless SetCrLfLineEnds is on, so a golden file stored with CR LF must
// lose its carriage returns before the comparison.
std::string WithoutCarriageReturns(std::string text)
{
    std::erase(text, '\r');
    return text;
}

// A file layer whose writes fail once some bytes have gone through.
class FailingFile : public bv::ReplacingFile {
public:
    // Bytes that may still pass. With 40, a write of 30 leaves 10 and a following write of 20 is
    // refused whole.
    std::size_t budget = 40;
    bool Write(const void* data, std::size_t size) override
    {
        // Tested before the subtraction, since budget is unsigned and would wrap round to a huge
        // allowance.
        if (size > budget) {
            MarkFailed();
            return false;
        }
        budget -= size;
        return ReplacingFile::Write(data, size);
    }
};

class FailingSink : public CPostOutput {
public:
    FailingSink() : CPostOutput(Dimension::FromMM(0.01)) {}

protected:
    // CPostOutput gets its file from this virtual, so overriding it is enough to run the real
    // writing code over the failing layer.
    std::unique_ptr<bv::ReplacingFile> CreateFile() override { return std::make_unique<FailingFile>(); }
};

// A setup of two operations with different tools, each a comment and a few moves.
std::shared_ptr<C3AxisSetup> TwoOperationSetup()
{
    auto setup = MakeC3AxisSetup(L"Top Setup");
    // Tool and speed both differ between the rows, so the second operation needs a tool change of
    // its own; ToolChange skips a repeat of the same tool and speed.
    const struct {
        int tool;
        int rpm;
        double feed, plunge;
        const char* comment;
    } ops[] = {{1, 12000, 1000, 300, "Roughing"}, {2, 18000, 600, 200, "Finishing"}};
    for (const auto& o : ops) {
        auto op = std::make_shared<TestOp3D>();
        op->SetTool(MakeTestTool(o.tool, 6.0));
        op->SetRPM(o.rpm);
        op->SetFeedrate(Dimension::FromMM(o.feed));
        op->SetPlungeRate(Dimension::FromMM(o.plunge));
        op->comment = o.comment;
        // The moves join up: the line ends at (11, 2), where the arc starts, and both arc ends lie
        // 10 mm from its centre (1, 2).
        op->moves = {std::make_shared<CRapidMove>(Pointf(1, 2, 5)), std::make_shared<CPlungeMove>(-1.0),
                     MakeMultiLinearMove(Pointf(11, 2, -1)),
                     MakeArcMoveXY(Pointf(11, 2, -1), Pointf(1, 12, -1), Pointf(1, 2, -1), true),
                     std::make_shared<CRetractMove>()};
        setup->AddOp(op);
    }
    return setup;
}

}  // namespace

TEST_P(PostOutputTest, UnitsArcsAndCoordinates)
{
    MemorySink inch("UNITS = inch\nFEED_RATE_MOVE = G1 [X] [F]\n");
    // Input is in millimetres by default, so 254 / 25.4 gives F10 and X 25.4 gives 1.000.
    inch.out.SetFeedrate(254);
    inch.out.Linear(Point(25.4, 0, 0));
    EXPECT_EQ(inch.Text(), "G1 X1.000 F10\n");

    MemorySink arcs(kMetric);
    arcs.out.ArcXY(Point(0, 0, 0), Point(10, 0, 0), Point(0, 10, 0), true);
    arcs.out.ArcXY(Point(0, 0, 0), Point(0, 10, 0), Point(10, 0, 0), false);
    EXPECT_EQ(arcs.Text(), "G3 X0.000 Y10.000 I-10.000 J0.000\nG2 X10.000 Y0.000 I0.000 J-10.000\n");

    // Without both CW_ARC_MOVE and CCW_ARC_MOVE every arc becomes feed moves.
    MemorySink firstOnly("UNITS = mm\nFEED_RATE_MOVE = G1 [X] [Y]\nFIRST_CW_ARC_MOVE = G2 [X]\n"
                         "FIRST_CCW_ARC_MOVE = G3 [X]\nCW_ARC_MOVE = G2 [X]\n");
    firstOnly.out.ArcXY(Point(0, 0, 0), Point(10, 0, 0), Point(0, 10, 0), true);
    const std::string lines = firstOnly.Text();
    EXPECT_EQ(lines.find("G2"), std::string::npos);
    EXPECT_EQ(lines.find("G3"), std::string::npos);
    // Each expected line is 18 characters with its line feed. The first feed move goes to the
    // arc's start and the last exactly to its end.
    EXPECT_EQ(lines.substr(0, 18), "G1 X10.000 Y0.000\n");
    EXPECT_EQ(lines.substr(lines.size() - 18), "G1 X0.000 Y10.000\n");

    // The linearising tolerance stays in the unit the arc comes in: an inch
    // definition gets as many segments as a metric one.
    MemorySink inchLines("UNITS = inch\nFEED_RATE_MOVE = G1 [X] [Y]\n");
    inchLines.out.ArcXY(Point(0, 0, 0), Point(10, 0, 0), Point(0, 10, 0), true);
    const std::string inchText = inchLines.Text();
    EXPECT_EQ(std::count(inchText.begin(), inchText.end(), '\n'), std::count(lines.begin(), lines.end(), '\n'));

    // The # in this FORMAT drops Z while it is unchanged. Rapid to Z 2 straight after RapidZ(2)
    // thus leaves only the blank before [Z], and RapidXY ignores its 99. F0 appears because no
    // feed rate was set.
    MemorySink moves(kMetric + "FORMAT = [Z|#|Z|1.3]\nRETRACT_MOVE = G0 [Z]\n");
    moves.out.SetRetractHeight(5);
    moves.out.Linear(Point(5, 6, -1));
    moves.out.RapidZ(2);
    moves.out.Rapid(Point(7, 8, 2));
    moves.out.RapidXY(Point(1, 1, 99));
    moves.out.Retract();
    EXPECT_EQ(moves.Text(), "G1 X5.000 Y6.000 Z-1.000 F0\nG0 X5.000 Y6.000 Z2.000\nG0 X7.000 Y8.000 \n"
                            "G0 X1.000 Y1.000 \nG0 Z5.000\n");
    EXPECT_EQ(moves.out.GetRetractHeight(), 5.0);

    // With no templates of their own, Drill and Plunge both fall back on the feed move at the
    // starting X0 Y0.
    MemorySink drill(kMetric);
    drill.out.Drill(-3);
    drill.out.Plunge(-3);
    EXPECT_EQ(drill.Text(), "G1 X0.000 Y0.000 Z-3.000 F0\nG1 X0.000 Y0.000 Z-3.000 F0\n");
}

TEST_P(PostOutputTest, ToolChangesAndEmptyLines)
{
    MemorySink sink("UNITS = mm\nFEED_RATE_MOVE = G1 [X]\nTOOLCHANGE = M6 [T] [S]\nFORMAT = [X|#|X|1.3]\n"
                    "RAPID_RATE_MOVE = [X]\n");
    auto tool = MakeTestTool(3, 6.0);
    tool->SetRPM(1000);
    EXPECT_FALSE(sink.out.ToolChange(nullptr));
    sink.out.ToolChange(tool);
    // Tool and speed are compared by value, so a clone writes nothing, while a new speed alone
    // writes the whole line again.
    sink.out.ToolChange(tool->Clone());  // the same tool and speed
    auto faster = tool->Clone();
    faster->SetRPM(2000);
    sink.out.ToolChange(faster);
    sink.out.Rapid(Point(1, 0, 0));
    sink.out.Rapid(Point(1, 0, 0));  // expands to a bare line feed: nothing written
    EXPECT_EQ(sink.Text(), "M6 T3 S1000\nM6 T3 S2000\nX1.000\n");

    // A definition is loaded but nothing is opened, so ToolChange, Start and Close must all report
    // failure.
    CPostOutput closed(Dimension::FromMM(0.01));
    ASSERT_TRUE(closed.LoadFromText(kMetric.c_str()));
    EXPECT_FALSE(closed.ToolChange(tool));
    EXPECT_FALSE(closed.Start());
    EXPECT_FALSE(closed.SupportsRotary());
    EXPECT_FALSE(closed.Close());
}

TEST_P(PostOutputTest, StockTextInTheDefinitionsUnit)
{
    MemorySink sink("UNITS = inch\nFEED_RATE_MOVE = G1\nSTART = [CUTVIEWERSTOCK]\n");
    auto stock = std::make_shared<CRectStock>(BoundingBox(Point(0, 0, -25.4), Point(50.8, 25.4, 0)));
    sink.out.SetStock(CoordFrame(), stock);
    sink.out.Start();
    CoordFrame turned;
    // At 45 degrees the block no longer lies along the axes, so its bounding box in the turned
    // frame is described instead: (50.8 + 25.4) × 0.7071, about 53.88 mm, in both X and Y.
    turned.SetRotation(Point(0, 0, 1), M_PI / 4);
    sink.out.SetStock(turned, stock);
    sink.out.Start();
    const CRectStock block(stock->GetBoundingBox(turned));
    EXPECT_EQ(sink.Text(), stock->Description(CoordFrame(), Dimension::kMM, Dimension::kInch) + "\n" +
                               block.Description(CoordFrame(), Dimension::kMM, Dimension::kInch) + "\n");
}

// START, TOOLCHANGE, one retract, each operation's comment and moves, "S0" and END.
TEST_P(PostOutputTest, GoldenProgramOfTwoOperations)
{
    TempDir dir;
    const std::string path = dir / "two ops.nc";
    CPostOutput out(Dimension::FromMM(0.01));
    ASSERT_TRUE(out.Load(DataFile("generic_mm.con"))) << ToUtf8(out.GetErrorMessage());
    ASSERT_TRUE(out.Open(ToWide(path)));
    out.SetInputUnits(Dimension::kMM);
    out.SetHome(Point(0, 0, 25));
    auto progress = bv::progress::Create();
    ASSERT_TRUE(WriteSetupToolpaths(TwoOperationSetup(), &out, 25.0, true, progress.get()));
    ASSERT_TRUE(out.Close());
    std::string golden;
    ASSERT_TRUE(ReadFileToString(DataFile("golden_two_ops.nc"), golden));
    EXPECT_EQ(ReadAll(path), WithoutCarriageReturns(golden));
    // One file in the folder means that no temporary file is left beside the program.
    EXPECT_EQ(FileCount(dir), 1u);
}

TEST_P(PostOutputTest, FilesAreReplacedOnlyByACompleteWrite)
{
    TempDir dir;
    const std::string target = dir.Write("part.nc", "old program\n");

    {  // cancelled half-way: the header is written, then the writer stops
        CPostOutput out(Dimension::FromMM(0.01));
        ASSERT_TRUE(out.Load(DataFile("generic_mm.con")));
        ASSERT_TRUE(out.Open(ToWide(target)));
        auto progress = bv::progress::Create();
        // Cancelled before the call, so the writer meets the request at its first check.
        progress->Cancel();
        EXPECT_FALSE(WriteSetupToolpaths(TwoOperationSetup(), &out, 25.0, true, progress.get()));
        out.Discard();
        EXPECT_FALSE(out.Close());
    }
    {  // destroyed without Close
        CPostOutput out(Dimension::FromMM(0.01));
        ASSERT_TRUE(out.Load(DataFile("generic_mm.con")));
        ASSERT_TRUE(out.Open(ToWide(target)));
        out.Start();
    }
    {  // a write error in the file layer
        FailingSink out;
        ASSERT_TRUE(out.Load(DataFile("generic_mm.con")));
        ASSERT_TRUE(out.Open(ToWide(target)));
        auto progress = bv::progress::Create();
        WriteSetupToolpaths(TwoOperationSetup(), &out, 25.0, true, progress.get());
        // The writer's own result is not tested here; Close is the call that must report the
        // failed write.
        EXPECT_FALSE(out.Close());
    }
    EXPECT_EQ(ReadAll(target), "old program\n");
    EXPECT_EQ(FileCount(dir), 1u);

    // A complete write names the final file and replaces the old one; a second
    // Open only changes the remembered path.
    CPostOutput out(Dimension::FromMM(0.01));
    ASSERT_TRUE(out.Load(DataFile("generic_mm.con")));
    ASSERT_TRUE(out.Open(ToWide(target)));
    EXPECT_TRUE(out.Open(ToWide(dir / "other.nc")));
    // The remembered path changes, yet the bytes and the name in the header still belong to
    // part.nc, the file opened first.
    EXPECT_EQ(ToUtf8(out.GetOutputPath()), dir / "other.nc");
    out.Start();
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(ReadAll(target), "(File part.nc)\nG21 G90\nM5\nM30\n");
    EXPECT_EQ(out.GetWrittenText(), "");  // no second copy of a file in memory
    EXPECT_EQ(FileCount(dir), 1u);
}

TEST_P(PostOutputTest, PathPartsAndLineEnds)
{
    TempDir dir;
    const struct {
        std::wstring path;
        std::string start;
    } cases[] = {
        {ToWide(dir / "a.nc"), "a.nc|" + (dir / "") + "\n"},
        {ToWide(dir / "b\\c.nc"), "c.nc|" + dir / "b\\" + "\n"},
    };
    for (const auto& c : cases) {
        CPostOutput out(Dimension::FromMM(0.01));
        ASSERT_TRUE(out.LoadFromText("UNITS = mm\nFEED_RATE_MOVE = G1\nSTART = [FILENAME]|[PATHNAME]\n"));
        ASSERT_TRUE(out.Open(c.path));
        out.Start();
        ASSERT_TRUE(out.Close());
        EXPECT_EQ(ReadAll(ToUtf8(c.path)), c.start);
    }
    CPostOutput crlf(Dimension::FromMM(0.01));
    // Repeated START lines add up in order, and C comes from Close, as the test makes no other
    // call that could write END.
    ASSERT_TRUE(crlf.LoadFromText("UNITS = mm\nFEED_RATE_MOVE = G1\nSTART = A\nSTART = B\nEND = C\n"));
    crlf.SetCrLfLineEnds(true);
    ASSERT_TRUE(crlf.Open(ToWide(dir / "crlf.nc")));
    crlf.Start();
    ASSERT_TRUE(crlf.Close());
    EXPECT_EQ(ReadAll(dir / "crlf.nc"), "A\r\nB\r\nC\r\n");
}
