/*
 * Builds vertex declarations on demand and keeps one per flag value, so a repeated request returns
 * the same pointer. A new one gets its elements from the flag bits, then its platform declaration
 * from the factory and the base effect's matching variant. The manager owns the results, so
 * callers must not delete them.
 */
#include "graphics/MVREffectManager.h"

#include "foundation/MVRMemory.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRVertexDeclaration.h"

namespace {
const char* const s_pBaseEffect = "supershader.fx";
}

MVREffectManager::MVREffectManager() {}

MVREffectManager::~MVREffectManager() {
    // In the order of their flags.
    for (auto& entry : m_Declarations) entry.second.reset();
    // The entries are already empty here, so this drops only the keys.
    m_Declarations.clear();
}

MVRVertexDeclaration* MVREffectManager::GetDeclaration(uint32_t uiFlags) {
    // The lookup inserts an empty entry for new flags; std::map keeps the reference valid until it
    // is filled below.
    MVROwnedDeclaration& rEntry = m_Declarations[uiFlags];
    if (rEntry) return rEntry.get();

    MVRVertexDeclaration* pDeclaration = new MVRVertexDeclaration();
    pDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_POSITION, 0);
    if (uiFlags & MVR_SHADER_FLAG_SKINNING) {
        pDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_BLENDINDICES, 0);
        pDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_BLENDWEIGHTS, 0);
    }
    // Flags 0x50000, for example, add a normal and a texture coordinate, making eight floats with
    // the position.
    if (uiFlags & MVR_SHADER_FLAG_NORMAL) pDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_NORMAL, 0);
    if (uiFlags & MVR_SHADER_FLAG_TEXCOORD) pDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
    if (uiFlags & MVR_SHADER_FLAG_TANGENT) pDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_TANGENT, 0);
    if (uiFlags & MVR_SHADER_FLAG_VERTEX_COLOR) pDeclaration->AddElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 0);

    MVRShaderEffect* pVariant = Aquire(s_pBaseEffect)->AquireShaderEffect(uiFlags);
    MVRDeleteAndClear(pDeclaration->m_pPlatformDeclaration);
    if (MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton)
        pDeclaration->m_pPlatformDeclaration = pFactory->CreateDeclaration(pDeclaration->m_Elements, pVariant);
    pDeclaration->m_uiShaderFlags = pDeclaration->CalculateShaderFlags();
    // Balances the Aquire above, once the variant is no longer needed here.
    Release(s_pBaseEffect);

    rEntry.reset(pDeclaration);
    return pDeclaration;
}
