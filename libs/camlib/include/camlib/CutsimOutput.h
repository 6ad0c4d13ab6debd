#pragma once
// The material-removal output: instead of writing text, every move sweeps the
// current cutter through the stock's height raster, from the previous tool
// position to the new one; at the end the caller asks for the mesh of what
// remains. Rapid moves cut like feed moves, so a rapid through material shows
// in the result. Positions are tool tips in the stock box's coordinates.

#include <memory>
#include <vector>

#include "bv/Point.h"
#include "camlib/CutSimulation.h"
#include "camlib/Output.h"

class CCutsimOutput : public COutput {
public:
    // unitCode 1: millimetres, anything else inches. Throws bv::Exception for
    // a stock box without extent and when the raster cannot be had, and
    // std::bad_alloc when an allocation fails.
    CCutsimOutput(const Point& stockMin, const Point& stockMax, int unitCode);

    void Retract() override;
    void Plunge(double z) override;
    void Rapid(const Point& target) override;
    // Stays at the current height.
    void RapidXY(const Point& target) override;
    void RapidZ(double z) override;
    void Linear(const Point& target) override;
    // As chords at 0.001, each arriving as Linear, the arc's start first.
    void ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise) override;
    // One full turn about the X axis in 100 steps; the angle is not used.
    void RotaryMove(double degrees) override;
    void SetSpindleSpeed(int) override {}
    bool SupportsRotary() override { return false; }
    void SetPlungeRate(double) override {}
    void SetRapidRate(double) override {}
    void SetFeedrate(double) override {}
    void SetRetractHeight(double z) override { retractHeight = z; }
    double GetRetractHeight() override { return retractHeight; }
    bool ToolChange(std::shared_ptr<CTool> tool) override;
    bool WantsHeader() override { return false; }

    // The walls and surface of the remaining stock. False, with out empty,
    // when the mesh could not be made or `cancel` was killed meanwhile.
    bool GetMesh(std::vector<tri>& out, bv::kill_flag_t* cancel = nullptr);

    CutSimulation& GetSimulation() { return simulation; }
    const Point& GetPosition() const { return current; }

private:
    void MoveTo(const Point& q);

    double retractHeight;
    bool firstMovePending = true;
    Point current;
    int unitCode;
    CutSimulation simulation;
};

// The cutter profile of a tool in the given unit (1: millimetres, else inches).
CutToolProfile MakeCutToolProfile(const CTool& tool, int unitCode);
