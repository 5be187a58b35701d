#pragma once

#include <cstdint>

#include "foundation/MVRSingleton.h"

// The engine's forward lighting. Every effect activation reads its three
// shader-flag words: it asks for the variant
//   ((flags | m_uiLightingKey) & ~m_uiRemovedShaderFlags) | m_uiForcedShaderFlags.
// The lights, the lighting contexts and the constants they feed belong to the
// engine runtime.
class MVRLightingManager : public MVRSingleton<MVRLightingManager> {
public:
    // Becomes the singleton; the three words start at 0.
    MVRLightingManager();
    ~MVRLightingManager() override;

    uint32_t m_uiLightingKey;          // added to every activation: the lights of the current context
    uint32_t m_uiRemovedShaderFlags;   // removed from every activation
    uint32_t m_uiForcedShaderFlags;    // forced on every activation (after the removal)
};
