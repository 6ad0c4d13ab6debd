#pragma once
// The checks a tool read from a file must pass, shared by the tool library's
// JSON form and its binary import.

// The largest length a cutting tool on a 3-axis mill can sensibly have.
constexpr double kMaxToolLengthMM = 1000.0;

// Why a tool read from a file cannot be a cutter, as the tool dialog would not
// let it be: a corner radius past half the diameter, or flutes longer than a
// set overall length. Null when it can; `key` and `value` then name nothing.
// Lengths in one unit; a little room is left for files written with few
// decimals.
const char* ToolShapeProblem(double diameter, double cornerRadius, double fluteLength, double overallLength,
                             const char*& key, double& value);
