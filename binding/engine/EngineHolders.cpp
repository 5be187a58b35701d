// The engine floor's holders of objects Java owns, registered with the
// binding's ownership record (binding/runtime/JavaOwnership.h): the
// shader-constant registry lets go of a texture or a sampler state that Java
// deletes (its entries no longer reach it). A texture's own sampler falls
// back to the default in the graphics layer, whoever deletes the sampler.
// The selection helpers (of the engine's manager and of managers Java
// made) let go of an entity that is deleted, so that
// no pick reaches it.

#include <string>
#include <string_view>

#include "binding/runtime/JavaOwnership.h"
#include "engine/MVRSelectionManager.h"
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

void ForgetEntity(MVRSelectionHelper* pHelper, const void* pEntity) {
    if (pHelper && pHelper->m_pEntity == pEntity) pHelper->SetEntity(nullptr);
}

void ForgetEntityInManager(MVRSelectionManager* pManager, const void* pEntity) {
    if (!pManager) return;
    for (MVRSelectionHelper* pHelper : pManager->m_Helpers) ForgetEntity(pHelper, pEntity);
}

// Asked for the entity classes (the engine's and the chart's).
std::string LetGoOfEntity(void* p, std::string_view strClass) {
    const bool bEntity = strClass == "MVRSceneEntity" ||
                         (strClass.substr(0, 3) == "PLX" && strClass.size() > 6 &&
                          strClass.substr(strClass.size() - 6) == "Entity");
    if (!bEntity) return std::string();
    ForgetEntityInManager(MVRSelectionManager::ms_Singleton, p);
    // A manager Java made may have been deleted by the pipeline's shut-down
    // (as the engine's manager): only live ones are read.
    ForEachOwned(
        "MVRSelectionManager",
        [](void* pManager, void* pEntity) {
            auto* pLive = static_cast<MVRSelectionManager*>(pManager);
            if (MVRSelectionManager::IsLive(pLive) && pLive != MVRSelectionManager::ms_Singleton)
                ForgetEntityInManager(pLive, pEntity);
        },
        p);
    return std::string();
}

const bool s_bRegistered = [] {
    RegisterHolder(&LetGoOfConstants);
    RegisterHolder(&LetGoOfEntity);
    return true;
}();

}  // namespace

}  // namespace mvrbind
