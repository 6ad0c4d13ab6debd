// Arcs as a controller reads them back from the printed program: through every
// definition we ship, random arcs from far below the output's resolution to
// whole circles, in both directions and every quadrant, are read by a reader of
// the test's own and by LinuxCNC's interpreter. No arc may be read as a full
// turn unless a full circle was asked for, and every arc must sweep the angle
// asked for, along the circle asked for, and end where it was asked to.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <locale>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bv/dimension.h"
#include "camlib/PostOutput.h"
#include "gcode_reading.h"
#include "post_test_support.h"
#include "rs274_run.h"
#include "temp_dir.h"

namespace {

class PostArcsAsReadTest : public PostLocaleTest {};
POST_LOCALES(PostArcsAsReadTest);

constexpr double kFullTurnRad = 2 * std::numbers::pi;
const char* const kArcMarker = "arc ";

struct AskedArc {
    double centreX, centreY, startX, startY, endX, endY;
    bool counterClockwise;
    bool fullCircle;  // the end is the start, exactly
    double sweep;     // positive, either direction
    double radius;
};

// The family: radii from 0.05 to 50 mm; chords below the finest resolution
// (0.0001 mm) to a hundredth of a millimetre, any sweep, sweeps a hair short
// of a full turn, and full circles; a new start reached by a feed, or the end
// of the arc before.
std::vector<AskedArc> MakeAskedArcs(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto logUniform = [&](double low, double high) { return low * std::pow(high / low, unit(random)); };
    std::vector<AskedArc> arcs;
    for (int n = 0; n < count; ++n) {
        AskedArc a{};
        a.radius = logUniform(0.05, 50.0);
        a.counterClockwise = unit(random) < 0.5;
        const double kind = unit(random);
        if (kind < 0.4) {
            const double chord = std::min(logUniform(1e-4, 1e-2), 2 * a.radius);
            a.sweep = 2 * std::asin(chord / (2 * a.radius));
        } else if (kind < 0.7) {
            a.sweep = unit(random) * kFullTurnRad;
        } else if (kind < 0.85) {
            a.sweep = kFullTurnRad - 2 * std::asin(std::min(1.0, logUniform(1e-4, 1e-2) / (2 * a.radius)));
        } else {
            a.sweep = kFullTurnRad;
            a.fullCircle = true;
        }
        if (!(a.sweep > 0))
            a.sweep = 1e-9;
        const bool chained = n > 0 && unit(random) < 0.5;
        const double startAngle = unit(random) * kFullTurnRad;
        if (chained) {
            a.startX = arcs.back().endX;
            a.startY = arcs.back().endY;
            a.centreX = a.startX - a.radius * std::cos(startAngle);
            a.centreY = a.startY - a.radius * std::sin(startAngle);
        } else {
            a.centreX = (unit(random) - 0.5) * 300;
            a.centreY = (unit(random) - 0.5) * 300;
            a.startX = a.centreX + a.radius * std::cos(startAngle);
            a.startY = a.centreY + a.radius * std::sin(startAngle);
        }
        if (a.fullCircle) {
            a.endX = a.startX;
            a.endY = a.startY;
        } else {
            const double endAngle = startAngle + (a.counterClockwise ? a.sweep : -a.sweep);
            a.endX = a.centreX + a.radius * std::cos(endAngle);
            a.endY = a.centreY + a.radius * std::sin(endAngle);
        }
        arcs.push_back(a);
    }
    return arcs;
}

// The program: each arc after a comment that numbers it, a feed to its start
// first unless it goes on from the arc before.
std::string WriteAskedArcs(const std::filesystem::path& definition, const std::vector<AskedArc>& arcs)
{
    CPostOutput out(Dimension::FromMM(0.01));
    EXPECT_TRUE(out.Load(definition.wstring())) << ToUtf8(out.GetErrorMessage());
    out.OpenMemory();
    out.SetInputUnits(Dimension::kMM);
    out.SetRetractHeight(5);
    out.SetFeedrate(600);
    out.SetPlungeRate(200);
    out.Start();
    out.Rapid(Point(0, 0, 5));
    out.Plunge(-1);
    for (std::size_t n = 0; n < arcs.size(); ++n) {
        const AskedArc& a = arcs[n];
        const bool chained = n > 0 && arcs[n - 1].endX == a.startX && arcs[n - 1].endY == a.startY;
        if (!chained)
            out.Linear(Point(a.startX, a.startY, -1));
        out.Comment(kArcMarker + std::to_string(n));
        out.ArcXY(Point(a.centreX, a.centreY, -1), Point(a.startX, a.startY, -1), Point(a.endX, a.endY, -1),
                  a.counterClockwise);
        out.Comment("after " + std::to_string(n));
    }
    out.Retract();
    out.SetSpindleSpeed(0);
    EXPECT_TRUE(out.Close());
    return out.GetWrittenText();
}

// The signed angle the move turns about a point, counter-clockwise positive:
// from its start to its end about that point, the whole turns an arc makes
// about its own centre added.
double TurnAbout(const gcode_reading::Move& m, double cx, double cy)
{
    const double ax = m.startX - cx, ay = m.startY - cy, bx = m.endX - cx, by = m.endY - cy;
    const double between = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    if (!m.arc)
        return between;
    const double own = (m.counterClockwise ? 1 : -1) * m.Sweep();
    return between + kFullTurnRad * std::round((own - between) / kFullTurnRad);
}

// How many ARC_FEED calls of the interpreter end where the tool stood.
int InterpreterFullTurns(const std::string& canon, int& arcCalls)
{
    int full = 0;
    arcCalls = 0;
    double x = std::nan(""), y = std::nan("");
    std::istringstream in(canon);
    for (std::string line; std::getline(in, line);) {
        for (const char* call : {"STRAIGHT_TRAVERSE(", "STRAIGHT_FEED(", "ARC_FEED("}) {
            const auto at = line.find(call);
            if (at == std::string::npos)
                continue;
            std::string args = line.substr(at + std::strlen(call));
            std::replace(args.begin(), args.end(), ',', ' ');
            std::istringstream numbers(args);
            numbers.imbue(std::locale::classic());
            double ex = 0, ey = 0;
            numbers >> ex >> ey;
            if (std::string(call) == "ARC_FEED(") {
                ++arcCalls;
                if (ex == x && ey == y)
                    ++full;
            }
            x = ex;
            y = ey;
        }
    }
    return full;
}

}  // namespace

TEST_P(PostArcsAsReadTest, EveryArcIsReadAsTheArcAskedFor)
{
    auto definitions = ShippedDefinitions();
    ASSERT_GE(definitions.size(), 4u);
    // And a coarser one: hundredths of a millimetre, every word on every line.
    TempDir dir;
    definitions.push_back(dir.Write("hundredths.con",
                                    "UNITS = mm\nCOMMENT_START = (\nCOMMENT_END = )\nFORMAT = [X|@|X|1.2]\n"
                                    "FORMAT = [Y|@|Y|1.2]\nFORMAT = [I|@|I|1.2]\nFORMAT = [J|@|J|1.2]\n"
                                    "FEED_RATE_MOVE = G1 [X] [Y] [F]\nCW_ARC_MOVE = G2 [X] [Y] [I] [J]\n"
                                    "CCW_ARC_MOVE = G3 [X] [Y] [I] [J]\nEND = M2\n"));
    for (const unsigned seed : {11u, 12u}) {
        const std::vector<AskedArc> arcs = MakeAskedArcs(seed, 1500);
        int asFullCircles = 0;
        for (const AskedArc& a : arcs)
            asFullCircles += a.fullCircle;
        for (const auto& definition : definitions) {
            SCOPED_TRACE(definition.filename().string() + ", seed " + std::to_string(seed));
            Post post;
            ASSERT_TRUE(post.Load(definition.wstring()));
            const double toUnit = Dimension::Convert(1.0, Dimension::kMM, post.GetUnits());
            // The last printed digit, in the definition's unit.
            const double step = definition.filename() == "hundredths.con" ? 0.01
                                : post.GetUnits() == Dimension::kMM     ? 0.001
                                                                        : 0.0001;
            // Within the arc tolerance (0.01 mm) or four of the last digits, and a digit's rounding.
            const double tolerance = std::max(0.01 * toUnit, 4 * step) + 2 * step;

            const std::string program = WriteAskedArcs(definition, arcs);
            const gcode_reading::Program read = gcode_reading::Read(program);
            // Each arc and what follows it, after the definition's own start.
            const std::size_t first = std::find(read.comments.begin(), read.comments.end(), "arc 0") -
                                      read.comments.begin();
            ASSERT_EQ(read.groups.size(), first + 2 * arcs.size()) << program.substr(0, 2000);
            int failures = 0;
            for (std::size_t n = 0; n < arcs.size() && failures < 5; ++n) {
                const AskedArc& a = arcs[n];
                ASSERT_EQ(read.comments[first + 2 * n], kArcMarker + std::to_string(n));
                const auto& moves = read.groups[first + 2 * n];
                const double cx = a.centreX * toUnit, cy = a.centreY * toUnit, r = a.radius * toUnit;
                std::ostringstream why;
                double turned = 0;
                for (const auto& m : moves) {
                    if (m.FullTurn() && !a.fullCircle)
                        why << "a full turn read where none was asked for; ";
                    // GRBL refuses radii 0.005 mm apart (LinuxCNC allows more).
                    const double apart = std::fabs(std::hypot(m.startX - m.centreX, m.startY - m.centreY) -
                                                   std::hypot(m.endX - m.centreX, m.endY - m.centreY));
                    if (m.arc && !(apart <= 0.005 * toUnit))
                        why << "radii " << apart << " apart; ";
                    turned += TurnAbout(m, cx, cy);
                    for (int k = 0; k <= 16; ++k) {
                        double x = 0, y = 0;
                        m.At(k / 16.0, x, y);
                        if (!(std::fabs(std::hypot(x - cx, y - cy) - r) <= tolerance)) {
                            why << "the path leaves the circle by " << std::hypot(x - cx, y - cy) - r << "; ";
                            break;
                        }
                    }
                }
                const double asked = a.counterClockwise ? a.sweep : -a.sweep;
                if (!(std::fabs(turned - asked) * r <= tolerance))
                    why << "turns " << turned << " rad about the centre for " << asked << "; ";
                const auto& last = moves.empty() ? gcode_reading::Move{} : moves.back();
                if (moves.empty() ? std::hypot(a.endX - a.startX, a.endY - a.startY) * toUnit > tolerance
                                  : std::hypot(last.endX - a.endX * toUnit, last.endY - a.endY * toUnit) > 2 * step)
                    why << "ends away from its end; ";
                if (!why.str().empty()) {
                    ++failures;
                    const std::size_t at = program.find("(arc " + std::to_string(n) + ")");
                    ADD_FAILURE() << program.substr(at > 300 ? at - 300 : 0, 700) << "\narc " << n << " (radius "
                                  << a.radius << " mm, sweep " << a.sweep
                                  << (a.counterClockwise ? " ccw" : " cw") << "): " << why.str();
                }
            }

            const cltest::Rs274Result run = cltest::RunRs274(program, {});
            ASSERT_TRUE(run.accepted) << run.Describe();
            int arcCalls = 0, readArcs = 0;
            EXPECT_EQ(InterpreterFullTurns(run.canon, arcCalls), asFullCircles);
            for (const auto& group : read.groups)
                for (const auto& m : group)
                    readArcs += m.arc;
            EXPECT_EQ(arcCalls, readArcs);
        }
    }
}

// The case that showed it: a chord of a few ten-thousandths of a millimetre on
// a 12 mm radius printed its end on its start, a 75 mm full circle to GRBL.
TEST_P(PostArcsAsReadTest, AnArcShorterThanTheResolutionIsNoCircle)
{
    for (const auto& definition : ShippedDefinitions()) {
        SCOPED_TRACE(definition.filename().string());
        const double r = 12.1, a0 = -0.07;
        const double sx = 0.120, sy = -0.987;
        const double cx = sx - r * std::cos(a0), cy = sy - r * std::sin(a0);
        const double a1 = a0 - 0.0003 / r;
        const std::vector<AskedArc> arc = {
            {cx, cy, sx, sy, cx + r * std::cos(a1), cy + r * std::sin(a1), false, false, 0.0003 / r, r}};
        const std::string program = WriteAskedArcs(definition, arc);
        EXPECT_EQ(program.find("\nG2 "), std::string::npos) << program;
        const gcode_reading::Program read = gcode_reading::Read(program);
        const std::size_t first = std::find(read.comments.begin(), read.comments.end(), "arc 0") -
                                  read.comments.begin();
        ASSERT_LT(first, read.groups.size()) << program;
        for (const auto& m : read.groups[first])
            EXPECT_FALSE(m.FullTurn()) << program;
    }
}
