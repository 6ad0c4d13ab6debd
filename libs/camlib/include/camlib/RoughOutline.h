#pragma once
// The outline of a roughing level's free area runs through the span ends of
// the net's fibres, with the free area on its right. Simplified like any
// polyline, its chords would cut across the material it borders wherever
// that material bulges into the free area, by up to the tolerance, and the
// passes along it are simplified again. Where two points of the outline lie
// far apart, material may also rise between them; probes against the model
// find it and move the outline off it.

class CPolyline;

namespace cam {
class DropCutterTarget;
}
namespace bv {
class cl_cutter;
}

// Drops the points whose removal keeps the outline within `tolerance` of
// them on the free side and moves it no nearer the material than `slack`:
// every chord passes each point it replaces on the point's free side, or
// within `slack` of it. Returns the number of points dropped.
int SimplifyFreeOutline(CPolyline& outline, double tolerance, double slack);

struct OutlineProbes {
    const cam::DropCutterTarget* target = nullptr;
    const bv::cl_cutter* cutter = nullptr;
    double startZ = 0.0;  // the height every probe drops from
    double z = 0.0;       // the level the cutter must reach along the outline
    double step = 0.0;    // pieces of the outline up to this long are not probed
    double exact = 0.0;   // how close to the edge of the material a moved point lies
    double reach = 0.0;   // how far beside the outline the edge is looked for
};

// Probes every piece of the outline longer than the step at points a step
// apart; wherever the cutter cannot reach z there, puts a point on the free
// side where it can, and probes the two new pieces again. Returns the number
// of points added.
int ClearOutline(CPolyline& outline, const OutlineProbes& probes);
