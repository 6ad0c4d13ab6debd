#pragma once
// The holes of a polygon model as the hole commands find them: round edge
// loops of every object, merged across objects, then measured by dropping two
// test cutters into each and freed of loops that are no holes.

#include <exception>
#include <vector>

#include "camlib/HoleProbe.h"
#include "camlib/Holes.h"

class CPolygonModel2;

// The round loops of every object in model order, merged as they are appended.
std::vector<hole> FindModelHoles(CPolygonModel2& model, double roundness);

enum class HoleMeasuringEnd { Measured, NotBuilt, Cancelled, Failed };

struct HoleMeasuring {
    HoleMeasuringEnd end = HoleMeasuringEnd::Measured;
    // What the worker threw; set with Failed only.
    std::exception_ptr failure;
};

// Measures the candidates on the model's cutter-location geometry, built for a
// tool of toolSize with both tolerances. The work runs on a worker thread
// while the GUI thread keeps a cancellable "Analyzing Geometry" progress
// display going: building the geometry of a large model takes seconds. The
// holes change only when the measuring ended as Measured; a cancel counts
// even when the worker had already finished.
HoleMeasuring MeasureModelHolesWithProgress(CPolygonModel2& model, std::vector<hole>& holes, double toolSize,
                                            double tolerance, const HoleProbeSizes& sizes);
