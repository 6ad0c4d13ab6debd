/*
 * Feeds projection and view matrices to a CViewFrustum and checks the six planes and the eye point
 * it derives from them. Until Update has run, the getters throw a bv::Exception that names the
 * method. Identity matrices give planes and corners that can be written down by hand, and a
 * perspective view built with glm must lead back to the eye it was made from.
 */
#include <functional>
#include <string>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include "bv/Exception.h"
#include "bv/ViewFrustum.h"

namespace {

// Symmetric, so it reads the same by rows and by columns and says nothing about the storage order.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The plane's coefficients (a, b, c, d) with the inside at a*x + b*y + c*z + d >= 0.
void ExpectCoefficients(const Plane& plane, double a, double b, double c, double d)
{
    EXPECT_NEAR(plane.N.x, a, 1e-12);
    EXPECT_NEAR(plane.N.y, b, 1e-12);
    EXPECT_NEAR(plane.N.z, c, 1e-12);
    // A Plane holds the points with N * p = D, so the constant term changes sign. The near plane z
    // >= -1 has N = (0, 0, 1), D = -1 and d = 1.
    EXPECT_NEAR(-plane.D(), d, 1e-12);
}

// Turns a throw into a comparable string. Only bv::Exception is caught; another type passes
// through and fails the test.
std::string MessageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const bv::Exception& e) {
        return e.what();
    }
    return "no exception";
}

} // namespace

TEST(ViewFrustum, GettersThrowUntilTheFirstUpdate)
{
    bvGL::CViewFrustum f;
    EXPECT_FALSE(f.IsInitialized());
    Point eye;
    // The lambdas hold f by reference, so the same table serves before and after Update.
    const std::pair<std::string, std::function<void()>> getters[] = {
        {"GetNearPlane", [&] { f.GetNearPlane(); }},     {"GetFarPlane", [&] { f.GetFarPlane(); }},
        {"GetTopPlane", [&] { f.GetTopPlane(); }},       {"GetBottomPlane", [&] { f.GetBottomPlane(); }},
        {"GetRightPlane", [&] { f.GetRightPlane(); }},   {"GetLeftPlane", [&] { f.GetLeftPlane(); }},
        {"GetEyePoint", [&] { f.GetEyePoint(eye); }},
    };
    for (const auto& [name, call] : getters)
        EXPECT_EQ(MessageOf(call), "bvGL::CViewFrustum::" + name + "() - Frustum not initialized");

    EXPECT_TRUE(f.Update(kIdentity, kIdentity));
    EXPECT_TRUE(f.IsInitialized());
    for (const auto& [name, call] : getters)
        EXPECT_EQ(MessageOf(call), "no exception") << name;
}

TEST(ViewFrustum, IdentityMatricesGiveTheUnitCube)
{
    bvGL::CViewFrustum f;
    f.Update(kIdentity, kIdentity);
    // Reads as z + 1 >= 0; the six planes together bound x, y and z to -1 through 1.
    ExpectCoefficients(f.GetNearPlane(), 0, 0, 1, 1);
    ExpectCoefficients(f.GetFarPlane(), 0, 0, -1, 1);
    ExpectCoefficients(f.GetLeftPlane(), 1, 0, 0, 1);
    ExpectCoefficients(f.GetRightPlane(), -1, 0, 0, 1);
    ExpectCoefficients(f.GetBottomPlane(), 0, 1, 0, 1);
    ExpectCoefficients(f.GetTopPlane(), 0, -1, 0, 1);

    // Plane construction and IntersectPlanes together give the true corners.
    Point corner;
    ASSERT_TRUE(IntersectPlanes(f.GetNearPlane(), f.GetTopPlane(), f.GetLeftPlane(), corner));
    EXPECT_TRUE(corner.IsIdentical(Point(-1, 1, -1))) << corner;
    ASSERT_TRUE(IntersectPlanes(f.GetFarPlane(), f.GetBottomPlane(), f.GetRightPlane(), corner));
    EXPECT_TRUE(corner.IsIdentical(Point(1, -1, 1))) << corner;

    // A parallel projection has no eye point.
    Point eye(7, 7, 7);
    // The side planes are parallel and meet in no point, so the call returns false, does not
    // throw, and leaves eye as it was.
    EXPECT_FALSE(f.GetEyePoint(eye));
    EXPECT_TRUE(eye.IsIdentical(Point(7, 7, 7)));
}

TEST(ViewFrustum, PerspectiveViewFindsItsEye)
{
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 4.0f / 3.0f, 1.0f, 100.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(1, 2, 10), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    bvGL::CViewFrustum f;
    // The projection comes first, then the view.
    f.Update(glm::value_ptr(projection), glm::value_ptr(view));
    Point eye;
    ASSERT_TRUE(f.GetEyePoint(eye));
    // The matrices are floats, hence the wide tolerance.
    EXPECT_NEAR(eye.x, 1.0, 1e-3);
    EXPECT_NEAR(eye.y, 2.0, 1e-3);
    EXPECT_NEAR(eye.z, 10.0, 1e-3);

    // The near plane faces away from the eye, towards the scene at the origin.
    const Plane nearPlane = f.GetNearPlane();
    // (-1, -2, -10) leads from the eye to the origin, so a positive product means that the normal
    // points into the view.
    EXPECT_GT(nearPlane.N.Dot(Point(-1, -2, -10)), 0.0);
}
