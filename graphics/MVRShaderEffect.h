#pragma once

#include "foundation/MVRPointerWrapper.h"
#include "graphics/MVRPlatformEffect.h"

// One compiled shader effect: one effect file compiled for one set of feature
// flags, wrapping the backend's platform effect (null when the effect is
// empty). Loading and activation come with the effect system.
class MVRShaderEffect : public MVRPointerWrapper<MVRPlatformEffect> {
public:
    MVRShaderEffect() {}
};
