// The forward-lighting, depth and sky-box passes by pixels: the forward pass
// clears depth (never colour) unless the pipeline has a depth pass; the depth
// pass's target, published as "DepthTexture", holds nearer geometry as
// smaller depths; the sky box shows the face of the cube map the camera
// looks at, draws nothing without a sky, and gives the far clip back.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "PassTestSupport.h"
#include "engine/MVRLightingManager.h"
#include "engine/MVRRenderPass.h"
#include "graphics/MVRTexture.h"
#include "graphics/gles2/MVRGLES2StateCache.h"
#include "graphics/gles2/MVRGLES2Texture.h"

namespace {

using passtest::QuadEntity;
using mvrtest::Rgba;

class Pipeline : public MVRRenderingPipeline {
public:
    void SetWorld(MVRSceneWorldInterface*) override {}
};

class RenderPasses : public passtest::PassTest {
protected:
    QuadEntity* Quad(float x0, float y0, float x1, float y1, float z, const MVRVector4& color) {
        m_Quads.emplace_back(new QuadEntity(x0, y0, x1, y1, z, color, 0));
        m_World.AddEntity(m_Quads.back().get());
        return m_Quads.back().get();
    }
    void Frame() {
        std::vector<MVRSceneEntity*> none;
        m_World.Update(0.033f);
        m_Pipeline.Update(0.033f);
        m_Pipeline.SubmitPasses(none);
    }
    void TearDown() override {
        m_World.ClearEntities();
        m_Quads.clear();
        PassTest::TearDown();
    }
    std::vector<std::unique_ptr<QuadEntity>> m_Quads;
    Pipeline m_Pipeline;
};

TEST_F(RenderPasses, TheForwardPassClearsDepthButNeverColour) {
    MVRLightingManager::ms_Singleton->AddDirectionalLight(MVRVector3(0, 0, -1), MVRColor4(1, 1, 1, 1));
    QuadEntity* pQuad = Quad(-8, -8, 8, 8, -10, MVRVector4(0, 0, 1, 1));
    MVRForwardLightingPass* pForward = new MVRForwardLightingPass(&m_Pipeline, &m_World);
    m_Pipeline.AddRenderPass(MVR_RENDER_PASS_FORWARD_LIGHTING, pForward);
    for (bool bDepthPass : {false, true}) {
        SCOPED_TRACE(bDepthPass);
        if (bDepthPass) {
            // Only its presence counts: disabled, it draws nothing itself.
            MVRDepthPass* pDepth = new MVRDepthPass(&m_Pipeline, &m_World);
            pDepth->m_bEnabled = false;
            m_Pipeline.AddRenderPass(MVR_RENDER_PASS_DEPTH, pDepth);
        }
        // Red colour, and a depth buffer at 0 that hides everything unless
        // it is cleared again (to 1).
        glClearDepthf(0.0f);
        ClearTo(MVRColor4(1, 0, 0, 1));
        glClearDepthf(1.0f);
        Frame();
        EXPECT_EQ(PixelFromTop(2, 2), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(PixelFromTop(32, 24), bDepthPass ? (Rgba{255, 0, 0, 255}) : (Rgba{0, 0, 255, 255}));
        EXPECT_EQ(pQuad->m_Passes.size(), 1u);
        pQuad->m_Passes.clear();
    }
}

// Depth of the bound framebuffer's depth target, sampled by a GL program.
const char* kDepthFS =
    "#version 100\n"
    "precision highp float;\n"
    "uniform sampler2D depth;\n"
    "uniform vec2 size;\n"
    "void main() { gl_FragColor = vec4(texture2D(depth, gl_FragCoord.xy / size).rrr, 1.0); }\n";
const char* kFullScreenVS =
    "#version 100\n"
    "attribute vec4 vPosition;\n"
    "void main() { gl_Position = vec4(vPosition.xy, 0.0, 1.0); }\n";

TEST_F(RenderPasses, TheDepthPassDrawsIntoItsOwnTargetAndPublishesItWithNearerGeometryDarker) {
    Quad(-32, -24, 0, 24, -20, MVRVector4(1, 1, 1, 1));     // near: z 20
    Quad(0, -24, 32, 24, -2000, MVRVector4(1, 1, 1, 1));    // far: z 2000
    MVRDepthPass* pDepth = new MVRDepthPass(&m_Pipeline, &m_World);
    m_Pipeline.AddRenderPass(MVR_RENDER_PASS_DEPTH, pDepth);
    // Making the target leaves no GL error and the screen's framebuffer bound.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint iBound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &iBound);
    EXPECT_EQ(iBound, 0);
    MVRShaderConstant& published = MVRGlobalShaderConstants::ms_Singleton->m_Constants[MVR_GSC_DEPTH_TEXTURE];
    ASSERT_EQ(published.m_pEntry->m_pTexture, pDepth->m_pDepthTarget.get());
    EXPECT_EQ(pDepth->m_pDepthTarget->GetWidth(), static_cast<unsigned>(m_iWidth));
    const auto* pTarget = static_cast<const MVRGLES2DepthStencilTarget*>(published.m_pEntry->m_pTexture->m_pPointer);
    ASSERT_NE(pTarget->m_uiFramebuffer, 0u);
    glBindFramebuffer(GL_FRAMEBUFFER, pTarget->m_uiFramebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // The screen keeps what it had (grey), not the pass's FLT_MAX clear, and
    // the device's clear colour is given back.
    const MVRColor4 grey(0.5f, 0.5f, 0.5f, 1.0f);
    ClearTo(grey);
    m_pDevice->m_ClearColor = grey;
    std::vector<MVRSceneEntity*> none;
    m_pDevice->BeginScene();
    pDepth->SubmitRendering(none);
    m_pDevice->EndScene();
    EXPECT_EQ(m_Quads[0]->m_RawPasses, (std::vector<eMVRRenderPassType>{MVR_RENDER_PASS_DEPTH}));
    EXPECT_EQ(m_pDevice->m_ClearColor.r, 0.5f);
    EXPECT_EQ(m_pDevice->m_ClearColor.a, 1.0f);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &iBound);
    EXPECT_EQ(iBound, 0) << "the primary target is bound again";
    EXPECT_EQ(PixelFromTop(2, 2), (Rgba{128, 128, 128, 255}));
    EXPECT_EQ(PixelFromTop(m_iWidth / 4, m_iHeight / 2), (Rgba{128, 128, 128, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The published texture drawn on the screen.
    std::unique_ptr<MVRGLES2Effect> effect = mvrtest::MakeEffect(kFullScreenVS, kDepthFS);
    glUseProgram(effect->m_uiProgram);
    glActiveTexture(GL_TEXTURE0);
    // The name every effect binds for a texture constant is the depth texture.
    EXPECT_EQ(pTarget->m_uiTextureName, pTarget->m_uiDepthTexture);
    glBindTexture(GL_TEXTURE_2D, pTarget->m_uiTextureName);
    glUniform1i(glGetUniformLocation(effect->m_uiProgram, "depth"), 0);
    glUniform2f(glGetUniformLocation(effect->m_uiProgram, "size"), static_cast<float>(m_iWidth),
                static_cast<float>(m_iHeight));
    const float afQuad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, afQuad);
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisableVertexAttribArray(0);
    MVRGLES2StateCache::Invalidate();

    int iNearX = 0, iFarX = 0, iY = 0;
    ScreenOf(-16, 0, -20, iNearX, iY);
    ScreenOf(16, 0, -2000, iFarX, iY);
    const Rgba near = PixelFromTop(iNearX, iY), far = PixelFromTop(iFarX, iY);
    EXPECT_LT(near.r, 20) << near;
    EXPECT_GT(far.r, 100) << far;
    EXPECT_LT(far.r, 200) << far;   // the far quad, not the cleared 1

    // A pass that goes takes its target out of "DepthTexture".
    {
        Pipeline other;
        other.AddRenderPass(MVR_RENDER_PASS_DEPTH, new MVRDepthPass(&other, &m_World));
        EXPECT_NE(published.m_pEntry->m_pTexture, pDepth->m_pDepthTarget.get());
    }
    EXPECT_EQ(published.m_pEntry->m_pTexture, nullptr);
}

// ---------------------------------------------------------------------------
// Sky box

// A DDS cube map of 2 x 2 texels a face, each face in one colour (bytes
// red, green, blue, alpha), faces in the order +X, -X, +Y, -Y, +Z, -Z.
std::vector<unsigned char> SixColourCube(const Rgba (&faces)[6]) {
    std::vector<unsigned char> b(128, 0);
    auto word = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    word(0, 0x20534444u);
    word(4, 124);
    word(12, 2);
    word(16, 2);
    word(28, 1);
    word(76, 32);
    word(80, 0x41);
    word(88, 32);
    word(92, 0xFF);
    word(96, 0xFF00);
    word(100, 0xFF0000);
    word(104, 0xFF000000u);
    for (const Rgba& c : faces)
        for (int i = 0; i < 4; ++i) b.insert(b.end(), {c.r, c.g, c.b, c.a});
    return b;
}

TEST_F(RenderPasses, TheSkyBoxShowsTheFaceTheCameraLooksAt) {
    const Rgba faces[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                           {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};
    std::vector<unsigned char> cube = SixColourCube(faces);
    MVRFileSystem::RegisterBufferFileStream("textures/sky/six.pvr", cube.data(), static_cast<unsigned>(cube.size()));
    MVRSceneWorld world;   // the default camera: at the origin looking down -Z
    world.m_SkyTextureName = "textures/sky/six.dds";
    world.OnRTU();
    ASSERT_NE(world.GetSkyTexture(), nullptr);
    world.GetMainCamera()->SetAspectRatio(static_cast<float>(m_iWidth) / static_cast<float>(m_iHeight));

    MVRSkyBoxPass* pSky = new MVRSkyBoxPass(&m_Pipeline, &world);
    m_Pipeline.AddRenderPass(MVR_RENDER_PASS_SKYBOX, pSky);
    ASSERT_FALSE(pSky->m_pEffect->IsEmpty());
    EXPECT_EQ(pSky->m_pBoxMesh->GetIndexCount(), 36u);
    EXPECT_NEAR(pSky->m_SunDirection.x, -0.7071068f, 1e-6f);
    EXPECT_EQ(pSky->m_SunShininessStrength.x, 256.0f);

    // The default rasterizer state culls back faces: the box is seen from
    // inside.
    m_pDevice->SetRasterizerState(m_pDevice->m_RasterizerStates[0]);
    // The light travels towards -Z: the sun is behind the camera and adds
    // nothing at the centre.
    world.m_MainLightDirection = MVRVector3(0, 0, -1);
    ClearTo(MVRColor4(0.5f, 0.5f, 0.5f, 1));
    m_pDevice->BeginScene();
    std::vector<MVRSceneEntity*> none;
    pSky->SubmitRendering(none);
    m_pDevice->EndScene();
    EXPECT_TRUE(mvrtest::Near(PixelFromTop(m_iWidth / 2, m_iHeight / 2), faces[5], 2));
    EXPECT_TRUE(pSky->m_SunDirection == MVRVector3(0, 0, -1));
    // The far clip is back; the matrices keep the box's until the camera is
    // activated again.
    EXPECT_EQ(world.GetMainCamera()->GetFarClip(), 4000.0f);
    MVRCamera farther(*world.GetMainCamera());
    farther.SetFarClip(3000.0f);
    farther.ComputeMatrices();
    EXPECT_EQ(std::memcmp(world.GetMainCamera()->GetProjectionMatrix().d, farther.GetProjectionMatrix().d, 64), 0);

    // Light travelling towards +Z comes from the sun straight ahead, which
    // brightens the centre (orange: red most of all).
    world.m_MainLightDirection = MVRVector3(0, 0, 1);
    m_pDevice->BeginScene();
    pSky->SubmitRendering(none);
    m_pDevice->EndScene();
    const Rgba sun = PixelFromTop(m_iWidth / 2, m_iHeight / 2);
    EXPECT_EQ(sun.r, 255) << sun;

    // Looking up (pitch), the camera sees the +Y face.
    world.GetMainCamera()->Init(MVRVector3(0, 0, 0), 0.0f, 1.5707963f, 0.0f);
    world.GetMainCamera()->SetAspectRatio(static_cast<float>(m_iWidth) / static_cast<float>(m_iHeight));
    world.m_MainLightDirection = MVRVector3(0, 0, -1);
    m_pDevice->BeginScene();
    pSky->SubmitRendering(none);
    m_pDevice->EndScene();
    const Rgba up = PixelFromTop(m_iWidth / 2, m_iHeight / 2);
    EXPECT_TRUE(mvrtest::Near(up, faces[2], 2) || mvrtest::Near(up, faces[3], 2)) << up;
}

TEST_F(RenderPasses, WithoutASkyTheSkyBoxDrawsNothing) {
    MVRSceneWorld world;   // OnRTU never ran: no sky texture
    MVRSkyBoxPass* pSky = new MVRSkyBoxPass(&m_Pipeline, &world);
    m_Pipeline.AddRenderPass(MVR_RENDER_PASS_SKYBOX, pSky);
    Pipeline other;
    MVRSkyBoxPass* pNoWorld = new MVRSkyBoxPass(&other, nullptr);
    other.AddRenderPass(MVR_RENDER_PASS_SKYBOX, pNoWorld);
    ClearTo(MVRColor4(0.5f, 0.5f, 0.5f, 1));
    std::vector<MVRSceneEntity*> none;
    m_Pipeline.SubmitPasses(none);
    other.SubmitPasses(none);
    EXPECT_EQ(PixelFromTop(m_iWidth / 2, m_iHeight / 2), (Rgba{128, 128, 128, 255}));
    EXPECT_EQ(m_pDevice->m_ClearColor.r, 0.5f);
}

TEST_F(RenderPasses, TheDefaultSkyIsInTheEnginePackage) {
    MVRSceneWorld world;
    world.OnRTU();
    ASSERT_NE(world.GetSkyTexture(), nullptr);
    const MVRTexture& sky = *world.GetSkyTexture();
    EXPECT_EQ(sky.GetInfo()->m_iFaceCount, 6);
    EXPECT_EQ(sky.GetWidth(), 64u);
    // Drawn: blue above the horizon, earth below.
    MVRSkyBoxPass* pSky = new MVRSkyBoxPass(&m_Pipeline, &world);
    m_Pipeline.AddRenderPass(MVR_RENDER_PASS_SKYBOX, pSky);
    world.GetMainCamera()->SetFovAngle(2.0f);
    world.m_MainLightDirection = MVRVector3(0, 0, -1);
    std::vector<MVRSceneEntity*> none;
    m_pDevice->BeginScene();
    pSky->SubmitRendering(none);
    m_pDevice->EndScene();
    const Rgba top = PixelFromTop(m_iWidth / 2, 1), bottom = PixelFromTop(m_iWidth / 2, m_iHeight - 2);
    EXPECT_GT(top.b, top.r) << top;
    EXPECT_GT(bottom.r, bottom.b) << bottom;
}

}  // namespace
