#pragma once
// Machining time read back from what the interpreter made of a program, to hold
// the time estimate against: the time is the feed moves' length over the feed
// rate in force, and rapid travel costs nothing, as the estimate counts it.

#include <string>

class C3AxisSetup;

namespace cltest {

// Minutes spent in the STRAIGHT_FEED and ARC_FEED calls of the interpreter's
// canonical output (arcs by their true length, helices included), each at the
// rate of the last SET_FEED_RATE.
double ProgramFeedMinutes(const std::string& canon);

// The estimate the inspection shows for every operation of the calculated
// setup, summed, with the tool starting at `retract` above program zero.
double EstimatedSetupMinutes(const C3AxisSetup& setup, double retract);

} // namespace cltest
