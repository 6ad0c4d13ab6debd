/*
 * Turns each move, setting and tool change into a text line appended to one list, so the order of
 * calls is kept across kinds. Points of straight feeds and the tools themselves are also kept as
 * values beside the text. Queries are answered from stored state or a constant and leave no line.
 */
#pragma once
// An output that records every call it receives as one line of text, so tests
// can compare whole call sequences.

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "bv/Matrix.h"
#include "camlib/Output.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"

// The first word of each line is a format others rely on: the chain and roughing level readers
// match prefixes such as "RapidXY" and "Comment " and scan the numbers after them, so renaming one
// breaks those readers.
class RecordingOutput : public COutput {
public:
    explicit RecordingOutput(bool wantsHeader = true) : wantsHeader(wantsHeader) {}

    std::vector<std::string> calls;
    // Holds the points of Linear calls alone, without rapids or arcs. A reader can compare its
    // size before and after a move to find the points that move added.
    std::vector<Point> linearPoints;
    bool wantsHeader;

    void Retract() override { calls.push_back("Retract"); }
    // The {} format writes the shortest text that reads back as the same double, so Plunge(-2.5)
    // gives "Plunge -2.5" and comparing lines compares exact values.
    void Plunge(double z) override { calls.push_back(fmt::format("Plunge {}", z)); }
    void Rapid(const Point& p) override { calls.push_back(fmt::format("Rapid {} {} {}", p.x, p.y, p.z)); }
    void RapidXY(const Point& p) override { calls.push_back(fmt::format("RapidXY {} {} {}", p.x, p.y, p.z)); }
    void RapidZ(double z) override { calls.push_back(fmt::format("RapidZ {}", z)); }
    void Linear(const Point& p) override
    {
        linearPoints.push_back(p);
        calls.push_back(fmt::format("Linear {} {} {}", p.x, p.y, p.z));
    }
    // The line holds centre, start and end in that order, then the direction word.
    void ArcXY(const Point& c, const Point& s, const Point& e, bool ccw) override
    {
        calls.push_back(fmt::format("ArcXY {} {} {} {} {} {} {} {} {} {}", c.x, c.y, c.z, s.x, s.y, s.z, e.x, e.y,
                                    e.z, ccw ? "ccw" : "cw"));
    }
    void Drill(double z) override { calls.push_back(fmt::format("Drill {}", z)); }
    void RotaryMove(double a) override { calls.push_back(fmt::format("RotaryMove {}", a)); }
    void SetSpindleSpeed(int rpm) override { calls.push_back(fmt::format("SetSpindleSpeed {}", rpm)); }
    bool SupportsRotary() override { return true; }
    void SetPlungeRate(double r) override { calls.push_back(fmt::format("SetPlungeRate {}", r)); }
    void SetRapidRate(double r) override { calls.push_back(fmt::format("SetRapidRate {}", r)); }
    void SetFeedrate(double r) override { calls.push_back(fmt::format("SetFeedrate {}", r)); }
    // The height is stored as well as recorded, so GetRetractHeight returns the last one set, or 0
    // before the first.
    void SetRetractHeight(double z) override
    {
        retract = z;
        calls.push_back(fmt::format("SetRetractHeight {}", z));
    }
    double GetRetractHeight() override { return retract; }
    bool ToolChange(std::shared_ptr<CTool> tool) override
    {
        // A null tool is stored too, which keeps the entries of tools in step with the ToolChange
        // lines. The line keeps the number and speed as they were at the call, while the shared
        // pointer shows later changes.
        tools.push_back(tool);
        calls.push_back(tool ? fmt::format("ToolChange #{} rpm {}", tool->GetToolNumber(), tool->GetRPM())
                             : std::string("ToolChange null"));
        return true;
    }
    using COutput::Comment;
    bool Comment(const char* text) override
    {
        calls.push_back(fmt::format("Comment {}", text));
        return true;
    }
    void SetExtents(const Point& a, const Point& b) override
    {
        calls.push_back(fmt::format("SetExtents {} {} {} {} {} {}", a.x, a.y, a.z, b.x, b.y, b.z));
    }
    bool SetStock(CoordFrame frame, std::shared_ptr<CStock>) override
    {
        // Only the frame's origin goes into the line; the stock argument is ignored, so two calls
        // differing in stock alone look the same.
        calls.push_back(fmt::format("SetStock {} {} {}", frame.origin.x, frame.origin.y, frame.origin.z));
        return true;
    }
    bool Start() override
    {
        calls.push_back("Start");
        return true;
    }
    bool WantsHeader() override { return wantsHeader; }

    std::vector<std::shared_ptr<CTool>> tools;

private:
    double retract = 0.0;
};
