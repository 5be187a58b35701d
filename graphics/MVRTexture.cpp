#include "graphics/MVRTexture.h"

#include <cstdint>
#include <cstdio>

#include "foundation/MVRLog.h"

#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRTextureManager.h"

MVRTexture::~MVRTexture() {
    // The wrapper's destructor deletes whatever is left in the pointer.
    DropPlatformTexture();
}

void MVRTexture::DropPlatformTexture() {
    if (m_bLoaded) delete m_pPointer;
    m_pPointer = nullptr;
}

bool MVRTexture::IsOfLostContext() const {
    return m_pPointer && MVRGraphicsSubSystem::ms_Singleton && !m_pPointer->IsOnCurrentContext();
}

bool MVRTexture::IsUsableOnCurrentContext() const {
    if (!IsOfLostContext()) return true;
    if (!m_pPointer->m_bLostContextLogged) {
        m_pPointer->m_bLostContextLogged = true;
        MVRPrintln("%s", LostContextText().c_str());
    }
    return false;
}

std::string MVRTexture::LostContextText() const {
    char acText[128];
    std::snprintf(acText, sizeof acText,
                  "the texture 0x%llx was made on a GL context that no longer exists: create it again",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    return acText;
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
