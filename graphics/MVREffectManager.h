#pragma once

#include <cstdint>
#include <map>

#include "foundation/MVRResourceManager.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRVertexDeclaration.h"

// The reference-counted cache of effect families by file name, and the
// cache of vertex declarations per feature-flag set, each compiled against
// the matching variant of the base effect "supershader.fx".
class MVREffectManager : public MVRResourceManager<MVREffect, MVREffectManager> {
public:
    MVREffectManager();
    // Deletes the cached declarations (their platform declarations first);
    // the cache then deletes every effect.
    ~MVREffectManager() override;

    // The vertex layout of these feature bits, built on first request: position
    // (3 floats), then for 0x200000 blend indices and blend weights (4 floats
    // each), for 0x10000 a normal (3 floats), for 0x40000 a texture coordinate
    // (2 floats), for 0x80000 a tangent (3 floats), for 0x20000 a colour
    // (4 unsigned bytes), in this order.
    MVRVertexDeclaration* GetDeclaration(uint32_t uiFlags);

    std::map<uint32_t, MVROwnedDeclaration> m_Declarations;
};
