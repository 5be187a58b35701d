/*
 * Picks, loads and activates the variant of an effect file that matches a set of feature flags.
 * MVREffect::Activate merges the caller's flags with the lighting manager's and the pass bit,
 * looks the result up in its map, loads the variant on first use and activates it. Loading fills a
 * platform effect from the shader cache or by compiling, then initialises it. The device's
 * m_pActiveEffect is shared by all effects and decides whether an activation has work to do.
 */
#include "graphics/MVRShaderEffect.h"

#include <string>

#include "engine/MVRLightingManager.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "foundation/MVRMemory.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRShaderUtils.h"

// ---------------------------------------------------------------------------
// MVRShaderEffect

MVRShaderEffect::MVRShaderEffect(const char* pFile, uint32_t uiFeatureFlags,
                                 MVRShaderMacroResolver* pResolver, int iCompileOption) {
    Load(pFile, uiFeatureFlags, pResolver, iCompileOption);
}

MVRShaderEffect::~MVRShaderEffect() {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (pDevice && pDevice->m_pActiveEffect == this) pDevice->m_pActiveEffect = nullptr;
}

void MVRShaderEffect::Load(const char* pFile, uint32_t uiFeatureFlags, MVRShaderMacroResolver* pResolver,
                           int iCompileOption) {
    // The old platform effect goes first, so every early return or failure below leaves the effect
    // empty rather than holding the previous program.
    MVRDeleteAndClear(m_pPointer);

    std::string strSuffix;
    if (uiFeatureFlags != 0) {
        strSuffix = ".";
        strSuffix += MVRShaderUtils::FormulateSuffix(uiFeatureFlags);
    }
    MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton;
    if (!pFactory) return;
    MVRPlatformEffect* pEffect = pFactory->CreatePlatformEffect();
    if (!pEffect) return;

    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    const eMVRRendererType renderer = pDevice ? pDevice->m_RendererType : MVR_RENDERER_TYPE_UNDEFINED;
    std::string strCacheName;
    MVRShaderUtils::FormulateShaderEffectName(strCacheName, pFile, strSuffix.c_str(), renderer);

    if (!MVRFileSystem::FileNeedsRebuild(pFile, strCacheName.c_str()) && !g_MVRForceBuildShaders) {
        MVRShaderUtils::LoadPrecompiledShaderEffect(pEffect->m_PreCompiledShader, strCacheName.c_str());
    } else {
        MVRPrintln("Missing shader %s %s it needs to be in the cooked asset", pFile, strSuffix.c_str());
        MVRCompileShaderParams params;
        params.m_RendererType = renderer;
        params.m_pEffectFileName = pFile;
        params.m_pMacroResolver = pResolver;
        params.m_uiFeatureFlags = uiFeatureFlags;
        params.m_iCompileOption = iCompileOption;
        // Only a successful compile is saved, so a failed one does not write a cache file.
        if (MVRShaderUtils::CompileShaderEffect(pEffect->m_PreCompiledShader, params))
            MVRShaderUtils::SavePrecompiledShaderEffect(pEffect->m_PreCompiledShader, strCacheName.c_str(),
                                                        renderer);
    }

    // Neither the cache load's result nor a failed compile is acted on above; Init decides for
    // both. Until it succeeds, pEffect is owned here and must be deleted.
    if (pEffect->Init())
        m_pPointer = pEffect;
    else
        delete pEffect;
}

void MVRShaderEffect::Activate() {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // An empty effect has no program: the previous effect stays active.
    if (!m_pPointer || !pDevice || pDevice->m_pActiveEffect == this) return;
    pDevice->m_pActiveEffect = this;
    m_pPointer->Activate();
}

void MVRShaderEffect::RefreshConstant(int iConstantIndex) {
    if (m_pPointer) m_pPointer->RefreshConstant(iConstantIndex);
}

// ---------------------------------------------------------------------------
// MVREffect

MVREffect::MVREffect(const char* pName) : m_strName(pName ? pName : "") {}

// The variants in the order of their flags.
MVREffect::~MVREffect() {
    // The map iterates by ascending key, so resetting one by one fixes the order of destruction,
    // which clear() alone would not promise.
    for (auto& variant : m_Variants) variant.second.reset();
    m_Variants.clear();
}

MVRShaderEffect* MVREffect::AquireShaderEffect(uint32_t uiFlags) {
    auto it = m_Variants.find(uiFlags);
    if (it != m_Variants.end()) return it->second.get();
    // The variant enters the map before it loads, so one that fails stays there empty and later
    // requests return it without trying the file again.
    MVRShaderEffect* pVariant = (m_Variants[uiFlags] = std::make_unique<MVRShaderEffect>()).get();
    pVariant->Load(m_strName.c_str(), uiFlags, nullptr, MVR_SHADER_COMPILE_OPTION);
    return pVariant;
}

uint32_t MVREffect::EffectiveFlags(eMVRRenderPassType pass, uint32_t uiFlags) {
    uint32_t uiAdd = 0, uiRemove = 0, uiForce = 0;
    if (const MVRLightingManager* pLighting = MVRLightingManager::ms_Singleton) {
        uiAdd = pLighting->m_uiLightingKey;
        uiRemove = pLighting->m_uiRemovedShaderFlags;
        uiForce = pLighting->m_uiForcedShaderFlags;
    }
    // Forced flags win over removed ones because they are added last. With flags 0x5, key 0x2,
    // removed 0x4 and forced 0x8: 0x7, then 0x3, then 0xB.
    uint32_t uiEffective = ((uiFlags | uiAdd) & ~uiRemove) | uiForce;
    // The pass bit comes after the removal, so the removed flags cannot strip it: 0xB in pass 7
    // becomes 0x10000B.
    switch (static_cast<int>(pass)) {
        case 1: uiEffective |= MVR_SHADER_FLAG_PASS_1; break;
        case 7: uiEffective |= MVR_SHADER_FLAG_PASS_7; break;
        case MVR_RENDER_PASS_DEPTH: uiEffective |= MVR_SHADER_FLAG_DEPTH_PASS; break;
        default: break;
    }
    return uiEffective;
}

void MVREffect::Activate(eMVRRenderPassType pass, uint32_t uiFlags) {
    AquireShaderEffect(EffectiveFlags(pass, uiFlags))->Activate();
}
