#pragma once
// Restores the process-wide edge-finder settings when a test ends.
#include "bv/PolygonObject.h"

class EdgeSettingsGuard {
public:
    EdgeSettingsGuard() : angle(GetEdgeAngle()), show(GetShowEdges()), limit(GetEdgeTriangleLimit()) {}
    ~EdgeSettingsGuard()
    {
        SetEdgeAngle(angle);
        SetShowEdges(show);
        SetEdgeTriangleLimit(limit);
    }

private:
    double angle;
    bool show;
    int limit;
};
