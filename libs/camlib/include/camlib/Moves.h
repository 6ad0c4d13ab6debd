#pragma once
// The moves of a computed toolpath. A move holds its own few values and, asked
// to write itself, makes exactly one call on an output (several Linear calls for
// a multi-point move); it knows nothing of the output behind the interface.
// Positions are kept in single precision and widened when written; all lengths
// are millimetres in the coordinates the operation generated them in. A move
// never changes once its list holds it, so lists (and operation copies) share them.

#include <memory>
#include <string>
#include <vector>

#include "bv/Point.h"

class COutput;
class CPolyline;
namespace bv {
class progress;
}

class CMove {
public:
    virtual ~CMove() = default;
    virtual void Output(COutput& output) const = 0;
    // As Output, cut short by a cancel of `progress` (false then): a joined
    // raster pass is a single move of up to a million points.
    virtual bool OutputUnlessCancelled(COutput& output, bv::progress& progress) const;
};

using MoveList = std::vector<std::shared_ptr<CMove>>;

// Empties `moves` at once. Millions of moves take seconds to free, and a
// calculation stopped by Cancel must not keep its user waiting for that: a
// long list is freed on a thread of its own.
void ReleaseMoves(MoveList& moves);

class CRapidMove : public CMove {
public:
    explicit CRapidMove(const Pointf& target) : target(target) {}
    void Output(COutput& output) const override;
    Pointf target;
};

// A rapid in XY; the stored height travels along and each output decides what
// it does with it.
class CXYRapidMove : public CMove {
public:
    explicit CXYRapidMove(const Pointf& target) : target(target) {}
    void Output(COutput& output) const override;
    Pointf target;
};

class CRetractMove : public CMove {
public:
    void Output(COutput& output) const override;
};

class CPlungeMove : public CMove {
public:
    explicit CPlungeMove(double z) : z(z) {}
    void Output(COutput& output) const override;
    double z;
};

class CDrillMove : public CMove {
public:
    explicit CDrillMove(double z) : z(z) {}
    void Output(COutput& output) const override;
    double z;
};

class CSetFeedrate : public CMove {
public:
    explicit CSetFeedrate(double feedrate) : feedrate(feedrate) {}
    void Output(COutput& output) const override;
    double feedrate;  // millimetres per minute
};

class CCommentMove : public CMove {
public:
    explicit CCommentMove(std::string text) : text(std::move(text)) {}
    void Output(COutput& output) const override;
    std::string text;
};

// Feed moves through its points in order; an empty one writes nothing.
class CMultiLinearMove : public CMove {
public:
    explicit CMultiLinearMove(const Pointf& point);
    explicit CMultiLinearMove(const CPolyline& polyline);
    explicit CMultiLinearMove(std::vector<Pointf>&& points) : points(std::move(points)) {}
    void Add(const Pointf& point);
    void Output(COutput& output) const override;
    bool OutputUnlessCancelled(COutput& output, bv::progress& progress) const override;
    std::vector<Pointf> points;
};

// An arc in a plane parallel to XY from start to end about center.
class CArcMoveXY : public CMove {
public:
    CArcMoveXY(const Pointf& start, const Pointf& end, const Pointf& center, bool counterClockwise)
        : center(center), start(start), end(end), counterClockwise(counterClockwise)
    {
    }
    void Output(COutput& output) const override;
    Pointf center;
    Pointf start;
    Pointf end;
    bool counterClockwise;
};

std::shared_ptr<CMove> MakeMultiLinearMove(const CPolyline& polyline);
std::shared_ptr<CMove> MakeMultiLinearMove(const Pointf& point);
std::shared_ptr<CMove> MakeArcMoveXY(const Pointf& start, const Pointf& end, const Pointf& center,
                                     bool counterClockwise);
