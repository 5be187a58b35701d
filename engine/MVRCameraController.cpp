/*
 * Changes the camera's angles and position on each Update from the shared mouse and key state.
 * Orbiting derives the position from the target and distance; flying moves the position and
 * derives the target from it. Both rebuild the camera's vectors from its angles before that
 * derivation, which needs the current forward vector.
 */
#include "engine/MVRCameraController.h"

#include "engine/MVRCamera.h"
#include "engine/MVRInput.h"

namespace {

enum : unsigned int {
    kKeyA = 97,
    kKeyD = 100,
    kKeyS = 115,
    kKeyW = 119,
    kKeyShift = 304,
};

}  // namespace

MVRCameraController::MVRCameraController(MVRCamera& camera)
    : m_pCamera(&camera),
      m_bFlyMode(false),
      m_fDistance(1000.0f),
      m_fMoveSpeed(0.1f),
      m_fZoomSpeed(0.1f),
      m_fRotateSpeed(0.01f),
      m_Target(0.0f, 0.0f, 0.0f) {}

void MVRCameraController::Update(float fDeltaTime, bool bInputEnabled) {
    (void)fDeltaTime;
    MVRCamera& camera = *m_pCamera;
    const MVRMouse* pMouse = MVRMouse::ms_Singleton;
    // Dragging: the second button (the touch entry only ever sets the first).
    const bool bDragging = bInputEnabled && pMouse && pMouse->m_abButtons[1];

    if (!m_bFlyMode) {
        if (bDragging) {
            camera.m_fYaw -= static_cast<float>(pMouse->m_iDeltaX) * m_fRotateSpeed;
            camera.m_fPitch -= static_cast<float>(pMouse->m_iDeltaY) * m_fRotateSpeed;
        }
        const int iWheel = pMouse ? pMouse->m_iWheel : 0;
        // At the default zoom speed a wheel value of 5 adds 5 * 0.1 * 0.1 = 0.05.
        const float fDistance = m_fDistance + static_cast<float>(iWheel) * m_fZoomSpeed * 0.1f;
        // At least 1, so the camera cannot reach or pass the target.
        m_fDistance = fDistance > 1.0f ? fDistance : 1.0f;
        camera.ComputeVectorsFromAngles();
        camera.m_At = m_Target;
        camera.m_Loc = camera.m_At;
        camera.m_Loc.AddWeighted(camera.m_Fwd, -m_fDistance);
        return;
    }

    if (bInputEnabled) {
        const float fFactor = MVRInputSubSystem::KeyDown(kKeyShift) ? 6.0f : 2.0f;
        float fStep = 0.0f;
        MVRVector3 direction = camera.m_Fwd;
        // Later key tests overwrite earlier ones: with w and d held only the d step remains, never
        // a diagonal.
        if (MVRInputSubSystem::KeyDown(kKeyW)) {
            direction = camera.m_Fwd;
            fStep = m_fMoveSpeed * fFactor;
        }
        if (MVRInputSubSystem::KeyDown(kKeyS)) {
            direction = camera.m_Fwd;
            fStep = -m_fMoveSpeed * fFactor;
        }
        if (MVRInputSubSystem::KeyDown(kKeyA)) {
            direction = camera.m_Side;
            fStep = m_fMoveSpeed * fFactor;
        }
        if (MVRInputSubSystem::KeyDown(kKeyD)) {
            direction = camera.m_Side;
            fStep = -m_fMoveSpeed * fFactor;
        }
        if (bDragging) {
            camera.m_fYaw -= static_cast<float>(pMouse->m_iDeltaX) * m_fRotateSpeed;
            camera.m_fPitch -= static_cast<float>(pMouse->m_iDeltaY) * m_fRotateSpeed;
        }
        // Moves along the vectors from before this call's drag; with no key held the step is 0.
        camera.m_Loc.AddWeighted(direction, fStep);
    }
    camera.ComputeVectorsFromAngles();
    // Keeps the target m_fDistance ahead, so switching to orbit mode does not make the camera
    // jump.
    m_Target = camera.m_Loc;
    m_Target.AddWeighted(camera.m_Fwd, m_fDistance);
}
