#include "engine/MVRLightingManager.h"

#include <string>

#include "graphics/MVRTextureManager.h"

MVRLightingManager::MVRLightingManager()
    : m_pDefaultProjectorTexture(nullptr),
      m_uiLightingKey(0),
      m_uiRemovedShaderFlags(0),
      m_uiForcedShaderFlags(0) {
    // The registry belongs to the graphics device.
    if (MVRShaderConstantsManager::ms_Singleton) {
        for (int i = 0; i < 4; ++i) {
            const std::string strName = "Projector" + std::to_string(i);
            m_aProjectorConstants[i].BindToName(strName.c_str(), 100);
        }
        for (MVRShaderConstant& rConstant : m_aProjectorTextureConstants) rConstant.BindToName("ProjectorTexture", 80);
        m_SpotsShadowMapAtlasConstant.BindToName("SpotsShadowMapAtlas", 80);
        m_AmbientLightColorConstant.BindToName("AmbientLightColor", 80);
    }
    if (MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton) m_pDefaultProjectorTexture = pTextures->GetWhite();
}

MVRLightingManager::~MVRLightingManager() {}
