// Vectors: the tolerant equality, the precision rules, the quaternion slerp and
// the free helpers, checked against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/MVRVector.h"
#include "support/MathTestUtils.h"

using mvrtest::kPi;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(MathVector, EqualityIsWithinOneThousandthOnEveryComponent) {
    struct Case {
        MVRVector4 a, b;
        bool equal;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, {1.0009f, 2, 3, 4}, true},
        {{1, 2, 3, 4}, {1.001f, 2, 3, 4}, false},
        {{1, 2, 3, 4}, {1, 2, 3, 3.9991f}, true},
        {{1, 2, 3, 4}, {1, 2, 3, 3.998f}, false},
        {{1, 2, 3, 4}, {1, kNaN, 3, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << " " << c.b.y << " " << c.b.w);
        EXPECT_EQ(c.a == c.b, c.equal);
    }
    // The three- and two-component forms apply the rule to their own components.
    EXPECT_TRUE(MVRVector3(1, 2, 3) == MVRVector3(1.0009f, 2, 3));
    EXPECT_FALSE(MVRVector3(1, 2, 3) == MVRVector3(1.001f, 2, 3));
    EXPECT_FALSE(MVRVector3(1, 2, 3) == MVRVector3(1, 2, 3.0011f));
    EXPECT_TRUE(MVRVector2(1, 2) == MVRVector2(1, 2.0009f));
    EXPECT_FALSE(MVRVector2(1, 2) == MVRVector2(1, 2.0011f));
    // The caller's tolerance is strict: a difference equal to it is not equal.
    EXPECT_FALSE(Vector3Equality(MVRVector3(1, 0, 0), MVRVector3(1.5f, 0, 0), 0.5f));
    EXPECT_TRUE(Vector3Equality(MVRVector3(1, 0, 0), MVRVector3(1.25f, 0, 0), 0.5f));
    EXPECT_FALSE(Vector4Equality(MVRVector4(0, 0, 0, 1), MVRVector4(0, 0, 0, 1.5f), 0.5f));
}

TEST(MathVector, FourVectorNormaliseScalesXyzAndReturnsTheReciprocal) {
    MVRVector4 v(3, 0, 4, 7);
    const float r = v.Normalize();
    EXPECT_FLOAT_EQ(r, 0.2f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_EQ(v.w, 7.0f);
    EXPECT_FLOAT_EQ(MVRVector4(1, 2, 2, 100).Mag(), 3.0f);
    EXPECT_FLOAT_EQ(MVRVector4(1, 2, 3, 4).Dot(MVRVector4(1, 1, 1, 100)), 6.0f);
    EXPECT_FLOAT_EQ(MVRVector4(1, 2, 3, 4).Dot4(MVRVector4(1, 1, 1, 100)), 406.0f);
}

TEST(MathVector, DivisionByAScalarFollowsEachTypesRule) {
    // 5/3 and 5·(1/3) differ in the last bit: 1.66666663 against 1.66666675.
    const float kDivided = 5.0f / 3.0f;
    const float kByReciprocal = 5.0f * (1.0f / 3.0f);
    ASSERT_NE(kDivided, kByReciprocal);
    MVRVector3 v3(5, 5, 5);
    v3 /= 3.0f;
    EXPECT_EQ(v3.x, kByReciprocal);
    MVRVector2 v2(5, 5);
    v2 /= 3.0f;
    EXPECT_EQ(v2.x, kDivided);
    MVRVector4 v4(5, 5, 5, 5);
    v4 /= 3.0f;
    EXPECT_EQ(v4.w, kDivided);
}

TEST(MathVector, MixedOperandsTouchOnlyXyz) {
    MVRVector3 a(2, 3, 4);
    a *= MVRVector4(2, 2, 2, 0);
    EXPECT_VEC3_NEAR(a, MVRVector3(4, 6, 8), 0);
    a /= MVRVector4(4, 3, 2, 0);  // w = 0 would give infinities if used
    EXPECT_VEC3_NEAR(a, MVRVector3(1, 2, 4), 0);
    MVRVector4 b(1, 1, 1, 9);
    b += MVRVector3(1, 2, 3);
    EXPECT_EQ(b.w, 9.0f);
    EXPECT_EQ(b.z, 4.0f);
    b.Assign(MVRVector3(1, 2, 3));
    EXPECT_EQ(b.w, 0.0f);
    b.Add(MVRVector3(1, 1, 1), MVRVector3(2, 2, 2));
    EXPECT_EQ(b.w, 0.0f);
    EXPECT_EQ(b.x, 3.0f);
}

TEST(MathVector, SlerpNegatesTheCallersSecondQuaternionAndKeepsEqualOnes) {
    MVRVector4 any(0, 0, 0, 0);
    // Equal inputs: a, whatever t is.
    MVRVector4 a(0.1f, 0.2f, 0.3f, 0.9f), same(a);
    for (float t : {-1.0f, 0.5f, 2.0f}) {
        const MVRVector4 r = any.Slerp(a, same, t);
        EXPECT_EQ(r.x, a.x);
        EXPECT_EQ(r.w, a.w);
    }
    // 0° and 90° about z: the halfway quaternion is 45° about z.
    MVRVector4 q0(0, 0, 0, 1);
    MVRVector4 q90(0, 0, std::sin(kPi / 4), -std::cos(kPi / 4));  // dot < 0
    const MVRVector4 half = any.Slerp(q0, q90, 0.5f);
    EXPECT_FLOAT_EQ(q90.w, std::cos(kPi / 4));  // the caller's b now holds −b
    EXPECT_FLOAT_EQ(q90.z, -std::sin(kPi / 4));
    EXPECT_NEAR(half.z, -std::sin(kPi / 8), 1e-6);
    EXPECT_NEAR(half.w, std::cos(kPi / 8), 1e-6);
    // Near-equal orientations blend linearly: a·(1 − t) + b·t, not renormalised.
    MVRVector4 n0(0, 0, 0, 1), n1(0, 0, 0.3f, 0.95393920f);
    const MVRVector4 lin = any.Slerp(n0, n1, 0.25f);
    EXPECT_FLOAT_EQ(lin.z, 0.075f);
    EXPECT_FLOAT_EQ(lin.w, 0.75f + 0.25f * 0.95393920f);
}

TEST(MathVector, AxisQueries) {
    struct Case {
        MVRVector4 v;
        int maxAxis, minAxis;
    };
    const Case cases[] = {
        {{2, 2, 1, 0}, 0, 3},                      // the first of equal maxima wins
        {{0, 5, 5, 1}, 1, 0},
        {{-2e30f, -1e30f, -3e30f, -1e30f}, -1, 2},  // nothing above −1e30
        {{1e30f, 2e30f, 1e30f, 3e30f}, 3, -1},     // nothing below 1e30
        {{kNaN, kNaN, kNaN, kNaN}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << " " << c.v.y << " " << c.v.z << " " << c.v.w);
        EXPECT_EQ(c.v.MaxAxis4(), c.maxAxis);
        EXPECT_EQ(c.v.MinAxis4(), c.minAxis);
    }
    EXPECT_EQ(MVRVector4(-3, 2, 1, 0).ClosestAxis4(), 0);
    // Three-vector ties: MaxAxis keeps the earlier axis, MinAxis the later.
    EXPECT_EQ(MVRVector3(1, 1, 0).MaxAxis(), 0);
    EXPECT_EQ(MVRVector3(1, 1, 2).MinAxis(), 1);
    EXPECT_EQ(MVRVector3(3, -1, 2).MinAxis(), 1);
    EXPECT_EQ(MVRVector3(3, -1, 2).MaxAxis(), 0);
    EXPECT_EQ(MVRVector3(3, -1, 2).FurthestAxis(), 1);
    EXPECT_EQ(MVRVector3(1, -5, 2).ClosestAxis(), 1);
}

TEST(MathVector, AnglesAndDirections) {
    MVRVector3 v;
    v.FromYawPitchAngles(0, 0);
    EXPECT_VEC3_NEAR(v, MVRVector3(0, 0, -1), 1e-7);
    v.FromYawPitchAngles(kPi / 2, 0);
    EXPECT_VEC3_NEAR(v, MVRVector3(1, 0, 0), 1e-6);
    v.FromYawPitchAngles(0, kPi / 2);
    EXPECT_VEC3_NEAR(v, MVRVector3(0, 1, 0), 1e-6);

    // From (1, 0) to (0, 1) is a quarter turn counter-clockwise.
    EXPECT_FLOAT_EQ(MVRVector2(0, 1).Angle(MVRVector2(1, 0)), kPi / 2);
    EXPECT_FLOAT_EQ(MVRVector2(1, 0).Angle(MVRVector2(0, 1)), -kPi / 2);
    MVRVector2 p(2, 1);
    p.RotateAround(MVRVector2(1, 1), kPi / 2);
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);

    EXPECT_FLOAT_EQ(GetVectorsAngle(MVRVector3(2, 0, 0), MVRVector3(0, 0, 5)), kPi / 2);
    EXPECT_FLOAT_EQ(GetVectorsAngle(MVRVector3(1, 0, 0), MVRVector3(-2, 2, 0)), 0.75f * kPi);

    // The 3-4-5 triangle: the angle opposite each side.
    const MVRVector3 ang = MVRVector3::SolveTriangleAnglesUsingSideLengths(MVRVector3(3, 4, 5));
    EXPECT_VEC3_NEAR(ang, MVRVector3(std::asin(0.6f), std::asin(0.8f), kPi / 2), 1e-6);
}

TEST(MathVector, SignedAngleTakesItsSignFromTheAxisThenFromZ) {
    const Vector3_d x(1, 0, 0), z(0, 0, 1), mz(0, 0, -1), y(0, 1, 0);
    // x × z = (0, −1, 0): against the default axis j the angle is negative.
    EXPECT_FLOAT_EQ(GetVectorsAngleSigned(x, z), -kPi / 2);
    EXPECT_FLOAT_EQ(GetVectorsAngleSigned(x, mz), kPi / 2);
    // x × y = (0, 0, 1) is perpendicular to j: the sign comes from its z.
    EXPECT_FLOAT_EQ(GetVectorsAngleSigned(x, y), kPi / 2);
    EXPECT_FLOAT_EQ(GetVectorsAngleSigned(y, x), -kPi / 2);
    EXPECT_FLOAT_EQ(GetVectorsAngleSigned(x, y, MVRVector3(0, 0, -1)), -kPi / 2);
    // Equal vectors: zero with the negative sign.
    const float same = GetVectorsAngleSigned(Vector3_d(1, 2, 3), Vector3_d(1, 2, 3));
    EXPECT_EQ(same, 0.0f);
    EXPECT_TRUE(std::signbit(same));
}

TEST(MathVector, PlaneSpaceMakesTheTestInDoublePrecision) {
    // 0.707f is 0.70700002 as a double: above the double constant 0.707, so
    // the second formula applies (p.x = 0); a float comparison would pick
    // the first.
    const float nz = 0.707f;
    const float ny = std::sqrt(1.0f - nz * nz);
    const MVRVector3 normals[] = {{0, ny, nz}, {0, 0, 1}, {1, 0, 0}, {0.6f, 0, 0.8f}, {0.48f, 0.6f, 0.64f}};
    for (const MVRVector3& n : normals) {
        SCOPED_TRACE(testing::Message() << n.x << " " << n.y << " " << n.z);
        MVRVector3 p, q;
        ComputePlaneSpace(n, p, q);
        EXPECT_NEAR(p.Mag(), 1, 1e-6);
        EXPECT_NEAR(q.Mag(), 1, 1e-6);
        EXPECT_NEAR(p.Dot(n), 0, 1e-6);
        EXPECT_NEAR(q.Dot(n), 0, 1e-6);
        EXPECT_NEAR(p.Dot(q), 0, 1e-6);
        if (std::fabs(n.z) > 0.707f || n.z == nz) {
            EXPECT_EQ(p.x, 0.0f);  // (0, −n.z·k, n.y·k)
        } else {
            EXPECT_EQ(p.z, 0.0f);  // (−n.y·k, n.x·k, 0)
        }
    }
}

TEST(MathVector, BarycentricCoordinatesReportOnlyTheFirstWeight) {
    const MVRVector2 a(0, 0), b(4, 0), c(0, 4);
    float u, v, w;
    EXPECT_TRUE(MVRVector2(1, 2).CalculateBarycentricCoords(a, b, c, u, v, w));
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.25f);
    EXPECT_FLOAT_EQ(w, 0.5f);
    EXPECT_FALSE(MVRVector2(3, 3).CalculateBarycentricCoords(a, b, c, u, v, w));
    EXPECT_FLOAT_EQ(u, -0.5f);
    // Outside across the edge a–c: v < 0 but u ≥ 0, which is all that is tested.
    EXPECT_TRUE(MVRVector2(-1, 1).CalculateBarycentricCoords(a, b, c, u, v, w));
    EXPECT_FLOAT_EQ(v, -0.25f);
}

TEST(MathVector, TextureSpaceIsTheDerivativeOfPositionByTexcoord) {
    // P = P0 + a·e1 + b·e2 with (u, v) = a·(1, 1) + b·(0, 2): dP/du = e1 − e2/2,
    // dP/dv = e2/2.
    const MVRVector3 pos[3] = {{1, 1, 1}, {5, 1, 1}, {1, 4, 1}};
    const MVRVector2 tex[3] = {{0, 0}, {1, 1}, {0, 2}};
    MVRVector3 t, b;
    MVRVector3& r = ComputeTextureSpace(pos, tex, t, b);
    EXPECT_EQ(&r, &b);
    EXPECT_VEC3_NEAR(t, MVRVector3(4, -1.5f, 0), 1e-6);
    EXPECT_VEC3_NEAR(b, MVRVector3(0, 1.5f, 0), 1e-6);
}

TEST(MathVector, FreeHelpersWorkOnBitsAndTies) {
    // The mask takes b's sign bit and keeps the rest of a.
    const unsigned int mask[4] = {0x80000000u, 0xFFFFFFFFu, 0u, 0x0000FFFFu};
    const MVRVector4 a(1.0f, 1.0f, 1.0f, 1.0f), b(-2.0f, -2.0f, -2.0f, -2.0f);
    const MVRVector4 s = Vector4SelectWithMask(a, b, mask);
    EXPECT_EQ(s.x, -1.0f);
    EXPECT_EQ(s.y, -2.0f);
    EXPECT_EQ(s.z, 1.0f);
    EXPECT_EQ(Bits(s.w), (Bits(-2.0f) & 0xFFFFu) | (Bits(1.0f) & 0xFFFF0000u));

    // On a tie the second argument's value is taken (visible with ±0).
    const MVRVector3 mx = Vector3Max(MVRVector3(0.0f, 1, 5), MVRVector3(-0.0f, 2, 4));
    EXPECT_TRUE(std::signbit(mx.x));
    EXPECT_EQ(mx.y, 2.0f);
    EXPECT_EQ(mx.z, 5.0f);
    EXPECT_TRUE(std::signbit(Vector3Min(MVRVector3(0.0f, 0, 0), MVRVector3(-0.0f, 0, 0)).x));
    EXPECT_FALSE(std::signbit(Vector4Max(MVRVector4(-0.0f, 0, 0, 0), MVRVector4(0.0f, 0, 0, 0)).x));
    EXPECT_EQ(Vector4Min(MVRVector4(1, 2, 3, 4), MVRVector4(4, 3, 2, 1)).w, 1.0f);

    const MVRVector4 rounded = Vector4Round(MVRVector4(2.5f, -2.5f, 0.49f, -1.5f));
    EXPECT_EQ(rounded.x, 3.0f);
    EXPECT_EQ(rounded.y, -3.0f);
    EXPECT_EQ(rounded.z, 0.0f);
    EXPECT_EQ(rounded.w, -2.0f);
    const MVRVector4 floored = Vector4Floor(MVRVector4(-1.5f, 1.5f, -0.0f, 2));
    EXPECT_EQ(floored.x, -2.0f);
    EXPECT_EQ(floored.y, 1.0f);
    EXPECT_VEC3_NEAR(Vector3Floor(MVRVector3(-0.1f, 0.9f, 3)), MVRVector3(-1, 0, 3), 0);

    EXPECT_TRUE(Vector3SortRuleOnY(MVRVector3(9, 1, 0), MVRVector3(0, 2, 0)));
    EXPECT_FALSE(Vector3SortRuleOnY(MVRVector3(9, 2, 0), MVRVector3(0, 2, 0)));
}

TEST(MathVector, ConstantsAndBasicAlgebra) {
    EXPECT_VEC3_NEAR(MVRVector3::k, MVRVector3(0, 0, 1), 0);
    EXPECT_EQ(MVRVector4::j.y, 1.0f);
    EXPECT_EQ(MVRVector4::j.w, 0.0f);
    EXPECT_EQ(MVRVector2::Zero.s, 0.0f);

    MVRVector3 c;
    c.Cross(MVRVector3(1, 2, 3), MVRVector3(4, 5, 6));
    EXPECT_VEC3_NEAR(c, MVRVector3(-3, 6, -3), 0);
    MVRVector3 l;
    l.AddLerp(MVRVector3(0, 10, 0), MVRVector3(10, 0, 0), 0.25f);
    EXPECT_VEC3_NEAR(l, MVRVector3(2.5f, 7.5f, 0), 0);
    l.AddWeighted(MVRVector3(1, 1, 1), 2);
    EXPECT_VEC3_NEAR(l, MVRVector3(4.5f, 9.5f, 2), 0);
    EXPECT_VEC3_NEAR(MVRVector3(-1, 2, -3).Absolute(), MVRVector3(1, 2, 3), 0);
    EXPECT_VEC3_NEAR(MVRVector3(0, 3, 4).Normalized(), MVRVector3(0, 0.6f, 0.8f), 1e-7);
    EXPECT_FLOAT_EQ(MVRVector2(1, 1).Distance(MVRVector2(4, 5)), 5.0f);
    EXPECT_FLOAT_EQ(MVRVector2(1, 1).DistanceSquared(MVRVector2(4, 5)), 25.0f);

    // The double vector narrows its sum of squares to float before the root.
    Vector3_d d(1.0 + 1.0 / (1 << 20), 1, 1);
    EXPECT_EQ(d.Mag(), static_cast<double>(static_cast<float>(d.Mag())));
    EXPECT_NEAR(d.Mag(), std::sqrt(d.MagSquared()), 1e-6);
    Vector3_d e;
    e.Assign(MVRVector3(0, 3, 4));
    e.Normalize();
    EXPECT_DOUBLE_EQ(e.z, 0.8);
}

}  // namespace
