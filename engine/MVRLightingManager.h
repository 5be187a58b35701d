#pragma once

#include <cstdint>

#include "foundation/MVRSingleton.h"
#include "graphics/MVRShaderConstant.h"

class MVRTexture;

// The engine's forward lighting. Every effect activation reads its three
// shader-flag words: it asks for the variant
//   ((flags | m_uiLightingKey) & ~m_uiRemovedShaderFlags) | m_uiForcedShaderFlags.
// The lights, the lighting contexts and the constants they feed belong to the
// engine runtime.
class MVRLightingManager : public MVRSingleton<MVRLightingManager> {
public:
    // Becomes the singleton; binds its shader constants in the registry of
    // the graphics device and takes the texture manager's white texture as
    // the default projector texture (null while there is no texture
    // manager); the three words start at 0.
    MVRLightingManager();
    ~MVRLightingManager() override;

    MVRShaderConstant m_aProjectorConstants[4];          // "Projector0" to "Projector3", 100 bytes
    MVRShaderConstant m_aProjectorTextureConstants[4];   // all "ProjectorTexture", 80 bytes
    MVRShaderConstant m_SpotsShadowMapAtlasConstant;     // "SpotsShadowMapAtlas", 80 bytes
    MVRShaderConstant m_AmbientLightColorConstant;       // "AmbientLightColor", 80 bytes
    MVRTexture* m_pDefaultProjectorTexture;              // not owned
    uint32_t m_uiLightingKey;          // added to every activation: the lights of the current context
    uint32_t m_uiRemovedShaderFlags;   // removed from every activation
    uint32_t m_uiForcedShaderFlags;    // forced on every activation (after the removal)
};
