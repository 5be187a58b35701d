// The engine floor's holders of objects Java owns, registered with the
// binding's ownership record (binding/runtime/JavaOwnership.h): the
// shader-constant registry lets go of a texture or a sampler state that Java
// deletes (its entries no longer reach it). A texture's own sampler falls
// back to the default in the graphics layer, whoever deletes the sampler.

#include <string>
#include <string_view>

#include "binding/runtime/JavaOwnership.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRTexture.h"

namespace mvrbind {

namespace {

std::string LetGoOfConstants(void* p, std::string_view strClass) {
    MVRShaderConstantsManager* pRegistry = MVRShaderConstantsManager::ms_Singleton;
    if (!pRegistry) return std::string();
    if (strClass == "MVRTexture")
        for (MVRShaderConstantEntry& entry : pRegistry->m_Entries)
            if (entry.m_pTexture == p) entry.m_pTexture = nullptr;
    if (strClass == "MVRSamplerState")
        for (MVRShaderConstantEntry& entry : pRegistry->m_Entries)
            if (entry.m_pSampler == p) entry.m_pSampler = nullptr;
    return std::string();
}

const bool s_bRegistered = [] {
    RegisterHolder(&LetGoOfConstants);
    return true;
}();

}  // namespace

}  // namespace mvrbind
