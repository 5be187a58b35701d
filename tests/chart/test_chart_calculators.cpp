// The two value calculators: the axis coordinate calculator and the axis box
// geometry (wall matrices, plane extents, wall and clip planes).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "chart/draw/PLXCoordinateCalculator.h"
#include "chart/scene/axis/PLXAxisPlaneCalculator.h"
#include "support/MathTestUtils.h"

namespace {

// --- Coordinate calculator ---------------------------------------------------

struct CoordinateCase {
    // Inputs and the expected result of coordinate = (value - min) * k + coordinates offset, where
    // S = size + viewport offset and k = S / (max - min). For the range -5 to 5 and size 50, value
    // 0 gives 5 * 5 = 25.
    double dMin, dMax, dSize, dViewportOffset, dCoordinatesOffset;
    double dValue;
    double dCoordinate;   // GetCoordinate (double)
};

TEST(CoordinateCalculator, CoordinatesGrowFromTheMinimumToTheExtent) {
    const std::vector<CoordinateCase> cases = {
        {0, 10, 100, 0, 0, 10, 100},   // max maps to S
        {0, 10, 100, 0, 0, 0, 0},      // min maps to the offset
        {0, 10, 100, 0, 0, 2.5, 25},
        {0, 10, 100, 20, 0, 0, 0},     // S = 120, k = 12
        {0, 10, 100, 20, 0, 10, 120},
        {0, 10, 100, 0, 5, 10, 105},   // the coordinates offset shifts every result
        {-5, 5, 50, 0, 0, 0, 25},
    };
    for (const CoordinateCase& c : cases) {
        SCOPED_TRACE(c.dValue);
        PLXCoordinateCalculator calc(c.dMin, c.dMax, c.dSize, c.dViewportOffset);
        calc.SetCoordinatesOffset(c.dCoordinatesOffset);
        EXPECT_DOUBLE_EQ(calc.GetCoordinate(c.dValue), c.dCoordinate);
        // The float overload must agree with the double one after narrowing, within float
        // precision.
        EXPECT_FLOAT_EQ(calc.GetCoordinate(static_cast<float>(c.dValue)), static_cast<float>(c.dCoordinate));
        // The getters hand back the arguments unchanged, so they are compared exactly.
        EXPECT_EQ(calc.GetVisibleMin(), c.dMin);
        EXPECT_EQ(calc.GetVisibleMax(), c.dMax);
        EXPECT_EQ(calc.GetViewportOffset(), c.dViewportOffset);
        EXPECT_EQ(calc.GetCoordinatesOffset(), c.dCoordinatesOffset);
    }
}

// The array version runs opposite to GetCoordinate: S - (value - min) * k, plus the coordinates
// offset and the extra argument. Over the range 0 to 10 with S = 100, value 0 lands on 100 and
// value 10 on 0.
TEST(CoordinateCalculator, ArrayCoordinatesFallAsTheValueGrows) {
    PLXCoordinateCalculator calc(0, 10, 100);
    // The -1 entries are markers: the third must survive, which shows that nothing is written past
    // the count.
    double out[3] = {-1, -1, -1};
    const double in[2] = {0, 10};
    calc.GetCoordinates(in, out, 2);
    EXPECT_DOUBLE_EQ(out[0], 100);
    EXPECT_DOUBLE_EQ(out[1], 0);
    EXPECT_EQ(out[2], -1);   // past the count: untouched

    calc.GetCoordinates(in, out, 2, 2.0);   // extra is added to each
    EXPECT_DOUBLE_EQ(out[0], 102);
    EXPECT_DOUBLE_EQ(out[1], 2);

    calc.SetCoordinatesOffset(5);
    // The extra of the previous call does not linger: the result is 100 + 5, not 107.
    calc.GetCoordinates(in, out, 2);
    EXPECT_DOUBLE_EQ(out[0], 105);
    EXPECT_DOUBLE_EQ(out[1], 5);

    // A count of 0 or below writes nothing; in and out may be the same array.
    double same[2] = {0, 10};
    calc.GetCoordinates(same, same, 0);
    // A negative count has to stay signed in the loop test; taken as unsigned it would run far
    // past the array.
    calc.GetCoordinates(same, same, -3);
    EXPECT_EQ(same[0], 0);
    EXPECT_EQ(same[1], 10);
    // Working in place is possible because each result depends only on the input at its own index.
    calc.GetCoordinates(same, same, 2);
    EXPECT_DOUBLE_EQ(same[0], 105);
    EXPECT_DOUBLE_EQ(same[1], 5);
}

TEST(CoordinateCalculator, DataValueIsTheInverseShiftedByOneUnit) {
    PLXCoordinateCalculator calc(0, 10, 100);
    // The value is (100 - 0 - 1) / 100 of the range, which is 9.9 and not 10.
    EXPECT_DOUBLE_EQ(calc.GetDataValue(0), 9.9);
    // Of the coordinate GetCoordinates gives for v: v - (max - min) / S.
    const double v = 3.0;
    double p = 0;
    calc.GetCoordinates(&v, &p, 1);
    // For v = 3 the coordinate p is 100 - 30 = 70, and the way back gives (100 - 70 - 1) / 100 *
    // 10 = 2.9.
    EXPECT_NEAR(calc.GetDataValue(p), v - 10.0 / 100.0, 1e-12);

    const double dBefore = calc.GetDataValue(40);
    calc.SetCoordinatesOffset(5);
    // The coordinates offset is subtracted first, so 45 with an offset of 5 reads the same value
    // as 40 without it, 5.9.
    EXPECT_DOUBLE_EQ(calc.GetDataValue(45), dBefore);

    PLXCoordinateCalculator offset(0, 10, 100, 20);   // S 120: (100 - 0 - 1) / 120 of the range
    // The viewport offset enters only the divisor: 99 / 120 of the range is 8.25.
    EXPECT_DOUBLE_EQ(offset.GetDataValue(0), 10.0 * 99.0 / 120.0);
}

TEST(CoordinateCalculator, AnEmptyRangePropagatesInfinity) {
    // The range is 0, so the scale divides 100 by zero. Floating point yields infinity instead of
    // trapping, and the calculator passes it on; callers have to exclude an empty range
    // themselves.
    PLXCoordinateCalculator calc(5, 5, 100);
    EXPECT_TRUE(std::isinf(calc.GetCoordinate(6.0)) || std::isnan(calc.GetCoordinate(6.0)));
    PLXCoordinateCalculator zero(5, 5, 0);
    // Here size and range are both 0, and 0 / 0 is NaN.
    EXPECT_TRUE(std::isnan(zero.GetCoordinate(5.0)));
}

// --- Axis plane calculator ---------------------------------------------------

using Transform = void (PLXAxisPlaneCalculator::*)(MVRMatrix4&) const;

// One wall: the member function that writes its matrix, the expected local X, Y and Z axes, and
// the expected position.
struct WallCase {
    const char* pName;
    Transform apply;
    MVRVector3 row0, row1, row2, translation;
};

TEST(AxisPlaneCalculator, WallMatricesOfA300By200By300Box) {
    const std::vector<WallCase> cases = {
        {"+XY", &PLXAxisPlaneCalculator::ApplyTransformPositiveXY, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 100, 150}},
        {"-XY", &PLXAxisPlaneCalculator::ApplyTransformNegativeXY, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 100, -150}},
        {"+ZY", &PLXAxisPlaneCalculator::ApplyTransformPositiveZY, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {-150, 100, 0}},
        {"-ZY", &PLXAxisPlaneCalculator::ApplyTransformNegativeZY, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {150, 100, 0}},
        {"+XZ", &PLXAxisPlaneCalculator::ApplyTransformPositiveXZ, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 200, 0}},
        {"-XZ", &PLXAxisPlaneCalculator::ApplyTransformNegativeXZ, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 0}},
    };
    PLXAxisPlaneCalculator calc;
    // The box is centred on x and z, from -150 to 150, but stands on y = 0 and reaches 200.
    // Upright walls are therefore placed at height 100, the horizontal ones at 200 and 0. The sign
    // in a name is not always the sign of the position: +XY stands at z = 150, +ZY at x = -150.
    calc.SetSize(300, 200, 300);
    PLXAxisPlaneCalculator unsized;
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.pName);
        MVRMatrix4 m;
        for (float& f : m.d) f = 7.0f;   // overwritten completely, translation included
        (calc.*c.apply)(m);
        EXPECT_VEC3_NEAR(m.GetLocalX(), c.row0, 1e-5f);
        EXPECT_VEC3_NEAR(m.GetLocalY(), c.row1, 1e-5f);
        EXPECT_VEC3_NEAR(m.GetLocalZ(), c.row2, 1e-5f);
        EXPECT_VEC3_NEAR(m.GetLoc(), c.translation, 1e-4f);
        // The fourth column must be 0, 0, 0, 1, which keeps the matrix affine.
        EXPECT_FLOAT_EQ(m.m[0][3], 0.0f);
        EXPECT_FLOAT_EQ(m.m[1][3], 0.0f);
        EXPECT_FLOAT_EQ(m.m[2][3], 0.0f);
        EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);

        // Never sized: the rotations still apply, the translation is 0.
        (unsized.*c.apply)(m);
        EXPECT_VEC3_NEAR(m.GetLocalZ(), c.row2, 1e-5f);
        // The matrix still held the position of the sized wall, so the zeros must have been
        // written by this call.
        EXPECT_VEC3_NEAR(m.GetLoc(), MVRVector3(0, 0, 0), 0.0f);
    }
}

TEST(AxisPlaneCalculator, PlaneExtents) {
    PLXAxisPlaneCalculator calc;
    EXPECT_EQ(calc.GetWidthXY() + calc.GetHeightXY() + calc.GetDepthXY() + calc.GetWidthZY() + calc.GetHeightZY() +
                  calc.GetDepthZY() + calc.GetWidthXZ() + calc.GetHeightXZ(),
              0.0f);
    // Three different sizes make a swapped axis visible. Width, height and depth are x, y, z for
    // XY; ZY takes both width and depth from z, and XZ has width x, height z and depth 0.
    calc.SetSize(300, 200, 100);
    const float got[9] = {calc.GetWidthXY(), calc.GetHeightXY(), calc.GetDepthXY(),
                          calc.GetWidthZY(), calc.GetHeightZY(), calc.GetDepthZY(),
                          calc.GetWidthXZ(), calc.GetHeightXZ(), calc.GetDepthXZ()};
    const float want[9] = {300, 200, 100, 100, 200, 100, 300, 100, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], want[i]) << i;
}

TEST(AxisPlaneCalculator, WallPlanesArePositiveInsideTheBox) {
    using Setter = void (PLXAxisPlaneCalculator::*)(MVRPlane&) const;
    // A setter and the plane it must write, where n · p + d is the signed distance of p. The
    // first, {0, 0, -1, 50}, is zero at z = 50, half of the depth 100, and positive on the side of
    // the origin.
    struct Case {
        Setter set;
        MVRPlane want;
    };
    const std::vector<Case> cases = {
        {&PLXAxisPlaneCalculator::SetPlanePositiveXY, {0, 0, -1, 50}},
        {&PLXAxisPlaneCalculator::SetPlaneNegativeXY, {0, 0, 1, 50}},
        {&PLXAxisPlaneCalculator::SetPlanePositiveZY, {-1, 0, 0, 150}},
        {&PLXAxisPlaneCalculator::SetPlaneNegativeZY, {1, 0, 0, 150}},
        {&PLXAxisPlaneCalculator::SetPlanePositiveXZ, {0, -1, 0, 200}},
        {&PLXAxisPlaneCalculator::SetPlaneNegativeXZ, {0, 1, 0, 0}},
    };
    PLXAxisPlaneCalculator calc;
    calc.SetSize(300, 200, 100);
    // The middle of the box, at half of its height. The origin would not do, because it lies on
    // the floor plane, where the distance is 0 and not positive.
    const MVRVector3 centre(0, 100, 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Starts from 9 in all four components, so one that a setter leaves out is noticed.
        MVRPlane plane(9, 9, 9, 9);
        (calc.*cases[i].set)(plane);
        EXPECT_VEC3_NEAR(plane.n, cases[i].want.n, 0.0f);
        EXPECT_EQ(plane.d, cases[i].want.d);
        EXPECT_GT(plane.n.x * centre.x + plane.n.y * centre.y + plane.n.z * centre.z + plane.d, 0.0f);
    }
}

TEST(AxisPlaneCalculator, WorldClipPlanesFollowTheFlags) {
    PLXAxisPlaneCalculator calc;
    calc.SetSize(300, 200, 300);
    // Planes in the order of the flags: upper and lower x, upper and lower y, upper and lower z.
    // Flag i controls plane i.
    const MVRPlane enabled[6] = {{-1, 0, 0, 150}, {1, 0, 0, 150}, {0, -1, 0, 200},
                                 {0, 1, 0, 0},    {0, 0, -1, 150}, {0, 0, 1, 150}};
    struct Case {
        bool flags[6];
    };
    // The second row enables only the floor plane, whose d is 0 just like that of a disabled
    // plane, so the normal alone tells them apart.
    const std::vector<Case> cases = {
        {{false, false, false, false, false, false}},
        {{false, false, false, true, false, false}},
        {{true, true, true, true, true, true}},
        {{true, false, true, false, true, false}},
    };
    for (const Case& c : cases) {
        MVRPlane planes[6];
        // Filled with 5 beforehand, so a disabled plane has to be overwritten with zeros and not
        // merely skipped.
        for (MVRPlane& p : planes) p = MVRPlane(5, 5, 5, 5);
        calc.UpdateWorldClipPlanes(c.flags, planes);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            // A plane of zeros gives distance 0 for any point, which is never negative, so it cuts
            // nothing off where clipping removes negative distances.
            const MVRPlane want = c.flags[i] ? enabled[i] : MVRPlane(0, 0, 0, 0);
            EXPECT_VEC3_NEAR(planes[i].n, want.n, 0.0f);
            EXPECT_EQ(planes[i].d, want.d);
        }
    }
}

}  // namespace
