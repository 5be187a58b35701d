// Uncompressed DDS textures with mips that are not square, from ImageMagick,
// drawn under the mipmapped filter the loader sets: every level has its real
// size max(1, w >> i) x max(1, h >> i), so the texture is complete and draws
// its colour at every level (an incomplete texture samples black).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GLES2TestSupport.h"
#include "graphics/MVRTextureLoader.h"
#include "graphics/gles2/MVRGLES2Texture.h"
#include "support/LogCapture.h"

using namespace mvrtest;

namespace {

std::vector<unsigned char> ReadFixture(const std::string& strName) {
    std::ifstream file(std::string(MVR_TEST_DATA_DIR) + "/textures/" + strName, std::ios::binary);
    EXPECT_TRUE(file.good()) << strName;
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void PutWord(std::vector<unsigned char>& rFile, size_t uiOffset, uint32_t uiValue) {
    for (int i = 0; i < 4; ++i) rFile[uiOffset + i] = static_cast<unsigned char>(uiValue >> (8 * i));
}

// A full-viewport quad sampling the texture with a level-of-detail bias.
constexpr const char* kTexturedVS =
    "#version 100\n"
    "attribute vec4 vPosition;\n"
    "varying vec2 uv;\n"
    "void main() { uv = vPosition.xy * 0.5 + 0.5; gl_Position = vec4(vPosition.xy, 0.0, 1.0); }\n";
constexpr const char* kTexturedFS =
    "#version 100\n"
    "precision mediump float;\n"
    "uniform sampler2D tex;\n"
    "uniform float bias;\n"
    "varying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(tex, uv, bias); }\n";

GLuint Compile(GLenum type, const char* pSource) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &pSource, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok);
    return shader;
}

class TextureMips : public GLES2DeviceTest {
protected:
    void SetUp() override {
        GLES2DeviceTest::SetUp();
        const GLuint vs = Compile(GL_VERTEX_SHADER, kTexturedVS), fs = Compile(GL_FRAGMENT_SHADER, kTexturedFS);
        m_Program = glCreateProgram();
        glAttachShader(m_Program, vs);
        glAttachShader(m_Program, fs);
        glBindAttribLocation(m_Program, 0, "vPosition");
        glLinkProgram(m_Program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(m_Program, GL_LINK_STATUS, &ok);
        ASSERT_TRUE(ok);
    }
    void TearDown() override {
        glDeleteProgram(m_Program);
        GLES2DeviceTest::TearDown();
    }

    // The texture the backend's loader builds from the container, or null.
    std::unique_ptr<MVRPlatformTexture> Load(std::vector<unsigned char>& rFile) {
        MVRTextureLoader* pLoader = Factory()->GetTextureLoader();
        if (!pLoader->Initialize(rFile.data(), static_cast<int>(rFile.size()))) return nullptr;
        pLoader->ProcessTexture();
        return std::unique_ptr<MVRPlatformTexture>(pLoader->GetPlatformTexture());
    }

    // Draws the texture over a viewport of its own size with the bias given
    // (level ~ bias) and reads the middle pixel.
    Rgba Draw(const MVRPlatformTexture& rTexture, float fBias) {
        const int w = rTexture.m_Info.m_iWidth, h = rTexture.m_Info.m_iHeight;
        glViewport(0, 0, w, h);
        glDisable(GL_BLEND);
        glDisable(GL_DITHER);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(m_Program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, static_cast<const MVRGLES2Texture&>(rTexture).m_uiTextureName);
        glUniform1i(glGetUniformLocation(m_Program, "tex"), 0);
        glUniform1f(glGetUniformLocation(m_Program, "bias"), fBias);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glEnableVertexAttribArray(0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        return PixelAt(w / 2, h / 2);
    }

    GLuint m_Program = 0;
};

// ImageMagick stores the pixels blue, green, red[, alpha]; the loader hands
// them on in that order, so the drawn colour has red and blue exchanged.
const Rgba kDrawnRGB{50, 100, 200, 255};
const Rgba kDrawnRGBA{50, 100, 200, 204};

TEST_F(TextureMips, ImageMagickFilesWithMipsDrawAtEveryLevel) {
    const struct {
        const char* file;
        int width, height, levels, bytesPerPixel;
        Rgba drawn;
    } cases[] = {
        {"solid_rgb_8x4_mips.dds", 8, 4, 4, 3, kDrawnRGB},
        {"solid_rgb_8x2_mips.dds", 8, 2, 4, 3, kDrawnRGB},
        {"solid_rgb_64x16_mips.dds", 64, 16, 7, 3, kDrawnRGB},
        {"solid_rgba_8x4_mips.dds", 8, 4, 4, 4, kDrawnRGBA},
        {"solid_rgba_8x2_mips.dds", 8, 2, 4, 4, kDrawnRGBA},
        {"solid_rgba_64x16_mips.dds", 64, 16, 7, 4, kDrawnRGBA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<unsigned char> file = ReadFixture(c.file);
        MVRTextureLoader* pLoader = Factory()->GetTextureLoader();
        ASSERT_TRUE(pLoader->Initialize(file.data(), static_cast<int>(file.size())));
        ASSERT_EQ(pLoader->GetInfo().m_iMipCount, c.levels);
        int iFace = 0;
        for (int i = 0; i < c.levels; ++i) {
            const int wi = std::max(1, c.width >> i), hi = std::max(1, c.height >> i);
            EXPECT_EQ(pLoader->GetMipLevel(i).m_iSize, wi * hi * c.bytesPerPixel) << "level " << i;
            EXPECT_EQ(pLoader->GetMipLevel(i).m_iPitch, wi * c.bytesPerPixel) << "level " << i;
            iFace += wi * hi * c.bytesPerPixel;
        }
        EXPECT_EQ(pLoader->GetFaceSize(), iFace);
        EXPECT_EQ(static_cast<size_t>(iFace) + 128, file.size());  // the file holds exactly the levels

        LogCapture log;
        std::unique_ptr<MVRPlatformTexture> pTexture = Load(file);
        ASSERT_NE(pTexture, nullptr);
        EXPECT_FALSE(log.Contains("not uploaded"));
        for (int i = 0; i <= c.levels; ++i) EXPECT_EQ(Draw(*pTexture, static_cast<float>(i)), c.drawn) << "bias " << i;
        EXPECT_EQ(Draw(*pTexture, 20.0f), c.drawn);  // the smallest level
    }
}

// ImageMagick writes no mips for a 5 x 3 image: its levels 2 x 1 and 1 x 1
// are added here (9 bytes), 54 pixel bytes in all.
TEST_F(TextureMips, AFiveByThreeFileWithThreeLevelsLoads) {
    std::vector<unsigned char> file = ReadFixture("solid_rgb_5x3.dds");
    ASSERT_EQ(file.size(), 128u + 45u);
    PutWord(file, 28, 3);
    PutWord(file, 8, 0x0002100F);  // caps, pixel format, size and mip count present
    for (int i = 0; i < 3; ++i) file.insert(file.end(), {50, 100, 200});  // blue, green, red
    ASSERT_EQ(file.size(), 128u + 54u);
    std::vector<unsigned char> shortFile(file.begin(), file.end() - 1);

    std::unique_ptr<MVRPlatformTexture> pTexture = Load(file);
    ASSERT_NE(pTexture, nullptr);
    EXPECT_EQ(pTexture->m_Info.m_iMipCount, 3);
    for (float fBias : {0.0f, 1.0f, 2.0f, 20.0f}) EXPECT_EQ(Draw(*pTexture, fBias), kDrawnRGB) << fBias;

    // One byte short of the last level: refused, logged, nothing built.
    LogCapture log;
    EXPECT_EQ(Load(shortFile), nullptr);
    EXPECT_TRUE(log.Contains("MVRTextureLoader: DDS data holds 53 pixel bytes, one face needs 54"));
}

// A 64 x 16 ETC1 texture in a PVR container, every block one colour: its
// seven levels of 512, 128, 32, 16, 8, 8 and 8 bytes draw at every level.
TEST_F(TextureMips, AnETC1FileThatIsNotSquareDrawsAtEveryLevel) {
    std::vector<unsigned char> file(52, 0);
    PutWord(file, 0, 0x03525650);
    PutWord(file, 8, 6);  // ETC1
    PutWord(file, 24, 16);
    PutWord(file, 28, 64);
    PutWord(file, 44, 7);
    // Individual mode, both base colours (0xC, 0x6, 0x3) -> (204, 102, 51),
    // table 0, every pixel index 0: modifier +2.
    const unsigned char block[8] = {0xCC, 0x66, 0x33, 0x00, 0, 0, 0, 0};
    const int iBlocks = (512 + 128 + 32 + 16 + 8 + 8 + 8) / 8;
    for (int i = 0; i < iBlocks; ++i) file.insert(file.end(), block, block + 8);
    std::unique_ptr<MVRPlatformTexture> pTexture = Load(file);
    ASSERT_NE(pTexture, nullptr);
    EXPECT_EQ(pTexture->m_Info.m_iMipCount, 7);
    for (int i = 0; i <= 7; ++i) EXPECT_EQ(Draw(*pTexture, static_cast<float>(i)), (Rgba{206, 104, 53, 255})) << i;
}

}  // namespace
