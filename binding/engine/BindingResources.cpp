#include "binding/engine/BindingResources.h"

#include "binding/runtime/JavaBindingRuntime.h"
#include "binding/runtime/JavaOwnership.h"

#include <climits>
#include <stdexcept>
#include <string>

#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"

namespace mvrbind {

long long TextureDataBytes(int iWidth, int iHeight, int iMipCount, eMVRTextureFormat format) {
    if (iWidth <= 0 || iHeight <= 0 || iMipCount < 0) return -1;
    // Level 0 alone must not overflow 32 bits in texels; 16 bytes a texel
    // is more than any format takes.
    if (static_cast<unsigned long long>(iWidth) * static_cast<unsigned long long>(iHeight) > 0xFFFFFFFFull / 16)
        return -1;
    const uint64_t uiBytes = MVRTexture::DataBytes(iWidth, iHeight, iMipCount, format);
    return uiBytes > static_cast<uint64_t>(INT_MAX) ? -1 : static_cast<long long>(uiBytes);
}

long long GridCount(unsigned uiWidth, unsigned uiHeight, int iPerTexel) {
    const unsigned long long ull = static_cast<unsigned long long>(uiWidth) * uiHeight;
    // Beyond any Java array: the pin check refuses it.
    if (ull > static_cast<unsigned long long>(INT_MAX)) return LLONG_MAX;
    return static_cast<long long>(ull) * iPerTexel;
}

long long TextureGridCount(const MVRTexture* pTexture, int iPerTexel) {
    if (!pTexture || !pTexture->m_pPointer) return 0;
    return GridCount(pTexture->GetWidth(), pTexture->GetHeight(), iPerTexel);
}

void CheckBindable(const char* pName) {
    if (!pName) throw std::invalid_argument("the shader constant name is null");
    if (!MVRShaderConstantsManager::ms_Singleton)
        throw std::logic_error("no shader constant registry: the engine is not running");
}

bool IsBound(const MVRShaderConstant& constant) {
    // The registry goes with the engine's shut-down: an entry of an earlier
    // session is compared by address only, never read.
    const MVRShaderConstantsManager* pRegistry = MVRShaderConstantsManager::ms_Singleton;
    const int iIndex = constant.m_iEntryIndex;
    return constant.m_pEntry && pRegistry && iIndex >= 0 && iIndex < pRegistry->GetEntryCount() &&
           &pRegistry->m_Entries[static_cast<size_t>(iIndex)] == constant.m_pEntry;
}

void CheckBound(const MVRShaderConstant& constant) {
    if (!constant.m_pEntry) throw std::logic_error("the shader constant is not bound to a name");
    if (!IsBound(constant))
        throw std::logic_error("the shader constant was bound in an earlier engine session: bind it again");
}

void CheckConstantIndex(int iIndex) {
    const MVRShaderConstantsManager* pRegistry = MVRShaderConstantsManager::ms_Singleton;
    if (!pRegistry || iIndex < 0 || iIndex >= pRegistry->GetEntryCount())
        throw std::out_of_range("no shader constant entry " + std::to_string(iIndex));
}

void CheckFileName(const char* pName) {
    if (!pName) throw std::invalid_argument("the texture file name is null");
}

namespace {

template <class T>
T* Adopt(T* p, const char* pClass) {
    Own(p, pClass);
    return p;
}

}  // namespace

// The delete_ natives call these once the ownership record lets them free
// the object (Java owns it, no holder keeps it).
MVRTexture* AdoptTexture(MVRTexture* pTexture) { return Adopt(pTexture, "MVRTexture"); }

// The shader constants let go of the texture first (binding/engine/EngineHolders.cpp).
void DeleteTexture(MVRTexture* pTexture) { delete pTexture; }

MVRFont* AdoptFont(MVRFont* pFont) { return Adopt(pFont, "MVRFont"); }

void DeleteFont(MVRFont* pFont) { delete pFont; }

MVRShaderEffect* AdoptEffect(MVRShaderEffect* pEffect) { return Adopt(pEffect, "MVRShaderEffect"); }

void DeleteEffect(MVRShaderEffect* pEffect) {
    // The device must not keep the effect as its active one.
    if (MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton)
        if (pDevice->m_pActiveEffect == pEffect) pDevice->m_pActiveEffect = nullptr;
    delete pEffect;
}

MVRTextureManager* AdoptTextureManager(MVRTextureManager* pManager) {
    return Adopt(pManager, "MVRTextureManager");
}

void DeleteTextureManager(MVRTextureManager* pManager) { delete pManager; }

MVRRenderTargetBlendDescriptor* AdoptRenderTarget(MVRRenderTargetBlendDescriptor* pTarget) {
    return Adopt(pTarget, "MVRRenderTargetBlendDescriptor");
}

void DeleteRenderTarget(MVRRenderTargetBlendDescriptor* pTarget) { delete pTarget; }

bool IsSingleRenderTarget(const MVRRenderTargetBlendDescriptor* pTarget) {
    const char* pClass = OwnedClass(pTarget);
    return pClass && std::string(pClass) == "MVRRenderTargetBlendDescriptor";
}

}  // namespace mvrbind
