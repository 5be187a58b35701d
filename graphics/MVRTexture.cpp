#include "graphics/MVRTexture.h"

#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/gles2/MVRGLES2Texture.h"

#include <unordered_set>

namespace {

// The live texture handles and platform textures. Textures are made and
// deleted on the engine's thread (or, with no engine, by one Java thread at
// a time), never in a drawing loop.
std::unordered_set<const MVRTexture*>& LiveHandles() {
    static std::unordered_set<const MVRTexture*>* s_pSet = new std::unordered_set<const MVRTexture*>();
    return *s_pSet;
}
std::unordered_set<MVRPlatformTexture*>& LivePlatformTextures() {
    static std::unordered_set<MVRPlatformTexture*>* s_pSet = new std::unordered_set<MVRPlatformTexture*>();
    return *s_pSet;
}

}  // namespace

MVRPlatformTexture::MVRPlatformTexture() : m_Info(), m_pSamplerState(nullptr) { LivePlatformTextures().insert(this); }

MVRPlatformTexture::~MVRPlatformTexture() { LivePlatformTextures().erase(this); }

void MVRPlatformTexture::ForgetSamplerState(const MVRPlatformSamplerState* pSampler) {
    if (!pSampler) return;
    for (MVRPlatformTexture* pTexture : LivePlatformTextures())
        if (pTexture->m_pSamplerState == pSampler) pTexture->m_pSamplerState = nullptr;
}

MVRTexture::MVRTexture() : m_bLoaded(false) { LiveHandles().insert(this); }

MVRTexture::~MVRTexture() {
    LiveHandles().erase(this);
    // The wrapper's destructor deletes whatever is left in the pointer.
    DropPlatformTexture();
}

bool MVRTexture::IsLive(const MVRTexture* p) { return LiveHandles().count(p) != 0; }

uint64_t MVRTexture::DataBytes(int iWidth, int iHeight, int iMipCount, eMVRTextureFormat format) {
    return MVRGLES2TextureDataBytes(iWidth, iHeight, iMipCount, format);
}

void MVRTexture::DropPlatformTexture() {
    if (m_bLoaded) delete m_pPointer;
    m_pPointer = nullptr;
}

void MVRTexture::SetSamplerState(MVRSamplerState& state) {
    m_pPointer->m_pSamplerState = state.m_pPointer;
}

void MVRTexture::Create(const char* pFileName) {
    DropPlatformTexture();
    MVRTextureManager* pManager = MVRTextureManager::ms_Singleton;
    m_pPointer = pManager ? pManager->CreateInternalTexture(pFileName) : nullptr;
    m_bLoaded = true;
}

void MVRTexture::Create(int iWidth, int iHeight, int iMipCount, eMVRTextureFormat format, void* pData,
                        bool bFlag) {
    DropPlatformTexture();
    MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton;
    m_pPointer = pFactory ? pFactory->CreateInternalTexture(iWidth, iHeight, iMipCount, format, pData, bFlag)
                          : nullptr;
    m_bLoaded = true;
}

MVRRenderTarget::MVRRenderTarget(int iWidth, int iHeight, eMVRTextureFormat format, int iSampleCount) {
    if (MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton)
        m_pPointer = pFactory->CreateInternalColorTarget(iWidth, iHeight, format, iSampleCount);
    m_bLoaded = true;
}

MVRDepthStencilTarget::MVRDepthStencilTarget(int iWidth, int iHeight, eMVRTextureFormat format, int iSampleCount,
                                             int iSampleQuality, int iArg, bool bFlag) {
    if (MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton)
        m_pPointer = pFactory->CreateInternalDepthStencilTarget(iWidth, iHeight, format, iSampleCount,
                                                                iSampleQuality, iArg, bFlag);
    m_bLoaded = true;
}
