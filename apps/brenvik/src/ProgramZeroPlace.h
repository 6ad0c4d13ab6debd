#pragma once
// Where each setup's program zero lies on its block, in the words of the
// program-zero choices, so that what the user is told is the zero that
// setup's G-code uses.

#include <string>

class CJob;

// "SW Corner, Top Z", translated, for setup `index` of the job, seen as the
// block lies on the machine for that setup (a bottom setup's block turned
// over). Empty when the zero is at none of the named places.
std::wstring ProgramZeroPlace(const CJob& job, int index);

// One line per setup, "Top Setup: Center XY, Top Z"; a setup whose zero is at
// no named place is left out.
std::wstring ProgramZeroPlaces(const CJob& job);
