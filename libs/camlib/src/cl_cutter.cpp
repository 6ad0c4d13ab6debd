#include "camlib/cl_cutter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "InternalCheck.h"
#include "bv/Primitives.h"

namespace bv {

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDegToRad = 0.017453292519943295;

} // namespace

cl_cutter::cl_cutter()
    : shaftRadius_(0.0), topRadius_(0.0), cornerRadius_(0.0), cornerRadiusSq_(0.0), fluteLength_(0.0), offset_(0.0),
      flatRadius_(0.0), tangentRadius_(0.0), coneHeight_(0.0), tangentHeight_(0.0), tapered_(false), hasCorner_(false)
{
}

cl_cutter::cl_cutter(double T, double R, double C, double H, double S, double O)
{
    T = std::max(T, R);
    const bool untapered = T == R;
    if (H <= 0.0 && !untapered) {
        CAM_CHECK_FAILED("ERROR in drop_cutter() Flute Length <= 0");
        H = 1.0;
    }
    C = std::min(C, R);

    shaftRadius_ = std::max(S, T);
    topRadius_ = T;
    cornerRadius_ = C;
    fluteLength_ = H;
    offset_ = O;

    // Angle of the taper from the horizontal. An untapered cutter has a
    // vertical side whatever its flute length: taken literally, atan2 of a
    // flute length <= 0 would tilt that side and misclassify the cutter as
    // tapered, with a cone of zero height.
    const double theta = untapered ? kHalfPi : std::atan2(H, T - R);

    flatRadius_ = std::max(0.0, R - C);
    tangentRadius_ = flatRadius_ + C * std::sin(theta);
    cornerRadiusSq_ = C * C;
    coneHeight_ = H - C * (1.0 - std::cos(theta));
    tangentHeight_ = C - C * std::cos(theta);
    tapered_ = false;
    hasCorner_ = false;

    if (C == R && R != T) {
        // Tapered ball: the cone is the tangent from the top of the flutes
        // (T, H) to the ball, whose centre is (0, C).
        const double B = std::sqrt(T * T + (H - C) * (H - C));
        const double L = std::sqrt(B * B - C * C);
        const double D = std::numbers::pi - std::atan2(T, H - C);
        const double E = D - std::atan2(L, C);
        tangentHeight_ = C * (1.0 - std::cos(E));
        coneHeight_ = H - tangentHeight_;
        tangentRadius_ = C * std::sin(E);
    }
    fluteLength_ = coneHeight_ + tangentHeight_;

    const bool noCorner = DOUBLE_EQ(C, 0.0);
    if (DOUBLE_EQ(theta, kHalfPi)) {
        hasCorner_ = !noCorner;
    } else {
        tapered_ = true;
        hasCorner_ = !noCorner;
    }
}

bool cl_cutter::IsEqual(const cl_cutter& o) const
{
    return shaftRadius_ == o.shaftRadius_ && topRadius_ == o.topRadius_ && cornerRadius_ == o.cornerRadius_ &&
           cornerRadiusSq_ == o.cornerRadiusSq_ && fluteLength_ == o.fluteLength_ && offset_ == o.offset_ &&
           flatRadius_ == o.flatRadius_ && tangentRadius_ == o.tangentRadius_ && coneHeight_ == o.coneHeight_ &&
           tangentHeight_ == o.tangentHeight_ && tapered_ == o.tapered_ && hasCorner_ == o.hasCorner_;
}

double ChordWidth(double h, double r)
{
    if (h > r)
        return 2.0 * r;
    const double v = 8.0 * h * r - 4.0 * h * h;
    if (v >= 0.0) {
        const double w = std::sqrt(v);
        if (w <= 2.0 * r)
            return w;
    }
    return 2.0 * r;
}

double cl_cutter::RadiusAtHeight(double h) const
{
    if (h <= 0.0)
        h = 0.001;
    double width;
    if (tapered_ && !hasCorner_ && flatRadius_ <= 1e-8) {
        // A sharp cone: its radius grows by (topRadius - tangentRadius) over
        // the cone's height; above the flutes the cutter is its full top width.
        if (h < coneHeight_)
            width = 2.0 * (tangentRadius_ + h * (topRadius_ - tangentRadius_) / coneHeight_);
        else
            width = 2.0 * topRadius_;
    } else {
        width = ChordWidth(h, hasCorner_ ? std::max(cornerRadius_, flatRadius_) : flatRadius_);
    }
    if (tangentRadius_ > 0.0)
        width = std::min(width, ChordWidth(h, tangentRadius_));
    if (width <= 0.0)
        width = h;
    return width;
}

// The corner arc of a tool whose taper is a degrees off the axis meets the
// cone where the arc's slope equals the taper's: at radius R - C + C cos a and
// height C (1 - sin a). Above that point the radius grows by tan a per unit of
// height. For C = 0 both reduce to the plain cone R + H tan a.
double TaperRadiusAtHeight(double C, double R, double A, double H)
{
    if (A < 0.0 || A >= 90.0)
        return 0.0;
    const double a = A * kDegToRad;
    return R - C + C * std::cos(a) + (H - C * (1.0 - std::sin(a))) * std::tan(a);
}

double TaperHeightAtRadius(double C, double R, double A, double r)
{
    if (A <= 0.0 || A >= 90.0)
        return 0.0;
    const double a = A * kDegToRad;
    return (r - (R - C + C * std::cos(a))) / std::tan(a) + C * (1.0 - std::sin(a));
}

bool OffsetCutterRadii(double& T, double& R, double& C, double x)
{
    const double oldR = R;
    double newR;
    if (DOUBLE_EQ(R, T)) {
        newR = T + x;
        T = newR;
    } else {
        T = T + x;
        newR = R + x;
    }
    R = newR;
    if (DOUBLE_EQ(C, oldR))
        C = newR;
    else if (DOUBLE_EQ(C, 0.0))
        C = x;
    else
        C = C + x;
    return true;
}

cl_cutter MakeCutterFromValues(double R, double C, double H, double A, double S, double O)
{
    if (S < R)
        S = R;
    if (R <= C)
        C = R;
    double T = TaperRadiusAtHeight(C, R, A, H);
    if (T > S) {
        H = TaperHeightAtRadius(C, R, A, S);
        T = S;
    }
    if (O > 0.0)
        OffsetCutterRadii(T, R, C, O);
    if (H <= 0.0)
        H = 2.0 * R;
    return cl_cutter(T, R, C, H, S, O);
}

cl_cutter ShrunkCutter(const cl_cutter& c, double by)
{
    return cl_cutter(c.GetRadius() - by, c.GetTipRadius() - by, std::max(c.GetCornerRadius() - by, 0.0),
                     c.GetFluteLength(), c.GetShaftRadius() - by, c.GetOffset() - by);
}

} // namespace bv
