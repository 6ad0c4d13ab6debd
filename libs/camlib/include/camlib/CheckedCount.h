#pragma once
// Counts derived from outside lengths (a path length over a step, a depth over
// a step-down) pass through here before they become loop bounds: a NaN, a
// negative value or one above the cap would otherwise be undefined behaviour
// on conversion or a loop that exhausts memory.

// The value truncated to an int; throws bv::Exception with `message` when it is
// not a number, negative or above cap (cap itself at most 1e9).
int CheckedCount(double value, double cap, const char* message);
