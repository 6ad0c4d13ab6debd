#include "ExactPredicates.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A number held exactly as a sum of doubles that do not overlap in their bits,
// smallest first; its sign is the sign of its last non-zero part.
using Expansion = std::vector<double>;

constexpr double kEpsilon = 0x1p-53;  // half a unit in the last place
constexpr double kOrientBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kInCircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;
// The same bound for long double, where it is wider than double (x86's 64-bit mantissa).
constexpr long double kWideEpsilon = std::numeric_limits<long double>::epsilon() / 2;
constexpr long double kWideInCircleBound = (10.0L + 96.0L * kWideEpsilon) * kWideEpsilon;

void TwoSum(double a, double b, double& sum, double& err)
{
    sum = a + b;
    const double bv = sum - a, av = sum - bv;
    err = (a - av) + (b - bv);
}

// Adds b to e exactly; the result keeps the parts apart and in order.
void AddExactly(Expansion& e, double b)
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
        AddExactly(a, v);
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
            AddExactly(r, std::fma(x, y, -hi));
            AddExactly(r, hi);
        }
    return r;
}

Expansion Difference(double a, double b)
{
    Expansion e{0.0};
    AddExactly(e, a);
    AddExactly(e, -b);
    return e;
}

double Sign(const Expansion& e)
{
    for (std::size_t i = e.size(); i-- > 0;)
        if (e[i] != 0)
            return e[i] > 0 ? 1.0 : -1.0;
    return 0.0;
}


// Fixed-size expansions for the common case where the coordinate differences
// are themselves exact (neighbouring points of a grid or a mesh): no allocation,
// a few dozen operations. The parts are non-overlapping, smallest first, zeros
// removed; each function returns the number of parts written.
void TwoProduct(double a, double b, double& hi, double& lo)
{
    hi = a * b;
    lo = std::fma(a, b, -hi);
}

bool ExactDifference(double a, double b, double& d)
{
    double err;
    TwoSum(a, -b, d, err);
    return err == 0;
}

int AddExpansions(int elen, const double* e, int flen, const double* f, double* h)
{
    int ei = 0, fi = 0, hi = 0;
    auto takeSmaller = [&]() {
        if (fi >= flen || (ei < elen && std::fabs(e[ei]) < std::fabs(f[fi])))
            return e[ei++];
        return f[fi++];
    };
    double q = takeSmaller();
    while (ei < elen || fi < flen) {
        double sum, err;
        TwoSum(q, takeSmaller(), sum, err);
        if (err != 0)
            h[hi++] = err;
        q = sum;
    }
    if (q != 0 || hi == 0)
        h[hi++] = q;
    return hi;
}

int ScaleExpansion(int elen, const double* e, double b, double* h)
{
    double q, lo;
    TwoProduct(e[0], b, q, lo);
    int hi = 0;
    if (lo != 0)
        h[hi++] = lo;
    for (int i = 1; i < elen; ++i) {
        double p1, p0, sum, err;
        TwoProduct(e[i], b, p1, p0);
        TwoSum(q, p0, sum, err);
        if (err != 0)
            h[hi++] = err;
        TwoSum(p1, sum, q, err);
        if (err != 0)
            h[hi++] = err;
    }
    if (q != 0 || hi == 0)
        h[hi++] = q;
    return hi;
}

// px*qy - qx*py exactly, in at most four parts.
int CrossExpansion(double px, double py, double qx, double qy, double* h)
{
    double a[2], b[2];
    TwoProduct(px, qy, a[1], a[0]);
    TwoProduct(qx, py, b[1], b[0]);
    b[0] = -b[0];
    b[1] = -b[1];
    return AddExpansions(2, a, 2, b, h);
}

// cross * (dx*dx + dy*dy) exactly, in at most 32 parts.
int LiftedExpansion(const double* cross, int clen, double dx, double dy, double* h)
{
    double t1[8], t2[16], t3[8], t4[16];
    const int l1 = ScaleExpansion(clen, cross, dx, t1);
    const int l2 = ScaleExpansion(l1, t1, dx, t2);
    const int l3 = ScaleExpansion(clen, cross, dy, t3);
    const int l4 = ScaleExpansion(l3, t3, dy, t4);
    return AddExpansions(l2, t2, l4, t4, h);
}

double SignOfParts(const double* h, int len)
{
    const double top = h[len - 1];
    return top > 0 ? 1.0 : (top < 0 ? -1.0 : 0.0);
}

} // namespace

double Orient2dSign(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double left = (ax - cx) * (by - cy), right = (ay - cy) * (bx - cx);
    const double det = left - right;
    if (std::fabs(det) > kOrientBound * (std::fabs(left) + std::fabs(right)))
        return det;
    double acx, bcy, acy, bcx;
    if (ExactDifference(ax, cx, acx) && ExactDifference(by, cy, bcy) && ExactDifference(ay, cy, acy) &&
        ExactDifference(bx, cx, bcx)) {
        double h[4];
        return SignOfParts(h, CrossExpansion(acx, acy, bcx, bcy, h));
    }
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
    // Grid points land here all the time (four corners of a cell lie on one
    // circle up to the rounding of their coordinates); the same formula in the
    // wider type settles nearly all of them before the exact stages.
    if constexpr (kWideEpsilon < kEpsilon) {
        using W = long double;
        const W wadx = W(ax) - dx, wady = W(ay) - dy, wbdx = W(bx) - dx, wbdy = W(by) - dy,
                wcdx = W(cx) - dx, wcdy = W(cy) - dy;
        const W wbc1 = wbdx * wcdy, wbc2 = wcdx * wbdy, walift = wadx * wadx + wady * wady;
        const W wca1 = wcdx * wady, wca2 = wadx * wcdy, wblift = wbdx * wbdx + wbdy * wbdy;
        const W wab1 = wadx * wbdy, wab2 = wbdx * wady, wclift = wcdx * wcdx + wcdy * wcdy;
        const W wdet = walift * (wbc1 - wbc2) + wblift * (wca1 - wca2) + wclift * (wab1 - wab2);
        const W wperm = (std::fabs(wbc1) + std::fabs(wbc2)) * walift + (std::fabs(wca1) + std::fabs(wca2)) * wblift +
                        (std::fabs(wab1) + std::fabs(wab2)) * wclift;
        if (std::fabs(wdet) > kWideInCircleBound * wperm)
            return wdet > 0 ? 1.0 : -1.0;
    }

    double ex0, ey0, fx0, fy0, gx0, gy0;
    if (ExactDifference(ax, dx, ex0) && ExactDifference(ay, dy, ey0) && ExactDifference(bx, dx, fx0) &&
        ExactDifference(by, dy, fy0) && ExactDifference(cx, dx, gx0) && ExactDifference(cy, dy, gy0)) {
        double bc[4], ca[4], ab[4], adet[32], bdet[32], cdet[32], abdet[64], all[96];
        const int lbc = CrossExpansion(fx0, fy0, gx0, gy0, bc);
        const int lca = CrossExpansion(gx0, gy0, ex0, ey0, ca);
        const int lab = CrossExpansion(ex0, ey0, fx0, fy0, ab);
        const int la = LiftedExpansion(bc, lbc, ex0, ey0, adet);
        const int lb = LiftedExpansion(ca, lca, fx0, fy0, bdet);
        const int lc = LiftedExpansion(ab, lab, gx0, gy0, cdet);
        const int lab2 = AddExpansions(la, adet, lb, bdet, abdet);
        return SignOfParts(all, AddExpansions(lab2, abdet, lc, cdet, all));
    }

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
