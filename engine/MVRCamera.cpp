/*
 * Turns a camera's position and angles into direction vectors, then into view and projection
 * matrices, and maps between pixels and world points with them. Data moves in stages that do not
 * trigger each other: angles and location feed ComputeVectorsFromAngles, its vectors feed
 * ComputeMatrices, and Activate publishes the matrices and the position to the global shader
 * constants. After changing an angle or the location, run the later stages again, or the picking
 * methods work from a mix of old and new state. The end of the code lists the camera's members for
 * reflection.
 */
#include "engine/MVRCamera.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "graphics/MVRDebugDraw.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRImmediateDraw.h"
#include "graphics/MVRImmediateMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRTextureManager.h"
#include "reflection/MVRRegistration.h"

namespace {

// About 4:3. Init sets it whatever size the target has, so a caller with another shape of surface
// must set the ratio afterwards.
const float kDefaultAspectRatio = 1.3333f;
const float kDefaultFovAngle = 1.0471976f;   // pi / 3

MVRVector3 Add(const MVRVector3& a, const MVRVector3& b) { return MVRVector3(a.x + b.x, a.y + b.y, a.z + b.z); }
MVRVector3 Scaled(const MVRVector3& a, float s) { return MVRVector3(a.x * s, a.y * s, a.z * s); }

// Null when there is no graphics device as well as when the device gives no target, so callers
// need a single test.
const MVRPrimaryTarget* PrimaryTarget() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice ? pDevice->GetPrimaryTarget() : nullptr;
}

// A pixel coordinate of any float: beyond the int range it saturates, NaN
// gives 0; otherwise truncated toward zero.
int SaturatedPixel(float f) {
    // NaN must go first because it fails both comparisons below, and casting it or an out-of-range
    // float to int is undefined in C++.
    if (std::isnan(f)) return 0;
    // 2147483648 is 2^31, which a float holds exactly; the next float below it, 2147483520, still
    // fits an int.
    if (f >= 2147483648.0f) return INT_MAX;
    if (f <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(f);
}

float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

}  // namespace

// Neither constructor computes the matrices. Run ComputeMatrices or Activate before a method that
// reads them.
MVRCamera::MVRCamera() { Init(MVRVector3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f); }

MVRCamera::MVRCamera(MVRVector3 loc, float fYaw, float fPitch, float fRoll) { Init(loc, fYaw, fPitch, fRoll); }

void MVRCamera::Init(MVRVector3 loc, float fYaw, float fPitch, float fRoll) {
    m_fNearClip = 1.0f;
    m_fFarClip = 4000.0f;
    m_fAspectRatio = kDefaultAspectRatio;
    m_fFovAngle = kDefaultFovAngle;
    m_fOrthoWidth = 600.0f;
    m_fOrthoHeight = 600.0f;
    m_ProjectionMode = CAMERA_PROJECTIONMODE_PERSPECTIVE;
    m_Loc = loc;
    m_fYaw = fYaw;
    m_fPitch = fPitch;
    m_fRoll = fRoll;
    // Stays last, since it reads the location and angles stored just above.
    ComputeVectorsFromAngles();
}

// Forward and up come out as perpendicular unit vectors. With all angles 0, forward is (0, 0, -1),
// up (0, 1, 0) and side (1, 0, 0). A yaw of pi/2 turns forward to (1, 0, 0), so positive yaw turns
// left; positive pitch looks up, and positive roll leans up towards the viewer's right.
void MVRCamera::ComputeVectorsFromAngles() {
    const float sy = std::sin(m_fYaw), cy = std::cos(m_fYaw);
    const float sp = std::sin(m_fPitch), cp = std::cos(m_fPitch);
    const float sr = std::sin(m_fRoll), cr = std::cos(m_fRoll);
    m_Fwd = MVRVector3(sy * cp, sp, -cy * cp);
    // Replaces any target stored through SetAt, just as the next line replaces a vector stored
    // through SetUp.
    m_At = Add(m_Loc, m_Fwd);
    m_Up = MVRVector3(-cy * sr - sy * sp * cr, cp * cr, sp * cr * cy - sy * sr);
    m_Side.Cross(m_Fwd, m_Up);
}

void MVRCamera::ComputeMatrices() {
    // m_Fwd and m_Side are not read here. After Translate the target is still the old one, so the
    // view swings towards it unless ComputeVectorsFromAngles runs first.
    m_ViewMatrix.SetLookAt(m_Loc, m_At, m_Up);
    // Orthographic only in the orthographic mode: any other value (the mode
    // is stored as it comes from Java) projects in perspective.
    if (m_ProjectionMode == CAMERA_PROJECTIONMODE_ORTHOGONAL) {
        // The sizes are full extents centred on the view axis: a width of 600 spans -300 to 300.
        const float w = m_fOrthoWidth * 0.5f, h = m_fOrthoHeight * 0.5f;
        m_ProjectionMatrix.SetOrthogonalProjection(-w, w, -h, h, m_fNearClip, m_fFarClip);
    } else {
        m_ProjectionMatrix.SetPerspectiveProjection(m_fNearClip, m_fFarClip, m_fFovAngle, m_fAspectRatio);
    }
}

void MVRCamera::Activate() {
    // Done before the test for the globals, so the camera's own matrices are current even when
    // there is nowhere to publish them.
    ComputeMatrices();
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    if (!pGlobals) return;
    // Overwrites the stack top instead of pushing; a caller that needs the previous view or
    // projection must save it.
    pGlobals->m_MatrixStacks[MVR_MATRIX_MODE_VIEW].Top() = m_ViewMatrix;
    pGlobals->RefreshCommonShaderConstants();
    pGlobals->m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top() = m_ProjectionMatrix;
    pGlobals->RefreshCommonShaderConstants();
    const float afPosition[3] = {m_Loc.x, m_Loc.y, m_Loc.z};
    pGlobals->m_Constants[MVR_GSC_CAMERA_POSITION].SetRaw(afPosition, sizeof afPosition);
}

void MVRCamera::Translate(float fDx, float fDy, float fDz) {
    m_Loc.x += fDx;
    m_Loc.y += fDy;
    m_Loc.z += fDz;
}

// Moves along the vectors as last computed. After RotateLocal the directions are still the old
// ones until ComputeVectorsFromAngles runs.
void MVRCamera::TranslateLocal(float fDx, float fDy, float fDz) {
    m_Loc.AddWeighted(m_Side, fDx);
    m_Loc.AddWeighted(m_Up, fDy);
    m_Loc.AddWeighted(m_Fwd, fDz);
}

// The sums are not wrapped to one turn; sine and cosine accept them as they are.
void MVRCamera::RotateLocal(float fDYaw, float fDPitch, float fDRoll) {
    m_fYaw += fDYaw;
    m_fPitch += fDPitch;
    m_fRoll += fDRoll;
}

// Mixes two sources: the stored projection matrix, which needs an earlier ComputeMatrices or
// Activate, and the current location, target and up vector, which count at once.
void MVRCamera::ComputeRay(int iX, int iY, MVRVector3& origin, MVRVector3& direction) const {
    MVRVector4 corners[8];
    MVRFrustum::ComputeFrustumPointsForProjectionMatrix(m_ProjectionMatrix, corners, 0.0f, 1.0f);

    // Without a target size to divide by, the centre of the view.
    float u = 0.5f, v = 0.5f;
    const MVRPrimaryTarget* pTarget = PrimaryTarget();
    if (pTarget && pTarget->m_iWidth > 0 && pTarget->m_iHeight > 0) {
        // On an 800 x 600 target, pixel (200, 150) gives u = 0.25 and v = 0.25, a quarter of the
        // way from the left and from the bottom.
        u = Clamp01(static_cast<float>(iX) / static_cast<float>(pTarget->m_iWidth));
        v = Clamp01(static_cast<float>(iY) / static_cast<float>(pTarget->m_iHeight));
    }

    MVRVector3 points[2];
    for (int k = 0; k < 2; ++k) {
        // The first four corners lie on the near plane and the last four on the far plane; each
        // pass blends along the top and bottom edges by u, then between them by v.
        const MVRVector4* c = corners + 4 * k;   // right-top, left-top, left-bottom, right-bottom
        MVRVector3 top, bottom;
        top.AddLerp(MVRVector3(c[1]), MVRVector3(c[0]), u);
        bottom.AddLerp(MVRVector3(c[2]), MVRVector3(c[3]), u);
        points[k].AddLerp(bottom, top, v);
    }

    MVRMatrix4 cameraToWorld;
    cameraToWorld.SetCamera(m_Loc, m_At, m_Up);
    const MVRVector3 nearPoint = cameraToWorld.TransformPoint(points[0]);
    const MVRVector3 farPoint = cameraToWorld.TransformPoint(points[1]);
    // The ray starts on the near plane, not at the eye.
    origin = nearPoint;
    direction.Subtract(farPoint, nearPoint);
    direction.Normalize();
}

void MVRCamera::TransformIntoScreenCoords(const MVRVector3& p, int& iX, int& iY, float& fDepth) const {
    const MVRMatrix4& v = m_ViewMatrix;
    const MVRMatrix4& P = m_ProjectionMatrix;
    float e[4];
    for (int c = 0; c < 4; ++c) e[c] = p.x * v.m[0][c] + p.y * v.m[1][c] + p.z * v.m[2][c] + v.m[3][c];
    float clip[4];
    for (int c = 0; c < 4; ++c) clip[c] = e[0] * P.m[0][c] + e[1] * P.m[1][c] + e[2] * P.m[2][c] + e[3] * P.m[3][c];

    // On the eye plane the point has no place on the screen.
    if (clip[3] == 0.0f) {
        fDepth = FLT_MAX;
        return;
    }
    // Set before the target is looked up, so the depth is valid even without one.
    fDepth = clip[2] / clip[3];
    const MVRPrimaryTarget* pTarget = PrimaryTarget();
    if (!pTarget) return;
    // Maps -1..1 to 0..width: a value of 0.5 on an 800 wide target gives 1.5 * 400 = 600.
    iX = SaturatedPixel((clip[0] / clip[3] + 1.0f) * (static_cast<float>(pTarget->m_iWidth) * 0.5f));
    iY = SaturatedPixel((clip[1] / clip[3] + 1.0f) * (static_cast<float>(pTarget->m_iHeight) * 0.5f));
}

MVRVector3 MVRCamera::TransformIntoWorldCoordinates(const MVRVector2& screen, float fDistance) const {
    MVRVector3 origin, direction;
    // Fractions of a pixel are dropped. The distance counts from the near plane: with a
    // perspective near clip of 1, distance 10 at the view's centre lies 11 units from m_Loc.
    ComputeRay(SaturatedPixel(screen.x), SaturatedPixel(screen.y), origin, direction);
    return Add(origin, Scaled(direction, fDistance));
}

void MVRCamera::DebugRender() {
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    if (!pGlobals) return;
    MVRMatrix4 cameraToWorld;
    cameraToWorld.SetCamera(m_Loc, m_At, m_Up);

    MVRSetDebugMaterial();
    if (MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton)
        pGlobals->m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(pTextures->GetWhite());

    MVRMatrixStack& world = pGlobals->m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    // Leaves before the push, so the stack stays balanced.
    if (world.m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) return;   // a full stack: nothing drawn
    const MVRMatrix4 oldTop = world.Top();
    ++world.m_iTop;
    // With row vectors the left factor applies first: camera space to world, then the previous
    // world matrix. Everything drawn until the pop is therefore in camera space, with +z ahead.
    world.Top() = cameraToWorld * oldTop;
    pGlobals->RefreshCommonShaderConstants();

    MVRDebugDraw::RenderSphere(1.0f, nullptr);
    MVRDebugDraw::RenderAxis(3.0f);

    MVRVector3 nearCorners[4], farCorners[4];
    static const float kSigns[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    for (int i = 0; i < 4; ++i) {
        const float sx = kSigns[i][0], sy = kSigns[i][1];
        if (m_ProjectionMode == CAMERA_PROJECTIONMODE_ORTHOGONAL) {
            nearCorners[i] = MVRVector3(sx * m_fOrthoWidth * 0.5f, sy * m_fOrthoHeight * 0.5f, m_fNearClip);
            farCorners[i] = MVRVector3(sx * m_fOrthoWidth * 0.5f, sy * m_fOrthoHeight * 0.5f, m_fFarClip);
        } else {
            const MVRVector3 ray(sx * std::sin(m_fAspectRatio * m_fFovAngle * 0.5f), sy * std::sin(m_fFovAngle * 0.5f),
                                 std::cos(m_fAspectRatio * m_fFovAngle * 0.5f));
            // Dividing by ray.z puts the corner exactly at the clip distance in z.
            nearCorners[i] = Scaled(ray, m_fNearClip / ray.z);
            farCorners[i] = Scaled(ray, m_fFarClip / ray.z);
        }
    }
    MVRImmediateDraw::Color3f(1.0f, 1.0f, 1.0f);
    for (const MVRVector3* pCorners : {nearCorners, farCorners}) {
        MVRImmediateDraw::Begin(MVR_RENDER_MODE_LINE_STRIP);
        // Five vertices for four corners: i % 4 returns to the first and closes the outline.
        for (int i = 0; i < 5; ++i) MVRImmediateDraw::Vertex3fv(pCorners[i % 4].v);
        MVRImmediateDraw::End();
    }
    MVRImmediateDraw::Begin(MVR_RENDER_MODE_LINE_LIST);
    for (int i = 0; i < 4; ++i) {
        MVRImmediateDraw::Vertex3fv(nearCorners[i].v);
        MVRImmediateDraw::Vertex3fv(farCorners[i].v);
    }
    MVRImmediateDraw::End();

    // Undoes the push; the refresh then brings the constants back in line with the restored top.
    --world.m_iTop;
    pGlobals->RefreshCommonShaderConstants();
}

// ---------------------------------------------------------------------------
// Reflection: the projection enumeration, then the camera with its
// constructor and methods (metadata only).

MVR_BEGIN_ENUM_VALUES(eMVRCameraProjectionMode)
    MVR_ENUM_QUALIFIED_VALUE(eMVRCameraProjectionMode, CAMERA_PROJECTIONMODE_PERSPECTIVE);
    MVR_ENUM_QUALIFIED_VALUE(eMVRCameraProjectionMode, CAMERA_PROJECTIONMODE_ORTHOGONAL);
MVR_END_ENUM_VALUES()
MVR_REGISTER_ENUM(eMVRCameraProjectionMode, MVR_INIT_ORDER_eMVRCameraProjectionMode)

MVR_BEGIN_DEFINE_MEMBERS(MVRCamera, MVRCamera)
    MVR_CONSTRUCTOR("");
    MVR_METHOD(SetLoc, "SetLoc location");
    MVR_METHOD(GetLoc, "GetLoc");
    MVR_METHOD(SetAt, "SetAt target");
    MVR_METHOD(GetAt, "GetAt");
    MVR_METHOD(SetUp, "SetUp upVector");
    MVR_METHOD(GetUp, "GetUp");
    MVR_METHOD(SetFarClip, "SetFarClip farClip");
    MVR_METHOD(GetFarClip, "GetFarClip");
    MVR_METHOD(SetNearClip, "SetNearClip nearClip");
    MVR_METHOD(GetNearClip, "GetNearClip");
    MVR_METHOD(SetFovAngle, "SetFovAngle fovRadians");
    MVR_METHOD(GetFovAngle, "GetFovAngle");
    MVR_METHOD(SetProjectionMode, "SetProjectionMode projectionMode");
    MVR_METHOD(GetProjectionMode, "GetProjectionMode");
    MVR_METHOD(SetOrthoWidth, "SetOrthoWidth orthoWidth");
    MVR_METHOD(GetOrthoWidth, "GetOrthoWidth");
    MVR_METHOD(SetOrthoHeight, "SetOrthoHeight orthoHeight");
    MVR_METHOD(GetOrthoHeight, "GetOrthoHeight");
    MVR_METHOD(SetAspectRatio, "SetAspectRatio aspectRatio");
    MVR_METHOD(GetAspectRatio, "GetAspectRatio");
    MVR_METHOD(SetYaw, "SetYaw yawRadians");
    MVR_METHOD(GetYaw, "GetYaw");
    MVR_METHOD(SetPitch, "SetPitch pitchRadians");
    MVR_METHOD(GetPitch, "GetPitch");
    MVR_METHOD(SetRoll, "SetRoll rollRadians");
    MVR_METHOD(GetRoll, "GetRoll");
    // Listed beside the setters because storing a yaw, pitch, roll or location leaves the vectors
    // unchanged until this runs.
    MVR_METHOD(ComputeVectorsFromAngles, "ComputeVectorsFromAngles");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS(MVRCamera, MVR_INIT_ORDER_MVRCamera)
