#pragma once
// Runs LinuxCNC's stand-alone G-code interpreter (rs274, Debian's
// linuxcnc-uspace) on a program and reads its canonical machining calls.
// A small stand-in until the shared toolpath safety kit lands; tests skip when
// the interpreter is not installed.

#include <string>
#include <vector>

#include "bv/Point.h"

struct Rs274Run {
    bool ran = false;        // the interpreter could be started
    int exitCode = -1;
    std::string errors;      // what it printed besides its "executing" banner
    std::string canon;       // the canonical calls, one per line
    bool reachedEnd = false; // PROGRAM_END() was reached
    // End points of STRAIGHT_TRAVERSE, STRAIGHT_FEED and ARC_FEED, in order.
    std::vector<Point> endPoints;
    // Centre (z 0) and turn of each ARC_FEED: 1 counter-clockwise, -1 clockwise.
    struct Arc {
        Point centre;
        int turn;
    };
    std::vector<Arc> arcs;
    bool Accepted() const { return ran && exitCode == 0 && errors.empty() && reachedEnd; }
};

bool Rs274Available();
// Runs "rs274 -t TOOLTABLE -g -n 2 FILE OUT" with a HOME of its own; the tool
// table holds the tool numbers given.
Rs274Run RunRs274(const std::string& program, const std::vector<int>& tools);
