// The texture manager on the OpenGL ES device: file textures by name (the
// extension rule, TGA, DDS through the loader, missing and unrecognised
// files), the default textures, height maps and their packing with and
// without float textures, height offsets, gradients and queued loads. Texels
// are read back from the GL textures.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GLES2TestSupport.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/gles2/MVRGLES2Texture.h"
#include "support/LogCapture.h"
#include "support/MemoryFileSystem.h"

using namespace mvrtest;

namespace {

std::string ReadFixture(const char* pName) {
    std::ifstream file(std::string(MVR_TEST_DATA_DIR) + "/textures/" + pName, std::ios::binary);
    EXPECT_TRUE(file.good()) << pName;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

GLuint NameOf(const MVRTexture* pTexture) {
    return static_cast<const MVRGLES2Texture*>(pTexture->m_pPointer)->m_uiTextureName;
}

// Every texel of level 0, rows in texture order, read through a framebuffer.
std::vector<Rgba> ReadTexels(const MVRTexture* pTexture) {
    const int w = pTexture->m_pPointer->m_Info.m_iWidth, h = pTexture->m_pPointer->m_Info.m_iHeight;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, NameOf(pTexture), 0);
    std::vector<Rgba> texels(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0});
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    } else {
        ADD_FAILURE() << "the texture cannot be read back";
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return texels;
}

// The first `channels` channels of every texel of a float texture.
std::vector<float> ReadFloatChannels(const MVRTexture* pTexture, int channels) {
    const int w = pTexture->m_pPointer->m_Info.m_iWidth, h = pTexture->m_pPointer->m_Info.m_iHeight;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, NameOf(pTexture), 0);
    std::vector<float> rgba(static_cast<size_t>(w) * h * 4, -1.0f);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, rgba.data());
    else
        ADD_FAILURE() << "the float texture cannot be read back";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    std::vector<float> out;
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < channels; ++c) out.push_back(rgba[i + c]);
    return out;
}

// The red channel of every texel of a float texture.
std::vector<float> ReadFloatTexels(const MVRTexture* pTexture) { return ReadFloatChannels(pTexture, 1); }

// A 0xAARRGGBB word as the RGBA bytes it is uploaded as.
Rgba FromARGB(uint32_t w) {
    return Rgba{static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w),
                static_cast<uint8_t>(w >> 24)};
}

// Exposes the reference counts of the cache.
class InspectedTextureManager : public MVRTextureManager {
public:
    int CountOf(const char* pName) const {
        auto it = m_Resources.find(pName);
        return it == m_Resources.end() ? 0 : it->second.m_iReferenceCount;
    }
    size_t Entries() const { return m_Resources.size(); }
};

const char* const kOffsetsError =
    "Heightmap offsets feature is not implemented for hardware that doesn't support 32-bit texture formats!";

}  // namespace

// A device with (the driver's ES 3.2) or without (an ES 2 probe) float
// textures, the file system with the platform double installed, and a
// texture manager.
class TextureManager : public GLES2DeviceTest {
protected:
    void SetUp() override {
        GLES2DeviceTest::SetUp();
        MVRFileSystem::InitFileSystem();
        m_Files.m_Reads = mvrtest::MemoryFileSystem::Reads::PlainStreams;
        MVRFileSystem::SetFileSystemInterface(&m_Files);
        m_pManager = new InspectedTextureManager();
    }

    void TearDown() override {
        delete m_pManager;
        for (const std::string& name : m_Registered) MVRFileSystem::UnregisterBufferFileStream(name.c_str());
        MVRFileSystem::SetFileSystemInterface(nullptr);
        MVRFileSystem::ShutdownFileSystem();
        GLES2DeviceTest::TearDown();
    }

    // Makes the device again, probed as ES 2 (no float textures) or as the driver.
    void UseFloatTextures(bool bFloat) {
        delete m_pManager;
        DestroyDevice();
        MVRGLES2ProbeOverride es2;
        es2.iMajorVersion = 0;
        es2.pExtensions = "";
        CreateDevice(bFloat ? nullptr : &es2);
        ASSERT_EQ(m_pDevice->m_bFloatTexturesSupported, bFloat);
        m_pManager = new InspectedTextureManager();
    }

    void Register(const std::string& name, const std::string& bytes) {
        m_Buffers.push_back(bytes);
        m_Registered.push_back(name);
        MVRFileSystem::RegisterBufferFileStream(name.c_str(), &m_Buffers.back()[0],
                                                static_cast<unsigned>(m_Buffers.back().size()));
    }

    mvrtest::MemoryFileSystem m_Files;
    InspectedTextureManager* m_pManager = nullptr;
    std::vector<std::string> m_Registered;
    std::deque<std::string> m_Buffers;
};

TEST_F(TextureManager, DefaultTexturesAreOneTexelOfWhiteBlackAndFlatNormal) {
    struct Case { MVRTexture* pTexture; Rgba texel; };
    const Case cases[] = {
        {m_pManager->GetWhite(), Rgba{255, 255, 255, 255}},
        {m_pManager->GetBlack(), Rgba{0, 0, 0, 0}},
        {m_pManager->GetDefaultNormal(), Rgba{0xFF, 0x80, 0x80, 0xFF}},   // 0xFFFF8080
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.pTexture, nullptr);
        EXPECT_TRUE(c.pTexture->IsLoaded());
        EXPECT_EQ(c.pTexture->GetWidth(), 1u);
        EXPECT_EQ(c.pTexture->GetHeight(), 1u);
        EXPECT_EQ(c.pTexture->GetFormat(), MVR_TEXTURE_FORMAT_ARGB32);
        EXPECT_EQ(ReadTexels(c.pTexture), std::vector<Rgba>{c.texel});
    }
    EXPECT_EQ(m_pManager->Entries(), 0u);   // the defaults are not cache entries
}

TEST_F(TextureManager, AquireLoadsOnceAndCountsByExactName) {
    // A DDS container stored under the name with the extension "pvr".
    Register("textures/quad.pvr", ReadFixture("quad_rgba_mips.dds"));
    MVRTexture* pTexture = m_pManager->Aquire("textures/quad.dds");
    ASSERT_NE(pTexture->m_pPointer, nullptr);
    EXPECT_TRUE(pTexture->IsLoaded());
    EXPECT_EQ(pTexture->GetWidth(), 4u);
    EXPECT_EQ(pTexture->GetHeight(), 4u);
    EXPECT_EQ(pTexture->GetInfo()->m_iMipCount, 3);
    // The file's bytes as they stand (blue, green, red, alpha): the top-left
    // quadrant is red at half alpha (127), the bottom-right one white.
    const std::vector<Rgba> texels = ReadTexels(pTexture);
    EXPECT_EQ(texels[0], (Rgba{0, 0, 255, 127}));
    EXPECT_EQ(texels[15], (Rgba{255, 255, 255, 255}));

    EXPECT_EQ(m_pManager->Aquire("textures/quad.dds"), pTexture);
    EXPECT_EQ(m_pManager->CountOf("textures/quad.dds"), 2);
    // The cache compares names exactly; the file system finds the same file.
    MVRTexture* pOther = m_pManager->Aquire("Textures/Quad.dds");
    EXPECT_NE(pOther, pTexture);
    EXPECT_EQ(pOther->GetWidth(), 4u);
    EXPECT_EQ(m_pManager->CountOf("Textures/Quad.dds"), 1);
    m_pManager->Release("textures/quad.dds");
    EXPECT_EQ(m_pManager->CountOf("textures/quad.dds"), 1);
    EXPECT_TRUE(m_Files.m_Opens.empty());   // registered buffers are found before the platform
}

TEST_F(TextureManager, OnlyNamesEndingInLowerCaseTgaAreReadAsTga) {
    struct Case { const char* pName; const char* pOpened; };
    const Case cases[] = {
        {"logo.tga", "logo.tga rb"},
        {"logo.TGA", "logo.pvr rb"},
        {"logo.png", "logo.pvr rb"},
        {"ab", "ab.pvr rb"},               // shorter than 3 characters
        {"noext", "noext.pvr rb"},
        {"dir.v2/pic.tga.dds", "dir.v2/pic.tga.pvr rb"},
    };
    for (const Case& c : cases) {
        m_Files.m_Opens.clear();
        LogCapture capture;
        MVRTexture* pTexture = m_pManager->Aquire(c.pName);
        ASSERT_GE(m_Files.m_Opens.size(), 1u) << c.pName;
        EXPECT_EQ(m_Files.m_Opens[0], c.pOpened) << c.pName;
        // A missing file is not looked up a second way.
        EXPECT_EQ(m_Files.m_Opens.size(), 1u) << c.pName;
        EXPECT_EQ(capture.Count(std::string("Texture Not Found : ") + c.pName), 1u) << c.pName;
        EXPECT_EQ(ReadTexels(pTexture), std::vector<Rgba>{(Rgba{255, 255, 255, 255})});
    }
}

TEST_F(TextureManager, TgaImagesBecomeByteTextures) {
    Register("logo.tga", ReadFixture("rgba32.tga"));
    Register("flat.tga", ReadFixture("rgb24_topdown.tga"));

    MVRTexture* pLogo = m_pManager->Aquire("logo.tga");
    ASSERT_NE(pLogo->m_pPointer, nullptr);
    EXPECT_EQ(pLogo->GetFormat(), MVR_TEXTURE_FORMAT_RGBA8);
    EXPECT_EQ(pLogo->GetWidth(), 4u);
    EXPECT_EQ(pLogo->GetHeight(), 2u);
    // Rows top first: red, red, red, blue; then green at alpha 128, (10, 20, 30), red, red.
    const std::vector<Rgba> logo = ReadTexels(pLogo);
    EXPECT_EQ(logo[0], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(logo[3], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(logo[4], (Rgba{0, 255, 0, 128}));
    EXPECT_EQ(logo[5], (Rgba{10, 20, 30, 255}));

    MVRTexture* pFlat = m_pManager->Aquire("flat.tga");
    ASSERT_NE(pFlat->m_pPointer, nullptr);
    EXPECT_EQ(pFlat->GetFormat(), MVR_TEXTURE_FORMAT_RGB8);
    EXPECT_EQ(pFlat->GetWidth(), 2u);
    const std::vector<Rgba> flat = ReadTexels(pFlat);
    ASSERT_EQ(flat.size(), 4u);
    for (const Rgba& t : flat) EXPECT_EQ(t.a, 255);
    // The two rows of the fixture in the order the TGA reader left them.
    EXPECT_EQ(flat[0], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(flat[3], (Rgba{255, 255, 255, 255}));
}

TEST_F(TextureManager, MissingFilesLogOnceAndGiveACachedWhiteTexel) {
    LogCapture capture;
    MVRTexture* pTexture = m_pManager->Aquire("textures/none.dds");
    EXPECT_EQ(m_pManager->Aquire("textures/none.dds"), pTexture);
    capture.Stop();
    EXPECT_EQ(capture.Count("Texture Not Found : textures/none.dds"), 1u);
    EXPECT_TRUE(pTexture->IsLoaded());
    EXPECT_EQ(pTexture->GetFormat(), MVR_TEXTURE_FORMAT_ARGB32);
    EXPECT_EQ(ReadTexels(pTexture), std::vector<Rgba>{(Rgba{255, 255, 255, 255})});
    EXPECT_EQ(m_pManager->CountOf("textures/none.dds"), 2);

    // An unreadable TGA takes the same road.
    Register("broken.tga", std::string("\x00\x00\x02", 3));
    LogCapture tga;
    MVRPlatformTexture* pPlatform = m_pManager->CreateInternalTexture("broken.tga");
    EXPECT_EQ(tga.Count("Texture Not Found : broken.tga"), 1u);
    ASSERT_NE(pPlatform, nullptr);
    EXPECT_EQ(pPlatform->m_Info.m_iWidth, 1);
    delete pPlatform;
}

// A run-length TGA can claim 128 pixels a packet byte: one wider than the
// device's largest texture is refused before its pixels are decoded (and
// allocated), and takes the missing texture's road.
TEST_F(TextureManager, TGAsLargerThanTheDeviceTakesAreNotDecoded) {
    const int iMax = m_pDevice->m_iMaxTextureSize;
    GLint iQueried = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &iQueried);
    ASSERT_EQ(iMax, iQueried);
    ASSERT_GT(iMax, 0);
    ASSERT_LT(iMax, 65535);
    // (iMax + 1) x 2 black pixels in runs of 128, 32 bits.
    const uint32_t uiWide = static_cast<uint32_t>(iMax) + 1;
    std::string tga(18, '\0');
    tga[2] = 10;
    tga[12] = static_cast<char>(uiWide & 0xFF);
    tga[13] = static_cast<char>(uiWide >> 8);
    tga[14] = 2;
    tga[16] = 32;
    for (uint32_t i = 0; i < (uiWide * 2 + 127) / 128; ++i) tga += std::string("\xFF\0\0\0\xFF", 5);
    Register("wide.tga", tga);
    LogCapture capture;
    MVRTexture* pTexture = m_pManager->Aquire("wide.tga");
    capture.Stop();
    EXPECT_TRUE(capture.Contains("LoadTGA: wide.tga is " + std::to_string(uiWide) +
                                 "x2, larger than the largest texture (" + std::to_string(iMax) + ")"));
    EXPECT_EQ(capture.Count("Texture Not Found : wide.tga"), 1u);
    EXPECT_EQ(pTexture->GetWidth(), 1u);
    // As wide as the device takes: loaded.
    tga[12] = static_cast<char>(iMax & 0xFF);
    tga[13] = static_cast<char>(iMax >> 8);
    Register("widest.tga", tga);
    EXPECT_EQ(m_pManager->Aquire("widest.tga")->GetWidth(), static_cast<uint32_t>(iMax));
}

TEST_F(TextureManager, DataThatIsNoContainerGivesNoPlatformTexture) {
    Register("junk.pvr", std::string(300, 'x'));
    LogCapture capture;
    MVRTexture* pTexture = m_pManager->Aquire("junk.dds");
    EXPECT_FALSE(capture.Contains("Texture Not Found"));
    EXPECT_EQ(pTexture->m_pPointer, nullptr);
    EXPECT_TRUE(pTexture->IsLoaded());
    EXPECT_EQ(m_pManager->Aquire("junk.dds"), pTexture);

    std::string bytes(300, 'x');
    EXPECT_EQ(m_pManager->CreateInternalTexture(reinterpret_cast<unsigned char*>(&bytes[0]), 300), nullptr);
}

TEST_F(TextureManager, ContainersInMemoryAndInPlainFilesAreLoaded) {
    std::string dds = ReadFixture("quad_rgba_mips.dds");
    std::unique_ptr<MVRPlatformTexture> pFromMemory(
        m_pManager->CreateInternalTexture(reinterpret_cast<unsigned char*>(&dds[0]), static_cast<int>(dds.size())));
    ASSERT_NE(pFromMemory, nullptr);
    EXPECT_EQ(pFromMemory->m_Info.m_iWidth, 4);

    // A platform file that is not a buffer is read whole into the manager's
    // buffer and closed.
    m_Files.m_Files["disk/quad.pvr"] = dds;
    MVRTexture* pTexture = m_pManager->Aquire("disk/quad.tex");
    ASSERT_NE(pTexture->m_pPointer, nullptr);
    EXPECT_EQ(m_Files.m_iClosed, 1);
    const std::vector<Rgba> texels = ReadTexels(pTexture);
    EXPECT_EQ(texels[15], (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(texels[0], (Rgba{0, 0, 255, 127}));
}

TEST_F(TextureManager, HandlesOwnTheirPlatformTextureOnlyWhenLoaded) {
    MVRTexture texture;
    EXPECT_FALSE(texture.IsLoaded());
    uint32_t words[2] = {0xFF00FF00u, 0xFFFF0000u};
    texture.Create(2, 1, 1, MVR_TEXTURE_FORMAT_ARGB32, words, false);
    EXPECT_TRUE(texture.IsLoaded());
    EXPECT_EQ(ReadTexels(&texture), (std::vector<Rgba>{{0, 255, 0, 255}, {255, 0, 0, 255}}));
    texture.Create("textures/absent.dds");   // the first texture is deleted (the leak checker sees it)
    EXPECT_EQ(texture.GetWidth(), 1u);

    MVRSamplerState sampler;
    MVRSamplerDescriptor point;
    point.m_MinFilter = point.m_MagFilter = MVR_FILTER_POINT;
    sampler.Create(point);
    texture.SetSamplerState(sampler);
    EXPECT_EQ(texture.m_pPointer->m_pSamplerState, sampler.m_pPointer);

    // A handle that is not loaded only points at its platform texture.
    MVRPlatformTexture* pShared = m_pManager->CreateInternalTexture("textures/absent.dds");
    {
        MVRTexture borrowing;
        borrowing.m_pPointer = pShared;
    }
    EXPECT_EQ(pShared->m_Info.m_iWidth, 1);   // still alive
    delete pShared;
}

// --- Height maps -------------------------------------------------------------

class TextureManagerFloat : public TextureManager, public ::testing::WithParamInterface<bool> {};

TEST_P(TextureManagerFloat, HeightmapParamsAndTexelsFollowTheDevice) {
    const bool bFloat = GetParam();
    UseFloatTextures(bFloat);
    float values[4] = {0.0f, 1.0f, 2.0f, 3.0f};
    MVRVector4 params(9, 9, 9, 9);
    std::unique_ptr<MVRTexture> pTexture(m_pManager->CreateHeightmapTexture(2, 2, values, params));
    ASSERT_NE(pTexture->m_pPointer, nullptr);
    EXPECT_TRUE(pTexture->IsLoaded());
    EXPECT_EQ(pTexture->GetWidth(), 2u);
    EXPECT_EQ(pTexture->GetHeight(), 2u);

    const float fHigh = bFloat ? 3.0f : 3.0f + 1.53787e-05f;
    EXPECT_FLOAT_EQ(params.x, 0.0f);
    EXPECT_FLOAT_EQ(params.y, fHigh);
    EXPECT_FLOAT_EQ(params.z, fHigh);
    EXPECT_FLOAT_EQ(params.w, 0.0f);
    MVRVector4 only(9, 9, 9, 9);
    m_pManager->CalculatePackedFloatParams(2, 2, values, only);
    EXPECT_EQ(only.y, params.y);

    if (bFloat) {
        EXPECT_EQ(pTexture->GetFormat(), MVR_TEXTURE_FORMAT_R32F);
        EXPECT_EQ(ReadFloatTexels(pTexture.get()), (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
    } else {
        EXPECT_EQ(pTexture->GetFormat(), MVR_TEXTURE_FORMAT_ARGB32);
        int words[4] = {};
        m_pManager->EncodeFloatsIntoRGBA(2, 2, values, words, params);
        EXPECT_EQ(words[0], 0);   // the lowest value packs to 0
        const std::vector<Rgba> texels = ReadTexels(pTexture.get());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(texels[i], FromARGB(static_cast<uint32_t>(words[i]))) << i;
            // Alpha holds the most significant byte, then red, green, blue.
            const double decoded = params.x + params.y * (texels[i].a / 255.0 + texels[i].r / 65025.0 +
                                                          texels[i].g / 16581375.0 + texels[i].b / 4228250625.0);
            EXPECT_NEAR(decoded, values[i], 1e-6) << i;
        }
    }

    // Refilled at the texture's own size, with fresh params.
    float next[4] = {-1.0f, 4.0f, 0.5f, 1.5f};
    EXPECT_TRUE(m_pManager->UpdateHeightmapTexture(pTexture.get(), next, params));
    EXPECT_FLOAT_EQ(params.x, -1.0f);
    EXPECT_FLOAT_EQ(params.z, bFloat ? 4.0f : 4.0f + 1.53787e-05f);
    if (bFloat) {
        EXPECT_EQ(ReadFloatTexels(pTexture.get()), (std::vector<float>{-1.0f, 4.0f, 0.5f, 1.5f}));
    } else {
        int words[4] = {};
        m_pManager->EncodeFloatsIntoRGBA(2, 2, next, words, params);
        const std::vector<Rgba> texels = ReadTexels(pTexture.get());
        for (int i = 0; i < 4; ++i) EXPECT_EQ(texels[i], FromARGB(static_cast<uint32_t>(words[i]))) << i;
        EXPECT_EQ(words[0], 0);
    }
}

TEST_P(TextureManagerFloat, PackedFloatParamsAreThePlainWalksBits) {
    // (low, high - low, high, 0) with high = max (high, v + bias) from
    // -FLT_MAX and low = min (low, v) from FLT_MAX in order, bit for bit.
    const bool bFloat = GetParam();
    UseFloatTextures(bFloat);
    const float fBias = bFloat ? 0.0f : 1.53787e-05f;
    const float fNaN = std::numeric_limits<float>::quiet_NaN(), fInf = std::numeric_limits<float>::infinity();
    std::vector<std::vector<float>> tables = {
        {0.0f, -0.0f, 1.0f, 2.0f},
        {3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, -0.0f, 0.0f},
        {fNaN, -1.0f, fNaN, 0.5f, -0.0f, 7.0f, 0.0f, -7.0f, fNaN, 1e-30f, -1e-30f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f,
         32.0f, 64.0f},
        {FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN, 0x1p-149f, -0x1p-149f, 0x1p64f, -0x1p64f},
        {fInf, -fInf, 1.0f, fNaN},
        {fNaN, fNaN, fNaN, fNaN},
        {-0.0f, -0.0f, -0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    // The first zero in a later vector lane than a zero of the other sign.
    std::vector<float> zeros(32, 1.0f);
    zeros[1] = -0.0f;
    zeros[16] = 0.0f;
    tables.push_back(zeros);
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    for (const std::vector<float>& table : tables) {
        std::vector<float> values = table;
        float fHigh = -FLT_MAX, fLow = FLT_MAX;
        for (float v : values) {
            fHigh = std::max(fHigh, v + fBias);
            fLow = std::min(fLow, v);
        }
        const float want[4] = {fLow, fHigh - fLow, fHigh, 0.0f};
        MVRVector4 params(9, 9, 9, 9);
        m_pManager->CalculatePackedFloatParams(static_cast<unsigned>(values.size()) / 2u, 2u, values.data(), params);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(bits(params.v[c]), bits(want[c])) << "component " << c << " of " << values.size() << " values";
    }
}

TEST_P(TextureManagerFloat, HeightOffsetsNeedFloatTextures) {
    const bool bFloat = GetParam();
    UseFloatTextures(bFloat);
    float offsets[2 * 3 * 2] = {0.5f, -0.5f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    if (!bFloat) {
        try {
            m_pManager->CreateHeightmapOffsetsTexture(3, 2, offsets);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), kOffsetsError);
        }
        MVRTexture texture;
        texture.Create(3, 2, 1, MVR_TEXTURE_FORMAT_RG32F, nullptr, false);
        EXPECT_THROW(m_pManager->UpdateHeightmapOffsetTexture(&texture, offsets), std::logic_error);
        return;
    }
    std::unique_ptr<MVRTexture> pTexture(m_pManager->CreateHeightmapOffsetsTexture(3, 2, offsets));
    ASSERT_NE(pTexture->m_pPointer, nullptr);
    EXPECT_TRUE(pTexture->IsLoaded());
    EXPECT_EQ(pTexture->GetFormat(), MVR_TEXTURE_FORMAT_RG32F);
    EXPECT_EQ(pTexture->GetWidth(), 3u);
    EXPECT_EQ(pTexture->GetHeight(), 2u);
    EXPECT_EQ(pTexture->GetInfo()->m_iMipCount, 1);
    // Two floats per texel, both kept.
    EXPECT_EQ(ReadFloatChannels(pTexture.get(), 2), std::vector<float>(offsets, offsets + 12));
    float next[12] = {-1, -2, -3, -4, -5, -6, 0.25f, 0.75f, 8, 9, 10, 11};
    EXPECT_TRUE(m_pManager->UpdateHeightmapOffsetTexture(pTexture.get(), next));
    EXPECT_EQ(ReadFloatChannels(pTexture.get(), 2), std::vector<float>(next, next + 12));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(FloatTextures, TextureManagerFloat, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& testInfo) {
                             return testInfo.param ? std::string("WithFloatTextures")
                                                   : std::string("WithoutFloatTextures");
                         });

TEST_F(TextureManager, PackingWritesFourBase255DigitsOfTheNormalisedValue) {
    struct Case { float value; uint32_t word; };
    const Case cases[] = {
        {0.0f, 0x00000000u},
        {0.5f, 0x7F7F7F7Fu},    // 127.5 at every step: 127 in each byte
        {0.25f, 0x3FBF3FBFu},   // 63.75, then 191.25, 63.75, 191.25
        {1.0f, 0x00000000u},    // a normalised 1.0 wraps to 0 (what the bias avoids)
    };
    for (const Case& c : cases) {
        float value = c.value;
        int word = 0;
        m_pManager->EncodeFloatsIntoRGBA(1, 1, &value, &word, MVRVector4(0.0f, 1.0f, 1.0f, 0.0f));
        EXPECT_EQ(static_cast<uint32_t>(word), c.word) << c.value;
    }

    // Every packed value reads back to well below one unit of the lowest
    // byte's weight above it; the digits never lose a unit to rounding (1 of
    // the range 0..3 once came back 1/255 of the range too low).
    const MVRVector4 params(0.0f, 3.0f + 1.53787e-05f, 3.0f + 1.53787e-05f, 0.0f);
    for (int i = 0; i < 3000; ++i) {
        float value = static_cast<float>(i) * 0.001f;
        int word = 0;
        m_pManager->EncodeFloatsIntoRGBA(1, 1, &value, &word, params);
        const uint32_t w = static_cast<uint32_t>(word);
        const double decoded = (w >> 24) / 255.0 + ((w >> 16) & 0xFF) / 65025.0 + ((w >> 8) & 0xFF) / 16581375.0 +
                               (w & 0xFF) / 4228250625.0;
        const double normalised = static_cast<double>(value) / params.y;
        ASSERT_NEAR(decoded, normalised, 1.0 / 4228250625.0) << value;
        ASSERT_LE(decoded, normalised) << value;
    }

    // A range of 0 writes zeros only.
    float values[3] = {2.0f, 2.0f, 2.0f};
    int words[3] = {-1, -1, -1};
    m_pManager->EncodeFloatsIntoRGBA(3, 1, values, words, MVRVector4(2.0f, 0.0f, 2.0f, 0.0f));
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 0);
    EXPECT_EQ(words[2], 0);
}

TEST_F(TextureManager, PackedHeightmapsGrowTheScratchBeyondItsFirstSize) {
    UseFloatTextures(false);
    // 48 x 32 values: more than the 1024 words the scratch starts with.
    std::vector<float> values(48 * 32);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 97) * 0.25f;
    MVRVector4 params;
    std::unique_ptr<MVRTexture> pTexture(m_pManager->CreateHeightmapTexture(48, 32, values.data(), params));
    std::vector<int> words(values.size());
    m_pManager->EncodeFloatsIntoRGBA(48, 32, values.data(), words.data(), params);
    const std::vector<Rgba> texels = ReadTexels(pTexture.get());
    ASSERT_EQ(texels.size(), words.size());
    for (size_t i = 0; i < words.size(); ++i)
        ASSERT_EQ(texels[i], FromARGB(static_cast<uint32_t>(words[i]))) << i;
}

// --- Gradients ---------------------------------------------------------------

namespace {

MVRGradientStop Stop(float r, float g, float b, float a, float offset) {
    MVRGradientStop s;
    s.m_vColor = MVRVector4(r, g, b, a);
    s.m_fOffset = offset;
    return s;
}

// The texel of a gradient word (red in the low byte) after the format-3 upload.
Rgba GradientTexel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return FromARGB(static_cast<uint32_t>(r) | g << 8 | b << 16 | static_cast<uint32_t>(a) << 24);
}

}  // namespace

TEST_F(TextureManager, GradientsBlendBetweenStopsWithRedInTheLowByte) {
    const std::vector<MVRGradientStop> redToBlue = {Stop(1, 0, 0, 1, 0.0f), Stop(0, 0, 1, 1, 1.0f)};
    std::unique_ptr<MVRTexture> pTexture(m_pManager->CreateGradientTexture(256, false, redToBlue));
    EXPECT_TRUE(pTexture->IsLoaded());
    EXPECT_EQ(pTexture->GetWidth(), 256u);
    EXPECT_EQ(pTexture->GetHeight(), 1u);
    EXPECT_EQ(pTexture->GetFormat(), MVR_TEXTURE_FORMAT_ARGB32);
    const std::vector<Rgba> texels = ReadTexels(pTexture.get());
    // Texel 0 is the word 0xFF0000FF, texel 255 the word 0xFFFF0000: the
    // texture's blue channel carries the stops' red.
    EXPECT_EQ(texels[0], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(texels[255], (Rgba{255, 0, 0, 255}));
    const float t = 100.0f / 255.0f;
    EXPECT_EQ(texels[100], GradientTexel(static_cast<uint8_t>((1.0f - t) * 255.0f), 0,
                                         static_cast<uint8_t>(t * 255.0f), 255));

    std::unique_ptr<MVRTexture> pVertical(m_pManager->CreateGradientTexture(64, true, redToBlue));
    EXPECT_EQ(pVertical->GetWidth(), 1u);
    EXPECT_EQ(pVertical->GetHeight(), 64u);
    const std::vector<Rgba> column = ReadTexels(pVertical.get());
    EXPECT_EQ(column[0], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(column[63], (Rgba{255, 0, 0, 255}));

    // Stops given from the high offset down walk downwards.
    std::unique_ptr<MVRTexture> pReversed(
        m_pManager->CreateGradientTexture(256, false, {Stop(0, 0, 1, 1, 1.0f), Stop(1, 0, 0, 1, 0.0f)}));
    const std::vector<Rgba> reversed = ReadTexels(pReversed.get());
    EXPECT_EQ(reversed[0], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(reversed[255], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(reversed[128].a, 255);
}

TEST_F(TextureManager, GradientStopsFromOutsideNeverBreakTheTexels) {
    const Rgba kRed = GradientTexel(255, 0, 0, 255), kGreen = GradientTexel(0, 255, 0, 255),
               kBlue = GradientTexel(0, 0, 255, 255), kWhite = GradientTexel(255, 255, 255, 255),
               kNone = Rgba{0, 0, 0, 0};
    auto texels = [this](unsigned size, const std::vector<MVRGradientStop>& stops) {
        return ReadTexels(std::unique_ptr<MVRTexture>(m_pManager->CreateGradientTexture(size, false, stops)).get());
    };

    // Offsets outside [0, 1] (and NaN) are clamped: the same texture as 0 and 1.
    const std::vector<Rgba> inside = texels(16, {Stop(1, 0, 0, 1, 0.0f), Stop(0, 0, 1, 1, 1.0f)});
    EXPECT_EQ(texels(16, {Stop(1, 0, 0, 1, -3.0f), Stop(0, 0, 1, 1, 7.5f)}), inside);
    EXPECT_EQ(texels(16, {Stop(1, 0, 0, 1, std::nanf("")), Stop(0, 0, 1, 1, 1.0f)}), inside);

    // Two stops at one offset make a hard step, without a division by zero.
    const std::vector<Rgba> step =
        texels(256, {Stop(1, 0, 0, 1, 0.0f), Stop(0, 1, 0, 1, 0.5f), Stop(0, 0, 1, 1, 0.5f), Stop(1, 1, 1, 1, 1.0f)});
    EXPECT_EQ(step[0], kRed);
    EXPECT_GT(step[126].g, 250);
    EXPECT_EQ(step[127], kBlue);
    EXPECT_EQ(step[255], kWhite);
    const std::vector<Rgba> end = texels(8, {Stop(1, 0, 0, 1, 0.0f), Stop(0, 1, 0, 1, 1.0f), Stop(0, 0, 1, 1, 1.0f)});
    EXPECT_EQ(end[7], kBlue);
    EXPECT_EQ(texels(1, {Stop(1, 0, 0, 1, 0.0f), Stop(0, 1, 0, 1, 1.0f)}), std::vector<Rgba>{kGreen});

    // Fewer than two stops, or stops that cover part of the range, leave
    // the other texels 0.
    EXPECT_EQ(texels(32, {}), std::vector<Rgba>(32, kNone));
    EXPECT_EQ(texels(32, {Stop(1, 1, 1, 1, 0.5f)}), std::vector<Rgba>(32, kNone));
    const std::vector<Rgba> part = texels(11, {Stop(1, 0, 0, 1, 0.2f), Stop(1, 0, 0, 1, 0.8f)});
    EXPECT_EQ(part[0], kNone);
    EXPECT_EQ(part[1], kNone);
    EXPECT_EQ(part[2], kRed);
    EXPECT_EQ(part[8], kRed);
    EXPECT_EQ(part[10], kNone);

    // Colour components are packed as the immediate drawing packs them: one
    // beyond the range of an int saturates (all its bits below the sign),
    // instead of an undefined conversion.
    EXPECT_EQ(texels(1, {Stop(1e30f, 0, 0, 1, 0.0f), Stop(1e30f, 0, 0, 1, 1.0f)}), std::vector<Rgba>{kWhite});
    EXPECT_EQ(texels(1, {Stop(0, 0, 0, 1, 0.0f), Stop(0, 0, 0, std::nanf(""), 1.0f)}),
              std::vector<Rgba>{kNone});

    // A gradient of no texels writes none.
    std::unique_ptr<MVRTexture> pEmpty(
        m_pManager->CreateGradientTexture(0, false, {Stop(1, 0, 0, 1, 0.0f), Stop(0, 0, 1, 1, 1.0f)}));
    EXPECT_EQ(pEmpty->GetWidth(), 0u);
    EXPECT_EQ(pEmpty->GetHeight(), 1u);
}

TEST_F(TextureManager, ArrayTexturesAreNotBuilt) {
    std::vector<MVRTextureLayer> layers(2);
    EXPECT_EQ(m_pManager->CreateArrayTexture(layers, 4, 4, false), nullptr);
}

// --- Queued loads --------------------------------------------------------------

TEST_F(TextureManager, UpdateLoadsTheOldestRequestIntoItsTexture) {
    Register("textures/quad.pvr", ReadFixture("quad_rgba_mips.dds"));
    MVRTexture first, second;
    first.Create("textures/absent.dds");   // loaded: its texture is replaced and deleted
    g_TextureLoadRequests.push_back(MVRTextureLoadRequest{"textures/quad.dds", &first});
    g_TextureLoadRequests.push_back(MVRTextureLoadRequest{"textures/none.dds", &second});
    const unsigned uiLength = m_pManager->GetQueueLength();

    m_pManager->Update();
    EXPECT_EQ(g_TextureLoadRequests.size(), 1u);
    EXPECT_TRUE(first.IsLoaded());
    EXPECT_EQ(first.GetWidth(), 4u);
    EXPECT_FALSE(second.IsLoaded());
    EXPECT_EQ(m_pManager->GetQueueLength(), uiLength);
    // The lock is free again.
    ASSERT_TRUE(g_TextureSection.m_pPointer->TryBegin());
    g_TextureSection.m_pPointer->End();

    LogCapture capture;
    m_pManager->Update();
    EXPECT_TRUE(capture.Contains("Texture Not Found : textures/none.dds"));
    EXPECT_TRUE(g_TextureLoadRequests.empty());
    EXPECT_TRUE(second.IsLoaded());
    EXPECT_EQ(second.GetWidth(), 1u);
    m_pManager->Update();   // nothing queued: nothing happens

    // A job run on its own counts one request less.
    MVRTexture third;
    g_uiTextureQueueLength = 1;
    {
        MVRTextureLoadJob job(MVRTextureLoadRequest{"textures/quad.dds", &third});
        job.Run();
    }
    EXPECT_EQ(third.GetHeight(), 4u);
    EXPECT_EQ(m_pManager->GetQueueLength(), 0u);
    g_uiTextureQueueLength = 0;
}
