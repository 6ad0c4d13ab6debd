// The RS-274 test writer read back by the real interpreter: every kind of move
// is accepted and read as written, under a comma-decimal locale too; programs a
// controller refuses are refused here; runs in parallel do not disturb each other.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>
#include <thread>

#include "camlib/Tool.h"
#include "rs274_run.h"
#include "rs274_writer.h"
#include "test_ops.h"

namespace {

using cltest::Rs274Writer;

// Every call the write protocol may make, in a plausible order.
void WriteEveryMove(Rs274Writer& w, double feed = 800)
{
    w.SetRetractHeight(25);
    w.SetFeedrate(feed);
    w.SetPlungeRate(250);
    auto tool = MakeTestTool(3, 6.0);
    tool->SetRPM(12000);
    w.ToolChange(tool);
    w.Retract();
    w.Comment("Parallel (finish) pass, 0.5 mm\tstep");
    w.RapidXY({10.25, -3.5, 99});
    w.RapidZ(2);
    w.Plunge(-1.125);
    w.Linear({20, -3.5, -1.125});
    // The arguments are centre, start, end and direction, with true for counterclockwise (G3).
    // This half circle has radius 5 about (20, 1.5), and the next one starts where it ends, at
    // (20, 6.5), so no feed is needed between them.
    w.ArcXY({20, 1.5, -1.125}, {20, -3.5, -1.125}, {20, 6.5, -1.125}, true);
    w.ArcXY({20, 11.5, -1.125}, {20, 6.5, -1.125}, {20, 16.5, -1.125}, false);
    // An arc that does not start where the tool is gets a feed to its start.
    w.ArcXY({30, 16.5, -2}, {25, 16.5, -2}, {25, 16.5, -2}, true);
    w.Retract();
    w.Rapid({0.0001, 0, 30});
    w.SetSpindleSpeed(0);
}

// Checks the program twice: first as text for the lines that matter, then by comparing the move
// ends the writer recorded with those the interpreter read.
TEST(Rs274, EveryMoveIsAcceptedAndReadAsWritten)
{
    Rs274Writer w;
    WriteEveryMove(w);
    const std::string program = w.Program();
    // With a start position of 0, rfind can match only at the very beginning, so this tests that
    // the program starts with the modal setup line.
    EXPECT_EQ(program.rfind("G21 G90 G17\n", 0), 0u);
    // An RS-274 comment ends at the first closing parenthesis, so inner parentheses must come out
    // as brackets; the tab comes out as a space.
    EXPECT_NE(program.find("(Parallel [finish] pass, 0.5 mm step)"), std::string::npos) << program;
    EXPECT_NE(program.find("T3 M6\nM3 S12000\n"), std::string::npos) << program;
    EXPECT_NE(program.find("G3 X20.0000 Y6.5000 Z-1.1250 I0.0000 J5.0000"), std::string::npos) << program;
    EXPECT_NE(program.find("\nM5\nM2\n"), std::string::npos) << program;
    ASSERT_EQ(w.Tools().size(), 1u);

    const cltest::Rs274Result r = cltest::RunRs274(program, w.Tools());
    ASSERT_TRUE(r.accepted) << r.Describe() << "\n" << program;
    std::string why;
    EXPECT_TRUE(cltest::SameMoveEnds(w.MoveEnds(), r.ends, 1e-3, &why)) << why << "\n" << r.canon;
    // The full circle is one arc that ends where it started.
    EXPECT_NE(r.canon.find("ARC_FEED(25.0000, 16.5000, 30.0000, 16.5000, 1, -2.0000"), std::string::npos) << r.canon;
    EXPECT_NE(r.canon.find("SET_FEED_RATE(250.0000)"), std::string::npos);
}

TEST(Rs274, NumbersDoNotDependOnTheLocale)
{
    Rs274Writer plain;
    WriteEveryMove(plain);
    // The string setlocale returns may be overwritten by a later call, so it is copied before the
    // locale changes.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    const std::locale savedGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
    Rs274Writer comma;
    WriteEveryMove(comma);
    // The interpreter runs while the comma locale is still set, so reading its output back is
    // covered as well as writing the program.
    const cltest::Rs274Result r = cltest::RunRs274(comma.Program(), comma.Tools());
    // Setting a named global C++ locale also sets the C locale, so the saved C locale is put back
    // last. Both come before the checks, so later tests are not affected.
    std::locale::global(savedGlobal);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(comma.Program(), plain.Program());
    EXPECT_TRUE(r.accepted) << r.Describe();
    EXPECT_TRUE(cltest::SameMoveEnds(comma.MoveEnds(), r.ends, 1e-3));
}

TEST(Rs274, ProgramsAControllerRefusesAreNotAccepted)
{
    struct Case {
        const char* name;
        std::string program;
        std::vector<cltest::Rs274Tool> tools;
        const char* error;  // part of the error text
    };
    Rs274Writer noFeed;  // feed moves before any feed rate
    WriteEveryMove(noFeed, 0.0);
    Rs274Writer badArc;
    badArc.SetFeedrate(500);
    badArc.Rapid({0, 0, 1});
    // The start lies 2 from the centre (2, 0) and the end (5, 0) lies 3 from it, so no circle
    // passes through both.
    badArc.ArcXY({2, 0, 1}, {0, 0, 1}, {5, 0, 1}, false);
    Rs274Writer tool;
    tool.ToolChange(MakeTestTool(7, 3.0));
    const Case cases[] = {
        {"zero feed rate", noFeed.Program(), noFeed.Tools(), "feed"},
        {"arc radius differs at its end", badArc.Program(), {}, "radius"},
        {"tool not in the table", tool.Program(), {}, "tool 7"},
        {"no program end", "G21 G90\nG1 X1 F100\n", {}, "end"},
    };
    for (const Case& c : cases) {
        const cltest::Rs274Result r = cltest::RunRs274(c.program, c.tools);
        EXPECT_FALSE(r.accepted) << c.name;
        // The next line calls front(), which is undefined on an empty vector, so the test must
        // stop here if there is no error.
        ASSERT_FALSE(r.errors.empty()) << c.name;
        EXPECT_NE(r.errors.front().find(c.error), std::string::npos) << c.name << ": " << r.Describe();
    }
}

TEST(Rs274, ParallelRunsEachHaveTheirOwnHome)
{
    Rs274Writer w;
    WriteEveryMove(w);
    const std::string program = w.Program();
    // The vector gets its full size before any thread starts, so the references the threads write
    // through stay valid and each thread fills its own element.
    std::vector<cltest::Rs274Result> results(6);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&] { r = cltest::RunRs274(program, w.Tools()); });
    // Results may be read only after the joins, and destroying a thread that is still joinable
    // would end the process.
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_TRUE(r.accepted) << r.Describe();
}

TEST(Rs274, AMissingInterpreterFailsWithItsReason)
{
    const char* path = std::getenv("PATH");
    // The pointer from getenv may become invalid once setenv changes the variable, so the value is
    // copied first.
    const std::string saved = path ? path : "";
    ::setenv("PATH", "/nonexistent", 1);
    const cltest::Rs274Result r = cltest::RunRs274("M2\n", {});
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(r.accepted);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors.front().find("linuxcnc-uspace"), std::string::npos) << r.errors.front();
}

TEST(Rs274, MoveEndsCompareWithUnknownCoordinatesAsWildcards)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string why;
    // The NaN coordinates match the zeros read, and 1.0004 differs from 1 by 0.0004, which is
    // within 0.001. Below, a Z that is off by 0.01 fails despite the wildcards beside it.
    EXPECT_TRUE(cltest::SameMoveEnds({{nan, nan, 5}, {1, 2, 5}}, {{0, 0, 5}, {1.0004, 2, 5}}, 1e-3));
    EXPECT_FALSE(cltest::SameMoveEnds({{nan, nan, 5}}, {{0, 0, 5.01}}, 1e-3, &why));
    EXPECT_EQ(why, "move 0: written (nan, nan, 5), read (0, 0, 5.01)");
    EXPECT_FALSE(cltest::SameMoveEnds({{1, 2, 3}}, {}, 1e-3, &why));
    EXPECT_EQ(why, "1 moves written, 0 read");
}

} // namespace
