#pragma once

#include <cstdint>
#include <memory>

#include "graphics/MVRPlatformInterfaces.h"
#include "graphics/MVRTextureLoader.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2Context.h"

// One GL texture object and its description.
class MVRGLES2Texture : public MVRPlatformTexture {
public:
    MVRGLES2Texture()
        : m_uiTextureName(0), m_Target(GL_TEXTURE_2D), m_iLevel0Format(0), m_iLevel0Width(0), m_iLevel0Height(0) {}
    ~MVRGLES2Texture() override;

    // Replaces level 0 of the texture (bound to GL_TEXTURE_2D): format 3
    // (0xAARRGGBB words) as RGBA bytes, format 8 as one float channel, any
    // other format as RGBA bytes. The stored description is not changed.
    // A refill of the shape level 0 already has (as the last FillPixelData
    // or the factory gave it) only replaces its texels (glTexSubImage2D):
    // the same texels as re-specifying the level, without a new store.
    void FillPixelData(unsigned uiWidth, unsigned uiHeight, eMVRTextureFormat format,
                       void* pData) override;
    // Nothing on this backend.
    void ReadPixels(int iX, int iY, int iWidth, int iHeight, eMVRTextureFormat format,
                    void* pDestination) override;
    void CopyToTexture(MVRPlatformTexture* pTarget) override;
    bool IsOnCurrentContext() const override;

    GLuint m_uiTextureName;   // 0 when none
    GLenum m_Target;          // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP
    // Level 0 as this class last specified it: internal format (0 when not
    // known), width and height.
    GLint m_iLevel0Format;
    GLsizei m_iLevel0Width, m_iLevel0Height;
    unsigned m_uiDevice = MVRGLES2CurrentDevice();   // the device whose context the names belong to
    unsigned m_uiContext = MVRGLES2CurrentContext(); // the generation of that context (MVRGLES2Context.h)

    void NoteLevel0(GLint internalFormat, GLsizei w, GLsizei h) {
        m_iLevel0Format = internalFormat;
        m_iLevel0Width = w;
        m_iLevel0Height = h;
    }
    bool Level0Is(GLint internalFormat, GLsizei w, GLsizei h) const {
        return m_iLevel0Format != 0 && m_iLevel0Format == internalFormat && m_iLevel0Width == w &&
               m_iLevel0Height == h;
    }
};

// A texture with a framebuffer object of its own, to render into.
class MVRGLES2ColorTarget : public MVRGLES2Texture {
public:
    MVRGLES2ColorTarget() : m_uiFramebuffer(0) {}
    ~MVRGLES2ColorTarget() override;

    GLuint m_uiFramebuffer;
};

// A depth texture with a framebuffer object of its own (the texture as its
// depth attachment, no colour), to render depth into.
class MVRGLES2DepthStencilTarget : public MVRGLES2Texture {
public:
    MVRGLES2DepthStencilTarget() : m_uiDepthTexture(0), m_uiFramebuffer(0) {}
    ~MVRGLES2DepthStencilTarget() override;

    GLuint m_uiDepthTexture;
    GLuint m_uiFramebuffer;
};

// The backend half of texture-file loading: the container parser describes
// the texture and hands over every level of every face; this loader creates
// and fills the GL texture. The texture belongs to the loader until
// GetPlatformTexture hands it over.
class MVRGLES2TextureLoader : public MVRTextureLoader {
public:
    MVRGLES2TextureLoader();
    ~MVRGLES2TextureLoader();

    MVRGLES2TextureLoader(const MVRGLES2TextureLoader&) = delete;
    MVRGLES2TextureLoader& operator=(const MVRGLES2TextureLoader&) = delete;

    void BeginTexture(const MVRTextureInfo& info) override;
    void ProcessMipPixels(int iFace, int iLevel, int iSize, int iPitch,
                          unsigned char* pPixels) override;
    void EndTexture() override;
    // The texture built since the last BeginTexture; the caller takes it
    // over (a second call answers null).
    MVRPlatformTexture* GetPlatformTexture() override;

    std::unique_ptr<MVRGLES2Texture> m_pTexture;
    GLenum m_uiFormat;          // also the compressed format when m_bCompressed
    GLenum m_uiType;
    GLenum m_uiInternalFormat;
    bool m_bCompressed;
};

// Bytes that glTexImage2D reads for an uncompressed level of that size, GL
// format and component type (rows tightly packed); 0 for pairs it does not know.
uint64_t MVRGLES2UncompressedLevelBytes(uint32_t uiWidth, uint32_t uiHeight, GLenum format, GLenum type);

// Bytes the factory's CreateInternalTexture reads from its data for a
// texture of that size, level count and format: the sum of its levels (at
// most 31; none for the DXT formats, which OpenGL ES does not take).
uint64_t MVRGLES2TextureDataBytes(int iWidth, int iHeight, int iMipCount, eMVRTextureFormat format);
