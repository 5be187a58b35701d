#pragma once

#include <cstdint>
#include <string>

#include "foundation/MVRPointerWrapper.h"
#include "graphics/MVRPlatformInterfaces.h"
#include "graphics/MVRTextureInfo.h"

class MVRSamplerState;

// The engine's handle of one GPU texture. The loaded flag says that the
// handle owns its platform texture: the destructor deletes the platform
// texture only then (a handle whose flag is clear merely points at one).
class MVRTexture : public MVRPointerWrapper<MVRPlatformTexture> {
public:
    MVRTexture();
    ~MVRTexture() override;

    // Whether p is a texture handle that has not been deleted (any session's).
    static bool IsLive(const MVRTexture* p);
    // The bytes a texture of the size and format made from data reads: every
    // level of the mip chain (the platform's level sizes).
    static uint64_t DataBytes(int iWidth, int iHeight, int iMipCount, eMVRTextureFormat format);

    // Description of the platform texture (the handle must hold one).
    unsigned GetWidth() const { return static_cast<unsigned>(m_pPointer->m_Info.m_iWidth); }
    unsigned GetHeight() const { return static_cast<unsigned>(m_pPointer->m_Info.m_iHeight); }
    eMVRTextureFormat GetFormat() const { return m_pPointer->m_Info.m_Format; }
    MVRTextureInfo* GetInfo() const { return &m_pPointer->m_Info; }
    bool IsLoaded() const { return m_bLoaded; }

    // Whether the texture may be used on the GL context the device draws on
    // now. A texture made on a context that no longer exists (the
    // application made a new one before the engine started again) may not:
    // its GL names mean nothing there, or name another texture. Only Java
    // can make such a texture again (from its bytes); it is never drawn as
    // if valid, and the first time it is found so a line naming it is
    // logged (LostContextText). A handle without a platform texture, and
    // any texture while no device runs, count as usable: there is nothing
    // of a gone context to judge.
    bool IsUsableOnCurrentContext() const;
    // The question alone, with no line logged: true when a device runs and
    // the platform texture was made on a GL context other than its one.
    bool IsOfLostContext() const;
    // "the texture 0x... was made on a GL context that no longer exists:
    // create it again" (the handle's address, as Java holds it).
    std::string LostContextText() const;

    void FillPixelData(unsigned uiWidth, unsigned uiHeight, eMVRTextureFormat format, void* pData) {
        m_pPointer->FillPixelData(uiWidth, uiHeight, format, pData);
    }
    void ReadPixels(int iX, int iY, int iWidth, int iHeight, eMVRTextureFormat format, void* pDestination) {
        m_pPointer->ReadPixels(iX, iY, iWidth, iHeight, format, pDestination);
    }
    void CopyToTexture(MVRTexture& target) { m_pPointer->CopyToTexture(target.m_pPointer); }
    // The platform texture is drawn with the state's platform sampler.
    void SetSamplerState(MVRSamplerState& state);

    // Replaces the platform texture by the texture manager's texture of that
    // file (a 1 x 1 white one when the file is missing); loaded afterwards.
    void Create(const char* pFileName);
    // Replaces the platform texture by one the graphics factory makes from
    // the data; loaded afterwards.
    void Create(int iWidth, int iHeight, int iMipCount, eMVRTextureFormat format, void* pData, bool bFlag);

    bool m_bLoaded;

private:
    // Deletes the platform texture when the handle owns it; the pointer is
    // null afterwards either way.
    void DropPlatformTexture();
};

// A texture handle around a platform colour target made by the graphics
// factory; the handle owns the target and deletes it.
class MVRRenderTarget : public MVRTexture {
public:
    MVRRenderTarget(int iWidth, int iHeight, eMVRTextureFormat format, int iSampleCount);
};

// A texture handle around a platform depth-stencil target made by the
// graphics factory (on OpenGL ES a depth texture with a framebuffer of its
// own); the handle owns the target and deletes it.
class MVRDepthStencilTarget : public MVRTexture {
public:
    MVRDepthStencilTarget(int iWidth, int iHeight, eMVRTextureFormat format, int iSampleCount,
                          int iSampleQuality, int iArg, bool bFlag);
};
