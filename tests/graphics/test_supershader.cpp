// The engine's base effect "supershader.fx", as the build cooked it into
// MVRAssets.android.pkg, drawn through the real driver: colour byte order,
// matrix convention, depth remap and viewport flip, material, textures,
// lights, and the depth and selection outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GLES2TestSupport.h"
#include "engine/MVRLightingManager.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRLightTypes.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRShaderUtils.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRVertexDeclaration.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"
#include "support/LogCapture.h"
#include "support/Packages.h"

using namespace mvrtest;

namespace {

const float kNear = 1.0f, kFar = 10.0f;

// Engine depth of a point at distance z in front of the camera.
float EngineDepth(float z) { return kFar / (kFar - kNear) * (1.0f - kNear / z); }

}  // namespace

class SuperShader : public GLES2DeviceTest {
protected:
    void SetUp() override {
        GLES2DeviceTest::SetUp();
        ASSERT_TRUE(MountBuiltPackages());
        MVRShaderUtils::InitShaderUtils();
        new MVRLightingManager();
        new MVREffectManager();
        m_pDevice->CreateStates();
        m_pDevice->SetRasterizerState(m_pDevice->m_RasterizerStates[2]);   // no culling
        // The camera at the origin looking along +z, 90 degrees vertically.
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top().SetPerspectiveProjection(
            kNear, kFar, 3.14159265f / 2.0f, static_cast<float>(kWidth) / kHeight);
        g.m_MatrixStacks[MVR_MATRIX_MODE_VIEW].Top() = MVRMatrix4::Identity;
        g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = MVRMatrix4::Identity;
        glClearDepthf(1.0f);
        ClearTo(0.0f, 0.0f, 0.25f, 1.0f);
    }

    void TearDown() override {
        m_pDevice->m_pActiveEffect = nullptr;
        m_pDevice->DestroyStates();
        delete MVREffectManager::ms_Singleton;
        delete MVRLightingManager::ms_Singleton;
        MVRFileSystem::ShutdownFileSystem();
        GLES2DeviceTest::TearDown();
    }

    // Draws vertices laid out as the effect manager's declaration for the
    // flags says, with the cached variant of those flags.
    void Draw(uint32_t uiFlags, const std::vector<float>& words, eMVRRenderMode mode = MVR_RENDER_MODE_TRIANGLE_STRIP) {
        MVRVertexDeclaration* pLayout = MVREffectManager::ms_Singleton->GetDeclaration(uiFlags & 0x2F0000);
        MVRShaderEffect* pEffect = MVREffectManager::ms_Singleton->Aquire("supershader.fx")->AquireShaderEffect(uiFlags);
        ASSERT_FALSE(pEffect->IsEmpty()) << std::hex << uiFlags;
        std::unique_ptr<MVRGLES2VertexBuffer> vb(static_cast<MVRGLES2VertexBuffer*>(Factory()->CreateVertexBuffer(
            pLayout->m_pPlatformDeclaration, static_cast<int>(pLayout->m_uiVertexStride))));
        const size_t bytes = words.size() * sizeof(float);
        const int count = static_cast<int>(bytes / pLayout->m_uiVertexStride);
        ASSERT_EQ(bytes % pLayout->m_uiVertexStride, 0u);
        vb->Reserve(count);
        vb->m_uiVertexCount = static_cast<uint32_t>(count);
        vb->CreateOnVRAM(const_cast<float*>(words.data()), static_cast<int>(bytes));
        pEffect->Activate();
        m_pDevice->RefreshCommonShaderConstants();
        vb->Render(mode);
    }

    // A square facing the camera at distance z: position, then normal (0, 0, -1).
    static std::vector<float> LitSquare(float z, float half) {
        std::vector<float> w;
        for (float y : {-half, half})
            for (float x : {-half, half}) w.insert(w.end(), {x, y, z, 0.0f, 0.0f, -1.0f});
        return w;
    }

    static float Colour(uint32_t word) {
        float f;
        std::memcpy(&f, &word, 4);
        return f;
    }
};

TEST_F(SuperShader, RedVertexColourTriangleThroughEveryConvention) {
    // The top-left quadrant of the target: GL's lower edge is 24 pixels up.
    m_pDevice->SetViewport(MVRViewPort{0, 0, kWidth / 2, kHeight / 2, 0.0f, 1.0f});
    // The depth buffer at 0.5: only depth remapped from 0..1 to GL's -1..1
    // keeps the near triangle in front of it.
    glClearDepthf(0.5f);
    m_pDevice->Clear(MVR_CLEAR_DEPTH);
    glClearDepthf(1.0f);
    m_pDevice->SetDepthStencilState(m_pDevice->m_DepthStencilStates[0]);

    // The world moves the triangle right: it covers the right half of the view only.
    MVRMatrix4 world = MVRMatrix4::Identity;
    world.m[3][0] = 0.5f;
    MVRGlobalShaderConstants::ms_Singleton->m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = world;
    const float z = 1.25f;
    ASSERT_LT(EngineDepth(z), 0.5f);
    const float red = Colour(0xFFFF0000u);   // 0xAARRGGBB, stored little-endian
    const std::vector<float> tri = {-0.4f, -5.0f, z, red, 20.0f, -5.0f, z, red, -0.4f, 5.0f, z, red};
    Draw(0x20000, tri, MVR_RENDER_MODE_TRIANGLE_LIST);

    // Viewport pixel (24, 12) from the top-left is GL pixel (24, 36).
    EXPECT_EQ(PixelAt(24, 36), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(28, 44), (Rgba{255, 0, 0, 255}));
    const Rgba clear{0, 0, 64, 255};
    EXPECT_EQ(PixelAt(6, 36), clear);    // left half of the view
    EXPECT_EQ(PixelAt(24, 12), clear);   // below the viewport
    EXPECT_EQ(PixelAt(48, 36), clear);   // right of the viewport
    EXPECT_EQ(PixelAt(0, 0), clear);

    // Far away (depth beyond 0.5) the same triangle stays hidden.
    ClearTo(0.0f, 0.0f, 0.25f, 1.0f);
    glClearDepthf(0.5f);
    m_pDevice->Clear(MVR_CLEAR_DEPTH);
    glClearDepthf(1.0f);
    const float zFar = 8.0f;
    Draw(0x20000, {-0.4f * 6.4f, -40.0f, zFar, red, 160.0f, -40.0f, zFar, red, -0.4f * 6.4f, 40.0f, zFar, red},
         MVR_RENDER_MODE_TRIANGLE_LIST);
    EXPECT_EQ(PixelAt(24, 36), clear);
}

TEST_F(SuperShader, MaterialDiffuseColourTintsTheBuiltInVariants) {
    m_pDevice->SetViewport(MVRViewPort{0, 0, kWidth, kHeight, 0.0f, 1.0f});
    MVRMaterial material{MVRVector4(0.0f, 1.0f, 0.5f, 1.0f), MVRVector4(0.4f, 0.4f, 0.4f, 1.0f), MVRVector2(64.0f, 0.5f)};
    MVRGlobalShaderConstants::ms_Singleton->SetMaterial(material);
    Draw(0, {-5, -5, 2, 5, -5, 2, -5, 5, 2, 5, 5, 2});
    EXPECT_EQ(PixelAt(32, 24), (Rgba{0, 255, 128, 255}));

    // Vertex colour times material: (0xFF8040C0 as R, G, B, A) x (0, 1, 0.5, 1).
    const float c = Colour(0xC0FF8040u);
    Draw(0x20000, {-5, -5, 2, c, 5, -5, 2, c, -5, 5, 2, c, 5, 5, 2, c});
    EXPECT_EQ(PixelAt(32, 24), (Rgba{0, 128, 32, 192}));
}

TEST_F(SuperShader, TexturedQuadShowsItsTexture) {
    m_pDevice->SetViewport(MVRViewPort{0, 0, kWidth, kHeight, 0.0f, 1.0f});
    // 2 x 2 texels, format 3 words: blue, red (bottom row), green, white (top row).
    uint32_t texels[4] = {0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFFFFu};
    MVRTexture texture;
    texture.Create(2, 2, 1, MVR_TEXTURE_FORMAT_ARGB32, texels, false);
    // Point sampling through the texture's sampler state, which the
    // activation applies when it binds the texture.
    MVRSamplerDescriptor point;
    point.m_MinFilter = point.m_MagFilter = MVR_FILTER_POINT;
    MVRSamplerState sampler(point);
    texture.SetSamplerState(sampler);
    MVRShaderConstant diffuse("DiffuseTexture", 80);
    diffuse.SetTexture(&texture);

    // A quad over the whole view: position, texture coordinate.
    Draw(0x40000, {-5, -5, 2, 0, 0, 5, -5, 2, 1, 0, -5, 5, 2, 0, 1, 5, 5, 2, 1, 1});
    EXPECT_EQ(PixelAt(8, 6), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(56, 6), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(8, 42), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(56, 42), (Rgba{255, 255, 255, 255}));
    const GLuint name = static_cast<MVRGLES2Texture*>(texture.m_pPointer)->m_uiTextureName;
    GLint bound = 0, filter = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(name));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);

    // With vertex colours as well (0x60000): the texture times the colour.
    const float half = Colour(0xFF808080u);
    Draw(0x60000, {-5, -5, 2, 0, 0, half, 5, -5, 2, 1, 0, half, -5, 5, 2, 0, 1, half, 5, 5, 2, 1, 1, half});
    EXPECT_TRUE(Near(PixelAt(56, 42), Rgba{128, 128, 128, 255}));
    EXPECT_TRUE(Near(PixelAt(8, 6), Rgba{0, 0, 128, 255}));
    diffuse.SetTexture(nullptr);
}

TEST_F(SuperShader, LitByTheLightsOfTheKey) {
    m_pDevice->SetViewport(MVRViewPort{0, 0, kWidth, kHeight, 0.0f, 1.0f});
    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    MVRShaderConstant ambient("AmbientLightColor", 80);
    ambient.Set(MVRVector4(0.1f, 0.1f, 0.1f, 1.0f));
    const std::vector<float> square = LitSquare(2.0f, 5.0f);
    const uint32_t kAmbient = 0x1000000;   // USE_AMBIENT: the ambient light (0.1) counts

    // A directional light travelling away from the camera onto the square.
    g.SetLight(0, MVRDirectionalLight{MVRVector4(0.0f, 0.0f, 1.0f, 0.0f), MVRColor4(0.5f, 0.25f, 0.0f, 1.0f)});
    Draw(kAmbient | 0x10001, square);
    EXPECT_TRUE(Near(PixelAt(32, 24), Rgba{153, 89, 26, 255}));
    // From behind it adds nothing to the ambient light.
    g.SetLight(0, MVRDirectionalLight{MVRVector4(0.0f, 0.0f, -1.0f, 0.0f), MVRColor4(0.5f, 0.25f, 0.0f, 1.0f)});
    Draw(kAmbient | 0x10001, square);
    EXPECT_TRUE(Near(PixelAt(32, 24), Rgba{26, 26, 26, 255}));
    // Without a normal the same light bits light nothing.
    const float white = Colour(0xFFFFFFFFu);
    Draw(0x20001, {-5, -5, 2, white, 5, -5, 2, white, -5, 5, 2, white, 5, 5, 2, white});
    EXPECT_EQ(PixelAt(32, 24), (Rgba{255, 255, 255, 255}));

    // A point light 1 unit in front of the square, radius 2: half its colour
    // reaches the centre.
    g.SetLight(0, MVRPointLight{MVRVector4(0.0f, 0.0f, 1.0f, 0.0f), MVRColor4(0.8f, 0.0f, 0.4f, 1.0f), 2.0f, 0.5f});
    Draw(kAmbient | 0x10003, square);
    EXPECT_TRUE(Near(PixelAt(32, 24), Rgba{128, 26, 77, 255}));

    // A spot light there, pointing at the square with a 90 degree cone: full
    // colour on its axis, nothing outside the cone.
    const float c = std::cos(3.14159265f / 4.0f);
    g.SetLight(0, MVRSpotLight{MVRVector4(0.0f, 0.0f, 1.0f, 0.0f), MVRColor4(0.0f, 0.6f, 0.0f, 1.0f),
                               MVRVector4(0.0f, 0.0f, 1.0f, 0.0f), MVRVector4(1.0f, c, 1.0f / (c - 1.0f), 0.0f)});
    Draw(kAmbient | 0x10002, square);
    EXPECT_TRUE(Near(PixelAt(32, 24), Rgba{26, 178, 26, 255}));
    EXPECT_TRUE(Near(PixelAt(2, 2), Rgba{26, 26, 26, 255}));

    // Slots 1-3 (key 0xE4: directional, spot and point), slot 0 empty.
    g.SetLight(1, MVRDirectionalLight{MVRVector4(0.0f, 0.0f, 1.0f, 0.0f), MVRColor4(0.2f, 0.0f, 0.0f, 1.0f)});
    g.SetLight(2, MVRSpotLight{MVRVector4(0.0f, 0.0f, 1.0f, 0.0f), MVRColor4(0.0f, 0.2f, 0.0f, 1.0f),
                               MVRVector4(0.0f, 0.0f, 1.0f, 0.0f), MVRVector4(1.0f, c, 1.0f / (c - 1.0f), 0.0f)});
    g.SetLight(3, MVRPointLight{MVRVector4(0.0f, 0.0f, 1.0f, 0.0f), MVRColor4(0.0f, 0.0f, 0.4f, 1.0f), 2.0f, 0.5f});
    Draw(kAmbient | 0x100E4, square);
    EXPECT_TRUE(Near(PixelAt(32, 24), Rgba{77, 77, 77, 255}));
}

// The ambient light counts only with its bit (USE_AMBIENT, 0x1000000): the
// same lit square with and without it, lit from the front and from behind.
TEST_F(SuperShader, AmbientLightFollowsItsBit) {
    m_pDevice->SetViewport(MVRViewPort{0, 0, kWidth, kHeight, 0.0f, 1.0f});
    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    MVRShaderConstant ambient("AmbientLightColor", 80);
    ambient.Set(MVRVector4(0.2f, 0.3f, 0.4f, 1.0f));
    const std::vector<float> square = LitSquare(2.0f, 5.0f);
    const struct {
        float direction;   // z of the light's way: +1 onto the square, -1 from behind
        uint32_t flags;
        Rgba expected;
    } cases[] = {
        {1.0f, 0x1010001, Rgba{179, 153, 102, 255}},   // (0.5, 0.3, 0) + (0.2, 0.3, 0.4)
        {1.0f, 0x10001, Rgba{128, 77, 0, 255}},        // the light alone
        {-1.0f, 0x1010001, Rgba{51, 77, 102, 255}},    // the ambient light alone
        {-1.0f, 0x10001, Rgba{0, 0, 0, 255}},          // nothing
    };
    for (const auto& c : cases) {
        g.SetLight(0, MVRDirectionalLight{MVRVector4(0.0f, 0.0f, c.direction, 0.0f), MVRColor4(0.5f, 0.3f, 0.0f, 1.0f)});
        ClearTo(0.0f, 0.0f, 0.25f, 1.0f);
        Draw(c.flags, square);
        EXPECT_TRUE(Near(PixelAt(32, 24), c.expected)) << std::hex << c.flags << " light z " << c.direction;
    }
}

TEST_F(SuperShader, SelectionAndDepthOutputs) {
    m_pDevice->SetViewport(MVRViewPort{0, 0, kWidth, kHeight, 0.0f, 1.0f});
    MVRShaderConstant selection("SelectionIndex", 16);
    selection.Set(MVRVector4(0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 0x78 / 255.0f));
    Draw(0x40000000, {-5, -5, 2, 5, -5, 2, -5, 5, 2, 5, 5, 2});
    EXPECT_EQ(PixelAt(32, 24), (Rgba{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(PixelAt(0, 47), (Rgba{0x12, 0x34, 0x56, 0x78}));

    // The depth pass of the same square, through its normal layout.
    const float z = 1.6f;
    Draw(0x20010000, LitSquare(z, 5.0f));
    const Rgba p = PixelAt(32, 24);
    const double depth = p.r / 255.0 + p.g / 65025.0 + p.b / 16581375.0 + p.a / 4228250625.0;
    EXPECT_NEAR(depth, EngineDepth(z), 2.0 / 255.0) << p;
}

TEST_F(SuperShader, EveryVariantOfTheManifestIsCookedAndLinks) {
    std::ifstream manifest(std::string(MVR_SOURCE_DIR) + "/assets/shaders/manifest.txt");
    ASSERT_TRUE(manifest);
    std::vector<uint32_t> variants;
    for (std::string line; std::getline(manifest, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string effect, macros, flags;
        if (!(words >> effect >> macros) || effect != "supershader.fx") continue;
        while (words >> flags) variants.push_back(static_cast<uint32_t>(std::stoul(flags, nullptr, 0)));
    }
    ASSERT_GE(variants.size(), 4u);
    for (uint32_t built : {0u, 0x20000u, 0x40000u, 0x60000u})
        EXPECT_NE(std::find(variants.begin(), variants.end(), built), variants.end()) << std::hex << built;
    LogCapture capture;
    for (uint32_t flags : variants) {
        MVRShaderEffect effect("supershader.fx", flags);
        EXPECT_FALSE(effect.IsEmpty()) << std::hex << flags;
    }
    EXPECT_FALSE(capture.Contains("Missing shader"));
}
