#pragma once

#include "foundation/MVRColor.h"
#include "foundation/MVRVector.h"

// The light records of the forward lighting. The lighting manager creates and
// owns them; MVRGlobalShaderConstants::SetLight writes one into a light slot,
// where the shaders read it as consecutive float4 values in field order.
struct MVRDirectionalLight {
    MVRVector4 m_Direction;   // w = 0
    MVRColor4 m_Color;
};

struct MVRPointLight {
    MVRVector4 m_Position;    // w = 0
    MVRColor4 m_Color;
    float m_Radius;
    float m_InvRadius;        // 1 / m_Radius
};

struct MVRSpotLight {
    MVRVector4 m_Position;    // w = 0
    MVRColor4 m_Color;
    MVRVector4 m_Direction;   // w = 0
    MVRVector4 m_SpotAngles;  // 1, cos(angle / 2), 1 / (cos(angle / 2) - 1), 0
};

static_assert(sizeof(MVRDirectionalLight) == 32, "a directional light is 8 floats");
static_assert(sizeof(MVRPointLight) == 40, "a point light is 10 floats");
static_assert(sizeof(MVRSpotLight) == 64, "a spot light is 16 floats");
