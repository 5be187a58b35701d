#pragma once

#include <string>

#include "foundation/MVRGeometry.h"
#include "foundation/MVRMatrix.h"
#include "foundation/MVRVector.h"
#include "reflection/MVRExposedObject.h"
#include "reflection/MVRTypeMembers.h"

// The projection of a camera. Any value other than the perspective one is
// taken as orthographic.
enum eMVRCameraProjectionMode : int {
    CAMERA_PROJECTIONMODE_PERSPECTIVE = 0,
    CAMERA_PROJECTIONMODE_ORTHOGONAL = 1,
};

MVR_DECLARE_TYPE_NAME(eMVRCameraProjectionMode)

// The engine's camera: a viewer position and orientation (as vectors and as
// yaw, pitch and roll in radians), a perspective or orthographic projection
// and the view and projection matrices built from them. Row vectors,
// left-handed, projections mapping depth to 0..1.
//
// The vectors follow the angles and the location only after Init or
// ComputeVectorsFromAngles; every plain setter stores its value and nothing
// else, and the matrices change only in ComputeMatrices, Activate and their
// setters.
class MVRCamera : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(MVRCamera)

public:
    // The defaults: location (0, 0, 0), all angles 0, looking down -Z.
    MVRCamera();
    MVRCamera(MVRVector3 loc, float fYaw, float fPitch, float fRoll);
    ~MVRCamera() override {}

    // Resets the clip planes (1, 4000), aspect ratio (1.3333), field of view
    // (pi/3), the 600 x 600 orthographic size and the perspective mode,
    // stores location and angles and derives the vectors. The name and the
    // matrices stay.
    void Init(MVRVector3 loc, float fYaw, float fPitch, float fRoll);

    // m_Fwd, m_At (one unit ahead), m_Up and m_Side (m_Fwd x m_Up) from the
    // three angles and m_Loc.
    void ComputeVectorsFromAngles();
    // The view matrix from m_Loc, m_At and m_Up and the projection of the
    // current mode.
    void ComputeMatrices();
    // ComputeMatrices, then the matrices over the tops of the global view and
    // projection stacks and m_Loc into "CameraPosition".
    virtual void Activate();

    const MVRMatrix4& GetViewMatrix() const { return m_ViewMatrix; }
    const MVRMatrix4& GetProjectionMatrix() const { return m_ProjectionMatrix; }
    void SetViewMatrix(const MVRMatrix4& m) { m_ViewMatrix = m; }
    void SetProjectionMatrix(const MVRMatrix4& m) { m_ProjectionMatrix = m; }
    // out = view x projection of the stored matrices.
    void ComputeViewProjMatrix(MVRMatrix4& out) const { out = m_ViewMatrix * m_ProjectionMatrix; }
    void GetFrustum(MVRFrustum& out) const { out.Update(m_ProjectionMatrix.d, m_ViewMatrix.d); }

    // Movement: m_Loc only (the target stays where it was).
    void Translate(float fDx, float fDy, float fDz);
    // Along m_Side, m_Up and m_Fwd (a positive dx moves to the viewer's left).
    void TranslateLocal(float fDx, float fDy, float fDz);
    // Adds to the three angles only.
    void RotateLocal(float fDYaw, float fDPitch, float fDRoll);

    // The world-space ray through pixel (x, y) (x from the left, y from the
    // bottom edge of the primary target; pixels outside are clamped). Without
    // a primary target, or with a target of no size, the ray through the
    // centre of the view.
    void ComputeRay(int iX, int iY, MVRVector3& origin, MVRVector3& direction) const;
    // World point to pixel (y from the bottom edge) and depth, with the
    // stored matrices. A point on the eye plane (clip w 0) leaves x and y as
    // they are and gives depth FLT_MAX; pixels beyond the int range saturate.
    // Without a primary target x and y are left as they are.
    void TransformIntoScreenCoords(const MVRVector3& p, int& iX, int& iY, float& fDepth) const;
    // The point at distance fDistance along the ray through the pixel.
    MVRVector3 TransformIntoWorldCoordinates(const MVRVector2& screen, float fDistance) const;
    // The camera as a sphere with axes and its view volume in white lines.
    void DebugRender();

    MVRVector3 GetLoc() const { return m_Loc; }
    void SetLoc(const MVRVector3& v) { m_Loc = v; }
    MVRVector3 GetAt() const { return m_At; }
    void SetAt(const MVRVector3& v) { m_At = v; }
    MVRVector3 GetUp() const { return m_Up; }
    void SetUp(const MVRVector3& v) { m_Up = v; }
    MVRVector3 GetFwd() const { return m_Fwd; }
    void SetFwd(const MVRVector3& v) { m_Fwd = v; }
    MVRVector3 GetSide() const { return m_Side; }
    void SetSide(const MVRVector3& v) { m_Side = v; }
    float GetNearClip() const { return m_fNearClip; }
    void SetNearClip(float f) { m_fNearClip = f; }
    float GetFarClip() const { return m_fFarClip; }
    void SetFarClip(float f) { m_fFarClip = f; }
    void GetClipPlanes(float& fNear, float& fFar) const {
        fNear = m_fNearClip;
        fFar = m_fFarClip;
    }
    void SetClipPlanes(float fNear, float fFar) {
        m_fNearClip = fNear;
        m_fFarClip = fFar;
    }
    float GetFovAngle() const { return m_fFovAngle; }
    void SetFovAngle(float f) { m_fFovAngle = f; }
    float GetAspectRatio() const { return m_fAspectRatio; }
    void SetAspectRatio(float f) { m_fAspectRatio = f; }
    float GetOrthoWidth() const { return m_fOrthoWidth; }
    void SetOrthoWidth(float f) { m_fOrthoWidth = f; }
    float GetOrthoHeight() const { return m_fOrthoHeight; }
    void SetOrthoHeight(float f) { m_fOrthoHeight = f; }
    eMVRCameraProjectionMode GetProjectionMode() const { return m_ProjectionMode; }
    void SetProjectionMode(eMVRCameraProjectionMode mode) { m_ProjectionMode = mode; }
    float GetYaw() const { return m_fYaw; }
    void SetYaw(float f) { m_fYaw = f; }
    float GetPitch() const { return m_fPitch; }
    void SetPitch(float f) { m_fPitch = f; }
    float GetRoll() const { return m_fRoll; }
    void SetRoll(float f) { m_fRoll = f; }

    // The literal class name (the object is not read).
    const char* GetObjectTypeName() const { return "MVRCamera"; }

    MVRMatrix4 m_ViewMatrix;
    MVRMatrix4 m_ProjectionMatrix;
    // The camera's own name, apart from the exposed object's name (the chart
    // world names its camera "PLEXARO CAMERA"); empty after construction,
    // and Init leaves it as it is.
    std::string m_strName;
    float m_fNearClip;
    float m_fFarClip;
    float m_fAspectRatio;
    float m_fFovAngle;
    float m_fOrthoWidth;
    float m_fOrthoHeight;
    eMVRCameraProjectionMode m_ProjectionMode;
    MVRVector3 m_Loc;
    MVRVector3 m_At;
    MVRVector3 m_Up;
    MVRVector3 m_Side;   // m_Fwd x m_Up: the viewer's left
    MVRVector3 m_Fwd;
    float m_fYaw;
    float m_fPitch;
    float m_fRoll;
};

MVR_DECLARE_TYPE_NAME(MVRCamera)
