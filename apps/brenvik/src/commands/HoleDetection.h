#pragma once
// The holes of a polygon model as the hole commands find them: round edge
// loops of every object, merged across objects, then measured by dropping two
// test cutters into each and freed of loops that are no holes.

#include <vector>

#include "camlib/HoleProbe.h"
#include "camlib/Holes.h"

class CPolygonModel2;

// The round loops of every object in model order, merged as they are appended.
std::vector<hole> FindModelHoles(CPolygonModel2& model, double roundness);

// Measures the candidates on the model's cutter-location geometry, built for a
// tool of toolSize with both tolerances, behind a busy notice. False when the
// geometry could not be built.
bool MeasureModelHoles(CPolygonModel2& model, std::vector<hole>& holes, double toolSize, double tolerance,
                       const HoleProbeSizes& sizes);
