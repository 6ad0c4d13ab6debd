#pragma once
// A minimal RS-274 (G-code) output for toolpath tests, read back by a real
// interpreter (rs274_run.h) to show that the moves make a program a controller
// accepts. Millimetres, absolute, XY plane; numbers never depend on the locale.
// It checks moves only: the product's post-processor is its own matter.

#include <memory>
#include <string>
#include <vector>

#include "bv/Point.h"
#include "camlib/Output.h"

namespace cltest {

// A tool the program changes to, for the interpreter's tool table.
struct Rs274Tool {
    int number = 0;
    double diameter = 0.0;  // mm
};

class Rs274Writer : public COutput {
public:
    Rs274Writer();

    // The whole program, ended by M2.
    std::string Program() const;
    const std::vector<Rs274Tool>& Tools() const { return tools_; }
    // The end point of every G0, G1, G2 and G3 line, in order.
    const std::vector<Point>& MoveEnds() const { return ends_; }

    void Retract() override;
    void Plunge(double z) override;
    void Rapid(const Point& target) override;
    void RapidXY(const Point& target) override;  // X and Y only
    void RapidZ(double z) override;
    void Linear(const Point& target) override;
    // At the centre's height, with a feed to the start first when the tool is not there.
    void ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise) override;
    void RotaryMove(double degrees) override;
    void SetSpindleSpeed(int rpm) override;
    bool SupportsRotary() override { return false; }
    void SetPlungeRate(double rate) override { plungeRate_ = rate; }
    void SetRapidRate(double) override {}
    void SetFeedrate(double rate) override { feedRate_ = rate; }
    void SetRetractHeight(double z) override { retract_ = z; }
    double GetRetractHeight() override { return retract_; }
    bool ToolChange(std::shared_ptr<CTool> tool) override;
    using COutput::Comment;
    bool Comment(const char* text) override;
    bool WantsHeader() override { return false; }

private:
    void Line(std::string text);
    // " F<rate>" when the rate differs from the last one written.
    std::string Feed(double rate);
    void Move(const char* code, const Point& target, bool x, bool y, bool z, const std::string& extra = {});

    std::vector<std::string> lines_;
    std::vector<Rs274Tool> tools_;
    std::vector<Point> ends_;
    Point position_;
    double feedRate_ = 0.0, plungeRate_ = 0.0, lastFeed_ = -1.0, retract_ = 0.0;
};

} // namespace cltest
