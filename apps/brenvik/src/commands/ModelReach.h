#pragma once
// Whether a job can place an opened model: every position a job keeps (its
// program zero, a boundary's point) lies within kMaxSetupPositionMM of the
// origin, so a model reaching past it would open into a job that can be
// neither set up nor saved and opened again.

#include <string>

#include "bv/BoundingBox.h"

// The largest size of any coordinate of the box's corners; 0 for no box.
double FarthestCoordinate(const BoundingBox& box);

// Empty when a model whose farthest coordinate is `farthestMM` millimetres
// can be placed; else the refusal, naming how far it reaches and the limit,
// in the interface unit.
std::wstring ModelReachProblem(double farthestMM, bool displayMM);
