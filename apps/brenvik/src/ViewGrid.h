#pragma once
// The ground grid of the 3-D view: lines every step, from -extent to +extent in X and Y.

constexpr double GetViewGridStep() { return 1.0; }
constexpr double GetViewGridExtent() { return 100.0; }
constexpr double GetViewGridHalfWidth() { return GetViewGridExtent(); }
