#pragma once
// Which side of a freshly loaded part faces up: the six choices as codes, the
// first guess from the part's proportions and the turned copy for a choice.
// Every choice turns the part as it was loaded, never the last turned copy.

#include <functional>
#include <memory>

#include "bv/Point.h"

struct BoundingBox;
class CGeometry;

enum OrientationCode : int {
    kOrientTop = 0,
    kOrientBottom = 1,
    kOrientFront = 2,
    kOrientBack = 3,
    kOrientLeft = 4,
    kOrientRight = 5,
    kOrientationCount = 6,
};

// Keeps the loaded side up only when the part is lower than it is long and
// wide; otherwise lays it on the side that leaves the smaller height.
int GuessOrientation(const BoundingBox& box);
// Top and Bottom, Front and Back, Left and Right trade places.
int FlipOrientation(int code);
// The dialog's radio button of the code ("idTop" ...).
const char* OrientationControlName(int code);
// False for the side the part was loaded on.
bool TurnsThePart(int code);
namespace bv {
class progress;
}

// A copy of saved turned about its box centre for the code; null when the
// clone fails. A mesh's turn polls the progress's cancel
// (bv::progress_exception), saved untouched.
std::shared_ptr<CGeometry> OrientedCopy(const CGeometry& saved, int code, bv::progress* progress = nullptr);
// The part for the code: saved itself for the side it was loaded on, which
// nothing turns, else OrientedCopy.
std::shared_ptr<CGeometry> OrientedGeometry(const std::shared_ptr<CGeometry>& saved, int code);
// Where that turn takes a point of saved; `undo` gives the way back.
std::function<Point(const Point&)> OrientationMap(CGeometry& saved, int code, bool undo = false);
