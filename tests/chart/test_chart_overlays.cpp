// The frame-rate and gizmo overlays with the chart callbacks started the way
// Java starts them: switches and override, font keeping and renewal, colour
// words, and their pixels in 2D mode.
#include <gtest/gtest.h>

#include <vector>

#include "../engine/EngineTestSupport.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXOverlayEntities.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRCamera.h"
#include "engine/MVRFont.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"

namespace {

const char* const kPackages[] = {"PLXAssets.android.pkg", "MVRAssets.android.pkg"};

struct Image {
    std::vector<uint8_t> px;
    int Count(bool (*pred)(const uint8_t*), int x0 = 0, int y0 = 0, int x1 = 64, int y1 = 64) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pred(&px[(y * 64 + x) * 4])) ++n;
        return n;
    }
};
bool Red(const uint8_t* p) { return p[0] > 120 && p[1] < 60 && p[2] < 60; }
bool Green(const uint8_t* p) { return p[1] > 120 && p[0] < 60 && p[2] < 60; }
bool Blue(const uint8_t* p) { return p[2] > 120 && p[0] < 60 && p[1] < 60; }
bool Lit(const uint8_t* p) { return p[0] > 40 || p[1] > 40 || p[2] > 40; }

class ChartOverlays : public enginetest::EngineTest {
protected:
    static void SetUpTestSuite() {
        for (const char* pName : kPackages)
            ASSERT_TRUE(mvrtest::RegisterFileAsBuffer(pName, mvrtest::BuiltPackagePath(pName)));
    }
    void SetUp() override {
        enginetest::EngineTest::SetUp();
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Init(64, 64, "PLXCallbacks"), "");
        m_pCallbacks = PLXCallbacks::GetCallBacks();
        ASSERT_NE(m_pCallbacks, nullptr);
        m_pWorld = new PLXSceneWorld();
        m_pWorld->Init();
        PLXSceneWorld::SetActiveWorld(m_pWorld);
        MVRCamera& cam = *m_pWorld->GetMainCamera();
        cam.Init(MVRVector3(0.0f, 0.0f, -10.0f), 0.6f, 0.4f, 0.0f);
        cam.ComputeMatrices();
    }
    void TearDown() override {
        PLXSceneWorld::SetActiveWorld(nullptr);
        delete m_pWorld;
        enginetest::EngineTest::TearDown();
    }
    // Draws the entity the way the world's HUD drawing does (2D mode, no
    // depth) on a cleared target and reads it back.
    Image Draw(PLXSceneEntity& e) {
        MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
        glDisable(GL_DITHER);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        PLXImmediateDraw::BeginScene();
        // What the pipeline sets around a frame: the screen size for the
        // lines effect, and both windings drawn.
        MVRGlobalShaderConstants::ms_Singleton->m_Constants[MVR_GSC_SCREEN_SIZE].Set(
            MVRVector4(64.0f, 64.0f, 1.0f / 64.0f, 1.0f / 64.0f));
        PLXImmediateDraw::PushRasterizerState(pDevice->m_RasterizerStates[2]);
        PLXImmediateDraw::PushDepthStencilState(pDevice->m_DepthStencilStates[6]);
        pDevice->Begin2DMode(64, 64, false);
        e.Render();
        pDevice->End2DMode();
        PLXImmediateDraw::PopDepthStencilState();
        PLXImmediateDraw::PopRasterizerState();
        PLXImmediateDraw::EndScene();
        glFinish();
        Image img;
        img.px.resize(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, img.px.data());
        return img;
    }
    PLXCallbacks* m_pCallbacks = nullptr;
    PLXSceneWorld* m_pWorld = nullptr;
};

TEST(OverlayWords, ColourWordsAndFontSizes) {
    EXPECT_EQ(PLXOverlayColorWord(MVRColor3(1, 0, 0)), 0xFFFF0000u);
    EXPECT_EQ(PLXOverlayColorWord(MVRColor3(0, 0, 1)), 0xFF0000FFu);
    EXPECT_EQ(PLXOverlayColorWord(MVRColor3(0.5f, 2.0f, -1.0f)), 0xFF7FFF00u);
    EXPECT_EQ(PLXOverlayFontPixelSize(0), 1u);
    EXPECT_EQ(PLXOverlayFontPixelSize(32), 32u);
    EXPECT_EQ(PLXOverlayFontPixelSize(100000), 256u);
}

TEST_F(ChartOverlays, FrameCounterDrawsOnlyWithItsSwitch) {
    PLXFpsEntity fps;
    EXPECT_EQ(fps.GetKind(), 3);
    fps.SetTextColor(1.0f, 0.0f, 0.0f);
    Image off = Draw(fps);
    EXPECT_EQ(fps.m_pFont, nullptr);
    EXPECT_EQ(off.Count(Lit), 0);

    m_pCallbacks->SetDrawFps(true);
    Image on = Draw(fps);
    ASSERT_NE(fps.m_pFont, nullptr);
    EXPECT_EQ(fps.m_pFont->GetSize(), 32u);
    EXPECT_GT(on.Count(Red, 0, 0, 40, 40), 5);   // digits at the 2D origin, in red
    EXPECT_EQ(on.Count(Green) + on.Count(Blue), 0);

    MVRFont* pFont = fps.m_pFont;
    fps.SetFontSize(32);
    fps.SetFontName("arial");
    fps.SetTextColor(MVRColor3(0, 1, 0));
    EXPECT_EQ(fps.m_pFont, pFont);
    fps.SetFontSize(0);   // held to 1 when the font is made
    EXPECT_EQ(fps.m_pFont, nullptr);
    Draw(fps);
    ASSERT_NE(fps.m_pFont, nullptr);
    EXPECT_EQ(fps.m_pFont->GetSize(), 1u);
    fps.SetFontName("serif");
    EXPECT_EQ(fps.m_pFont, nullptr);
    fps.OnEngineRestart();
    EXPECT_EQ(fps.m_pFont, nullptr);
}

TEST_F(ChartOverlays, GizmoDrawsItsThreeAxesNearTheCorner) {
    PLXXyzGizmoEntity gizmo;
    EXPECT_FALSE(gizmo.GetOverrideEnableGizmo());
    gizmo.SetLabelsFontSize(6);
    Image off = Draw(gizmo);
    EXPECT_EQ(gizmo.m_pFont, nullptr);
    EXPECT_EQ(off.Count(Lit), 0);

    gizmo.SetCornerDistance(30.0f);
    gizmo.SetAxisLength(20.0f);
    gizmo.SetOverrideEnableGizmo(true);
    Image a = Draw(gizmo);
    EXPECT_NE(gizmo.m_pFont, nullptr);
    EXPECT_GT(a.Count(Red), 5);
    EXPECT_GT(a.Count(Green), 5);
    EXPECT_GT(a.Count(Blue), 3);
    EXPECT_EQ(a.Count(Lit, 0, 0, 8, 8), 0);   // nothing far from the tripod

    // The switch draws it too.
    gizmo.SetOverrideEnableGizmo(false);
    m_pCallbacks->SetDrawXyzGizmo(true);
    Image s = Draw(gizmo);
    EXPECT_EQ(s.px, a.px);

    // Moving the camera without turning it changes nothing.
    MVRCamera& cam = *m_pWorld->GetMainCamera();
    cam.m_Loc = MVRVector3(40.0f, -7.0f, 3.0f);
    cam.ComputeVectorsFromAngles();
    cam.ComputeMatrices();
    Image moved = Draw(gizmo);
    EXPECT_EQ(moved.px, a.px);

    // A right-handed world mirrors Z: the blue line moves.
    m_pWorld->SetLeftHanded(false);
    m_pWorld->Update(0.0f);
    Image mirrored = Draw(gizmo);
    EXPECT_NE(mirrored.px, a.px);
    EXPECT_GT(mirrored.Count(Blue), 3);

    gizmo.GetLabelZColor(MVRColor3(1, 1, 0));
    EXPECT_EQ(gizmo.GetLabelZColor().r, 1.0f);
    EXPECT_EQ(gizmo.GetLabelZColor().g, 1.0f);
    EXPECT_EQ(gizmo.GetLabelZColor().b, 0.0f);
    MVRFont* pFont = gizmo.m_pFont;
    gizmo.SetLabelsFontSize(6);
    gizmo.SetLabelsFontName("arial");
    EXPECT_EQ(gizmo.m_pFont, pFont);
    gizmo.SetLabelsFontSize(7);
    EXPECT_EQ(gizmo.m_pFont, nullptr);
}

}  // namespace
