/*
 * Runs WriteToolpaths on a setup of small plunge operations and compares the calls that reach the
 * output, as strings, with the expected list. WriterFixture holds the setup and the progress;
 * AddOp fills the setup, and Write sends it to a RecordingOutput and hands back the calls
 * recorded. A full run opens with the retract height and rates, then the header, then a tool
 * change, rates, comment and moves for each operation written, and ends by stopping the spindle.
 * The tests vary one condition at a time, such as a missing header, a skipped operation or a
 * cancel.
 */
#include <gtest/gtest.h>

#include "bv/progress.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/Stock.h"
#include "recording_output.h"
#include "test_ops.h"

namespace {

// Setup and progress live as long as the fixture, so a test that wants a fresh run makes a second
// fixture.
struct WriterFixture {
    std::shared_ptr<C3AxisSetup> setup = MakeC3AxisSetup(L"Top Setup");
    std::shared_ptr<bv::progress> progress = bv::progress::Create();

    // The operation returned is the one the setup holds, so a test can still disable it, deselect
    // it or append moves after adding it. Its single plunge to a depth of its own shows in the
    // recorded calls which operation wrote them.
    std::shared_ptr<TestOp3D> AddOp(int toolNumber, double feed, double plunge, int rpm, const char* comment,
                                    double depth)
    {
        auto op = std::make_shared<TestOp3D>();
        op->SetTool(MakeTestTool(toolNumber, 6.0));
        op->SetFeedrate(feed);
        op->SetPlungeRate(plunge);
        op->SetRPM(rpm);
        op->comment = comment;
        op->moves.push_back(std::make_shared<CPlungeMove>(depth));
        setup->AddOp(op);
        return op;
    }
    std::vector<std::string> Write(RecordingOutput& out, bool header = true, bool index = false, bool* result = nullptr)
    {
        // The 25.0 comes back as "SetRetractHeight 25" at the head of the expected lists.
        const bool ok = setup->WriteToolpaths(&out, 25.0, header, index, progress.get());
        if (result)
            *result = ok;
        return out.calls;
    }
};

// These calls come between the opening rates and the first tool change, and only when the output
// wants a header and the caller asks for one.
const std::vector<std::string> kHeader = {"SetExtents 0 0 0 20 20 20", "SetStock 0 0 0", "Start"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

TEST(ToolpathWriter, TwoOperationsInTheFixedOrder)
{
    WriterFixture f;
    f.AddOp(1, 1000, 300, 12000, "A", -1);
    f.AddOp(2, 2000, 400, 18000, "B", -2);
    RecordingOutput out;
    bool ok = false;
    const auto calls = f.Write(out, true, false, &ok);
    EXPECT_TRUE(ok);
    // The first operation's rates come twice, once ahead of the header and again after its tool
    // change. Retract follows the first tool change only.
    EXPECT_EQ(calls, Join({{"SetRetractHeight 25", "SetFeedrate 1000", "SetPlungeRate 300"},
                           kHeader,
                           {"ToolChange #1 rpm 12000", "Retract", "SetFeedrate 1000", "SetPlungeRate 300",
                            "Comment A", "Plunge -1", "ToolChange #2 rpm 18000", "SetFeedrate 2000",
                            "SetPlungeRate 400", "Comment B", "Plunge -2", "SetSpindleSpeed 0"}}));
    EXPECT_DOUBLE_EQ(f.progress->GetFraction(), 1.0);
    // The tool changes carry copies: the operations' own tools keep their speed.
    ASSERT_EQ(out.tools.size(), 2u);
    EXPECT_NE(out.tools[0], f.setup->GetOp(0)->GetTool());
}

TEST(ToolpathWriter, OutputsWithoutHeaderAndTheSameToolTwice)
{
    WriterFixture f;
    f.AddOp(1, 1000, 300, 12000, "A", -1);
    f.AddOp(1, 1000, 300, 12000, "B", -2);
    // The output itself declines the header here, although Write asks for it by default.
    RecordingOutput noHeader(false);
    const auto calls = f.Write(noHeader);
    // Tool 1 is announced again for the second operation: an unchanged tool number does not
    // suppress the tool change.
    EXPECT_EQ(calls, (std::vector<std::string>{"SetRetractHeight 25", "SetFeedrate 1000", "SetPlungeRate 300",
                                               "ToolChange #1 rpm 12000", "Retract", "SetFeedrate 1000",
                                               "SetPlungeRate 300", "Comment A", "Plunge -1",
                                               "ToolChange #1 rpm 12000", "SetFeedrate 1000", "SetPlungeRate 300",
                                               "Comment B", "Plunge -2", "SetSpindleSpeed 0"}));

    // a header-wanting output told to leave the header out
    WriterFixture g;
    g.AddOp(1, 1000, 300, 12000, "A", -1);
    RecordingOutput wants(true);
    const auto withoutHeader = g.Write(wants, false);
    EXPECT_EQ(std::count(withoutHeader.begin(), withoutHeader.end(), "Start"), 0);
}

TEST(ToolpathWriter, FirstOperationDisabledStillGivesTheInitialRates)
{
    WriterFixture f;
    f.AddOp(1, 1000, 300, 12000, "A", -1)->SetEnabled(false);
    f.AddOp(2, 2000, 400, 18000, "B", -2);
    RecordingOutput out(false);
    // The opening rates, 1000 and 300, come from the disabled first operation, while the first
    // tool change and its Retract belong to operation B, the first one written.
    EXPECT_EQ(f.Write(out), (std::vector<std::string>{"SetRetractHeight 25", "SetFeedrate 1000", "SetPlungeRate 300",
                                                      "ToolChange #2 rpm 18000", "Retract", "SetFeedrate 2000",
                                                      "SetPlungeRate 400", "Comment B", "Plunge -2",
                                                      "SetSpindleSpeed 0"}));
}

TEST(ToolpathWriter, IndexingTurnsTheFourthAxisAfterTheFirstToolChange)
{
    WriterFixture f;
    f.setup->SetProgramZero(ProgramZero::FromIndexAngle(90.0, Point(0, 0, 0)));
    f.AddOp(1, 1000, 300, 12000, "A", -1);
    f.AddOp(2, 2000, 400, 18000, "B", -2);
    RecordingOutput out(false);
    const auto calls = f.Write(out, true, true);
    // With no header, the first three calls are the retract height and the two rates, so the slice
    // from 3 up to 9 holds the six calls that begin with the first tool change.
    const std::vector<std::string> start(calls.begin() + 3, calls.begin() + 9);
    EXPECT_EQ(start, (std::vector<std::string>{"ToolChange #1 rpm 12000", "Retract",
                                               "Comment Indexing 4th axis to 90 degrees", "RotaryMove 90",
                                               "SetFeedrate 1000", "SetPlungeRate 300"}));
    // Counted over the whole run: the second tool change must not turn the axis again.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RotaryMove 90"), 1);
}

TEST(ToolpathWriter, NothingWrittenStillStopsTheSpindle)
{
    WriterFixture f;
    // One operation is deselected and the other disabled, so both ways of skipping are covered.
    f.AddOp(1, 1000, 300, 12000, "A", -1)->SetSelected(false);
    f.AddOp(2, 2000, 400, 18000, "B", -2)->SetEnabled(false);
    RecordingOutput out;
    bool ok = false;
    EXPECT_EQ(f.Write(out, true, false, &ok),
              Join({{"SetRetractHeight 25", "SetFeedrate 1000", "SetPlungeRate 300"}, kHeader,
                    {"SetSpindleSpeed 0"}}));
    // A setup whose operations are all skipped still counts as success, unlike an empty setup,
    // which returns false.
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(f.progress->GetFraction(), 1.0);
}

TEST(ToolpathWriter, EmptySetupSendsNothingButFinishesItsProgress)
{
    WriterFixture f;
    RecordingOutput out;
    // Starts as true so that the false checked below can only come from the writer.
    bool ok = true;
    EXPECT_TRUE(f.Write(out, true, false, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(f.progress->GetFraction(), 1.0);

    // the free form of the machine-control writer is the same writer
    std::shared_ptr<cam_setup> base = f.setup;
    EXPECT_FALSE(WriteSetupToolpaths(base, &out, 1.0, true, f.progress.get()));
}

TEST(ToolpathWriter, ACancelEndsAfterTheOperationWithoutTheSpindleStop)
{
    WriterFixture f;
    auto a = f.AddOp(1, 1000, 300, 12000, "A", -1);
    f.AddOp(2, 2000, 400, 18000, "B", -2);
    // Records nothing and only cancels, which places the cancel in the middle of an operation's
    // moves.
    struct CancelMove : CMove {
        std::shared_ptr<bv::progress> progress;
        void Output(COutput&) const override { progress->Cancel(); }
    };
    auto cancel = std::make_shared<CancelMove>();
    // This must be the progress that Write passes on, or the cancel would go unnoticed.
    cancel->progress = f.progress;
    // Goes in behind the plunge AddOp made, so "Plunge -1" is already recorded when the cancel
    // happens.
    a->moves.push_back(cancel);
    RecordingOutput out(false);
    bool ok = true;
    const auto calls = f.Write(out, true, false, &ok);
    EXPECT_FALSE(ok);
    // Being the last call, it also shows that operation B never got its tool change.
    EXPECT_EQ(calls.back(), "Plunge -1");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetSpindleSpeed 0"), 0);
}

TEST(ToolpathWriter, AnOperationWithoutAToolIsNotWritten)
{
    WriterFixture f;
    // The tool is taken away after AddOp has set it, leaving the operation enabled and selected.
    f.AddOp(1, 1000, 300, 12000, "A", -1)->tool.reset();
    f.AddOp(2, 2000, 400, 18000, "B", -2);
    RecordingOutput out(false);
    const auto calls = f.Write(out);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Comment A"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ToolChange null"), 0);
    // Index 3 is the first call after the three opening ones; the operation without a tool leaves
    // no trace, and the Retract passes to the next operation.
    EXPECT_EQ(calls[3], "ToolChange #2 rpm 18000");
    EXPECT_EQ(calls[4], "Retract");
    EXPECT_EQ(calls.back(), "SetSpindleSpeed 0");
}
