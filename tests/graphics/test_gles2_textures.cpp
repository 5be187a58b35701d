// OpenGL ES textures through the real driver: textures made from data (every
// level at its own size), the format-3 byte order, filling, the container
// loader's backend half, and colour and depth targets.
#include <GLES3/gl31.h>   // glGetTexLevelParameteriv: the shape of a level
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "GLES2TestSupport.h"
#include "graphics/MVRTexture.h"
#include "support/LogCapture.h"

using namespace mvrtest;

namespace {

// Reads one texel of a level (or cube face) through a framebuffer.
Rgba ReadTexel(GLuint texture, GLenum target, int level, int x, int y) {
    // The attachment goes through a temporary framebuffer because OpenGL ES has no call that reads
    // a texture's pixels back directly. The level's size is not checked here, so x and y must lie
    // inside it.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
    Rgba c{0, 0, 0, 0};
    // An incomplete framebuffer fails the test and leaves the colour at zero, so a caller that
    // expects (0, 0, 0, 0) depends on that failure being reported.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) c = PixelAt(x, y);
    else ADD_FAILURE() << "level " << level << " cannot be read";
    // Framebuffer 0 is bound on the way out, not the one that was bound before. A test that is
    // drawing into a target has to bind it again after this call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return c;
}

// Texture parameters are queried through the binding point, so the texture is bound first and
// stays bound to target afterwards.
GLint TexParameter(GLenum target, GLuint texture, GLenum name) {
    glBindTexture(target, texture);
    GLint v = 0;
    glGetTexParameteriv(target, name, &v);
    return v;
}

// The cast is unchecked: it holds only for textures made by the OpenGL ES factory. A null pointer
// stays null, and the member reads that follow it in the tests would crash.
MVRGLES2Texture* AsGL(MVRPlatformTexture* p) { return static_cast<MVRGLES2Texture*>(p); }

// Writes the low byte first whatever the byte order of the machine: 0x20534444 becomes 44 44 53
// 20, the letters "DDS ". The caller must leave room for four bytes from offset on; nothing is
// checked here.
void Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A DDS image: 128-byte header then the pixel bytes.
std::vector<uint8_t> MakeDDS(uint32_t width, uint32_t height, uint32_t fourCC, uint32_t bitCount,
                             uint32_t redMask, const std::vector<uint8_t>& pixels) {
    // The whole header starts at zero, so every field not written below reads as 0, the flags that
    // would mark a cube map among them.
    std::vector<uint8_t> dds(128 + pixels.size(), 0);
    Put32(dds, 0, 0x20534444u);
    Put32(dds, 12, height);
    Put32(dds, 16, width);
    // One mip level: the images made here hold no smaller levels, whatever their size.
    Put32(dds, 28, 1);
    Put32(dds, 84, fourCC);
    Put32(dds, 88, bitCount);
    Put32(dds, 92, redMask);
    std::copy(pixels.begin(), pixels.end(), dds.begin() + 128);
    return dds;
}

}  // namespace

class GLES2Textures : public GLES2DeviceTest {};

TEST_F(GLES2Textures, Format3OpaqueBlueReadsBackAsRGBABytes) {
    // 0xAARRGGBB words: opaque blue, opaque red, and a half-transparent mix.
    uint32_t words[3] = {0xFF0000FFu, 0xFFFF0000u, 0x80112233u};
    // On a little-endian machine 0x80112233 lies in memory as 33 22 11 80. Uploaded unconverted as
    // RGBA it would read back with red and blue swapped, and its four different bytes show up any
    // other wrong order as well.
    std::unique_ptr<MVRPlatformTexture> t(
        Factory()->CreateInternalTexture(3, 1, 1, MVR_TEXTURE_FORMAT_ARGB32, words, false));
    EXPECT_EQ(ReadTexel(AsGL(t.get())->m_uiTextureName, GL_TEXTURE_2D, 0, 0, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(ReadTexel(AsGL(t.get())->m_uiTextureName, GL_TEXTURE_2D, 0, 1, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(ReadTexel(AsGL(t.get())->m_uiTextureName, GL_TEXTURE_2D, 0, 2, 0), (Rgba{0x11, 0x22, 0x33, 0x80}));
    EXPECT_EQ(words[0], 0xFF0000FFu);  // the caller's words are not converted in place
}

TEST_F(GLES2Textures, MipLevelsReadConsecutiveDataAtTheirOwnSizes) {
    // levelBytes holds the size of each level at 4 bytes a texel and must have mips entries. For
    // 8x2 the levels are 8x2, 4x1, 2x1 and 1x1, which gives 64, 16, 8 and 4 bytes.
    struct Case { int w, h, mips; std::vector<int> levelBytes; };
    const Case cases[] = {
        {64, 64, 7, {16384, 4096, 1024, 256, 64, 16, 4}},
        // Non-square: levels stop shrinking at 1 texel per side, sizes follow.
        {8, 2, 4, {64, 16, 8, 4}},
        {1, 4, 3, {16, 8, 4}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        // Lays the levels one after the other, each in a colour made from its index, so a level
        // read from the wrong offset shows another level's colour. The red value reaches 10 + 40 *
        // 6 = 250 for the seventh level; an eighth would no longer fit in a byte.
        for (size_t i = 0; i < c.levelBytes.size(); ++i)
            for (int b = 0; b < c.levelBytes[i]; b += 4)
                data.insert(data.end(), {uint8_t(10 + 40 * i), uint8_t(200 - 20 * i), uint8_t(i), 255});
        std::unique_ptr<MVRPlatformTexture> t(Factory()->CreateInternalTexture(
            c.w, c.h, c.mips, MVR_TEXTURE_FORMAT_RGBA8, data.data(), false));
        const GLuint name = AsGL(t.get())->m_uiTextureName;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.w << "x" << c.h;
        for (int i = 0; i < c.mips; ++i) {
            // The shift alone would reach 0 on the short side: 8x2 at level 2 gives 2 and 0, and
            // the second is raised to 1.
            const int wi = std::max(1, c.w >> i), hi = std::max(1, c.h >> i);
            // The far corner is the last texel of the level's data, so an upload that starts too
            // far into the data already shows the next level's colour here.
            EXPECT_EQ(ReadTexel(name, GL_TEXTURE_2D, i, wi - 1, hi - 1),
                      (Rgba{uint8_t(10 + 40 * i), uint8_t(200 - 20 * i), uint8_t(i), 255}))
                << c.w << "x" << c.h << " level " << i;
        }
        // A mip-mapped filter needs a complete chain to sample from. All three cases go down to
        // 1x1, with 7, 4 and 3 levels.
        EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(t->m_Info.m_iMipCount, c.mips);
        EXPECT_EQ(t->m_Info.m_iDepth, 0);
    }
}

TEST_F(GLES2Textures, InternalTextureFormats) {
    // RGB rows of 3 texels (9 bytes) are read tightly packed.
    const uint8_t rgb[27] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                             19, 20, 21, 22, 23, 24, 25, 26, 27};
    std::unique_ptr<MVRPlatformTexture> tRgb(
        Factory()->CreateInternalTexture(3, 3, 1, MVR_TEXTURE_FORMAT_RGB8, const_cast<uint8_t*>(rgb), false));
    // Texel (2, 2) starts at byte 2 * 9 + 2 * 3 = 24, which holds 25. RGB has no alpha, so it
    // reads back as 255.
    EXPECT_EQ(ReadTexel(AsGL(tRgb.get())->m_uiTextureName, GL_TEXTURE_2D, 0, 2, 2), (Rgba{25, 26, 27, 255}));
    // Row 1 starts at byte 9, which holds 10. With OpenGL's default unpack alignment of 4 the row
    // would be looked for at byte 12 and give 13, so this line is the one that catches a missing
    // alignment setting.
    EXPECT_EQ(ReadTexel(AsGL(tRgb.get())->m_uiTextureName, GL_TEXTURE_2D, 0, 0, 1), (Rgba{10, 11, 12, 255}));
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, AsGL(tRgb.get())->m_uiTextureName, GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    // Compressed ETC1: 8 bytes per 4x4 block, also for sizes that are not
    // multiples of 4 and for small mip levels.
    struct Etc { int w, h, mips; size_t bytes; };
    // Sizes are rounded up to whole blocks: 6x6 takes 2x2 blocks, 32 bytes. The 8x8 chain takes 32
    // for level 0, 8 for 4x4, and a full block of 8 each for 2x2 and 1x1.
    for (const Etc& e : {Etc{4, 4, 1, 8}, Etc{6, 6, 1, 32}, Etc{8, 8, 4, 32 + 8 + 8 + 8}}) {
        std::vector<uint8_t> blocks(e.bytes, 0);
        std::unique_ptr<MVRPlatformTexture> t(Factory()->CreateInternalTexture(
            e.w, e.h, e.mips, MVR_TEXTURE_FORMAT_ETC1, blocks.data(), false));
        // OpenGL raises an error when the byte count given for a compressed level does not match
        // its size, so a wrong block calculation shows here. The decoded colours are not compared.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "ETC1 " << e.w << "x" << e.h;
    }

    // One float channel, nearest filtering only.
    const float values[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::unique_ptr<MVRPlatformTexture> tFloat(
        Factory()->CreateInternalTexture(2, 2, 1, MVR_TEXTURE_FORMAT_R32F, const_cast<float*>(values), false));
    const GLuint fl = AsGL(tFloat.get())->m_uiTextureName;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // 32-bit float textures cannot be filtered linearly in core OpenGL ES 3. With a linear filter
    // the texture would count as incomplete and not sample its values.
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, fl, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, fl, GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    // No data: the level is allocated without pixels.
    std::unique_ptr<MVRPlatformTexture> tEmpty(
        Factory()->CreateInternalTexture(4, 4, 2, MVR_TEXTURE_FORMAT_ARGB32, nullptr, false));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_NE(AsGL(tEmpty.get())->m_uiTextureName, 0u);

    // DXT has no OpenGL ES form: nothing is uploaded, and it is said so.
    LogCapture capture;
    std::vector<uint8_t> dxt(8, 0);
    std::unique_ptr<MVRPlatformTexture> tDxt(
        Factory()->CreateInternalTexture(4, 4, 1, MVR_TEXTURE_FORMAT_DXT1, dxt.data(), false));
    EXPECT_TRUE(capture.Contains("texture format 11 is not supported by OpenGL ES"));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLES2Textures, FillPixelDataReplacesLevelZero) {
    uint32_t first[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    std::unique_ptr<MVRPlatformTexture> t(
        Factory()->CreateInternalTexture(2, 2, 1, MVR_TEXTURE_FORMAT_ARGB32, first, false));
    // The last word is white with alpha 0. It lands at texel (1, 1) and shows that the alpha byte
    // is taken from the data rather than forced to 255.
    uint32_t words[4] = {0xFF00FF00u, 0xFF0000FFu, 0xFFFF0000u, 0x00FFFFFFu};
    t->FillPixelData(2, 2, MVR_TEXTURE_FORMAT_ARGB32, words);
    const GLuint name = AsGL(t.get())->m_uiTextureName;
    EXPECT_EQ(ReadTexel(name, GL_TEXTURE_2D, 0, 0, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(ReadTexel(name, GL_TEXTURE_2D, 0, 1, 1), (Rgba{255, 255, 255, 0}));

    // Only the first texel is given; the other twelve bytes are zero. The bytes are already in
    // RGBA order, so this fill has to leave them as they are, unlike the one before it.
    const uint8_t bytes[4 * 4] = {9, 8, 7, 6};
    t->FillPixelData(2, 2, MVR_TEXTURE_FORMAT_RGBA8, const_cast<uint8_t*>(bytes));
    EXPECT_EQ(ReadTexel(name, GL_TEXTURE_2D, 0, 0, 0), (Rgba{9, 8, 7, 6}));
    EXPECT_EQ(t->m_Info.m_Format, MVR_TEXTURE_FORMAT_ARGB32);   // the description stays
}

// The first two float channels of every texel of level 0, and its shape.
struct Level0 {
    GLint width, height, internalFormat;
    // Two floats per texel, row by row from y = 0, so width * height * 2 in all.
    std::vector<float> rg;
};

// Takes the shape from the driver and not from the caller, so a refill that left the old size or
// format in place is seen. The texture stays bound to GL_TEXTURE_2D and framebuffer 0 is bound at
// the end.
Level0 ReadLevel0(GLuint texture) {
    Level0 l{0, 0, 0, {}};
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &l.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &l.height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &l.internalFormat);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Always four channels, because the pixels are read as RGBA whatever the texture stores. The
    // -1 filler is a value no step of the refill test expects, so a read that writes nothing
    // cannot pass for a good one.
    std::vector<float> rgba(static_cast<size_t>(l.width) * l.height * 4, -1.0f);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ADD_FAILURE() << "level 0 cannot be read";
    } else if (l.internalFormat == GL_RGBA) {   // bytes, read as such
        // A framebuffer with byte colours cannot be read as GL_FLOAT in OpenGL ES, so the bytes
        // are read first and scaled to 0..1 by hand.
        std::vector<uint8_t> bytes(rgba.size(), 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, l.width, l.height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        for (size_t i = 0; i < bytes.size(); ++i) rgba[i] = static_cast<float>(bytes[i]) / 255.0f;
    } else {
        glReadPixels(0, 0, l.width, l.height, GL_RGBA, GL_FLOAT, rgba.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    for (size_t i = 0; i < rgba.size(); i += 4) l.rg.insert(l.rg.end(), {rgba[i], rgba[i + 1]});
    return l;
}

TEST_F(GLES2Textures, RefillsOfEveryShapeGiveTheirTexels) {
    // One texture refilled through a sequence of sizes and formats: each
    // refill's level 0 has the refill's shape and texels, whether the shape
    // is the one level 0 had (its texels replaced) or another (re-specified).
    std::vector<float> made = {1.0f, 2.0f, 3.0f, 4.0f};
    std::unique_ptr<MVRPlatformTexture> t(
        Factory()->CreateInternalTexture(2, 2, 1, MVR_TEXTURE_FORMAT_R32F, made.data(), false));
    const GLuint name = AsGL(t.get())->m_uiTextureName;
    // The first step repeats the shape the texture was made with. Later ones repeat the shape
    // before them, change only the format (R32F to RG32F at 3x1), change only the size (3x1 to
    // 1x2), or change both, as the last one does. The order matters, since each step tests the
    // move from the one before.
    struct Step {
        unsigned w, h;
        eMVRTextureFormat format;
    } steps[] = {{2, 2, MVR_TEXTURE_FORMAT_R32F},   {2, 2, MVR_TEXTURE_FORMAT_R32F},
                 {3, 1, MVR_TEXTURE_FORMAT_R32F},   {3, 1, MVR_TEXTURE_FORMAT_RG32F},
                 {3, 1, MVR_TEXTURE_FORMAT_RG32F},  {3, 1, MVR_TEXTURE_FORMAT_ARGB32},
                 {3, 1, MVR_TEXTURE_FORMAT_ARGB32}, {1, 2, MVR_TEXTURE_FORMAT_ARGB32},
                 {2, 2, MVR_TEXTURE_FORMAT_R32F}};
    // Grows by 10 with each step, so texels left over from an earlier refill never match. The
    // ARGB32 steps use it as a green byte with 60, 70 and 80; steps added before them must keep it
    // at 255 or less.
    float fNext = 10.0f;
    for (const Step& step : steps) {
        const size_t n = static_cast<size_t>(step.w) * step.h;
        // Both arrays are made for every step, but only the one that fits the format is filled and
        // passed on. RG32F needs two floats for each texel.
        std::vector<float> values(n * (step.format == MVR_TEXTURE_FORMAT_RG32F ? 2 : 1));
        std::vector<uint32_t> words(n);
        std::vector<float> want;
        for (size_t i = 0; i < n; ++i) {
            if (step.format == MVR_TEXTURE_FORMAT_ARGB32) {
                // Alpha 255, red i + 1, green fNext: read back as bytes / 255.
                const uint32_t r = static_cast<uint32_t>(i + 1), g = static_cast<uint32_t>(fNext);
                // For the first texel with fNext at 60 the word is 0xFF013C00, which has to read
                // back as 1 / 255 and 60 / 255.
                words[i] = 0xFF000000u | (r << 16) | (g << 8);
                want.insert(want.end(), {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f});
            } else if (step.format == MVR_TEXTURE_FORMAT_RG32F) {
                values[2 * i] = fNext + static_cast<float>(i);
                // The second channel is negative, so swapped channels, or values clamped to 0..1
                // on the way, would show.
                values[2 * i + 1] = -fNext - static_cast<float>(i);
                want.insert(want.end(), {values[2 * i], values[2 * i + 1]});
            } else {
                // The half steps show that fractions survive. A one-channel texture reads back
                // with green at 0, hence the second value wanted.
                values[i] = fNext + 0.5f * static_cast<float>(i);
                want.insert(want.end(), {values[i], 0.0f});
            }
        }
        fNext += 10.0f;
        void* pData = step.format == MVR_TEXTURE_FORMAT_ARGB32 ? static_cast<void*>(words.data())
                                                                : static_cast<void*>(values.data());
        t->FillPixelData(step.w, step.h, step.format, pData);
        const Level0 got = ReadLevel0(name);
        const GLint internalFormat = step.format == MVR_TEXTURE_FORMAT_R32F    ? GL_R32F
                                     : step.format == MVR_TEXTURE_FORMAT_RG32F ? GL_RG32F
                                                                               : GL_RGBA;
        EXPECT_EQ(got.width, static_cast<GLint>(step.w));
        EXPECT_EQ(got.height, static_cast<GLint>(step.h));
        EXPECT_EQ(got.internalFormat, internalFormat) << step.w << " x " << step.h << " format " << step.format;
        // Has to stop the test on a mismatch, because the loop below indexes got.rg by the size of
        // want.
        ASSERT_EQ(got.rg.size(), want.size());
        // From 16 upwards neighbouring floats lie further apart than 1e-6, so for those values
        // this asks for an exact match.
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got.rg[i], want[i], 1e-6f)
                << step.w << " x " << step.h << " format " << step.format << " [" << i << "]";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLES2Textures, LoaderBuildsTexturesLevelByLevel) {
    MVRTextureLoader* pLoader = Factory()->GetTextureLoader();
    // Raw RGBA, 2x2 with 2 levels: mip-mapped minification.
    std::vector<uint8_t> raw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 99, 98, 97, 96};
    // The 20 bytes are 16 for the four texels of level 0 and 4 for the single texel of level 1.
    // The loader is used in a fixed order: initialise, process, then take the texture.
    ASSERT_TRUE(pLoader->InitializeRaw(raw.data(), 2, 2, MVR_TEXTURE_FORMAT_RGBA8, 2, MVR_TEXTURE_DIMENSION_2D));
    pLoader->ProcessTexture();
    // The caller owns what it gets here and must delete it, which the unique_ptr does.
    std::unique_ptr<MVRPlatformTexture> t(pLoader->GetPlatformTexture());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(pLoader->GetPlatformTexture(), nullptr);   // handed over once
    const GLuint name = AsGL(t.get())->m_uiTextureName;
    EXPECT_EQ(ReadTexel(name, GL_TEXTURE_2D, 0, 1, 1), (Rgba{13, 14, 15, 16}));
    // Level 1 starts at byte 16, straight after level 0.
    EXPECT_EQ(ReadTexel(name, GL_TEXTURE_2D, 1, 0, 0), (Rgba{99, 98, 97, 96}));
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);

    // The same bytes declared as one level: the filter must follow the declared count, since
    // mip-mapped filtering without a level 1 would leave the texture incomplete.
    ASSERT_TRUE(pLoader->InitializeRaw(raw.data(), 2, 2, MVR_TEXTURE_FORMAT_RGBA8, 1, MVR_TEXTURE_DIMENSION_2D));
    pLoader->ProcessTexture();
    pLoader->ProcessTexture();   // the first one is never taken over: not leaked
    std::unique_ptr<MVRPlatformTexture> single(pLoader->GetPlatformTexture());
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, AsGL(single.get())->m_uiTextureName, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
}

TEST_F(GLES2Textures, LoaderFillsTheSixCubeFacesInOrder) {
    std::vector<uint8_t> pixels;
    // Each face is 2x2 texels of 4 bytes, 96 bytes for all six. Red and blue both depend on the
    // face, so two exchanged faces cannot pass.
    for (uint8_t face = 0; face < 6; ++face)
        for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {uint8_t(face * 40), 7, uint8_t(255 - face), 255});
    std::vector<uint8_t> dds = MakeDDS(2, 2, 0, 32, 0x00FF0000u, pixels);
    MVRTextureLoader* pLoader = Factory()->GetTextureLoader();
    ASSERT_TRUE(pLoader->Initialize(dds.data(), static_cast<int>(dds.size())));
    // Stops here if the loader sees anything but a cube, because the reads below attach cube
    // faces.
    ASSERT_EQ(pLoader->GetInfo().m_Dimension, MVR_TEXTURE_DIMENSION_CUBE);
    pLoader->ProcessTexture();
    std::unique_ptr<MVRPlatformTexture> t(pLoader->GetPlatformTexture());
    MVRGLES2Texture* gl = AsGL(t.get());
    EXPECT_EQ(gl->m_Target, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP));
    // The six face targets are consecutive values in the order +X, -X, +Y, -Y, +Z, -Z, so adding
    // the index to the first one walks through them.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(ReadTexel(gl->m_uiTextureName, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 1, 0),
                  (Rgba{uint8_t(face * 40), 7, uint8_t(255 - face), 255}))
            << "face " << face;
    EXPECT_EQ(TexParameter(GL_TEXTURE_CUBE_MAP, gl->m_uiTextureName, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(TexParameter(GL_TEXTURE_CUBE_MAP, gl->m_uiTextureName, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
}

TEST_F(GLES2Textures, LoaderDoesNotUploadALevelShorterThanGLWouldRead) {
    // DXT1 has no OpenGL ES format: its 8-byte block would be read as 64
    // bytes of RGBA. The level is refused instead.
    std::vector<uint8_t> dds = MakeDDS(4, 4, 0x31545844u /* "DXT1" */, 0, 0, std::vector<uint8_t>(8, 0xAB));
    MVRTextureLoader* pLoader = Factory()->GetTextureLoader();
    ASSERT_TRUE(pLoader->Initialize(dds.data(), static_cast<int>(dds.size())));
    // Starts after Initialize, so the message looked for must come from ProcessTexture. Reading
    // the header succeeds; it is the upload that is refused.
    LogCapture capture;
    pLoader->ProcessTexture();
    std::unique_ptr<MVRPlatformTexture> t(pLoader->GetPlatformTexture());
    EXPECT_TRUE(capture.Contains("Texture level 0 of format 11 holds 8 bytes where 64 are needed: not uploaded"));
    // Level 0 has no image: it cannot be attached to a framebuffer.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, AsGL(t.get())->m_uiTextureName, 0);
    // An attached texture without an image gives this status. Had no texture been attached at all,
    // it would be GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, so the check also shows that the
    // texture name itself exists.
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
}

TEST_F(GLES2Textures, ColourTargetIsAFramebufferToDrawInto) {
    std::unique_ptr<MVRPlatformTexture> t(Factory()->CreateInternalColorTarget(16, 8, MVR_TEXTURE_FORMAT_RGBA8, 0));
    MVRGLES2ColorTarget* target = static_cast<MVRGLES2ColorTarget*>(t.get());
    EXPECT_EQ(t->m_Info.m_iWidth, 16);
    EXPECT_EQ(t->m_Info.m_iMipCount, 1);
    // Starts at -1 so that a query that writes nothing is not taken for framebuffer 0. Making the
    // target needs its framebuffer bound for a while; the binding must be back at 0 afterwards.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, target->m_uiTextureName, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, target->m_uiTextureName, GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    // Paints the primary target red before switching, so that the check after
    // RestoreToPrimaryTarget can tell whether the later green clear reached it.
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    m_pDevice->BeginScene();
    m_pDevice->SetColorTarget(t.get());
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(target->m_uiFramebuffer));
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 16);
    EXPECT_EQ(vp[3], 8);

    // A depth target has a framebuffer of its own with its texture as the
    // depth attachment; the framebuffer bound when it is made stays bound
    // and gets no attachment.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Made while the colour target is still bound, which is what lets the next checks see a
    // binding or an attachment that leaked into it.
    std::unique_ptr<MVRPlatformTexture> d(
        Factory()->CreateInternalDepthStencilTarget(16, 8, MVR_TEXTURE_FORMAT_RGBA8, 0, 0, 0, false));
    const MVRGLES2DepthStencilTarget* depth = static_cast<MVRGLES2DepthStencilTarget*>(d.get());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(target->m_uiFramebuffer));
    GLint attached = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &attached);
    EXPECT_EQ(attached, GL_NONE);
    ASSERT_NE(depth->m_uiFramebuffer, 0u);
    // Attachment queries work on the bound framebuffer, so the depth target's own one is bound by
    // hand here.
    glBindFramebuffer(GL_FRAMEBUFFER, depth->m_uiFramebuffer);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(attached, static_cast<GLint>(depth->m_uiDepthTexture));
    // OpenGL ES 3 accepts a framebuffer that has depth and no colour attachment as complete.
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Effects sample it through the name they bind for any texture.
    EXPECT_EQ(depth->m_uiTextureName, depth->m_uiDepthTexture);

    // SetRenderTargets without colour targets draws into it at its size;
    // with one, into the colour target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A viewport of a size no target here has, so the 16x8 found below can only come from
    // SetRenderTargets.
    glViewport(0, 0, 4, 4);
    MVRDepthStencilTarget depthHandle(16, 8, MVR_TEXTURE_FORMAT_RGBA8, 1, 0, 1, false);
    const GLuint uiDepthFramebuffer =
        static_cast<MVRGLES2DepthStencilTarget*>(depthHandle.m_pPointer)->m_uiFramebuffer;
    m_pDevice->SetRenderTargets(0, nullptr, &depthHandle, 0);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(uiDepthFramebuffer));
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 16);
    EXPECT_EQ(vp[3], 8);
    m_pDevice->SetRenderTargets(0, nullptr, nullptr, 0);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(uiDepthFramebuffer)) << "no target: nothing changes";
    MVRRenderTarget colourHandle(16, 8, MVR_TEXTURE_FORMAT_RGBA8, 0);
    MVRRenderTarget* apTargets[1] = {&colourHandle};
    // Both kinds of target are passed and the colour target's framebuffer must win. The depth one
    // is still bound from before, so a call that did nothing would fail.
    m_pDevice->SetRenderTargets(1, apTargets, &depthHandle, 0);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(static_cast<MVRGLES2ColorTarget*>(colourHandle.m_pPointer)->m_uiFramebuffer));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Goes back to the first colour target, which the clear below is meant for.
    m_pDevice->SetColorTarget(t.get());

    ClearTo(0.0f, 1.0f, 0.0f, 1.0f);
    // Pixel (15, 7) is the far corner of the 16x8 target, so the clear covered its full size.
    EXPECT_EQ(PixelAt(15, 7), (Rgba{0, 255, 0, 255}));
    m_pDevice->RestoreToPrimaryTarget();
    // The same pixel of the primary target is still red: the green clear stayed inside the
    // texture.
    EXPECT_EQ(PixelAt(15, 7), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(ReadTexel(target->m_uiTextureName, GL_TEXTURE_2D, 0, 3, 3), (Rgba{0, 255, 0, 255}));

    // A plain texture is not a target: nothing changes.
    std::unique_ptr<MVRPlatformTexture> plain(
        Factory()->CreateInternalTexture(1, 1, 1, MVR_TEXTURE_FORMAT_RGBA8, nullptr, false));
    // Framebuffer 0 is bound at this point, left so by the restore and by ReadTexel, so finding 0
    // below means the call was ignored.
    m_pDevice->SetColorTarget(plain.get());
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    // The engine's render-target handle draws into its colour target.
    MVRRenderTarget handle(8, 4, MVR_TEXTURE_FORMAT_RGBA8, 0);
    m_pDevice->SetRenderTarget(&handle, 2);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(static_cast<MVRGLES2ColorTarget*>(handle.m_pPointer)->m_uiFramebuffer));
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 8);
    EXPECT_EQ(vp[3], 4);
    m_pDevice->SetRenderTarget(nullptr, 0);   // nothing to draw into: unchanged
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(static_cast<MVRGLES2ColorTarget*>(handle.m_pPointer)->m_uiFramebuffer));
    // Leaves the handle's framebuffer before the targets are destroyed.
    m_pDevice->RestoreToPrimaryTarget();

    // The names are copied out first because target points into the object that t deletes.
    const GLuint fbo = target->m_uiFramebuffer, tex = target->m_uiTextureName;
    d.reset();
    t.reset();
    // Both names were in use above, so a false answer means that deleting the target also deleted
    // its OpenGL objects.
    EXPECT_FALSE(glIsFramebuffer(fbo));
    EXPECT_FALSE(glIsTexture(tex));
}
