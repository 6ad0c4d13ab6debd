#include "commands/OrientChoice.h"

#include "brenvik/DocEdits.h"
#include "brenvik/Geometry.h"
#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "bv/Point.h"

int GuessOrientation(const BoundingBox& box)
{
    const Point size = box.GetSize();
    const double rx = size.x / size.z;
    const double ry = size.y / size.z;
    // Written so that a not-a-number ratio fails the test and the part is laid down.
    if (rx > 1.0 && ry > 1.0)
        return kOrientTop;
    return ry > rx ? kOrientLeft : kOrientFront;
}

int FlipOrientation(int code)
{
    if (code < 0 || code >= kOrientationCount)
        return kOrientTop;
    return code ^ 1;
}

const char* OrientationControlName(int code)
{
    static const char* const names[kOrientationCount] = {"idTop", "idBottom", "idFront",
                                                         "idBack", "idLeft", "idRight"};
    return code >= 0 && code < kOrientationCount ? names[code] : names[0];
}

namespace {

struct Turn {
    bool aboutX = true;
    double degrees = 0;
};

Turn TurnFor(int code)
{
    switch (code) {
    case kOrientBottom: return {true, 180.0};
    case kOrientFront: return {true, 90.0};
    case kOrientBack: return {true, -90.0};
    case kOrientLeft: return {false, -90.0};
    case kOrientRight: return {false, 90.0};
    default: return {};
    }
}

}  // namespace

std::shared_ptr<CGeometry> OrientedCopy(const CGeometry& saved, int code, bv::progress* progress)
{
    std::shared_ptr<CGeometry> copy = saved.Clone();
    if (!copy)
        return nullptr;
    // The copy is not the document's yet: the document tells its watchers when it takes it.
    const Point centre = copy->GetBoundingBox(false).GetCenter();
    const Turn turn = TurnFor(code);
    if (turn.degrees == 0)
        return copy;
    // A mesh of millions of triangles takes seconds to turn: its Cancel is
    // heard as it goes.
    if (auto* mesh = dynamic_cast<CPolygonModel2*>(copy.get())) {
        mesh->Turn(turn.aboutX ? 0 : 1, centre, turn.degrees, progress);
        return copy;
    }
    if (turn.aboutX)
        copy->RotateX(centre, turn.degrees);
    else
        copy->RotateY(centre, turn.degrees);
    return copy;
}

bool TurnsThePart(int code) { return TurnFor(code).degrees != 0; }

std::shared_ptr<CGeometry> OrientedGeometry(const std::shared_ptr<CGeometry>& saved, int code)
{
    if (!saved)
        return nullptr;
    // A large part's copy costs seconds and doubles its memory.
    if (!TurnsThePart(code))
        return saved;
    return OrientedCopy(*saved, code);
}

std::function<Point(const Point&)> OrientationMap(CGeometry& saved, int code, bool undo)
{
    const Turn turn = TurnFor(code);
    if (turn.degrees == 0)
        return [](const Point& p) { return p; };
    return TurnAbout(turn.aboutX ? Point(1, 0, 0) : Point(0, 1, 0), saved.GetBoundingBox(false).GetCenter(),
                     undo ? -turn.degrees : turn.degrees);
}
