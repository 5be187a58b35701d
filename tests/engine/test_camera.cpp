// The camera: defaults, vectors from angles, view and projection matrices,
// movement, activation into the global constants; picking rays and screen
// projection on a primary target; its reflection.

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/MVRCamera.h"
#include "graphics/GraphicsTestDoubles.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRPrimaryTarget.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVREnumType.h"
#include "reflection/MVRObjectType.h"

namespace {

// These tests pin the numbers a camera produces, from its defaults to its reflected description.
// Angles and location feed the direction vectors and the look-at point, these feed the view
// matrix, and the view and projection matrices feed rays and screen positions. Setters store only
// their own value, so a test calls ComputeVectorsFromAngles or ComputeMatrices before it reads
// what depends on them. Rays and pixel positions also need the size of the device's primary
// target, which the CameraOnTarget fixture supplies and some tests take away. The last test
// compares the registered methods, in order, with a table.
const float kPi = 3.14159265358979f;

::testing::AssertionResult Near3(const MVRVector3& a, const MVRVector3& b, float tol = 1e-5f) {
    // Every component must be within the tolerance on its own, and a NaN fails because a
    // comparison with NaN is false.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// The expected matrix written as rows.
void ExpectMatrix(const MVRMatrix4& m, const std::vector<float>& rows, float tol = 1e-6f) {
    // The values are compared in storage order and rows is indexed without a check, so it must
    // hold at least 16 values. A translation belongs in elements 12 to 14, the fourth row, as a
    // row vector times a matrix needs it.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.d[i], rows[static_cast<size_t>(i)], tol) << "element " << i;
}

TEST(Camera, DefaultsAreThoseOfInitAtTheOrigin) {
    MVRCamera c;
    EXPECT_EQ(c.m_fNearClip, 1.0f);
    EXPECT_EQ(c.m_fFarClip, 4000.0f);
    // The aspect ratio is the rounded literal and not the nearest float to 4/3. The exact
    // comparison and the EXPECT_NE after it keep anyone from replacing it with the quotient, which
    // would shift the horizontal scale slightly.
    EXPECT_EQ(c.m_fAspectRatio, 1.3333f);
    EXPECT_NE(c.m_fAspectRatio, 4.0f / 3.0f);
    // This is pi/3, a vertical angle of 60 degrees. Half of it gives the scale 1 / tan(pi/6) =
    // 1.7320508 that the projection test expects.
    EXPECT_EQ(c.m_fFovAngle, 1.0471976f);
    EXPECT_EQ(c.m_fOrthoWidth, 600.0f);
    EXPECT_EQ(c.m_fOrthoHeight, 600.0f);
    EXPECT_EQ(c.m_ProjectionMode, CAMERA_PROJECTIONMODE_PERSPECTIVE);
    EXPECT_TRUE(Near3(c.m_Loc, {0, 0, 0}));
    EXPECT_TRUE(Near3(c.m_At, {0, 0, -1}));
    EXPECT_TRUE(Near3(c.m_Up, {0, 1, 0}));
    EXPECT_TRUE(Near3(c.m_Side, {1, 0, 0}));
    EXPECT_TRUE(Near3(c.m_Fwd, {0, 0, -1}));
    EXPECT_EQ(c.m_fYaw, 0.0f);
    EXPECT_EQ(c.m_fPitch, 0.0f);
    EXPECT_EQ(c.m_fRoll, 0.0f);
    EXPECT_TRUE(c.GetName().empty());
}

// Positive yaw turns the view from -Z towards +X, positive pitch raises it towards +Y, and
// positive roll tips the up vector towards -X. The quarter turns make a swapped axis or sign
// visible at once, and the last case combines two angles to check the order in which they apply.
TEST(Camera, VectorsFromAnglesFollowTheFormulas) {
    struct Case {
        float yaw, pitch, roll;
        MVRVector3 fwd, up, side;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {kPi / 2, 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {kPi, 0, 0, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {0, kPi / 2, 0, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {0, 0, kPi / 2, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        // yaw pi/2 and pitch pi/4: fwd (cp, sp, 0), up (-sp, cp, 0)
        {kPi / 2, kPi / 4, 0, {0.7071068f, 0.7071068f, 0}, {-0.7071068f, 0.7071068f, 0}, {0, 0, 1}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(::testing::Message() << t.yaw << " " << t.pitch << " " << t.roll);
        // The location is off the origin so that a look-at point computed without it would fail.
        MVRCamera c(MVRVector3(1, 2, 3), 0, 0, 0);
        c.SetYaw(t.yaw);
        c.SetPitch(t.pitch);
        c.SetRoll(t.roll);
        // A setter changes nothing but its field.
        EXPECT_TRUE(Near3(c.m_Fwd, {0, 0, -1}));
        // Still the point from construction: (1, 2, 3) plus the old forward (0, 0, -1).
        EXPECT_TRUE(Near3(c.m_At, {1, 2, 2}));
        c.ComputeVectorsFromAngles();
        EXPECT_TRUE(Near3(c.m_Fwd, t.fwd));
        EXPECT_TRUE(Near3(c.m_Up, t.up));
        EXPECT_TRUE(Near3(c.m_Side, t.side));
        // The look-at point is derived again along with the vectors, one unit ahead of the
        // location. With yaw pi/2 it is (1 + 1, 2, 3) = (2, 2, 3).
        EXPECT_TRUE(Near3(c.m_At, MVRVector3(1 + t.fwd.x, 2 + t.fwd.y, 3 + t.fwd.z)));
    }
}

TEST(Camera, MatricesOfTheDefaultsAndTheOrthographicModes) {
    MVRCamera c;
    c.ComputeMatrices();
    // Columns (-1, 0, 0), (0, 1, 0), (0, 0, -1): world -Z is view +Z.
    ExpectMatrix(c.GetViewMatrix(), {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});
    // The horizontal scale is the vertical one divided by the aspect ratio: 1.7320508 / 1.3333 is
    // about 1.29907.
    const float m00 = (1.0f / std::tan(kPi / 6)) / 1.3333f;
    // Depth z gives clip z = (z - 1) * 4000 / 3999 and clip w = z. At the near plane z = 1 that is
    // 0 / 1 = 0, and at the far plane z = 4000 it is 4000 / 4000 = 1, so the depth range is 0 to 1
    // and not -1 to 1.
    ExpectMatrix(c.GetProjectionMatrix(),
                 {m00, 0, 0, 0, 0, 1.7320508f, 0, 0, 0, 0, 4000.0f / 3999.0f, 1, 0, 0, -4000.0f / 3999.0f, 0}, 1e-5f);

    // Only the orthographic mode (1) projects orthographically; any other
    // value (stored as it comes) projects in perspective as mode 0 does.
    for (int iMode : {2, 7, -1, 1 << 20}) {
        SCOPED_TRACE(iMode);
        c.SetProjectionMode(static_cast<eMVRCameraProjectionMode>(iMode));
        c.ComputeMatrices();
        ExpectMatrix(c.GetProjectionMatrix(),
                     {m00, 0, 0, 0, 0, 1.7320508f, 0, 0, 0, 0, 4000.0f / 3999.0f, 1, 0, 0, -4000.0f / 3999.0f, 0}, 1e-5f);
    }
    // The orthographic mode: 600 x 600 centred, depth 1..4000 to 0..1.
    c.SetProjectionMode(CAMERA_PROJECTIONMODE_ORTHOGONAL);
    c.ComputeMatrices();
    // Here w stays 1 and depth is linear, (z - 1) / 3999, so 1 maps to 0 and 4000 to 1. The width
    // 600 scales by 2 / 600, which takes x = 300 to the edge at 1.
    ExpectMatrix(c.GetProjectionMatrix(),
                 {2.0f / 600, 0, 0, 0, 0, 2.0f / 600, 0, 0, 0, 0, 1.0f / 3999, 0, 0, 0, -1.0f / 3999, 1});

    MVRMatrix4 viewProj;
    c.ComputeViewProjMatrix(viewProj);
    // The product is view times projection, in that order for row vectors. The view's negated X
    // and Z flip elements 0 and 10, while element 14 comes from the projection alone. A world
    // point at z = -4000 gets depth 4000 / 3999 - 1 / 3999 = 1.
    ExpectMatrix(viewProj, {-2.0f / 600, 0, 0, 0, 0, 2.0f / 600, 0, 0, 0, 0, -1.0f / 3999, 0, 0, 0, -1.0f / 3999, 1});
    // Setters overwrite the stored matrices until the next ComputeMatrices.
    c.SetViewMatrix(MVRMatrix4::Zero);
    // The zero matrix is read back unchanged, which shows that the getter returns the stored
    // matrix and does not compute one.
    EXPECT_EQ(c.GetViewMatrix().d[0], 0.0f);
    c.ComputeMatrices();
    EXPECT_EQ(c.GetViewMatrix().d[0], -1.0f);
}

TEST(Camera, MovementLeavesTheTargetAndInitKeepsTheName) {
    MVRCamera c;
    c.Translate(1, 2, 3);
    // Translate moves the location alone. The look-at point stays behind, so it is no longer one
    // unit ahead until the vectors are computed again.
    EXPECT_TRUE(Near3(c.m_Loc, {1, 2, 3}));
    EXPECT_TRUE(Near3(c.m_At, {0, 0, -1}));
    c.TranslateLocal(1, 2, 3);   // side (1, 0, 0), up (0, 1, 0), forward (0, 0, -1)
    // The steps go along the camera's own axes: (1, 2, 3) + 1 * (1, 0, 0) + 2 * (0, 1, 0) + 3 *
    // (0, 0, -1) = (2, 4, 0).
    EXPECT_TRUE(Near3(c.m_Loc, {2, 4, 0}));
    EXPECT_TRUE(Near3(c.m_At, {0, 0, -1}));
    // Called twice because the angles must add up, 0.1 + 0.1 = 0.2 for the yaw, and not be
    // replaced. The forward vector checked below stays old, since RotateLocal does not derive the
    // vectors.
    c.RotateLocal(0.1f, 0.2f, 0.3f);
    c.RotateLocal(0.1f, 0.2f, 0.3f);
    EXPECT_FLOAT_EQ(c.m_fYaw, 0.2f);
    EXPECT_FLOAT_EQ(c.m_fPitch, 0.4f);
    EXPECT_FLOAT_EQ(c.m_fRoll, 0.6f);
    EXPECT_TRUE(Near3(c.m_Fwd, {0, 0, -1}));

    c.SetName("PLEXARO CAMERA");
    // These settings are moved off their defaults first, otherwise the checks after Init could
    // pass without Init having reset anything.
    c.SetClipPlanes(3, 30);
    c.SetFovAngle(0.5f);
    c.SetAspectRatio(2);
    c.SetOrthoWidth(10);
    c.SetOrthoHeight(20);
    c.SetProjectionMode(CAMERA_PROJECTIONMODE_ORTHOGONAL);
    c.Init(MVRVector3(5, 6, 7), kPi / 2, 0, 0);
    EXPECT_EQ(c.GetName(), "PLEXARO CAMERA");
    float fNear = 0, fFar = 0;
    c.GetClipPlanes(fNear, fFar);
    EXPECT_EQ(fNear, 1.0f);
    EXPECT_EQ(fFar, 4000.0f);
    EXPECT_EQ(c.GetFovAngle(), 1.0471976f);
    EXPECT_EQ(c.GetAspectRatio(), 1.3333f);
    EXPECT_EQ(c.GetOrthoWidth(), 600.0f);
    EXPECT_EQ(c.GetOrthoHeight(), 600.0f);
    EXPECT_EQ(c.GetProjectionMode(), CAMERA_PROJECTIONMODE_PERSPECTIVE);
    // Init derives the vectors at once, unlike the setters: yaw pi/2 looks along +X, so the point
    // ahead of (5, 6, 7) is (6, 6, 7).
    EXPECT_TRUE(Near3(c.GetAt(), {6, 6, 7}));
}

// ---------------------------------------------------------------------------
// With a graphics device and a primary target

class CameraOnTarget : public ::testing::Test {
protected:
    // The target is twice as wide as high, which is why the tests below set an aspect ratio of 2.
    // Unequal sides also expose a mix-up of width and height.
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;
    void SetUp() override {
        m_pDevice = std::make_unique<mvrtest::TestDevice>();
        m_Target.m_iWidth = kWidth;
        m_Target.m_iHeight = kHeight;
        m_pDevice->SetPrimaryTarget(&m_Target);
    }
    // The device is given a plain pointer to the fixture's target, so it is detached before the
    // members are destroyed.
    void TearDown() override { m_pDevice->SetPrimaryTarget(nullptr); }

    // Declared before the device, so it is destroyed after it and outlives the pointer the device
    // was given.
    MVRPrimaryTarget m_Target;
    std::unique_ptr<mvrtest::TestDevice> m_pDevice;
};

TEST_F(CameraOnTarget, ActivateOverwritesTheStackTopsAndTheCameraPosition) {
    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    // The depth of both stacks is noted first because Activate must replace the top entries. If it
    // pushed instead, the stacks would grow with each activation.
    const int iViewTop = g.m_MatrixStacks[MVR_MATRIX_MODE_VIEW].m_iTop;
    const int iProjTop = g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].m_iTop;
    MVRCamera c(MVRVector3(4, 5, 6), 0.3f, 0.2f, 0.1f);
    c.Activate();
    EXPECT_EQ(g.m_MatrixStacks[MVR_MATRIX_MODE_VIEW].m_iTop, iViewTop);
    EXPECT_EQ(g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].m_iTop, iProjTop);
    // 64 bytes are the 16 floats of a matrix. The comparison is bitwise, so the top must be an
    // exact copy of the camera's matrix.
    EXPECT_EQ(std::memcmp(g.m_MatrixStacks[MVR_MATRIX_MODE_VIEW].Top().d, c.GetViewMatrix().d, 64), 0);
    EXPECT_EQ(std::memcmp(g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top().d, c.GetProjectionMatrix().d, 64), 0);
    // The derived constants are refreshed from the new tops.
    EXPECT_EQ(std::memcmp(g.m_Constants[MVR_GSC_MAT_PROJ].GetRawData(), c.GetProjectionMatrix().d, 64), 0);
    const float afExpected[3] = {4, 5, 6};
    // Only x, y and z are compared, 12 bytes; the test says nothing about what follows them in the
    // constant.
    EXPECT_EQ(std::memcmp(g.m_Constants[MVR_GSC_CAMERA_POSITION].GetRawData(), afExpected, 12), 0);
}

TEST_F(CameraOnTarget, RaysRunFromTheEyeThroughTheFarCorners) {
    MVRCamera c(MVRVector3(1, 2, 3), 0, 0, 0);
    c.SetAspectRatio(2.0f);
    c.ComputeMatrices();
    // Half the view's height at distance 1, about 0.57735. With an aspect ratio of 2 half the
    // width is 2 * t, so the corner directions are (±2t, ±t, -1) before normalizing.
    const float t = std::tan(kPi / 6);
    // View x is world -X for this camera: the left edge lies toward +X.
    const MVRVector3 leftBottom = MVRVector3(2 * t, -t, -1).Normalized();
    const MVRVector3 rightTop = MVRVector3(-2 * t, t, -1).Normalized();
    struct Case {
        int x, y;
        MVRVector3 direction;
    };
    // Pixel y counts from the bottom: y = 0 gives the direction with -t. The coordinates are
    // limited to 0..width and 0..height with both ends included, so x = 600 counts as 200 and
    // lands exactly on the edge of the view, while (100, 50) is its centre.
    const Case cases[] = {
        {0, 0, leftBottom},
        {kWidth, kHeight, rightTop},
        {-50, -7, leftBottom},           // clamped
        {kWidth * 3, kHeight + 1, rightTop},
        {kWidth / 2, kHeight / 2, {0, 0, -1}},
        {0, kHeight, MVRVector3(2 * t, t, -1).Normalized()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.x << ", " << k.y);
        // Filled with values no case expects, so an output that ComputeRay leaves alone fails the
        // check.
        MVRVector3 origin(9, 9, 9), direction(9, 9, 9);
        c.ComputeRay(k.x, k.y, origin, direction);
        EXPECT_TRUE(Near3(origin, {1, 2, 3}));
        EXPECT_TRUE(Near3(direction, k.direction));
    }
    // A point at a distance along the ray of a pixel.
    MVRVector3 origin, direction;
    c.ComputeRay(0, 0, origin, direction);
    // The fractions are dropped, so (0.9, 0.7) means pixel (0, 0). Rounding would pick pixel (1,
    // 1), whose ray is about a tenth of a unit away at distance 10, far outside the tolerance.
    EXPECT_TRUE(Near3(c.TransformIntoWorldCoordinates(MVRVector2(0.9f, 0.7f), 10.0f),
                      MVRVector3(1 + 10 * leftBottom.x, 2 + 10 * leftBottom.y, 3 + 10 * leftBottom.z), 1e-4f));

    // Orthographic: the origin is the eye as well.
    c.SetProjectionMode(CAMERA_PROJECTIONMODE_ORTHOGONAL);
    c.ComputeMatrices();
    // The pixel is off the centre on purpose: parallel rays would start at a point shifted
    // sideways, while here the origin stays put and only the direction depends on the pixel.
    c.ComputeRay(17, 80, origin, direction);
    EXPECT_TRUE(Near3(origin, {1, 2, 3}));
}

TEST_F(CameraOnTarget, WithoutATargetSizeTheRayGoesThroughTheViewCentre) {
    MVRCamera c(MVRVector3(1, 2, 3), 0.4f, -0.3f, 0.2f);
    c.ComputeMatrices();
    for (int iCase = 0; iCase < 3; ++iCase) {
        SCOPED_TRACE(iCase);
        // Case 0 has no target, case 1 a width of 0 and case 2 a height of 0. A pixel's share of
        // the view cannot be formed by dividing by 0, so the camera falls back to its forward
        // vector. Pixel (0, 0) is asked for because with a valid size it would give a corner
        // instead.
        m_Target.m_iWidth = iCase == 1 ? 0 : kWidth;
        m_Target.m_iHeight = iCase == 2 ? 0 : kHeight;
        m_pDevice->SetPrimaryTarget(iCase == 0 ? nullptr : &m_Target);
        MVRVector3 origin, direction;
        c.ComputeRay(0, 0, origin, direction);
        EXPECT_TRUE(Near3(origin, {1, 2, 3}));
        EXPECT_TRUE(Near3(direction, c.m_Fwd));
    }
}

// A pixel's ray, projected back, lands on that pixel: perspective cameras
// anywhere on the ray, orthographic ones where the ray meets the far plane
// (an orthographic ray runs from the eye through the far-plane point).
TEST_F(CameraOnTarget, PointsOnAPixelsRayProjectBackOntoThePixel) {
    struct CameraCase {
        MVRVector3 loc;
        float yaw, pitch, roll;
        bool bOrtho;
    };
    const CameraCase cameras[] = {
        {{0, 0, 0}, 0, 0, 0, false},
        {{1, 2, 3}, 0.3f, 0.2f, 0.4f, false},
        {{-5, 1, 8}, -2.0f, -0.6f, 1.3f, false},
        {{0, 0, 0}, 0, 0, 0, true},
        {{3, -2, 1}, 0.7f, 0.3f, 0.9f, true},
    };
    for (const CameraCase& cc : cameras) {
        MVRCamera c(cc.loc, cc.yaw, cc.pitch, cc.roll);
        c.SetAspectRatio(2.0f);
        if (cc.bOrtho) {
            c.SetProjectionMode(CAMERA_PROJECTIONMODE_ORTHOGONAL);
            // A near far plane keeps the numbers small: the corner of the 600 x 600 view lies 300
            // aside, 300 down and 100 ahead.
            c.SetClipPlanes(1.0f, 100.0f);
        }
        c.ComputeMatrices();
        for (int x : {0, 17, 50, 101, 150, 199}) {
            for (int y : {0, 33, 50, 99}) {
                MVRVector3 origin, direction;
                c.ComputeRay(x, y, origin, direction);
                // These distances stay inside the clip range of 1 to 4000. Even on a corner ray,
                // distance 2 reaches about 1.22 ahead of the eye, so the depth does not fall below
                // 0.
                std::vector<float> distances = {2.0f, 25.0f, 300.0f};
                // Dividing by the cosine to the forward vector turns a depth into a length along
                // the ray. For pixel (0, 0) the cosine is about 0.229, so the point is about 435.5
                // away at depth 99.9. The factor 0.999 keeps rounding from pushing it past the far
                // plane and moves it by at most about 0.1 pixel.
                if (cc.bOrtho) distances = {0.999f * c.m_fFarClip / direction.Dot(c.m_Fwd)};
                for (float d : distances) {
                    SCOPED_TRACE(::testing::Message() << cc.yaw << " " << cc.bOrtho << " pixel " << x << ", " << y
                                                      << " at " << d);
                    MVRVector3 p = origin;
                    p.AddWeighted(direction, d);
                    int iX = -1000, iY = -1000;
                    float fDepth = -1;
                    c.TransformIntoScreenCoords(p, iX, iY, fDepth);
                    // One pixel of slack, because a result that falls just short of a whole number
                    // may become the neighbouring pixel.
                    EXPECT_NEAR(iX, x, 1);
                    EXPECT_NEAR(iY, y, 1);
                    EXPECT_GE(fDepth, 0.0f);
                    EXPECT_LE(fDepth, 1.0f);
                }
            }
        }
    }
}

TEST_F(CameraOnTarget, ScreenCoordinatesOnTheEyePlaneFarOffAndWithoutATarget) {
    MVRCamera c;
    c.ComputeMatrices();
    // Marker values: the first call must leave them as they are.
    int iX = 1234, iY = 5678;
    float fDepth = 0;
    // Clip w 0: x and y stay, depth FLT_MAX.
    c.TransformIntoScreenCoords(MVRVector3(5, 3, 0), iX, iY, fDepth);
    EXPECT_EQ(iX, 1234);
    EXPECT_EQ(iY, 5678);
    EXPECT_EQ(fDepth, FLT_MAX);
    // Just in front of the eye, far to the side: the pixels saturate.
    c.TransformIntoScreenCoords(MVRVector3(1e6f, -1e6f, -1e-4f), iX, iY, fDepth);
    // Clip w is only 0.0001 here, so x comes out near -1.3e12 pixels. Converting a float outside
    // the int range is undefined in C++, so the value has to be limited before the cast.
    EXPECT_EQ(iX, INT_MIN);   // +X is the viewer's left
    EXPECT_EQ(iY, INT_MIN);
    c.TransformIntoScreenCoords(MVRVector3(-1e6f, 1e6f, -1e-4f), iX, iY, fDepth);
    EXPECT_EQ(iX, INT_MAX);
    EXPECT_EQ(iY, INT_MAX);
    // The view centre at the far plane.
    c.TransformIntoScreenCoords(MVRVector3(0, 0, -4000), iX, iY, fDepth);
    EXPECT_EQ(iX, kWidth / 2);
    EXPECT_EQ(iY, kHeight / 2);
    EXPECT_NEAR(fDepth, 1.0f, 1e-6f);
    // Without a primary target only the depth is written.
    m_pDevice->SetPrimaryTarget(nullptr);
    iX = 7;
    iY = 8;
    c.TransformIntoScreenCoords(MVRVector3(0, 0, -1), iX, iY, fDepth);
    EXPECT_EQ(iX, 7);
    EXPECT_EQ(iY, 8);
    // The point lies on the near plane, hence depth 0. The variable held about 1 from the call
    // before, so this also proves that the depth was written.
    EXPECT_NEAR(fDepth, 0.0f, 1e-6f);
}

// ---------------------------------------------------------------------------
// Reflection

std::string TypeNameOf(uint32_t uiID) {
    // The map leads from name to id, so the reverse lookup walks through it. An unknown id gives
    // "?", which matches no expected name and shows up in the failure text.
    for (const auto& rEntry : *MVRDatabaseSystem::GetReflectedTypesMap())
        if (rEntry.second == uiID) return rEntry.first;
    return "?";
}

TEST(CameraReflection, TheEnumerationAndTheClassWithItsMethods) {
    MVREnumType* pEnum = MVRDatabaseSystem::GetEnumType("eMVRCameraProjectionMode");
    ASSERT_NE(pEnum, nullptr);
    EXPECT_EQ(pEnum->m_uiSizeInBytes, 4u);
    // An ASSERT, since the lines below index the values and must not run on a shorter list.
    ASSERT_EQ(pEnum->GetValues().size(), 2u);
    EXPECT_EQ(pEnum->GetValues()[0].m_iValue, 0);
    // The value names carry the enumeration's name as a prefix, so a lookup by the bare enumerator
    // would not match.
    EXPECT_EQ(pEnum->GetValues()[0].m_strName, "eMVRCameraProjectionMode::CAMERA_PROJECTIONMODE_PERSPECTIVE");
    EXPECT_EQ(pEnum->GetValues()[1].m_iValue, 1);
    EXPECT_EQ(pEnum->GetValues()[1].m_strName, "eMVRCameraProjectionMode::CAMERA_PROJECTIONMODE_ORTHOGONAL");
    EXPECT_NE(pEnum->m_pSerializer, nullptr);

    MVRObjectType* pType = MVRDatabaseSystem::GetObjectType("MVRCamera");
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(pType, MVRCamera::StaticClass());
    EXPECT_EQ(MVRCamera().GetObjectType(), pType);
    EXPECT_EQ(pType->m_uiSizeInBytes, sizeof(MVRCamera));
    // No parent type is recorded, although the factory at the end of this test hands the camera
    // out as an MVRExposedObject.
    EXPECT_EQ(pType->m_uiParentTypeID, MVR_NO_PARENT_TYPE_ID);
    EXPECT_TRUE(pType->m_Members.empty());
    ASSERT_EQ(pType->m_Constructors.size(), 1u);
    EXPECT_EQ(pType->m_Constructors[0].m_strName, "ctor");
    EXPECT_EQ(pType->m_Constructors[0].m_strDescription, "");
    EXPECT_EQ(TypeNameOf(pType->m_Constructors[0].m_ReturnParam.m_uiTypeID), "void");
    EXPECT_TRUE(pType->m_Constructors[0].m_Params.empty());

    struct Row {
        const char* name;
        const char* description;
        const char* result;
        const char* parameter;   // "" for none
    };
    // The rows follow the order of registration, and a description is the method's name followed
    // by its parameter's name, if it has one. A newly reflected method needs a row at the same
    // position.
    const Row rows[] = {
        {"SetLoc", "SetLoc location", "void", "MVRVector3"},
        {"GetLoc", "GetLoc", "MVRVector3", ""},
        {"SetAt", "SetAt target", "void", "MVRVector3"},
        {"GetAt", "GetAt", "MVRVector3", ""},
        {"SetUp", "SetUp upVector", "void", "MVRVector3"},
        {"GetUp", "GetUp", "MVRVector3", ""},
        {"SetFarClip", "SetFarClip farClip", "void", "float"},
        {"GetFarClip", "GetFarClip", "float", ""},
        {"SetNearClip", "SetNearClip nearClip", "void", "float"},
        {"GetNearClip", "GetNearClip", "float", ""},
        {"SetFovAngle", "SetFovAngle fovRadians", "void", "float"},
        {"GetFovAngle", "GetFovAngle", "float", ""},
        {"SetProjectionMode", "SetProjectionMode projectionMode", "void", "eMVRCameraProjectionMode"},
        {"GetProjectionMode", "GetProjectionMode", "eMVRCameraProjectionMode", ""},
        {"SetOrthoWidth", "SetOrthoWidth orthoWidth", "void", "float"},
        {"GetOrthoWidth", "GetOrthoWidth", "float", ""},
        {"SetOrthoHeight", "SetOrthoHeight orthoHeight", "void", "float"},
        {"GetOrthoHeight", "GetOrthoHeight", "float", ""},
        {"SetAspectRatio", "SetAspectRatio aspectRatio", "void", "float"},
        {"GetAspectRatio", "GetAspectRatio", "float", ""},
        {"SetYaw", "SetYaw yawRadians", "void", "float"},
        {"GetYaw", "GetYaw", "float", ""},
        {"SetPitch", "SetPitch pitchRadians", "void", "float"},
        {"GetPitch", "GetPitch", "float", ""},
        {"SetRoll", "SetRoll rollRadians", "void", "float"},
        {"GetRoll", "GetRoll", "float", ""},
        {"ComputeVectorsFromAngles", "ComputeVectorsFromAngles", "void", ""},
    };
    // The loop is bounded by the number of methods but indexes rows, so the two counts must agree
    // before it starts.
    ASSERT_EQ(pType->m_Methods.size(), sizeof rows / sizeof rows[0]);
    for (size_t i = 0; i < pType->m_Methods.size(); ++i) {
        const MVRObjectTypeMethod& m = pType->m_Methods[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(m.m_strName, rows[i].name);
        EXPECT_EQ(m.m_strDescription, rows[i].description);
        EXPECT_EQ(TypeNameOf(m.m_ReturnParam.m_uiTypeID), rows[i].result);
        // An empty string in the row means that the method takes no parameter; otherwise exactly
        // one is expected.
        if (*rows[i].parameter == '\0') {
            EXPECT_TRUE(m.m_Params.empty());
        } else {
            ASSERT_EQ(m.m_Params.size(), 1u);
            EXPECT_EQ(TypeNameOf(m.m_Params[0].m_uiTypeID), rows[i].parameter);
        }
    }

    // Creatable by name.
    std::unique_ptr<MVRExposedObject> pMade(MVRDatabaseSystem::CreateExposedObject("MVRCamera"));
    // The unique_ptr deletes the object when the test ends, so the factory's caller is treated as
    // its owner.
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetObjectType(), pType);
}

}  // namespace
