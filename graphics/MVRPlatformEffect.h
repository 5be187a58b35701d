#pragma once

#include "graphics/MVRShaderCache.h"

// The backend form of one compiled shader effect (one effect file for one set
// of feature flags). It is filled from a shader cache file into its embedded
// precompiled shader and then initialised; activating it makes its program
// current and uploads its constants.
class MVRPlatformEffect {
public:
    virtual ~MVRPlatformEffect() {}
    virtual void Activate() = 0;
    // Uploads the one registry entry (index into the shader-constant registry).
    virtual void RefreshConstant(int iEntryIndex) = 0;
    virtual bool Init() = 0;

    MVRPreCompiledShader m_PreCompiledShader;
};
