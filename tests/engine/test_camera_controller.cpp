// The camera controller in orbit and fly mode: the re-placing of the camera,
// the wheel, dragging with the second button and the fly keys (through the
// key-state seam), and the world's own controller.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/MVRCamera.h"
#include "engine/MVRCameraController.h"
#include "engine/MVRInput.h"
#include "engine/MVRSceneWorld.h"

namespace {

// These tests drive the camera controller through simulated input and check where it puts the
// camera. Mouse values are written to the fixture's mouse, and held keys go into this set, which
// the installed key-state function reads. In orbit mode Update derives the location from target,
// distance and angles; in fly mode it moves the camera and derives the target from it. The fixture
// removes the key function and empties the set after each test, so no key stays held for the next
// one.
std::set<unsigned> g_HeldKeys;
bool HeldKeys(unsigned uiKey) { return g_HeldKeys.count(uiKey) != 0; }

::testing::AssertionResult Near3(const MVRVector3& a, const MVRVector3& b, float tol = 1e-4f) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// The first vector is taken by value because AddWeighted changes its object in place; the caller's
// vector stays as it was.
MVRVector3 Plus(MVRVector3 a, const MVRVector3& b, float s) {
    a.AddWeighted(b, s);
    return a;
}

class Controller : public ::testing::Test {
protected:
    void SetUp() override { MVRInputSubSystem::SetKeyStateOverride(HeldKeys); }
    void TearDown() override {
        // Without this reset, tests that run later in the same process would still read their keys
        // from this file's set.
        MVRInputSubSystem::SetKeyStateOverride(nullptr);
        g_HeldKeys.clear();
    }
    MVRMouse m_Mouse;
};

TEST_F(Controller, TheWorldsOrbitPlacesItsCameraAtDistance100) {
    MVRSceneWorld world;
    EXPECT_EQ(world.m_pCameraController, &world.m_CameraController);
    EXPECT_EQ(world.m_CameraController.m_pCamera, &world.m_MainCamera);
    EXPECT_FALSE(world.m_CameraController.m_bFlyMode);
    EXPECT_EQ(world.m_CameraController.m_fDistance, 100.0f);
    EXPECT_FLOAT_EQ(world.m_CameraController.m_fMoveSpeed, 1.02f);
    EXPECT_FLOAT_EQ(world.m_CameraController.m_fRotateSpeed, 0.005f);
    EXPECT_FLOAT_EQ(world.m_CameraController.m_fZoomSpeed, 0.1f);

    // Motion without the second button turns nothing.
    m_Mouse.m_abButtons[0] = true;
    m_Mouse.m_iDeltaX = 30;
    m_Mouse.m_iDeltaY = 20;
    world.Update(0.033f);
    const MVRCamera& c = world.m_MainCamera;
    // The location is the target minus distance times forward: (0, 0, 0) - 100 * (0, 0, -1) = (0,
    // 0, 100).
    EXPECT_TRUE(Near3(c.m_Loc, {0, 0, 100}));
    EXPECT_TRUE(Near3(c.m_At, {0, 0, 0}));
    EXPECT_TRUE(Near3(c.m_Fwd, {0, 0, -1}));
    EXPECT_EQ(c.m_fYaw, 0.0f);
    EXPECT_EQ(c.m_fPitch, 0.0f);

    // Without the pointer the world's camera is left where it is.
    world.m_pCameraController = nullptr;
    world.m_MainCamera.SetLoc(MVRVector3(5, 5, 5));
    world.Update(0.033f);
    EXPECT_TRUE(Near3(c.m_Loc, {5, 5, 5}));
}

TEST_F(Controller, OrbitWheelDragAndTheInputSwitch) {
    MVRCamera camera;
    MVRCameraController controller(camera);
    controller.m_Target = MVRVector3(1, 2, 3);
    controller.m_fDistance = 100.0f;
    controller.m_fRotateSpeed = 0.005f;
    struct Step {
        bool bInput, bButton1;
        int dx, dy, wheel;
        float distance, yaw, pitch;
    };
    // The steps share one controller, so distance and angles carry over. A wheel unit changes the
    // distance by 0.01: 50 gives 100 + 0.5 = 100.5, then -20 gives 100.3. A drag is subtracted, so
    // a delta of (10, -4) gives yaw -0.05 and pitch 0.02. The last step starts from the limit: 1 +
    // 0.3 = 1.3.
    const Step steps[] = {
        {false, true, 10, -4, 50, 100.5f, 0.0f, 0.0f},      // wheel applied, no turn without input
        {true, true, 10, -4, 0, 100.5f, -0.05f, 0.02f},     // drag: delta x 0.005
        {true, false, 10, -4, -20, 100.3f, -0.05f, 0.02f},  // no button: no turn
        {true, false, 0, 0, -100000, 1.0f, -0.05f, 0.02f},  // never below 1
        {true, false, 0, 0, 30, 1.3f, -0.05f, 0.02f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.wheel << " " << s.bInput);
        m_Mouse.m_abButtons[1] = s.bButton1;
        m_Mouse.m_iDeltaX = s.dx;
        m_Mouse.m_iDeltaY = s.dy;
        m_Mouse.m_iWheel = s.wheel;
        // The time step is absurdly large on purpose: the expected values do not depend on it.
        controller.Update(123.0f, s.bInput);
        EXPECT_NEAR(controller.m_fDistance, s.distance, 1e-4f);
        EXPECT_NEAR(camera.m_fYaw, s.yaw, 1e-6f);
        EXPECT_NEAR(camera.m_fPitch, s.pitch, 1e-6f);
        // Re-placed on the orbit, looking at the target.
        EXPECT_TRUE(Near3(camera.m_At, {1, 2, 3}));
        // In the first step this is (1, 2, 3) - 100.5 * (0, 0, -1) = (1, 2, 103.5).
        EXPECT_TRUE(Near3(camera.m_Loc, Plus(MVRVector3(1, 2, 3), camera.m_Fwd, -s.distance)));
        MVRVector3 fwd;
        fwd.FromYawPitchAngles(s.yaw, s.pitch);
        EXPECT_TRUE(Near3(camera.m_Fwd, fwd));
    }
}

TEST_F(Controller, FlyKeysMoveAlongForwardOrSideTheLastKeyWinning) {
    struct Case {
        std::set<unsigned> keys;
        bool bInput;
        float fwdStep, sideStep;
    };
    const Case cases[] = {
        {{}, true, 0, 0},
        {{119}, true, 0.2f, 0},            // w
        {{115}, true, -0.2f, 0},           // s
        {{97}, true, 0, 0.2f},             // a: the viewer's left
        {{100}, true, 0, -0.2f},           // d
        {{119, 100}, true, 0, -0.2f},      // w and d: only d
        {{115, 97}, true, 0, 0.2f},        // s and a: only a
        {{119, 304}, true, 0.6f, 0},       // shift triples the step
        {{100, 304}, true, 0, -0.6f},
        {{119, 304}, false, 0, 0},         // input off: keys are not read
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.keys.size() << " keys, step " << k.fwdStep << " " << k.sideStep);
        // A fresh camera for each case, so no movement adds up. The angles are not 0, so a move
        // along the world's axes would not pass as one along the camera's.
        MVRCamera camera(MVRVector3(1, 2, 3), 0.5f, 0.25f, 0.0f);
        MVRCameraController controller(camera);
        controller.m_bFlyMode = true;
        // Copied before Update, because the expected position is built from the directions the
        // camera had when the step began.
        const MVRVector3 fwd = camera.m_Fwd, side = camera.m_Side;
        g_HeldKeys = k.keys;
        controller.Update(0.033f, k.bInput);
        const MVRVector3 expected = Plus(Plus(MVRVector3(1, 2, 3), fwd, k.fwdStep), side, k.sideStep);
        EXPECT_TRUE(Near3(camera.m_Loc, expected));
        // The target is kept m_fDistance ahead, the camera's own one unit ahead.
        EXPECT_TRUE(Near3(controller.m_Target, Plus(expected, fwd, 1000.0f), 1e-2f));
        EXPECT_TRUE(Near3(camera.m_At, Plus(expected, fwd, 1.0f)));
    }
}

TEST_F(Controller, FlyDragTurnsAndAssignmentChangesNothing) {
    MVRCamera camera;
    MVRCameraController controller(camera);
    controller.m_bFlyMode = true;
    m_Mouse.m_abButtons[1] = true;
    m_Mouse.m_iDeltaX = -20;
    m_Mouse.m_iDeltaY = 10;
    controller.Update(0.033f, true);
    // The default rate is 0.01 per unit of motion, twice what the orbit test sets: -20 gives yaw
    // 0.2 and 10 gives pitch -0.1.
    EXPECT_FLOAT_EQ(camera.m_fYaw, 0.2f);
    EXPECT_FLOAT_EQ(camera.m_fPitch, -0.1f);
    MVRVector3 fwd;
    fwd.FromYawPitchAngles(0.2f, -0.1f);
    EXPECT_TRUE(Near3(camera.m_Fwd, fwd));

    MVRCamera otherCamera;
    MVRCameraController other(otherCamera);
    // Distance, target, mode and camera all differ from those of the first controller, so a copied
    // field would be noticed.
    other.m_fDistance = 5;
    other.m_Target = MVRVector3(7, 7, 7);
    other.m_bFlyMode = false;
    const MVRVector3 target = controller.m_Target;
    // Assignment must leave the left side as it was. If the camera pointer were copied, this
    // controller would start moving the other camera.
    controller = other;
    EXPECT_EQ(controller.m_pCamera, &camera);
    EXPECT_TRUE(controller.m_bFlyMode);
    EXPECT_EQ(controller.m_fDistance, 1000.0f);
    EXPECT_TRUE(Near3(controller.m_Target, target));
}

}  // namespace
