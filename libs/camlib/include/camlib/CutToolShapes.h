#pragma once
// The cutter as the material-removal simulation sees it: a profile of
// revolution, and shapes that answer for one cell centre how low the cutter
// comes over it, standing at a point or swept along a straight move. Every
// shape works on the tool tip, the lowest point of the cutter on its axis.

#include "bv/Point.h"

struct CutToolProfile {
    static constexpr int kFlat = 0;
    static constexpr int kBall = 2;
    static constexpr int kBull = 3;  // any other kind is cut as flat

    int kind = kFlat;
    double radius = 1.0;
    double cornerRadius = 0.0;
    double fluteLength = 0.0;
    double taperAngle = 0.0;  // degrees from the axis; 0 is no taper
    double taperStartRadius = 0.0;
    double shankRadius = 0.0;
    double taperHeight = 0.0;       // of the cone, from its start radius to the shank
    double taperStartHeight = 0.0;  // of the cone's lower edge above the tip

    static CutToolProfile Ball(double radius, double fluteLength);
    static CutToolProfile Flat(double radius, double fluteLength);
    static CutToolProfile Bull(double radius, double cornerRadius, double fluteLength);

    // A corner meets the cone tangentially; the angle is held to 0..89 degrees.
    void SetTaper(double angleDegrees, double shankRadius);
    // Whether a move also sweeps the conical flank: a cone that never widens
    // beyond its start has none.
    bool HasTaper() const { return taperAngle != 0.0 && shankRadius > taperStartRadius; }
};

class cut_tool_pixel {
public:
    virtual ~cut_tool_pixel() = default;
    // cell is a cell centre with its current height; lowers it where the cutter
    // comes lower and says whether it did.
    virtual bool Cut(Point& cell) const = 0;
    // Outside this XY rectangle Cut never lowers anything.
    virtual void Bounds(double& xmin, double& ymin, double& xmax, double& ymax) const = 0;
};

// The cutter standing at a tip, one rule per end shape; the segments use them
// at their two ends.
bool CutFlatDisc(const Point& tip, double radius, Point& cell);
bool CutBall(const Point& tip, double radius, Point& cell);
bool CutBullNose(const Point& tip, double radius, double cornerRadius, Point& cell);
// tip is the cone's lower edge: the tool tip raised by the taper start height.
bool CutCone(const Point& tip, double startRadius, double shankRadius, double coneHeight, Point& cell);

// The lowest contact of a bull-nose cutter swept at slope a: how far behind
// the cell's foot its axis stands (w) and the contact's height above the tip
// (h). Returns the number of bisection passes made, at most 25.
int SolveTorusContact(double slope, double ringRadius, double cornerRadius, double distance, double tolerance,
                      double& w, double& h);

// A cutter standing at its tip, reaching R around it.
class standing_cutter : public cut_tool_pixel {
public:
    void Bounds(double& xmin, double& ymin, double& xmax, double& ymax) const override;

protected:
    standing_cutter(const Point& tip, double radius) : tip(tip), R(radius) {}
    Point tip;
    double R;
};

class endmill : public standing_cutter {
public:
    endmill(const Point& tip, double radius) : standing_cutter(tip, radius) {}
    bool Cut(Point& cell) const override { return CutFlatDisc(tip, R, cell); }
};

class ballmill : public standing_cutter {
public:
    ballmill(const Point& tip, double radius) : standing_cutter(tip, radius) {}
    bool Cut(Point& cell) const override { return CutBall(tip, R, cell); }
};

// A straight move, its low end first; computed once so that Cut, called for
// every cell of the bounding rectangle, does only the per-cell work.
struct CutSegment {
    CutSegment(const Point& from, const Point& to);
    // Projection of the cell onto the infinite line in XY: the parameter t
    // (unclamped) and the square of the distance d' from the line. The squared
    // XY length is taken at least minLengthSquared.
    void Project(const Point& cell, double& t, double& distanceSquared, double minLengthSquared = 0.0) const;
    void Bounds(double reach, double& xmin, double& ymin, double& xmax, double& ymax) const;

    Point A, B, dir;
    double lengthXY = 0.0;
    double lengthXYSquared = 0.0;
    double slope = 0.0;
    bool horizontal = false;
    bool vertical = false;
};

class endmill_segment : public cut_tool_pixel {
public:
    endmill_segment(const Point& from, const Point& to, double radius) : s(from, to), R(radius) {}
    bool Cut(Point& cell) const override;
    void Bounds(double& xmin, double& ymin, double& xmax, double& ymax) const override
    {
        s.Bounds(R, xmin, ymin, xmax, ymax);
    }

private:
    CutSegment s;
    double R;
};

class ballmill_segment : public cut_tool_pixel {
public:
    ballmill_segment(const Point& from, const Point& to, double radius);
    bool Cut(Point& cell) const override;
    void Bounds(double& xmin, double& ymin, double& xmax, double& ymax) const override
    {
        s.Bounds(R, xmin, ymin, xmax, ymax);
    }

private:
    CutSegment s;
    double R;
    double cosSlope = 1.0;  // XY length over 3-D length
};

class bullmill_segment : public cut_tool_pixel {
public:
    bullmill_segment(const Point& from, const Point& to, double radius, double cornerRadius)
        : s(from, to), R(radius), cr(cornerRadius)
    {
    }
    bool Cut(Point& cell) const override;
    void Bounds(double& xmin, double& ymin, double& xmax, double& ymax) const override
    {
        s.Bounds(R, xmin, ymin, xmax, ymax);
    }

private:
    CutSegment s;
    double R;
    double cr;
};

// The conical flank above the cutting end, swept along a move.
class taper_segment : public cut_tool_pixel {
public:
    taper_segment(const Point& from, const Point& to, double startRadius, double shankRadius, double startHeight,
                  double coneHeight);
    bool Cut(Point& cell) const override;
    void Bounds(double& xmin, double& ymin, double& xmax, double& ymax) const override
    {
        s.Bounds(r2, xmin, ymin, xmax, ymax);
    }

private:
    CutSegment s;
    double r1, r2, hc;
};
