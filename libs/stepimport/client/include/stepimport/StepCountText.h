#pragma once
// Counts (never negative) as the import's messages write them, in groups of
// three digits: "5,000 solids", "some 1,200,000 triangles".
#include <string>

std::string StepCountText(double n);
