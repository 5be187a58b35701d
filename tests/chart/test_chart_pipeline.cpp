// The chart rendering pipeline inside the engine: its passes per device and
// flags, the frame's preparation (screen size, aspect ratio, clear colour),
// the frame without a world, the overlay mark, and the pipeline's life with
// the callbacks' start and shut-down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ChartDrawTestSupport.h"
#include "ChartEngineTestSupport.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRTexture.h"

using charttest::QuadsEntity;
using mvrtest::PixelAt;
using mvrtest::Rgba;

namespace {

MVRVector4 ScreenSize() {
    MVRVector4 v;
    std::memcpy(&v, MVRGlobalShaderConstants::ms_Singleton->m_Constants[MVR_GSC_SCREEN_SIZE].GetRawData(), sizeof v);
    return v;
}

class ChartPipeline : public charttest::ChartEngineTest {
protected:
    ChartPipeline() : ChartEngineTest(320, 240) {}
    PLXRenderingPipeline* Pipeline() const {
        return static_cast<PLXRenderingPipeline*>(PLXCallbacks::GetCallBacks()->GetRenderingPipeline());
    }
};

TEST_F(ChartPipeline, PassesOnMesaAndOnAnEs2Device) {
    PLXCallbacks* pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    PLXRenderingPipeline* pPipeline = Pipeline();
    ASSERT_NE(pPipeline, nullptr);
    EXPECT_FALSE(pPipeline->m_bSwapBuffers);
    ASSERT_EQ(pPipeline->m_Passes.size(), 3u);
    EXPECT_EQ(pPipeline->m_Passes[0]->GetType(), MVR_RENDER_PASS_SELECTION);
    EXPECT_EQ(pPipeline->m_Passes[1]->GetType(), MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(pPipeline->m_Passes[2]->GetType(), MVR_RENDER_PASS_GUI);
    EXPECT_FALSE(pPipeline->m_Passes[0]->m_bEnabled);
    EXPECT_EQ(pPipeline->GetSelectionPass(), pPipeline->m_Passes[0]);
    EXPECT_EQ(pPipeline->GetDepthPass(), nullptr);
    EXPECT_EQ(pPipeline->GetSkyBoxPass(), nullptr);
    EXPECT_NE(MVRSelectionManager::ms_Singleton, nullptr);
    EXPECT_FALSE(PLXImmediateDraw::GetIsEnabledSelectionPass());
    PLXImmediateDraw::SetIsEnabledSelectionPass(true);
    EXPECT_TRUE(pPipeline->m_Passes[0]->m_bEnabled);
    EXPECT_TRUE(PLXImmediateDraw::GetIsEnabledSelectionPass());
    Stop();
    EXPECT_EQ(MVRSelectionManager::ms_Singleton, nullptr);   // went with the pipeline
    EXPECT_EQ(PLXImmediateDraw::GetSelectionPass(), nullptr);
    EXPECT_FALSE(PLXImmediateDraw::GetIsEnabledSelectionPass());
    PLXImmediateDraw::SetIsEnabledSelectionPass(true);   // no engine: nothing

    pCallbacks = Start(mvrtest::OverrideFor(mvrtest::Caps::ES2));
    ASSERT_NE(pCallbacks, nullptr);
    pPipeline = Pipeline();
    ASSERT_EQ(pPipeline->m_Passes.size(), 4u);
    EXPECT_EQ(pPipeline->m_Passes[0]->GetType(), MVR_RENDER_PASS_DEPTH);
    EXPECT_EQ(pPipeline->GetDepthPass(), pPipeline->m_Passes[0]);
    EXPECT_EQ(pPipeline->m_Passes[1]->GetType(), MVR_RENDER_PASS_SELECTION);
    MakeWorld(pCallbacks);
    EXPECT_EQ(pPipeline->GetDepthPass()->m_pWorld, m_pWorld);
    EXPECT_EQ(Step(), "");
}

// Every frame starts from the clear colour, also where a depth pass runs
// first (an ES 2 device without derivatives): the pass draws into its own
// depth target. Starting leaves no GL error behind on either device.
class ChartPipelineDevices : public ChartPipeline, public ::testing::WithParamInterface<mvrtest::Caps> {};

TEST_P(ChartPipelineDevices, FramesKeepTheClearColourAndStartingLeavesNoGLError) {
    while (glGetError() != GL_NO_ERROR) {
    }
    PLXCallbacks* pCallbacks = Start(mvrtest::OverrideFor(GetParam()));
    ASSERT_NE(pCallbacks, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(Pipeline()->GetDepthPass() != nullptr, GetParam() == mvrtest::Caps::ES2);
    MakeWorld(pCallbacks);
    Pipeline()->SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    QuadsEntity quads(3, {{100.0f, 100.0f, 140.0f, 140.0f}});
    m_pWorld->AddEntity(&quads);
    const Rgba kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};
    for (bool bPicking : {false, true, false}) {
        SCOPED_TRACE(bPicking);
        PLXImmediateDraw::SetIsEnabledSelectionPass(bPicking);
        ASSERT_EQ(Step(), "");
        EXPECT_EQ(PixelAt(5, 5), kBlue);
        EXPECT_EQ(PixelAt(319, 239), kBlue);
        EXPECT_EQ(PixelAt(120, 120), kGreen);
        GLint iBound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &iBound);
        EXPECT_EQ(iBound, 0);
    }
    EXPECT_EQ(PLXImmediateDraw::GetSelectionID(120, 239 - 120), (3LL << 32) | 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    m_pWorld->RemoveEntity(&quads);
}

INSTANTIATE_TEST_SUITE_P(Devices, ChartPipelineDevices, ::testing::Values(mvrtest::Caps::ES3, mvrtest::Caps::ES2),
                         mvrtest::CapsParamName);

TEST_F(ChartPipeline, WithoutTheSelectionBitThereIsNoSelectionPassOrManager) {
    ASSERT_NE(Start(), nullptr);
    delete MVRSelectionManager::ms_Singleton;   // the engine pipeline's
    {
        PLXRenderingPipeline pipeline(nullptr, PLX_PIPELINE_SKYBOX_PASS);
        EXPECT_EQ(pipeline.GetSelectionPass(), nullptr);
        EXPECT_EQ(pipeline.FindPassByType(MVR_RENDER_PASS_SELECTION), nullptr);
        EXPECT_EQ(MVRSelectionManager::ms_Singleton, nullptr);
        ASSERT_EQ(pipeline.m_Passes.size(), 3u);   // sky box, forward, GUI
        EXPECT_EQ(pipeline.m_Passes[0]->GetType(), MVR_RENDER_PASS_SKYBOX);
        pipeline.Resize(100, 100);   // nothing to resize
        EXPECT_EQ(pipeline.GetCamera(), nullptr);
    }
}

TEST_F(ChartPipeline, ScreenSizeAspectAndClearColour) {
    PLXCallbacks* pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    MakeWorld(pCallbacks);
    PLXRenderingPipeline* pPipeline = Pipeline();
    EXPECT_EQ(pPipeline->GetCamera(), m_pWorld->GetMainCamera());

    pPipeline->SetClearColor(1, 0, 0, 1);
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(PixelAt(5, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(319, 239), (Rgba{255, 0, 0, 255}));
    const MVRVector4 full = ScreenSize();
    EXPECT_EQ(full.x, 320.0f);
    EXPECT_EQ(full.y, 240.0f);
    EXPECT_FLOAT_EQ(m_pWorld->GetMainCamera()->m_fAspectRatio, 320.0f / 240.0f);

    // The override viewport: its size, whatever the target's.
    MVRViewPort viewport;
    viewport.TopLeftX = 0;
    viewport.TopLeftY = 0;
    viewport.Width = 160;
    viewport.Height = 160;
    viewport.MinDepth = 0.0f;
    viewport.MaxDepth = 1.0f;
    pPipeline->SetOverrideViewport(viewport, true);
    EXPECT_EQ(Step(), "");
    MVRVector4 v = ScreenSize();
    EXPECT_EQ(v.x, 160.0f);
    EXPECT_EQ(v.y, 160.0f);
    EXPECT_FLOAT_EQ(m_pWorld->GetMainCamera()->m_fAspectRatio, 1.0f);
    EXPECT_EQ(pPipeline->GetForwardLightingPass()->m_ViewPort.Width, 160.0f);

    viewport.Width = 320;
    viewport.Height = 240;
    pPipeline->SetOverrideViewport(viewport, true);
    EXPECT_EQ(Step(), "");
    v = ScreenSize();
    EXPECT_EQ(v.x, 320.0f);
    EXPECT_EQ(v.y, 240.0f);
    EXPECT_FLOAT_EQ(v.z, 1.0f / 320.0f);
    EXPECT_FLOAT_EQ(v.w, 1.0f / 240.0f);
    EXPECT_FLOAT_EQ(m_pWorld->GetMainCamera()->m_fAspectRatio, 4.0f / 3.0f);
    pPipeline->SetOverrideViewport(viewport, false);

    // Without a primary target: 1 x 1.
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRPrimaryTarget* pTarget = pDevice->GetPrimaryTarget();
    pDevice->SetPrimaryTarget(nullptr);
    pPipeline->OnBeginScene();
    pPipeline->OnEndScene();
    pDevice->SetPrimaryTarget(pTarget);
    v = ScreenSize();
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 1.0f);
    EXPECT_EQ(m_pWorld->GetMainCamera()->m_fAspectRatio, 1.0f);

    // A null world leaves the aspect ratio alone.
    pCallbacks->SetActiveWorld(nullptr);
    EXPECT_EQ(pPipeline->GetCamera(), nullptr);
    m_pWorld->GetMainCamera()->m_fAspectRatio = 0.5f;
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(m_pWorld->GetMainCamera()->m_fAspectRatio, 0.5f);
}

TEST_F(ChartPipeline, AFrameWithoutAWorldIsStillClearedAndAWorldSetEarlyIsKept) {
    PLXCallbacks* pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    Pipeline()->SetClearColor(0, 0, 1, 1);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(PixelAt(100, 100), (Rgba{0, 0, 255, 255}));
    pCallbacks->OnResize(0, 0);   // refused, logged (the callbacks test reads the line)
    Stop();

    // A world made active before OnInitEngine reaches the passes.
    PLXCallbacks early;
    PLXSceneWorld* pWorld = new PLXSceneWorld();
    early.SetActiveWorld(pWorld);
    EXPECT_EQ(early.GetRenderingPipeline(), nullptr);
    ASSERT_NE(Start(), nullptr);
    // The toolkit and the selection manager are single: the early callbacks
    // make their own while they run.
    PLXImmediateDraw::Shutdown();
    delete MVRSelectionManager::ms_Singleton;
    early.OnInitEngine(MVREngine::ms_Singleton);
    PLXRenderingPipeline* pEarly = static_cast<PLXRenderingPipeline*>(early.GetRenderingPipeline());
    ASSERT_NE(pEarly, nullptr);
    EXPECT_EQ(pEarly->GetForwardLightingPass()->m_pWorld, pWorld);
    EXPECT_EQ(pEarly->GetSelectionPass()->m_pWorld, pWorld);
    EXPECT_EQ(pEarly->GetCamera(), pWorld->GetMainCamera());
    // Its shut-down takes its pipeline, the selection manager and the toolkit.
    early.OnShutdownEngine(MVREngine::ms_Singleton);
    EXPECT_EQ(early.GetRenderingPipeline(), nullptr);
    EXPECT_EQ(MVRSelectionManager::ms_Singleton, nullptr);
    EXPECT_EQ(PLXImmediateDraw::GetDefaultVertexDeclaration(), nullptr);
    PLXImmediateDraw::Init(256);   // back for the engine's own callbacks
    delete pWorld;
}

TEST_F(ChartPipeline, SelectionFramesLookLikeOrdinaryFrames) {
    PLXCallbacks* pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    MakeWorld(pCallbacks);
    Pipeline()->SetClearColor(0.2f, 0.2f, 0.2f, 1);
    QuadsEntity quads(7, {{10, 10, 60, 60}, {100, 100, 200, 150}});
    m_pWorld->AddEntity(&quads);
    EXPECT_EQ(Step(), "");
    const std::vector<uint8_t> plain = Frame();
    EXPECT_EQ(PixelAt(30, 30), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(80, 80), (Rgba{51, 51, 51, 255}));
    PLXImmediateDraw::SetIsEnabledSelectionPass(true);
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Frame(), plain);   // no ids and no selection clear show through
    EXPECT_NE(PLXImmediateDraw::GetSelectionID(30, 240 - 1 - 30), 0);
    m_pWorld->RemoveEntity(&quads);
}

// The overlay mark is drawn in the 800 x 600 virtual screen: on an 800 x 600
// target each texel is a pixel.
class ChartWaterMark : public charttest::ChartEngineTest {
protected:
    ChartWaterMark() : ChartEngineTest(800, 600) {}
};

TEST_F(ChartWaterMark, TheMarkLiesInTheTopLeftCornerOverWhite) {
    PLXCallbacks* pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    PLXRenderingPipeline* pPipeline = static_cast<PLXRenderingPipeline*>(pCallbacks->GetRenderingPipeline());
    ASSERT_NE(pPipeline->GetOverlayTexture(), nullptr);
    EXPECT_EQ(pPipeline->GetOverlayTexture()->GetWidth(), 64u);   // the generator's mark, not the fallback
    EXPECT_EQ(pPipeline->GetOverlayTexture()->GetHeight(), 32u);
    pPipeline->SetClearColor(0, 0, 0, 1);
    EXPECT_EQ(Step(), "");
    pPipeline->DrawWaterMark();
    // GL rows count from the bottom: the top row is 599.
    EXPECT_EQ(PixelAt(1, 598), (Rgba{0x20, 0x60, 0xC0, 255}));     // the frame
    EXPECT_EQ(PixelAt(62, 570), (Rgba{0x20, 0x60, 0xC0, 255}));
    EXPECT_EQ(PixelAt(10, 590), (Rgba{255, 0, 0, 255}));           // the block, top left inside
    EXPECT_EQ(PixelAt(50, 580), (Rgba{255, 255, 255, 255}));       // transparent: the white quad
    EXPECT_EQ(PixelAt(10, 575), (Rgba{255, 255, 255, 255}));       // below the block
    EXPECT_EQ(PixelAt(70, 590), (Rgba{0, 0, 0, 255}));             // right of the mark
    EXPECT_EQ(PixelAt(10, 560), (Rgba{0, 0, 0, 255}));             // below it
    EXPECT_EQ(PixelAt(10, 10), (Rgba{0, 0, 0, 255}));              // not at the bottom
}

}  // namespace
