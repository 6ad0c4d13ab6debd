#pragma once
// Whether a toolpath takes any material off, and why an operation's does not:
// a program with a tool change and a spindle start but no cut is reported, not
// passed off as done.

#include <memory>
#include <string>

#include "camlib/Output.h"

class CMachineOp;
class cam_setup;

// Takes what an operation or a setup writes and counts the feeding moves, and
// among them those that reach below the stock's top (program-zero coordinates).
class CutSurvey : public COutput {
public:
    explicit CutSurvey(double stockTopZ) : top(stockTopZ) {}

    bool Cuts() const { return cuts > 0; }
    bool Feeds() const { return feeds > 0; }

    void Retract() override {}
    void Plunge(double z) override { Feed(z); }
    void Rapid(const Point&) override {}
    void RapidXY(const Point&) override {}
    void RapidZ(double) override {}
    void Linear(const Point& target) override { Feed(target.z); }
    void ArcXY(const Point&, const Point& start, const Point& end, bool) override;
    void RotaryMove(double) override {}
    void SetSpindleSpeed(int) override {}
    bool SupportsRotary() override { return true; }
    void SetPlungeRate(double) override {}
    void SetRapidRate(double) override {}
    void SetFeedrate(double) override {}
    void SetRetractHeight(double z) override { retractHeight = z; }
    double GetRetractHeight() override { return retractHeight; }
    bool WantsHeader() override { return false; }

private:
    void Feed(double z);

    double top;
    double retractHeight = 0.0;
    int feeds = 0;
    int cuts = 0;
};

// The stock's top in the setup's program-zero coordinates, where its
// operations' moves are.
double StockTopZ(const cam_setup& setup);

// Why the operation's toolpath takes nothing off, translated; empty when it
// cuts, and for an operation that is not both enabled and selected (it writes
// nothing by choice). Writes the whole toolpath once, as the time estimate does.
// Lengths are told in inches for an inch user.
std::wstring WhyNothingIsCut(CMachineOp& op, double stockTopZ, bool inch);

// What is wrong with an operation's toolpath although it may cut, translated:
// holes it leaves because they no longer open upwards, a drill wider than the
// holes it drills, drill points where no hole of the part is left, a flat
// toolpath passing through the part, picked outlines a pocket or contour tool
// does not fit in. Empty when nothing is, and for an operation that is not both
// enabled and selected. Lengths are told in inches for an inch user.
std::wstring WhyCutsMisfit(const CMachineOp& op, bool inch);
