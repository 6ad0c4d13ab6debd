#pragma once
// What a toolpath costs to hold while an operation builds it, and the one
// question an operation asks before it builds: does this computer hold it?
// The figures are measured (make a list of moves as the operations append
// them and read the heap before and after, see the comments), not guessed:
// an operation counts the points and moves its step values will make and
// refuses only what this computer's memory cannot hold, naming the amount.
#include <string>

// One feed point kept in a multi-point feed move: a single-precision point of
// 12 bytes (the passes are made whole and copied in, so no room is spare).
// Measured: passes of 2, 5, 50 and 500 points, each a rapid, a plunge, the feed
// and a retract, cost 307, 374, 907 and 6,301 bytes: 12 bytes a point more.
inline constexpr double kToolpathBytesPerPoint = 12.0;
// One move apart from its points: the shared pointer in the list (16 bytes,
// and the list's spare room as it doubles), the move with its control block
// and the heap's rounding. Measured on the same passes: some 300 bytes a pass
// of four moves beside its points.
inline constexpr double kToolpathBytesPerMove = 76.0;

// A child of a progress object, as an operation makes one for each of its
// levels or passes: the object, its locks and its control block. Measured:
// 100,000 children cost 29 MB.
inline constexpr double kProgressBytes = 300.0;

// The bytes `points` feed points in `moves` moves take.
double ToolpathBytes(double points, double moves);

// Throws bv::Exception "{operation} needs about 21 GB for its toolpath; this
// computer has 16 GB." when the toolpath of `points` feed points in `moves`
// moves, with `otherBytes` the operation holds beside it, would not fit.
void RequireToolpathMemory(const std::wstring& operation, double points, double moves, double otherBytes = 0.0);
