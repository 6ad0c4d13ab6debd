/*
 * Records toolpath calls as G-code lines and, beside them, the end point of each G0 to G3 move.
 * Nearly every motion goes through Move, which appends the line, updates position_ and stores the
 * new end. Rates are only remembered when set and appear as an F word on the next feed move that
 * needs one. Program wraps the collected lines with the modal setup and the end code, while Tools
 * and MoveEnds supply what the interpreter run and the comparison need.
 */
#include "rs274_writer.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "camlib/Tool.h"

namespace cltest {

namespace {

// Marks an axis no move has named yet; SameMoveEnds accepts any value read for it.
constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

std::string Number(double v) { return fmt::format("{:.4f}", v); }

} // namespace

Rs274Writer::Rs274Writer() : position_(kUnknown, kUnknown, kUnknown) {}

std::string Rs274Writer::Program() const
{
    // Millimetres, absolute coordinates and the XY plane, on which the arc offsets and the
    // recorded ends rely.
    std::string text = "G21 G90 G17\n";
    for (const std::string& line : lines_)
        text += line + '\n';
    return text + "M2\n";
}

void Rs274Writer::Line(std::string text) { lines_.push_back(std::move(text)); }

std::string Rs274Writer::Feed(double rate)
{
    // The rate is remembered as written, so the returned text must go into a line. lastFeed_
    // starts at -1, so even a first rate of 0 is written.
    if (rate == lastFeed_)
        return {};
    lastFeed_ = rate;
    return " F" + Number(rate);
}

// Axes whose flag is false are neither written nor changed, whatever `target` holds for them.
// After a rapid to (1, 2, 5), Plunge(-1) writes only Z and records (1, 2, -1).
void Rs274Writer::Move(const char* code, const Point& target, bool x, bool y, bool z, const std::string& extra)
{
    std::string line = code;
    if (x)
        line += " X" + Number(target.x);
    if (y)
        line += " Y" + Number(target.y);
    if (z)
        line += " Z" + Number(target.z);
    Line(line + extra);
    if (x)
        position_.x = target.x;
    if (y)
        position_.y = target.y;
    if (z)
        position_.z = target.z;
    ends_.push_back(position_);
}

void Rs274Writer::Retract() { Move("G0", Point(0, 0, retract_), false, false, true); }

void Rs274Writer::Plunge(double z)
{
    Move("G1", Point(0, 0, z), false, false, true, Feed(PlungeMoveRate(plungeRate_, feedRate_)));
}

void Rs274Writer::Rapid(const Point& target) { Move("G0", target, true, true, true); }

void Rs274Writer::RapidXY(const Point& target) { Move("G0", target, true, true, false); }

void Rs274Writer::RapidZ(double z) { Move("G0", Point(0, 0, z), false, false, true); }

void Rs274Writer::Linear(const Point& target) { Move("G1", target, true, true, true, Feed(feedRate_)); }

void Rs274Writer::ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise)
{
    // The arc lies at the centre's height, so the Z of `start` and `end` is ignored.
    const Point first(start.x, start.y, center.z);
    // NaN compares unequal, so an unknown position also feeds to the start.
    if (!(std::fabs(position_.x - first.x) <= 1e-4 && std::fabs(position_.y - first.y) <= 1e-4 &&
          std::fabs(position_.z - first.z) <= 1e-4))
        Linear(first);
    const std::string offsets = " I" + Number(center.x - start.x) + " J" + Number(center.y - start.y);
    Move(counterClockwise ? "G3" : "G2", Point(end.x, end.y, center.z), true, true, true,
         offsets + Feed(feedRate_));
}

// Goes past Move, so it adds no end point.
void Rs274Writer::RotaryMove(double degrees) { Line("G0 A" + Number(degrees)); }

void Rs274Writer::SetSpindleSpeed(int rpm)
{
    Line(rpm > 0 ? fmt::format("M3 S{}", rpm) : std::string("M5"));
}

bool Rs274Writer::ToolChange(std::shared_ptr<CTool> tool)
{
    if (!tool)
        return false;
    const int number = tool->GetToolNumber();
    // A tool used twice gets one table entry, with the diameter it had at its first change.
    bool listed = false;
    for (const Rs274Tool& t : tools_)
        listed = listed || t.number == number;
    if (!listed)
        tools_.push_back({number, tool->GetDiameterMM()});
    Line(fmt::format("T{} M6", number));
    SetSpindleSpeed(tool->GetRPM());
    return true;
}

bool Rs274Writer::Comment(const char* text)
{
    std::string clean = text ? text : "";
    // A closing parenthesis would end the G-code comment early and a line break would split it.
    // The unsigned cast keeps bytes above 0x7F from comparing as negative and being blanked.
    for (char& c : clean) {
        if (c == '(')
            c = '[';
        else if (c == ')')
            c = ']';
        else if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    Line("(" + clean + ")");
    return true;
}

} // namespace cltest
