#pragma once

// Shared helpers of the cutter-location tests: a recorder of failed internal
// checks, generated meshes, and the brute-force references the fast code is
// compared with.

#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "InternalCheck.h"
#include "bv/Point.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_object.h"

namespace cltest {

// Collects the texts of the internal checks that fail while it lives.
class CheckRecorder {
public:
    CheckRecorder() { previous_ = cam::SetInternalCheckListener(&Record); Texts().clear(); }
    ~CheckRecorder() { cam::SetInternalCheckListener(previous_); }
    CheckRecorder(const CheckRecorder&) = delete;
    CheckRecorder& operator=(const CheckRecorder&) = delete;

    std::vector<std::string> Get() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Texts();
    }

private:
    static std::mutex& Mutex() { static std::mutex m; return m; }
    static std::vector<std::string>& Texts() { static std::vector<std::string> t; return t; }
    static void Record(const char* text, const char*, int)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Texts().emplace_back(text);
    }
    cam::InternalCheckListener previous_ = nullptr;
};

struct Tri {
    Point a, b, c;
};

// A height field z = f(x, y) over [x0, x0 + n step] x [y0, y0 + n step], two
// triangles per cell.
template <class F>
std::vector<Tri> MakeHeightField(double x0, double y0, double step, int n, F f)
{
    std::vector<Tri> tris;
    auto at = [&](int i, int j) {
        const double x = x0 + i * step, y = y0 + j * step;
        return Point(x, y, f(x, y));
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            tris.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            tris.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return tris;
}

// Upper hemisphere of radius r about the origin, as a latitude-longitude mesh.
std::vector<Tri> MakeHemisphere(double r, int rings, int sectors);

// Every primitive a mesh contributes: each facet, its three edges and its
// three corners, with the facet's normal on edges and corners.
struct Primitives {
    std::vector<std::unique_ptr<bv::cl_object>> all;
};
Primitives MakePrimitives(const std::vector<Tri>& tris, double tolerance = 1e-6);

// The reference drop cutter: every primitive, no acceleration, starting at z.
// Returns the kind of the primitive that raised the location last (0 none).
int BruteForceDrop(const Primitives& prims, const bv::cl_cutter& cutter, Point& location, Pointf* normal = nullptr);

// The cutter's lower surface above the tip at distance rho from the axis,
// written from the profile's description alone; false beyond the cutter.
bool ProfileHeight(const bv::cl_cutter& cutter, double rho, double& z);

// Kernel-independent reference: the lowest tip height at which the cutter,
// axis at (x, y), clears the triangle (vertices narrowed to float as the
// primitives store them), found by dense sampling of the triangle and a local
// refinement of the best samples. -infinity when nothing is in reach.
double SampledContact(const bv::cl_cutter& cutter, const Tri& tri, double x, double y);

// The same for one segment a-b (narrowed to float), its end points included:
// the contact as a function of the position along the segment, sampled
// densely and refined around the best samples.
double SampledSegmentContact(const bv::cl_cutter& cutter, const Point& a, const Point& b, double x, double y);

// The signed sweep of an arc as a controller cuts it: the same start and end
// direction is a full turn either way.
double ControllerArcSweep(const Point& center, const Point& start, const Point& end, bool counterClockwise);
// The point at fraction t of that sweep, the radius blending from the start's
// to the end's, at the centre's height; t = 1 is the end itself.
Point ArcPointAt(const Point& center, const Point& start, const Point& end, double sweep, double t);

} // namespace cltest
