#include "commands/OrientChoice.h"

#include "brenvik/Geometry.h"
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

std::shared_ptr<CGeometry> OrientedCopy(const CGeometry& saved, int code)
{
    std::shared_ptr<CGeometry> copy = saved.Clone();
    if (!copy)
        return nullptr;
    // The copy is not the document's yet: the document tells its watchers when it takes it.
    const Point centre = copy->GetBoundingBox(false).GetCenter();
    switch (code) {
    case kOrientBottom: copy->RotateX(centre, 180.0); break;
    case kOrientFront: copy->RotateX(centre, 90.0); break;
    case kOrientBack: copy->RotateX(centre, -90.0); break;
    case kOrientLeft: copy->RotateY(centre, -90.0); break;
    case kOrientRight: copy->RotateY(centre, 90.0); break;
    default: break;
    }
    return copy;
}
