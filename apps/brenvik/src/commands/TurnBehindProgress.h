#pragma once
// A polygon model turned about a centre, one axis after another, made on a
// worker behind a progress window when the turns are long: turned copies of
// the model's objects are made away from the GUI thread, reading the model
// only, and put in place of the objects once made, with the job's stock
// refitted and what the operations and supports hold turned with them. A
// Cancel leaves the document as it was. Undoing turns the model back the
// same way; a Cancel of the undo keeps the step on the undo list.

#include <memory>
#include <vector>

#include "bv/Point.h"

class CBrenvikDoc;
class bvPolygonObject;
namespace bv {
class progress;
}

struct ModelTurn {
    // 0 X, 1 Y, 2 Z, as CPolygonModel2::Turn takes them.
    int axis = 2;
    double degrees = 0.0;
};

// Turns of this many triangles and more, counted once for each turn, go
// behind a progress window: some 0.1 s on the GUI thread under a fast
// processor, the most it may be held.
constexpr double kTurnedTrianglesInPlaceBelow = 250000.0;

// Whether the turns of the document's model are short enough to make in place.
bool TurnsAreShort(const CBrenvikDoc& doc, const std::vector<ModelTurn>& turns);

// Copies of the objects, each turned in order about the centre exactly as
// the model's own turns turn its objects. Any thread: reads the objects
// only. The progress's cancel stops it (bv::progress_exception).
std::vector<std::shared_ptr<bvPolygonObject>> TurnedCopies(const std::vector<std::shared_ptr<bvPolygonObject>>& objects,
                                                          const Point& centre, const std::vector<ModelTurn>& turns,
                                                          bv::progress& progress);

// The model turned behind a progress window, the stock refitted with the
// margins it had, held points turned, one "Rotate" step pushed. False, with
// nothing changed, after a Cancel or a failure (said in a message).
bool TurnBehindProgress(const std::shared_ptr<CBrenvikDoc>& doc, const Point& centre,
                        const std::vector<ModelTurn>& turns);
