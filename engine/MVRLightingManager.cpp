#include "engine/MVRLightingManager.h"

MVRLightingManager::MVRLightingManager()
    : m_uiLightingKey(0), m_uiRemovedShaderFlags(0), m_uiForcedShaderFlags(0) {}

MVRLightingManager::~MVRLightingManager() {}
