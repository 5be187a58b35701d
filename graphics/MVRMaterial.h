#pragma once

#include "foundation/MVRVector.h"

// The surface parameters that drawing code hands to the global shader
// constants (MVRGlobalShaderConstants::SetMaterial). A material made without
// values is white and opaque with a grey highlight: diffuse (1, 1, 1, 1),
// specular (0.4, 0.4, 0.4, 1), specular power 64, bumpiness 0.5. It stays an
// aggregate, so {diffuse, specular, power and bumpiness} sets all three.
struct MVRMaterial {
    MVRVector4 m_vDiffuseColor = MVRVector4(1.0f, 1.0f, 1.0f, 1.0f);            // r, g, b, a
    MVRVector4 m_vSpecularColor = MVRVector4(0.4f, 0.4f, 0.4f, 1.0f);           // r, g, b, a
    MVRVector2 m_vSpecularPowerBumpiness = MVRVector2(64.0f, 0.5f);             // x specular power, y bumpiness
};
