#pragma once
// The checks a tool read from a file must pass, shared by the tool library's
// JSON form and its binary import.

// The largest length a cutting tool on a 3-axis mill can sensibly have.
constexpr double kMaxToolLengthMM = 1000.0;

// The ranges of the tool dialog, in millimetres and inches; a job's tools are
// held to them as well (the tool library keeps the looser checks here).
constexpr int kMinToolNumber = 1, kMaxToolNumber = 10000;
constexpr double kMinToolDiameterMM = 0.01, kMaxToolDiameterMM = 100.0, kMinToolDiameterInch = 0.001,
                 kMaxToolDiameterInch = 4.0;
constexpr double kMinToolFluteLengthMM = 0.1, kMaxToolFluteLengthMM = 200.0, kMinToolFluteLengthInch = 0.005,
                 kMaxToolFluteLengthInch = 8.0;
constexpr double kMinToolShaftMM = 1.0, kMaxToolShaftMM = 40.0, kMinToolShaftInch = 0.05, kMaxToolShaftInch = 2.0;
// A steeper flank than the library takes would make a tool that cannot be kept.
constexpr double kMaxToolTaperAngle = 80.0;

// Why a tool read from a file cannot be a cutter, as the tool dialog would not
// let it be: a corner radius past half the diameter, or flutes longer than a
// set overall length. Null when it can; `key` and `value` then name nothing.
// Lengths in one unit; a little room is left for files written with few
// decimals.
const char* ToolShapeProblem(double diameter, double cornerRadius, double fluteLength, double overallLength,
                             const char*& key, double& value);

// Cutting data no tool can have: a feed or plunge rate beyond what any mill
// moves, a spindle speed beyond any machine's top speed, more flutes than any
// cutter carries. Zero stays allowed: it stands for a rate not yet set. A tool
// whose automatic flag is off is held to the editors' narrower ranges as well
// (ToolLimits.h).
constexpr double kMaxToolFeedMM = 100000.0;  // millimetres per minute
constexpr double kMaxToolRPM = 150000.0;
constexpr int kMaxToolFlutes = 100;

// Why a tool's rates read from a file cannot be a tool's, as ToolShapeProblem
// does for its shape: a negative rate or speed, or one beyond the limits above.
// Rates in millimetres per minute.
const char* ToolRateProblem(double feedrateMM, double plungerateMM, double rpm, const char*& key, double& value);
