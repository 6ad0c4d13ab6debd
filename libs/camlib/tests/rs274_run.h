#pragma once
// Runs a program through the stand-alone RS-274 interpreter of Debian's
// linuxcnc-uspace (installed by scripts/setup.sh) and reads back what it made
// of the program. A missing interpreter is a failure with its reason, never a
// pass.

#include <string>
#include <vector>

#include "bv/Point.h"
#include "rs274_writer.h"

namespace cltest {

struct Rs274Result {
    // Exit code 0, no error line, and the canonical calls reach PROGRAM_END().
    bool accepted = false;
    int exitCode = -1;
    std::vector<std::string> errors;  // the interpreter's error lines, or why it did not run
    std::string canon;                // the canonical machining calls it printed
    // The end points of its STRAIGHT_TRAVERSE, STRAIGHT_FEED and ARC_FEED calls.
    std::vector<Point> ends;

    std::string Describe() const;  // for test failure messages
};

// `rs274 -g -n 2 -t TABLE FILE OUT` (batch, stop at the first error) in a
// folder of its own that is also its HOME, with a tool table of the tools.
Rs274Result RunRs274(const std::string& program, const std::vector<Rs274Tool>& tools);

// Whether the interpreter's end points are the written ones, in order, within
// `tolerance` mm on each axis; a coordinate written as unknown (NaN) matches
// anything. `why` receives the first difference.
bool SameMoveEnds(const std::vector<Point>& written, const std::vector<Point>& read, double tolerance,
                  std::string* why = nullptr);

} // namespace cltest
