/*
 * Creates and fills the backend's GL textures and off-screen targets, and works out how many bytes
 * their levels take. The factory operations build a texture from one block of level data, or a
 * target as a texture attached to a framebuffer of its own. The loader works piecewise:
 * BeginTexture, ProcessMipPixels for the levels and faces, EndTexture, then GetPlatformTexture to
 * hand the object over. FillPixelData rewrites level 0 later and keeps its store where size and
 * format still match. The destructors delete GL names only while the device recorded in the object
 * is the current one.
 */
#include "graphics/gles2/MVRGLES2Texture.h"

#include <algorithm>
#include <vector>

#include "foundation/MVRLog.h"
#include "graphics/gles2/MVRGLES2GraphicsFactory.h"
#include "graphics/gles2/MVRGLES2Util.h"

namespace {

// Level i of a texture of width w is max(1, w >> i) wide.
uint32_t LevelExtent(int iExtent, int iLevel) {
    // A negative extent would become a huge number in the unsigned cast, and a shift by 32 or more
    // is undefined, so such input gives 1. Stopping at 31 loses nothing: a positive int shifted
    // right by 31 is 0, which is raised to 1 anyway. A width of 20 gives 2 at level 3 and 1 at
    // level 5.
    if (iExtent <= 0 || iLevel < 0 || iLevel >= 31) return 1;
    return std::max<uint32_t>(1u, static_cast<uint32_t>(iExtent) >> iLevel);
}

// Uploads a level of 0xAARRGGBB words as R, G, B, A bytes: bytes 0 and 2 of
// every word are exchanged (the words are little-endian in memory). With
// bReplace the level keeps its store (same size, GL_RGBA) and only its
// texels are replaced.
void UploadARGBWords(GLenum target, int iLevel, uint32_t uiWidth, uint32_t uiHeight,
                     const void* pData, bool bReplace = false) {
    // The cast comes before the product so that it is computed in size_t and not in 32 bits.
    const size_t uiCount = static_cast<size_t>(uiWidth) * uiHeight;
    std::vector<uint8_t> rgba(uiCount * 4);
    const uint8_t* pSource = static_cast<const uint8_t*>(pData);
    for (size_t i = 0; i < uiCount; ++i) {
        // The word 0x80112233 lies in memory as 33 22 11 80 and goes up as 11 22 33 80: red 0x11,
        // green 0x22, blue 0x33, alpha 0x80.
        rgba[i * 4 + 0] = pSource[i * 4 + 2];
        rgba[i * 4 + 1] = pSource[i * 4 + 1];
        rgba[i * 4 + 2] = pSource[i * 4 + 0];
        rgba[i * 4 + 3] = pSource[i * 4 + 3];
    }
    if (bReplace)
        glTexSubImage2D(target, iLevel, 0, 0, static_cast<GLsizei>(uiWidth), static_cast<GLsizei>(uiHeight),
                        GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    else
        glTexImage2D(target, iLevel, GL_RGBA, static_cast<GLsizei>(uiWidth),
                     static_cast<GLsizei>(uiHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

// The range test depends on the numeric order of the enum: a value inserted between DXT1 and
// PVRTC2_RGB counts as compressed too. PVRTC2_RGBA is tested by itself.
bool IsCompressedTextureFormat(eMVRTextureFormat format) {
    return (format >= MVR_TEXTURE_FORMAT_DXT1 && format <= MVR_TEXTURE_FORMAT_PVRTC2_RGB) ||
           format == MVR_TEXTURE_FORMAT_PVRTC2_RGBA;
}

// Bytes of one level of a texture made from data, from the level's own size.
uint64_t InternalLevelBytes(eMVRTextureFormat format, uint32_t w, uint32_t h) {
    const uint64_t uw = w, uh = h;
    switch (format) {
        case MVR_TEXTURE_FORMAT_RGB8: return uw * uh * 3;
        case MVR_TEXTURE_FORMAT_A8: return uw * uh;
        case MVR_TEXTURE_FORMAT_RG32F: return uw * uh * 8;
        // ETC1 stores 8 bytes for each 4x4 block, and partly covered blocks count whole: 5x5
        // pixels need 2 x 2 blocks, 32 bytes.
        case MVR_TEXTURE_FORMAT_ETC1: return ((uw + 3) / 4) * ((uh + 3) / 4) * 8;
        // PVRTC levels have a smallest stored size, 8x8 pixels at 4 bits and 16x8 at 2 bits. A 4x4
        // level therefore takes 8 * 8 / 2 = 32 bytes, or 16 * 8 / 4 = 32 in the 2-bit formats.
        case MVR_TEXTURE_FORMAT_PVRTC4_RGB:
        case MVR_TEXTURE_FORMAT_PVRTC4_RGBA: return std::max<uint64_t>(uw, 8) * std::max<uint64_t>(uh, 8) / 2;
        case MVR_TEXTURE_FORMAT_PVRTC2_RGB:
        case MVR_TEXTURE_FORMAT_PVRTC2_RGBA: return std::max<uint64_t>(uw, 16) * std::max<uint64_t>(uh, 8) / 4;
        default: return uw * uh * 4;
    }
}

// Float formats go up as float texels: one channel for format 8 and two for
// format 6 (height offsets). Uploading format 6 as RGBA bytes would keep only
// the first half of every texel's bytes, read as colours.
bool FloatUploadFormat(eMVRTextureFormat format, GLint& internalFormat, GLenum& glFormat) {
    switch (format) {
        case MVR_TEXTURE_FORMAT_R32F: internalFormat = GL_R32F; glFormat = GL_RED; return true;
        case MVR_TEXTURE_FORMAT_RG32F: internalFormat = GL_RG32F; glFormat = GL_RG; return true;
        // The output arguments keep what the caller put there, so callers use them only after a
        // true result.
        default: return false;
    }
}

// Works on the texture bound to GL_TEXTURE_2D at the call. The targets have level 0 only, and GL's
// default minification filter expects mipmaps: without the change a target larger than 1x1 would
// be incomplete and could not be sampled properly.
void SetClampNearest() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

}  // namespace

// Counts rows without padding, which matches the unpack alignment of 1 set before the uploads: 5x3
// pixels of GL_RGB bytes are 45 bytes. A format or type not listed gives 0; the pairs BeginTexture
// chooses for uncompressed data are all listed.
uint64_t MVRGLES2UncompressedLevelBytes(uint32_t uiWidth, uint32_t uiHeight, GLenum format, GLenum type) {
    uint64_t uiComponents = 0;
    switch (format) {
        case GL_RGBA: uiComponents = 4; break;
        case GL_RGB: uiComponents = 3; break;
        case GL_LUMINANCE_ALPHA: case GL_RG: uiComponents = 2; break;
        case GL_ALPHA: case GL_LUMINANCE: case GL_RED: case GL_DEPTH_COMPONENT: uiComponents = 1; break;
        default: return 0;
    }
    uint64_t uiComponentBytes = 0;
    switch (type) {
        case GL_UNSIGNED_BYTE: uiComponentBytes = 1; break;
        case GL_UNSIGNED_SHORT: case GL_HALF_FLOAT: case GL_HALF_FLOAT_OES: uiComponentBytes = 2; break;
        case GL_FLOAT: case GL_UNSIGNED_INT: uiComponentBytes = 4; break;
        default: return 0;
    }
    // The first cast makes the whole product 64-bit: 65536 x 65536 RGBA bytes are 2^34, which 32
    // bits could not hold.
    return static_cast<uint64_t>(uiWidth) * uiHeight * uiComponents * uiComponentBytes;
}

// Uses the same level sizes and the same limit of 31 levels as CreateInternalTexture, so the sum
// is the length of the block that function walks through. An 8x8 RGBA8 texture with three levels
// takes 256 + 64 + 16 = 336 bytes. The two DXT formats give 0 because no level of theirs is
// uploaded there.
uint64_t MVRGLES2TextureDataBytes(int iWidth, int iHeight, int iMipCount, eMVRTextureFormat format) {
    if (format == MVR_TEXTURE_FORMAT_DXT1 || format == MVR_TEXTURE_FORMAT_DXT5) return 0;
    uint64_t uiBytes = 0;
    for (int i = 0; i < iMipCount && i < 31; ++i)
        uiBytes += InternalLevelBytes(format, LevelExtent(iWidth, i), LevelExtent(iHeight, i));
    return uiBytes;
}

// ---------------------------------------------------------------------------
// Textures

MVRGLES2Texture::~MVRGLES2Texture() {
    if (m_uiTextureName != 0 && m_uiDevice == MVRGLES2CurrentDevice()) glDeleteTextures(1, &m_uiTextureName);
    m_uiTextureName = 0;
}

// Guards the reuse of the name for uploads; the destructors compare the device instead.
bool MVRGLES2Texture::IsOnCurrentContext() const { return m_uiContext == MVRGLES2CurrentContext(); }

void MVRGLES2Texture::FillPixelData(unsigned uiWidth, unsigned uiHeight, eMVRTextureFormat format,
                                    void* pData) {
    // The names of a context that is gone may be another texture's now.
    if (!IsOnCurrentContext()) return;
    glBindTexture(GL_TEXTURE_2D, m_uiTextureName);
    // The alignment is context state that other code may have changed. With 8 in force, three RGBA
    // pixels (12 bytes) would be read as a 16-byte row and the image would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLsizei w = static_cast<GLsizei>(uiWidth), h = static_cast<GLsizei>(uiHeight);
    GLint floatInternal = 0;
    GLenum floatFormat = 0;
    const bool bFloat = FloatUploadFormat(format, floatInternal, floatFormat);
    const GLint internalFormat = bFloat ? floatInternal : GL_RGBA;
    // glTexSubImage2D needs a level that already exists with this size and format, and real data
    // to copy. Null data goes to glTexImage2D, where it means a store with undefined contents.
    const bool bReplace = pData != nullptr && Level0Is(internalFormat, w, h);
    // ARGB32 is tested first because its bytes must be reordered whether the store is kept or made
    // anew. Without data there is nothing to reorder, and it takes the plain RGBA path.
    if (format == MVR_TEXTURE_FORMAT_ARGB32 && pData) {
        UploadARGBWords(GL_TEXTURE_2D, 0, uiWidth, uiHeight, pData, bReplace);
    } else if (bReplace) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, bFloat ? floatFormat : GL_RGBA,
                        bFloat ? GL_FLOAT : GL_UNSIGNED_BYTE, pData);
    } else if (bFloat) {
        glTexImage2D(GL_TEXTURE_2D, 0, floatInternal, w, h, 0, floatFormat, GL_FLOAT, pData);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pData);
    }
    // Recorded after each upload, so that another fill with the same size and format can take the
    // replacing path.
    NoteLevel0(internalFormat, w, h);
}

void MVRGLES2Texture::ReadPixels(int, int, int, int, eMVRTextureFormat, void*) {}

void MVRGLES2Texture::CopyToTexture(MVRPlatformTexture*) {}

MVRGLES2ColorTarget::~MVRGLES2ColorTarget() {
    // Only the framebuffer is deleted here; the colour texture's name is left as it is.
    if (m_uiFramebuffer != 0 && m_uiDevice == MVRGLES2CurrentDevice()) glDeleteFramebuffers(1, &m_uiFramebuffer);
    m_uiFramebuffer = 0;
}

MVRGLES2DepthStencilTarget::~MVRGLES2DepthStencilTarget() {
    // GL names are deleted only on the device that made them: a later
    // context reuses the same names for objects of its own.
    if (m_uiDevice == MVRGLES2CurrentDevice()) {
        if (m_uiFramebuffer != 0) glDeleteFramebuffers(1, &m_uiFramebuffer);
        if (m_uiDepthTexture != 0) glDeleteTextures(1, &m_uiDepthTexture);
    }
    m_uiFramebuffer = 0;
    // The texture name effects bind is the same texture: deleted once.
    if (m_uiTextureName == m_uiDepthTexture) m_uiTextureName = 0;
    m_uiDepthTexture = 0;
}

// ---------------------------------------------------------------------------
// Factory operations that create textures

MVRPlatformTexture* MVRGLES2GraphicsFactory::CreateInternalTexture(int iWidth, int iHeight,
                                                                   int iMipCount,
                                                                   eMVRTextureFormat format,
                                                                   void* pData, bool) {
    // pData holds the levels one after another, level 0 first, with no gaps. No pointer to the new
    // object is kept here, so it belongs to the caller.
    MVRGLES2Texture* pTexture = new MVRGLES2Texture();
    pTexture->m_Info = MVRTextureInfo::Make2D(iWidth, iHeight, iMipCount, format);
    pTexture->m_Target = GL_TEXTURE_2D;
    glGenTextures(1, &pTexture->m_uiTextureName);
    glBindTexture(GL_TEXTURE_2D, pTexture->m_uiTextureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const GLenum glFormat = MVRGLES2Util::Lookup(g_OpenGLES2TextureFormatMap, format);
    const bool bCompressed = IsCompressedTextureFormat(format);
    GLint floatInternal = 0;
    GLenum floatFormat = 0;
    const bool bFloat = FloatUploadFormat(format, floatInternal, floatFormat);
    // This test has to come before the bCompressed branch: IsCompressedTextureFormat accepts DXT1
    // as well, and InternalLevelBytes has no block size for DXT data.
    if (format == MVR_TEXTURE_FORMAT_DXT1 || format == MVR_TEXTURE_FORMAT_DXT5) {
        // OpenGL ES has no DXT formats: the texture stays without levels.
        MVRPrintln("CreateInternalTexture: texture format %d is not supported by OpenGL ES", format);
    } else {
        const uint8_t* pLevel = static_cast<const uint8_t*>(pData);
        for (int i = 0; i < iMipCount && i < 31; ++i) {
            const uint32_t wi = LevelExtent(iWidth, i), hi = LevelExtent(iHeight, i);
            const GLsizei gw = static_cast<GLsizei>(wi), gh = static_cast<GLsizei>(hi);
            const uint64_t uiBytes = InternalLevelBytes(format, wi, hi);
            if (bCompressed) {
                glCompressedTexImage2D(GL_TEXTURE_2D, i, glFormat, gw, gh, 0,
                                       static_cast<GLsizei>(uiBytes), pLevel);
            } else if (bFloat) {
                glTexImage2D(GL_TEXTURE_2D, i, floatInternal, gw, gh, 0, floatFormat, GL_FLOAT, pLevel);
                if (i == 0) pTexture->NoteLevel0(floatInternal, gw, gh);
            } else if (format == MVR_TEXTURE_FORMAT_ARGB32 && pLevel) {
                UploadARGBWords(GL_TEXTURE_2D, i, wi, hi, pLevel);
                if (i == 0) pTexture->NoteLevel0(GL_RGBA, gw, gh);
            } else {
                // A format without a GL format of its own (0, or a value the
                // engine does not name) counts 4 bytes a pixel: RGBA bytes.
                const GLenum upload = glFormat != 0 ? glFormat : static_cast<GLenum>(GL_RGBA);
                // OpenGL ES 2 requires the internal format and the upload format to be the same,
                // hence one value for both arguments.
                glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(upload), gw, gh, 0, upload, GL_UNSIGNED_BYTE,
                             pLevel);
            }
            // A null pointer must stay null, or the later levels would be read from a meaningless
            // address. For 4x4 RGBA8 data, level 1 starts at byte 64 and level 2 at byte 80.
            if (pLevel) pLevel += uiBytes;
        }
    }

    // OpenGL ES does not filter 32-bit float texels linearly without an extension, and a linear
    // filter would make the texture incomplete. With GL_NEAREST only level 0 is sampled; the wrap
    // modes keep GL's default.
    if (bFloat) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // A mipmap filter needs the full chain of levels down to 1x1, four for an 8x8 texture. A
        // texture with a single level must have a filter that ignores mipmaps, or it would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        iMipCount > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    return pTexture;
}

MVRPlatformTexture* MVRGLES2GraphicsFactory::CreateInternalColorTarget(int iWidth, int iHeight,
                                                                       eMVRTextureFormat format, int) {
    MVRGLES2ColorTarget* pTarget = new MVRGLES2ColorTarget();
    pTarget->m_Info = MVRTextureInfo::Make2D(iWidth, iHeight, 1, format, 1);
    pTarget->m_Target = GL_TEXTURE_2D;

    glGenFramebuffers(1, &pTarget->m_uiFramebuffer);
    glGenTextures(1, &pTarget->m_uiTextureName);
    glBindTexture(GL_TEXTURE_2D, pTarget->m_uiTextureName);
    // Only R32F gets a float store; any other format becomes 8-bit RGBA, while m_Info still
    // reports the format asked for.
    if (format == MVR_TEXTURE_FORMAT_R32F)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, iWidth, iHeight, 0, GL_RED, GL_FLOAT, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, iWidth, iHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    SetClampNearest();
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, pTarget->m_uiFramebuffer);
    // The framebuffer object remembers the attachment, so drawing into the target later takes no
    // more than binding it.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           pTarget->m_uiTextureName, 0);
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pTarget;
}

// The requested format and the arguments after it are ignored: the target is always a depth
// texture uploaded as 16-bit values, and its m_Info reports an unknown format and no mip levels.
MVRPlatformTexture* MVRGLES2GraphicsFactory::CreateInternalDepthStencilTarget(
    int iWidth, int iHeight, eMVRTextureFormat, int, int, int, bool) {
    MVRGLES2DepthStencilTarget* pTarget = new MVRGLES2DepthStencilTarget();
    pTarget->m_Info = MVRTextureInfo::Make2D(iWidth, iHeight, 0, MVR_TEXTURE_FORMAT_UNKNOWN);

    glGenTextures(1, &pTarget->m_uiDepthTexture);
    glBindTexture(GL_TEXTURE_2D, pTarget->m_uiDepthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, iWidth, iHeight, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    SetClampNearest();
    glBindTexture(GL_TEXTURE_2D, 0);
    // The texture goes to a framebuffer of the target's own: attached to
    // whatever is bound it would land on the application's surface (an
    // error on framebuffer 0). The binding found is bound again after.
    GLint iBound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &iBound);
    glGenFramebuffers(1, &pTarget->m_uiFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, pTarget->m_uiFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                           pTarget->m_uiDepthTexture, 0);
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(iBound));
    // Effects bind a texture constant's m_uiTextureName: sampling the target
    // ("DepthTexture") samples its depth texture.
    pTarget->m_uiTextureName = pTarget->m_uiDepthTexture;
    return pTarget;
}

// ---------------------------------------------------------------------------
// Texture loader

MVRGLES2TextureLoader::MVRGLES2TextureLoader()
    : m_uiFormat(0), m_uiType(0), m_uiInternalFormat(0), m_bCompressed(false) {}

// A texture that was never fetched with GetPlatformTexture is still owned by m_pTexture and goes
// with the loader.
MVRGLES2TextureLoader::~MVRGLES2TextureLoader() = default;

void MVRGLES2TextureLoader::BeginTexture(const MVRTextureInfo& info) {
    // A texture built earlier and never taken over is not leaked.
    m_pTexture.reset();   // the previous texture's GL object goes first
    m_pTexture = std::make_unique<MVRGLES2Texture>();
    m_pTexture->m_Info = info;
    m_pTexture->m_Target =
        info.m_Dimension == MVR_TEXTURE_DIMENSION_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glGenTextures(1, &m_pTexture->m_uiTextureName);
    // ProcessMipPixels and EndTexture do not bind the texture again. It has to stay bound until
    // EndTexture returns, or the levels and filters would go to another texture.
    glBindTexture(m_pTexture->m_Target, m_pTexture->m_uiTextureName);

    // These defaults are set on each call so that nothing carries over from the previous texture,
    // and a format without a case below keeps them: RGBA bytes, four to a pixel.
    m_uiInternalFormat = GL_RGBA;
    m_uiFormat = GL_RGBA;
    m_uiType = GL_UNSIGNED_BYTE;
    m_bCompressed = false;
    switch (info.m_Format) {
        case MVR_TEXTURE_FORMAT_RGB8:
            m_uiInternalFormat = m_uiFormat = GL_RGB;
            break;
        case MVR_TEXTURE_FORMAT_RGBA8:
            break;
        case MVR_TEXTURE_FORMAT_R32F:
            m_uiInternalFormat = GL_R32F;
            m_uiFormat = GL_RED;
            m_uiType = GL_FLOAT;
            break;
        case MVR_TEXTURE_FORMAT_R16F:
            m_uiInternalFormat = GL_R16F;
            m_uiFormat = GL_RED;
            m_uiType = GL_HALF_FLOAT;
            break;
        case MVR_TEXTURE_FORMAT_A8:
            m_uiInternalFormat = m_uiFormat = GL_ALPHA;
            break;
        case MVR_TEXTURE_FORMAT_ETC1:
            // For compressed formats m_uiFormat is what glCompressedTexImage2D gets as its
            // internal format; m_uiInternalFormat and m_uiType are not read.
            m_uiFormat = GL_ETC1_RGB8_OES;
            m_bCompressed = true;
            break;
        case MVR_TEXTURE_FORMAT_PVRTC4_RGB:
            m_uiFormat = GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
            m_bCompressed = true;
            break;
        case MVR_TEXTURE_FORMAT_PVRTC4_RGBA:
            m_uiFormat = GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
            m_bCompressed = true;
            break;
        case MVR_TEXTURE_FORMAT_PVRTC2_RGB:
            m_uiFormat = GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
            m_bCompressed = true;
            break;
        case MVR_TEXTURE_FORMAT_PVRTC2_RGBA:
            m_uiFormat = GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
            m_bCompressed = true;
            break;
        default:
            break;
    }
}

void MVRGLES2TextureLoader::ProcessMipPixels(int iFace, int iLevel, int iSize, int,
                                             unsigned char* pPixels) {
    // Levels that arrive before BeginTexture, or after GetPlatformTexture has taken the texture,
    // are dropped.
    if (!m_pTexture) return;
    const MVRTextureInfo& info = m_pTexture->m_Info;
    const uint32_t w = LevelExtent(info.m_iWidth, iLevel), h = LevelExtent(info.m_iHeight, iLevel);
    // GL numbers the six cube faces consecutively from +X, so iFace 0 to 5 means +X, -X, +Y, -Y,
    // +Z, -Z. For a 2D texture the face is ignored.
    const GLenum target = m_pTexture->m_Target == GL_TEXTURE_CUBE_MAP
                              ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + iFace)
                              : GL_TEXTURE_2D;
    // Tightly packed RGB rows need this: a row of 5 pixels is 15 bytes, but GL's default alignment
    // of 4 would step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (m_bCompressed) {
        // The caller's iSize goes to GL unchanged, and GL rejects a size that does not fit the
        // format and dimensions.
        glCompressedTexImage2D(target, iLevel, m_uiFormat, static_cast<GLsizei>(w),
                               static_cast<GLsizei>(h), 0, iSize, pPixels);
        return;
    }
    // GL reads width x height pixels of the upload format: a level that holds
    // fewer bytes (DXT data, which has no OpenGL ES form, or a short level)
    // is not uploaded rather than read past its end.
    const uint64_t uiNeeded = MVRGLES2UncompressedLevelBytes(w, h, m_uiFormat, m_uiType);
    // The sign is tested before the cast, since -1 would turn into a huge unsigned size and pass.
    // An RGB8 level of 5x3 needs 45 bytes, so one of 44 is left out and the loader carries on with
    // the next.
    if (!pPixels || iSize < 0 || static_cast<uint64_t>(iSize) < uiNeeded) {
        MVRPrintln("Texture level %d of format %d holds %d bytes where %llu are needed: not uploaded",
                   iLevel, info.m_Format, iSize, static_cast<unsigned long long>(uiNeeded));
        return;
    }
    glTexImage2D(target, iLevel, static_cast<GLint>(m_uiInternalFormat), static_cast<GLsizei>(w),
                 static_cast<GLsizei>(h), 0, m_uiFormat, m_uiType, pPixels);
}

// Sets sampling state only, on the texture BeginTexture bound, and has to run before
// GetPlatformTexture: once the texture is released it returns at once.
void MVRGLES2TextureLoader::EndTexture() {
    if (!m_pTexture) return;
    if (m_pTexture->m_Target == GL_TEXTURE_CUBE_MAP) {
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Cube maps get no mipmap filter, so only level 0 of each face is sampled even when more
        // levels were uploaded.
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        m_pTexture->m_Info.m_iMipCount > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    }
}

// Ownership passes to the caller. A second call gives null until BeginTexture starts another
// texture.
MVRPlatformTexture* MVRGLES2TextureLoader::GetPlatformTexture() {
    return m_pTexture.release();
}
