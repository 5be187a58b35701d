#pragma once

#include "foundation/MVRVector.h"

class MVRCamera;

// Turns pointer and key input into camera motion, in orbit mode (the camera
// circles m_Target at m_fDistance; dragging turns it, the wheel changes the
// distance) or fly mode (keys w, s, a, d move along the camera's forward and
// side vectors, shift triples the step; dragging turns it). Every step moves
// by fixed amounts: the frame time is not used.
class MVRCameraController {
public:
    // Bound to the camera for its whole life.
    explicit MVRCameraController(MVRCamera& camera);
    virtual ~MVRCameraController() {}

    MVRCameraController(const MVRCameraController&) = delete;
    // Copies nothing: a controller stays bound to its camera with its own
    // settings.
    MVRCameraController& operator=(const MVRCameraController&) { return *this; }

    virtual void Update(float fDeltaTime, bool bInputEnabled);

    MVRCamera* m_pCamera;   // not owned
    bool m_bFlyMode;
    float m_fDistance;
    float m_fMoveSpeed;
    float m_fZoomSpeed;
    float m_fRotateSpeed;
    MVRVector3 m_Target;
};
