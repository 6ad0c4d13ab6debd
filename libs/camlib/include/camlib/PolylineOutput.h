#pragma once
// The toolpath display: an operation's moves as two lists of polylines, rapid
// travel and cutting, which the 3-D view draws. The position carries over from
// one operation to the next, so the display is fed operation by operation into
// one output and collects each operation's lines with TakePaths.

#include <vector>

#include "bv/Point.h"
#include "bv/Polyline.h"
#include "camlib/Output.h"

class PolylineOutput : public COutput {
public:
    void Retract() override;
    void Plunge(double z) override;
    void Rapid(const Point& target) override;
    // Keeps the current height: a rapid in XY never changes z on the display.
    void RapidXY(const Point& target) override;
    void RapidZ(double z) override;
    void Linear(const Point& target) override;
    // Drawn as chords, so the view shows the path that is cut.
    void ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise) override;
    void RotaryMove(double) override {}
    void SetSpindleSpeed(int) override {}
    bool SupportsRotary() override { return false; }
    void SetPlungeRate(double) override {}
    void SetRapidRate(double) override {}
    void SetFeedrate(double) override {}
    void SetRetractHeight(double z) override { retractHeight = z; }
    double GetRetractHeight() override { return retractHeight; }
    bool WantsHeader() override { return false; }

    // Hands over the polylines drawn so far, without the empty ones, and closes
    // both lists; the known position stays.
    void TakePaths(std::vector<CPolylinef>& rapidOut, std::vector<CPolylinef>& feedOut);
    void SetPosition(const Pointf& p);

private:
    void StartRapid();
    void StartFeed();
    // A vertical move extends whichever list is open, and neither when none is.
    void AppendVertical(const Pointf& p);
    Pointf Relative(const Point& p) const;
    float RelativeZ(double z) const { return static_cast<float>(z - origin.z); }

    std::vector<CPolylinef> rapidPaths;
    std::vector<CPolylinef> feedPaths;
    double retractHeight = 0.0;
    Pointf current;
    Pointf origin;
    bool inRapid = false;
    bool inFeed = false;
    bool xyKnown = false;
    bool zKnown = false;
};
