#include "ExactPredicates.h"

#include <cmath>
#include <vector>

namespace {

// A number held exactly as a sum of doubles that do not overlap in their bits,
// smallest first; its sign is the sign of its last non-zero part.
using Expansion = std::vector<double>;

constexpr double kEpsilon = 0x1p-53;  // half a unit in the last place
constexpr double kOrientBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kInCircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;

void TwoSum(double a, double b, double& sum, double& err)
{
    sum = a + b;
    const double bv = sum - a, av = sum - bv;
    err = (a - av) + (b - bv);
}

// Adds b to e exactly; the result keeps the parts apart and in order.
void Grow(Expansion& e, double b)
{
    double q = b;
    std::size_t out = 0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        double sum, err;
        TwoSum(q, e[i], sum, err);
        q = sum;
        if (err != 0)
            e[out++] = err;
    }
    e.resize(out);
    if (q != 0 || e.empty())
        e.push_back(q);
}

Expansion Sum(Expansion a, const Expansion& b)
{
    for (double v : b)
        Grow(a, v);
    return a;
}

Expansion Negate(Expansion a)
{
    for (double& v : a)
        v = -v;
    return a;
}

Expansion Product(const Expansion& a, const Expansion& b)
{
    Expansion r{0.0};
    for (double x : a)
        for (double y : b) {
            const double hi = x * y;
            Grow(r, std::fma(x, y, -hi));
            Grow(r, hi);
        }
    return r;
}

Expansion Difference(double a, double b)
{
    Expansion e{0.0};
    Grow(e, a);
    Grow(e, -b);
    return e;
}

double Sign(const Expansion& e)
{
    for (std::size_t i = e.size(); i-- > 0;)
        if (e[i] != 0)
            return e[i] > 0 ? 1.0 : -1.0;
    return 0.0;
}

} // namespace

double Orient2dSign(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double left = (ax - cx) * (by - cy), right = (ay - cy) * (bx - cx);
    const double det = left - right;
    if (std::fabs(det) > kOrientBound * (std::fabs(left) + std::fabs(right)))
        return det;
    const Expansion exact = Sum(Product(Difference(ax, cx), Difference(by, cy)),
                                Negate(Product(Difference(ay, cy), Difference(bx, cx))));
    return Sign(exact);
}

double InCircleSign(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                    double dy)
{
    const double adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx,
                 cdy = cy - dy;
    const double bc1 = bdx * cdy, bc2 = cdx * bdy, alift = adx * adx + ady * ady;
    const double ca1 = cdx * ady, ca2 = adx * cdy, blift = bdx * bdx + bdy * bdy;
    const double ab1 = adx * bdy, ab2 = bdx * ady, clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bc1 - bc2) + blift * (ca1 - ca2) + clift * (ab1 - ab2);
    const double permanent = (std::fabs(bc1) + std::fabs(bc2)) * alift +
                             (std::fabs(ca1) + std::fabs(ca2)) * blift +
                             (std::fabs(ab1) + std::fabs(ab2)) * clift;
    if (std::fabs(det) > kInCircleBound * permanent)
        return det;

    const Expansion ex = Difference(ax, dx), ey = Difference(ay, dy), fx = Difference(bx, dx),
                    fy = Difference(by, dy), gx = Difference(cx, dx), gy = Difference(cy, dy);
    auto cross = [](const Expansion& px, const Expansion& py, const Expansion& qx, const Expansion& qy) {
        return Sum(Product(px, qy), Negate(Product(qx, py)));
    };
    auto lift = [](const Expansion& px, const Expansion& py) { return Sum(Product(px, px), Product(py, py)); };
    const Expansion exact = Sum(Sum(Product(lift(ex, ey), cross(fx, fy, gx, gy)),
                                    Product(lift(fx, fy), cross(gx, gy, ex, ey))),
                                Product(lift(gx, gy), cross(ex, ey, fx, fy)));
    return Sign(exact);
}
