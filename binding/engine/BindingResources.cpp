#include "binding/engine/BindingResources.h"

#include "binding/runtime/JavaBindingRuntime.h"

#include <climits>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "chart/draw/PLXPointsMesh.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "chart/scene/PLXPointMarker.h"
#include "chart/scene/PLXSceneWorld.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/gles2/MVRGLES2Texture.h"

namespace mvrbind {

long long TextureDataBytes(int iWidth, int iHeight, int iMipCount, eMVRTextureFormat format) {
    if (iWidth <= 0 || iHeight <= 0 || iMipCount < 0) return -1;
    // Level 0 alone must not overflow 32 bits in texels; 16 bytes a texel
    // is more than any format takes.
    if (static_cast<unsigned long long>(iWidth) * static_cast<unsigned long long>(iHeight) > 0xFFFFFFFFull / 16)
        return -1;
    const uint64_t uiBytes = MVRGLES2TextureDataBytes(iWidth, iHeight, iMipCount, format);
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

void CheckUsableTexture(const MVRTexture* pTexture) {
    if (pTexture && !pTexture->IsUsableOnCurrentContext()) throw std::runtime_error(pTexture->LostContextText());
}

void CheckFileName(const char* pName) {
    if (!pName) throw std::invalid_argument("the texture file name is null");
}

namespace {

// The objects Java owns, by kind. Natives run on the engine's thread only.
template <class T>
std::unordered_set<const T*>& Owned() {
    static std::unordered_set<const T*> s_Owned;
    return s_Owned;
}

template <class T>
T* Adopt(T* p) {
    if (p) Owned<T>().insert(p);
    return p;
}

// False, after a log line, when Java does not own the object.
template <class T>
bool CheckOwned(const T* p, const char* pNative) {
    if (Owned<T>().count(p)) return true;
    MVRPrintln("%s: the object at %p belongs to the library; not deleted", pNative, static_cast<const void*>(p));
    return false;
}

bool DrawsMarker(PLXSceneEntity* pEntity, const MVRTexture* pTexture, int iDepth) {
    if (!pEntity || iDepth > 64) return false;
    if (auto* pPoints = dynamic_cast<PLXPoint3DSceneEntity*>(pEntity)) {
        // The texture set for the next update, and the one the current
        // marker's sprites were built with.
        if (pPoints->GetPointMarkerTexture() == pTexture) return true;
        PLXPointMarker* pMarker = pPoints->GetPointMarker();
        PLXPointsNonInstancedMesh* pSprites = pMarker ? pMarker->GetSprites() : nullptr;
        if (pSprites && pSprites->m_pTexture == pTexture) return true;
    }
    const unsigned uiCount = pEntity->GetChildrenCountInternal();
    for (unsigned i = 0; i < uiCount; ++i)
        if (DrawsMarker(pEntity->GetChildInternal(i), pTexture, iDepth + 1)) return true;
    return false;
}

// Whether a series of the active world draws the texture as its marker.
bool ActiveWorldDraws(const MVRTexture* pTexture) {
    PLXSceneWorld* pWorld = PLXSceneWorld::GetActiveWorld();
    std::vector<PLXSceneEntity*>* pEntities = pWorld ? pWorld->GetPLXEntities() : nullptr;
    if (!pEntities) return false;
    for (PLXSceneEntity* pEntity : *pEntities)
        if (DrawsMarker(pEntity, pTexture, 0)) return true;
    return false;
}

}  // namespace

MVRTexture* AdoptTexture(MVRTexture* pTexture) { return Adopt(pTexture); }

void DeleteTexture(MVRTexture* pTexture) {
    if (!pTexture || !CheckOwned<MVRTexture>(pTexture, "delete_MVRTexture")) return;
    if (ActiveWorldDraws(pTexture)) {
        MVRPrintln("delete_MVRTexture: the texture at %p is drawn by a series of the active world; not deleted",
                   static_cast<const void*>(pTexture));
        return;
    }
    // Constants that were given the texture no longer reach it.
    if (MVRShaderConstantsManager* pRegistry = MVRShaderConstantsManager::ms_Singleton)
        for (MVRShaderConstantEntry& entry : pRegistry->m_Entries)
            if (entry.m_pTexture == pTexture) entry.m_pTexture = nullptr;
    Owned<MVRTexture>().erase(pTexture);
    delete pTexture;
}

MVRFont* AdoptFont(MVRFont* pFont) { return Adopt(pFont); }

void DeleteFont(MVRFont* pFont) {
    if (!pFont || !CheckOwned<MVRFont>(pFont, "delete_MVRFont")) return;
    Owned<MVRFont>().erase(pFont);
    delete pFont;
}

MVRShaderEffect* AdoptEffect(MVRShaderEffect* pEffect) { return Adopt(pEffect); }

void DeleteEffect(MVRShaderEffect* pEffect) {
    if (!pEffect || !CheckOwned<MVRShaderEffect>(pEffect, "delete_MVRShaderEffect")) return;
    // The device must not keep the effect as its active one.
    if (MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton)
        if (pDevice->m_pActiveEffect == pEffect) pDevice->m_pActiveEffect = nullptr;
    Owned<MVRShaderEffect>().erase(pEffect);
    delete pEffect;
}

MVRTextureManager* AdoptTextureManager(MVRTextureManager* pManager) { return Adopt(pManager); }

void DeleteTextureManager(MVRTextureManager* pManager) {
    if (!pManager || !CheckOwned<MVRTextureManager>(pManager, "delete_MVRTextureManager")) return;
    Owned<MVRTextureManager>().erase(pManager);
    delete pManager;
}

MVRRenderTargetBlendDescriptor* AdoptRenderTarget(MVRRenderTargetBlendDescriptor* pTarget) { return Adopt(pTarget); }

void DeleteRenderTarget(MVRRenderTargetBlendDescriptor* pTarget) {
    if (!pTarget) return;
    Owned<MVRRenderTargetBlendDescriptor>().erase(pTarget);
    delete pTarget;
}

bool IsSingleRenderTarget(const MVRRenderTargetBlendDescriptor* pTarget) {
    return Owned<MVRRenderTargetBlendDescriptor>().count(pTarget) != 0;
}

}  // namespace mvrbind
