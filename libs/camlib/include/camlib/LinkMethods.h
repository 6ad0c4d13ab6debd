#pragma once
// The ways two cutting paths may be joined so that the tool stays down. A
// method is asked for a link from the end of one path to the start of the
// next; it either refuses or appends the points of the connecting move. A
// refusal is no error: the linker then lifts the tool and starts a new chain.
// The methods never change once made and may be shared between linkers.

#include <memory>

#include "bv/Point.h"

class CPolyline;
struct OpPathContext;

class link_method {
public:
    virtual ~link_method() = default;
    // True when the points may be joined, with the connecting points appended
    // to out; a refusal leaves out as it was given.
    virtual bool Link(const Point& from, const Point& to, CPolyline& out) = 0;
};

// Never joins.
class NoLinker : public link_method {
public:
    bool Link(const Point& from, const Point& to, CPolyline& out) override;
};

// A straight feed between the two points. The distance is measured in 3-D:
// with no height limit (maxZStep <= 0, as the pencil and cutout pass), a
// purely horizontal test would join ends lying at different depths by a
// straight feed through material.
class DirectLinker : public link_method {
public:
    DirectLinker(double maxDistance, double maxZStep) : maxDistance(maxDistance), maxZStep(maxZStep) {}
    bool Link(const Point& from, const Point& to, CPolyline& out) override;

    double maxDistance;
    double maxZStep;  // 0 or less: no limit on the height difference
};

// A link that follows the part surface: the straight line between the ends
// is dropped onto the model and refined, kept no lower than the lower end and
// no higher than the top, and refused when it leaves the region or reaches
// further than maxDX or maxDY.
class ParallelPathLinker : public link_method {
public:
    ParallelPathLinker(const OpPathContext* context, double maxDX, double maxDY)
        : context(context), maxDX(maxDX), maxDY(maxDY)
    {
    }
    bool Link(const Point& from, const Point& to, CPolyline& out) override;

    const OpPathContext* context;
    double maxDX;
    double maxDY;
};

// A link over a raised height: up from the higher end by the clearance,
// across, and down. Refused when that height passes the top, or when the
// model anywhere below the crossing is out of reach (no contact) or higher,
// or the crossing leaves the region.
class ClearanceLinker : public link_method {
public:
    ClearanceLinker(const OpPathContext* context, double clearance) : context(context), clearance(clearance) {}
    bool Link(const Point& from, const Point& to, CPolyline& out) override;

    const OpPathContext* context;
    double clearance;
};

std::shared_ptr<link_method> MakeNoLinker();
std::shared_ptr<link_method> MakeDirectLinker(double maxDistance, double maxZStep);
// The context must outlive every use of the method.
std::shared_ptr<link_method> MakeParallelPathLinker(const OpPathContext* context, double maxDX, double maxDY);
std::shared_ptr<link_method> MakeClearanceLinker(const OpPathContext* context, double clearance);
