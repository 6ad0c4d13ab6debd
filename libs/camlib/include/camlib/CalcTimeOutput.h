#pragma once
// The machining-time estimate of one operation: travel distances and the time
// spent at the feed and plunge rates, with every move timed as a post writes
// it. Rapid moves and retracts add distance but no time, and the first
// positioning call only places the tool.

#include "bv/Point.h"
#include "camlib/Output.h"

class CCalcTimeOutput : public COutput {
public:
    void Retract() override;
    void Plunge(double z) override;
    void Rapid(const Point& target) override;
    // Keeps the current height, as the machine's XY rapid does.
    void RapidXY(const Point& target) override;
    void RapidZ(double z) override;
    void Linear(const Point& target) override;
    // Timed as its chords at the feed rate.
    void ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise) override;
    void RotaryMove(double) override {}
    void SetSpindleSpeed(int) override {}
    bool SupportsRotary() override { return true; }
    void SetPlungeRate(double rate) override { plungeRate = rate; }
    void SetRapidRate(double rate) override { rapidRate = rate; }
    void SetFeedrate(double rate) override { feedRate = rate; }
    void SetRetractHeight(double z) override { retractHeight = z; }
    double GetRetractHeight() override { return retractHeight; }
    bool ToolChange(std::shared_ptr<CTool>) override { return true; }
    using COutput::Comment;
    bool Comment(const char*) override { return true; }
    void SetExtents(const Point&, const Point&) override {}
    bool WantsHeader() override { return false; }

    // Starts the sums afresh; the argument is not used.
    bool Reset(int);

    // Minutes when the rates are per minute.
    double GetTime() const { return time; }
    double GetFeedDistance() const { return feedDistance; }
    double GetRapidDistance() const { return rapidDistance; }
    void SetUnits(int code) { units = code; }
    int GetUnits() const { return units; }
    void SetOrigin(const Point& p) { origin = p; }

private:
    // A move at the given rate (0 or less: distance without time).
    void FeedTo(const Point& target, double rate);
    void RapidTo(const Point& target);

    double retractHeight = 0.0;
    double feedRate = 0.0;
    double plungeRate = 0.0;
    double rapidRate = 0.0;
    int units = 0;
    double rapidDistance = 0.0;
    double feedDistance = 0.0;
    double time = 0.0;
    int moveCount = 0;
    Point current;
    Point origin;
};
