/*
 * Offers a mouse position to the registered objects in turn until one registers a hit. Dispatch
 * puts the engine, the position and a cleared hit flag in statics; the IsNear tests, meant to be
 * called from the objects' handlers, read these and set the flag that ends the walk.
 */
#include "view/Pickable.h"

#include <algorithm>
#include <vector>

#include "bv/Polyline.h"
#include "view/GLEngine.h"

namespace {

std::vector<Pickable*>& PickList()
{
    // Lives to the end of the process: pickables may outlive static destruction order.
    static auto* list = new std::vector<Pickable*>();
    return *list;
}

constexpr double kReachPixels = 10.0;

} // namespace

CGLEngine* Pickable::pickEngine_ = nullptr;
Point Pickable::pickPoint_;
bool Pickable::picked_ = false;

Pickable::Pickable()
{
    PickList().push_back(this);
}

Pickable::~Pickable()
{
    std::vector<Pickable*>& list = PickList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool Pickable::Dispatch(CGLEngine* engine, double x, double y, bool pick)
{
    pickEngine_ = engine;
    int w = 0, h = 0;
    if (engine != nullptr)
        engine->GetSize(w, h);
    picked_ = false;
    // Flips y to point up: in a window 600 high, y = 100 becomes 500.
    pickPoint_ = Point(x, h - y, 0.0);
    std::vector<Pickable*>& list = PickList();
    // The handlers' return values are ignored: only picked_ stops the walk, so the earliest-built
    // object that sets it wins.
    for (std::size_t i = 0; i < list.size() && !picked_; ++i) {
        if (pick)
            list[i]->OnPick();
        else
            list[i]->OnHover();
    }
    return picked_;
}

bool Pickable::PickAll(CGLEngine* engine, double x, double y)
{
    return Dispatch(engine, x, y, true);
}

bool Pickable::HoverAll(CGLEngine* engine, double x, double y)
{
    return Dispatch(engine, x, y, false);
}

bool Pickable::IsNear(const CPolylinef& path, double scale)
{
    if (pickEngine_ == nullptr)
        return false;
    CPolyline projected;
    projected.points.reserve(path.points.size());
    for (const Pointf& p : path.points) {
        const Pointf w = pickEngine_->Project(p);
        projected.points.emplace_back(w.x, w.y, 0.0);
    }
    return IsNearProjected(projected, scale);
}

bool Pickable::IsNearProjected(const CPolyline& windowPath, double scale)
{
    const double d = windowPath.DistanceXY(pickPoint_);
    // A negative distance counts as a miss, and the limit is exclusive: at scale 1.5, 14.9 pixels
    // hits and 15 does not.
    if (d < 0.0 || d >= kReachPixels * scale)
        return false;
    picked_ = true;
    return true;
}

bool Pickable::IsNear(const CPolyline& path, double scale)
{
    return IsNear(CPolylinef(path), scale);
}

int Pickable::GetCount()
{
    return static_cast<int>(PickList().size());
}

Pickable* Pickable::GetAt(int i)
{
    // A negative i becomes a huge index, so at() throws std::out_of_range for it too.
    return PickList().at(static_cast<std::size_t>(i));
}
