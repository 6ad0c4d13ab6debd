#pragma once
// The net of cutter-location fibres that the 3-D generators of one calculation
// run share and rebuild as their parameters need. Only what the setup
// calculation asks of it so far.

namespace bv {

class cl_net {
public:
    explicit cl_net(double chordTolerance) : chordTolerance(chordTolerance) {}
    double GetChordTolerance() const { return chordTolerance; }

private:
    double chordTolerance;
};

}  // namespace bv
