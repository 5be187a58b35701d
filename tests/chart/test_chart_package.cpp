// The chart package the build made: every effect variant the toolkit loads,
// the chart's macro file and the three template sprites, as the library
// reads them.
#include <gtest/gtest.h>

#include <string>

#include "foundation/MVRFileSystem.h"
#include "graphics/MVRShaderMacro.h"
#include "graphics/MVRShaderUtils.h"
#include "graphics/MVRTextureInfo.h"
#include "graphics/MVRTextureLoader.h"
#include "support/Packages.h"

namespace {

// The loader's parse of a texture file, without a backend.
class ParsingLoader : public MVRTextureLoader {
public:
    // The hooks can stay empty because the test needs only what Initialize parses: the size from
    // GetInfo and the bytes from GetPixels.
    void BeginTexture(const MVRTextureInfo&) override {}
    void ProcessMipPixels(int, int, int, int, unsigned char*) override {}
    void EndTexture() override {}
    MVRPlatformTexture* GetPlatformTexture() override { return nullptr; }
};

// A file that can't be opened and an empty one both give an empty string, so callers check for
// emptiness before using the data.
std::string ReadAll(const char* pName) {
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pName, "rb");
    if (pStream == nullptr) return "";
    std::string strData(pStream->GetSize(), '\0');
    if (!strData.empty()) pStream->Read(&strData[0], 1, static_cast<unsigned>(strData.size()));
    fclose(pStream);
    return strData;
}

class ChartPackage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mvrtest::MountBuiltPackages()); }
    void TearDown() override { MVRFileSystem::ShutdownFileSystem(); }
};

TEST_F(ChartPackage, HoldsEveryVariantTheMacroFileAndTheSprites) {
    // The flag words combine bits that the macro file names further down: 0x18000000 is CLIPPED
    // with INSTANCED, 0x30000000 is INSTANCED with PLX_ANTIALIASED, and 0x50000000 is INSTANCED
    // with SELECTIONPASS.
    const struct {
        const char* pEffect;
        uint32_t uiFlags;
    } variants[] = {
        {"plx_points.fx", 0},          {"plx_points.fx", 0x8000000},    {"plx_points.fx", 0x10000000},
        {"plx_points.fx", 0x18000000}, {"plx_points.fx", 0x40000000},   {"plx_points.fx", 0x50000000},
        {"plx_lines.fx", 0},           {"plx_lines.fx", 0x20000000},    {"plx_lines.fx", 0x10000000},
        {"plx_lines.fx", 0x30000000},  {"plx_pixel_points.fx", 0},      {"plx_pixel_points.fx", 0x8000000},
        {"plx_selection.fx", 0},       {"plx_models.fx", 0x60000},      {"plx_models.fx", 0x70001},
        {"plx_models.fx", 0x10001},    {"plx_models.fx", 0x10030001},   {"plx_models.fx", 0x40040000},
        {"plx_models.fx", 0x50030001},
    };
    for (const auto& v : variants) {
        std::string strName;
        // Flags of 0 get no suffix and no dot; other values get a dot followed by the formulated
        // flags.
        const std::string strSuffix = v.uiFlags ? std::string(".") + MVRShaderUtils::FormulateSuffix(v.uiFlags) : "";
        MVRShaderUtils::FormulateShaderEffectName(strName, v.pEffect, strSuffix.c_str(), MVR_RENDERER_TYPE_GLES2);
        MVRPreCompiledShader shader;
        EXPECT_TRUE(MVRShaderUtils::LoadPrecompiledShaderEffect(shader, strName.c_str())) << strName;
    }
    // Spelling one path out in full pins the naming itself, which the loop takes from the library:
    // flags 0x8000000 appear as eight hex digits with a leading zero.
    EXPECT_FALSE(ReadAll("cache/shaders/plx_points.fx.08000000.gles2.shader").empty());

    // The macro file names the flag bits.
    MVRShaderMacroResolver resolver;
    ASSERT_TRUE(resolver.Load("Plexaro3D.smr"));
    // These are the single bits 27 to 30. They have to agree with the flag words in the table
    // above, or a shader would be looked up under the wrong variant.
    EXPECT_EQ(resolver.ResolveFlag("CLIPPED"), 0x08000000u);
    EXPECT_EQ(resolver.ResolveFlag("INSTANCED"), 0x10000000u);
    EXPECT_EQ(resolver.ResolveFlag("PLX_ANTIALIASED"), 0x20000000u);
    EXPECT_EQ(resolver.ResolveFlag("SELECTIONPASS"), 0x40000000u);

    // The sprites, under the names the texture manager looks up: 64 x 64,
    // white, the shape in alpha.
    for (const char* pName : {"textures/circlesprite.pvr", "textures/squaresprite.pvr", "textures/trianglesprite.pvr"}) {
        // Declared before the loader and so destroyed after it, which keeps the bytes alive for as
        // long as the loader may point into them.
        std::string strData = ReadAll(pName);
        ASSERT_FALSE(strData.empty()) << pName;
        ParsingLoader loader;
        ASSERT_TRUE(loader.Initialize(reinterpret_cast<unsigned char*>(&strData[0]), static_cast<int>(strData.size())))
            << pName;
        EXPECT_EQ(loader.GetInfo().m_iWidth, 64) << pName;
        EXPECT_EQ(loader.GetInfo().m_iHeight, 64) << pName;
        // Row 32, column 32 is byte (32 * 64 + 32) * 4 = 8320, a point inside all three shapes, so
        // it must be white and opaque.
        const unsigned char* pCentre = loader.GetPixels() + (32 * 64 + 32) * 4;
        EXPECT_EQ(pCentre[0], 255) << pName;
        EXPECT_EQ(pCentre[3], 255) << pName;
        // Column 0 of the last stored row, byte 16128, tells the shapes apart: the square fills
        // this corner, while the circle and the triangle leave it transparent.
        const unsigned char* pTopCorner = loader.GetPixels() + (63 * 64 + 0) * 4;
        EXPECT_EQ(pTopCorner[3], std::string(pName) == "textures/squaresprite.pvr" ? 255 : 0) << pName;
    }
}

}  // namespace
