#pragma once

#include "foundation/MVRVector.h"

// The surface parameters that drawing code hands to the global shader
// constants (MVRGlobalShaderConstants::SetMaterial).
struct MVRMaterial {
    MVRVector4 m_vDiffuseColor;            // r, g, b, a
    MVRVector4 m_vSpecularColor;           // r, g, b, a
    MVRVector2 m_vSpecularPowerBumpiness;  // x specular power, y bumpiness
};
