/*
 * Ties texture handles to the platform textures behind them and keeps a locked register of both
 * kinds while they live. Constructors enter an object and destructors remove it, which lets IsLive
 * test a handle by address and ForgetSamplerState reach every platform texture. Create drops the
 * old platform texture before asking the texture manager or the graphics factory for a new one.
 * The context checks tell whether that texture still belongs to the current GL context.
 */
#include "graphics/MVRTexture.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/gles2/MVRGLES2Texture.h"

namespace {

// The live texture handles and platform textures. Textures are made on the
// engine's thread, or on any Java thread while no engine runs; one lock
// keeps the lists whole either way (never taken in a drawing loop).
struct LiveTextures {
    std::mutex mutex;
    std::unordered_set<const MVRTexture*> handles;
    std::unordered_set<MVRPlatformTexture*> platform;
};

LiveTextures& Live() {
    // The object is never deleted, so textures destroyed during static destruction still find a
    // valid lock and valid sets.
    static LiveTextures* s_pLive = new LiveTextures();
    return *s_pLive;
}

}  // namespace

MVRPlatformTexture::MVRPlatformTexture() : m_Info(), m_pSamplerState(nullptr) {
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().platform.insert(this);
}

MVRPlatformTexture::~MVRPlatformTexture() {
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().platform.erase(this);
}

// Platform textures hold sampler pointers they do not own, so this clears each one equal to
// pSampler. The sampler itself is not dereferenced.
void MVRPlatformTexture::ForgetSamplerState(const MVRPlatformSamplerState* pSampler) {
    if (!pSampler) return;
    std::lock_guard<std::mutex> lock(Live().mutex);
    for (MVRPlatformTexture* pTexture : Live().platform)
        if (pTexture->m_pSamplerState == pSampler) pTexture->m_pSamplerState = nullptr;
}

MVRTexture::MVRTexture() : m_bLoaded(false) {
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().handles.insert(this);
}

MVRTexture::~MVRTexture() {
    {
        // The lock must end with this block. DropPlatformTexture may delete a platform texture,
        // whose destructor takes the same non-recursive mutex, and holding it there would
        // deadlock.
        std::lock_guard<std::mutex> lock(Live().mutex);
        Live().handles.erase(this);
    }
    // The wrapper's destructor deletes whatever is left in the pointer.
    DropPlatformTexture();
}

// Only the address is looked up, so p may belong to a handle already destroyed; null gives false.
bool MVRTexture::IsLive(const MVRTexture* p) {
    std::lock_guard<std::mutex> lock(Live().mutex);
    return Live().handles.count(p) != 0;
}

uint64_t MVRTexture::DataBytes(int iWidth, int iHeight, int iMipCount, eMVRTextureFormat format) {
    return MVRGLES2TextureDataBytes(iWidth, iHeight, iMipCount, format);
}

void MVRTexture::DropPlatformTexture() {
    // m_bLoaded marks ownership: when it is false the platform texture is left alone and only the
    // pointer is cleared.
    if (m_bLoaded) delete m_pPointer;
    m_pPointer = nullptr;
}

bool MVRTexture::IsOfLostContext() const {
    // A handle without a platform texture, or a moment without a graphics subsystem, does not
    // count as a lost context. IsUsableOnCurrentContext therefore returns true for both, and a
    // true result does not promise a non-null m_pPointer.
    return m_pPointer && MVRGraphicsSubSystem::ms_Singleton && !m_pPointer->IsOnCurrentContext();
}

bool MVRTexture::IsUsableOnCurrentContext() const {
    if (!IsOfLostContext()) return true;
    // The flag sits on the platform texture, so repeated checks log one message for it, even from
    // this const method.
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
    // Needs an existing platform texture. The link is lost when Create replaces that texture, so
    // the state must be set again afterwards.
    m_pPointer->m_pSamplerState = state.m_pPointer;
}

void MVRTexture::Create(const char* pFileName) {
    // The old texture goes first, so a failed load leaves the handle empty instead of restoring
    // the former image.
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
    // Set even when creation gave null, since deleting a null pointer does nothing.
    m_bLoaded = true;
}

MVRRenderTarget::MVRRenderTarget(int iWidth, int iHeight, eMVRTextureFormat format, int iSampleCount) {
    if (MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton)
        m_pPointer = pFactory->CreateInternalColorTarget(iWidth, iHeight, format, iSampleCount);
    // Marks the target as owned, so DropPlatformTexture deletes it.
    m_bLoaded = true;
}

MVRDepthStencilTarget::MVRDepthStencilTarget(int iWidth, int iHeight, eMVRTextureFormat format, int iSampleCount,
                                             int iSampleQuality, int iArg, bool bFlag) {
    if (MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton)
        m_pPointer = pFactory->CreateInternalDepthStencilTarget(iWidth, iHeight, format, iSampleCount,
                                                                iSampleQuality, iArg, bFlag);
    m_bLoaded = true;
}
