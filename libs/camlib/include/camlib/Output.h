#pragma once
// The one interface through which a toolpath leaves the machining library: moves
// replay themselves into it, operations write their comment and moves into it,
// and a setup is written into it in one fixed order of calls (C3AxisSetup::
// WriteToolpaths). Every length is millimetres in the coordinates the operations
// generated in, every rate millimetres per minute, every angle degrees; an output
// that needs other units or another origin converts on its own side.

#include <memory>
#include <string>

#include "bv/Point.h"

class CTool;
class CStock;
struct CoordFrame;

// The rate a plunge moves at: its own, or the cutting feed when the plunge
// rate is 0 (facing and stock-edge preparation accept 0 for "plunge at the
// feedrate"). Every output that times or writes plunges follows it.
inline double PlungeMoveRate(double plungeRate, double feedRate) { return plungeRate > 0.0 ? plungeRate : feedRate; }

// An output that overrides one form of Comment brings the other back with a
// using-declaration, or C++ hides it.
class COutput {
public:
    virtual ~COutput() = default;

    virtual void Retract() = 0;  // along Z, at the current XY, to the retract height
    virtual void Plunge(double z) = 0;
    virtual void Rapid(const Point& target) = 0;
    // Each output decides what it does with the target's z.
    virtual void RapidXY(const Point& target) = 0;
    virtual void RapidZ(double z) = 0;
    virtual void Linear(const Point& target) = 0;
    virtual void ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise) = 0;
    virtual void Drill(double z) { Plunge(z); }
    virtual void RotaryMove(double degrees) = 0;
    virtual void SetSpindleSpeed(int rpm) = 0;  // 0 stops the spindle
    virtual bool SupportsRotary() = 0;
    // A plunge rate of 0 plunges at the cutting feed (PlungeMoveRate).
    virtual void SetPlungeRate(double rate) = 0;
    virtual void SetRapidRate(double rate) = 0;
    virtual void SetFeedrate(double rate) = 0;
    virtual void SetRetractHeight(double z) = 0;
    virtual double GetRetractHeight() = 0;
    // The tool, carrying the operation's spindle speed, for the following moves.
    virtual bool ToolChange(std::shared_ptr<CTool> tool);
    virtual void Comment(std::string text) { Comment(text.c_str()); }
    virtual bool Comment(const char* text);
    // The header: the stock's box, then program zero with the stock, then Start.
    virtual void SetExtents(const Point& min, const Point& max);
    virtual bool SetStock(CoordFrame frame, std::shared_ptr<CStock> stock);
    virtual bool Start();
    // Whether the setup writer sends the header (only a machine-control output does).
    virtual bool WantsHeader() = 0;

    // The tolerance at which the outputs without native arcs (the display, the
    // time estimate and the simulation) cut them into chords, so that all
    // three describe the same chords.
    static constexpr double kChordTolerance = 0.001;

    // For outputs without native arcs: the arc as Linear calls on this output,
    // no point further than the tolerance (millimetres) from the true arc.
    void ArcToLines(const Point& center, const Point& start, const Point& end, bool counterClockwise,
                    double tolerance);
};
