// The whole axis box in a chart world by its pixels, seen in perspective
// from (0, 100, -500): the walls on the far side show their backgrounds, the
// near ones nothing, and the titles and labels leave glyph pixels in the
// text colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <utility>
#include <vector>

#include "ChartDrawTestSupport.h"
#include "chart/scene/PLXSceneWorld.h"
#include "chart/scene/axis/PLXAxisCubeEntity.h"
#include "chart/scene/axis/PLXAxisPlaneEntity.h"
#include "chart/scene/axis/PLXAxisPlaneTextRenderer.h"
#include "engine/MVRFont.h"
#include "engine/MVRText.h"
#include "engine/MVRCamera.h"

namespace {

using mvrtest::Caps;
using mvrtest::Rgba;
using D = PLXImmediateDraw;

class AxisBoxPixels : public mvrtest::ChartToolkitTest {
protected:
    void SetUp() override {
        ChartToolkitTest::SetUp();
        MVRText::Initialize();   // the text effects, as the engine starts them
        m_World.Init();
        m_World.SetLeftHanded(true);
        PLXSceneWorld::SetActiveWorld(&m_World);
        MVRCamera& cam = *m_World.GetMainCamera();
        cam.Init(MVRVector3(0.0f, 100.0f, -500.0f), 0.0f, 0.0f, 0.0f);
        cam.m_At = MVRVector3(0.0f, 100.0f, 0.0f);
        cam.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
        cam.SetAspectRatio(static_cast<float>(kWidth) / static_cast<float>(kHeight));
        cam.SetFovAngle(1.4f);
        cam.Activate();
        m_pCube = new PLXAxisCubeEntity();
        PLXAxisCubeDescriptor& d = m_pCube->GetDescriptor();
        for (PLXAxisDescriptor* a : {&d.m_xAxisDesc, &d.m_yAxisDesc, &d.m_zAxisDesc}) {
            a->m_bBandsEnabled = false;
            a->m_bMajorLinesEnabled = false;
            a->m_bMinorLinesEnabled = false;
            a->m_bMajorTicksEnabled = false;
            a->m_fBorderThickness = 0.0f;
            a->m_TextStyle.m_uiARGBColor = 0xFFFFFF00u;   // yellow: no wall has it
            a->m_TextStyle.m_fSize = 16.0f;
            a->m_bDepthIgnoreEnabled = true;
        }
        d.m_xAxisDesc.m_bBackgroundEnabled = true;
        d.m_xAxisDesc.m_vBackgroundColor = MVRColor4(0.0f, 0.0f, 1.0f, 1.0f);
        d.m_zAxisDesc.m_bBackgroundEnabled = true;
        d.m_zAxisDesc.m_vBackgroundColor = MVRColor4(0.0f, 1.0f, 0.0f, 1.0f);
        m_World.AddEntity(m_pCube);
    }
    void TearDown() override {
        m_World.ClearEntities();
        delete m_pCube;
        PLXSceneWorld::SetActiveWorld(nullptr);
        MVRText::Shutdown();
        ChartToolkitTest::TearDown();
    }
    void Frame() {
        m_pDevice->m_ClearColor = MVRColor4(0.0f, 0.0f, 0.0f, 0.0f);
        m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        m_World.Update(0.033f);
        D::BeginScene();
        m_World.DrawEntities(MVR_RENDER_PASS_FORWARD_LIGHTING, m_World.GetMainCamera());
        m_World.RenderHUD();
        D::EndScene();
        glFinish();
    }
    Rgba At(const MVRVector3& p) {
        int x = -1, y = -1;
        float depth = 0.0f;
        m_World.GetMainCamera()->TransformIntoScreenCoords(p, x, y, depth);
        return mvrtest::PixelAt(x, y);
    }
    int CountYellow() const {
        std::vector<uint8_t> px(kWidth * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            if (px[i] > 120 && px[i + 1] > 120 && px[i + 2] < 60) ++n;
        return n;
    }
    PLXSceneWorld m_World;
    PLXAxisCubeEntity* m_pCube = nullptr;
};

TEST_P(AxisBoxPixels, FarWallsShowTheirBackgroundsAndTextsAppear) {
    Frame();
    Frame();
    // The back wall (XY at z = +125) carries the X background; the left wall
    // (ZY at x = -125) the Z one; the floor (XZ) the X one, drawn first.
    const Rgba back = At(MVRVector3(0.0f, 125.0f, 125.0f));
    EXPECT_TRUE(back.b > 200 && back.g < 40) << back;
    const Rgba side = At(MVRVector3(-125.0f, 125.0f, -60.0f));
    EXPECT_TRUE(side.g > 200 && side.b < 40) << side;
    // The near right wall (ZY at x = +125) is not drawn: nothing there.
    const Rgba right = At(MVRVector3(125.0f, 125.0f, -60.0f));
    EXPECT_TRUE(right.r < 10 && right.g < 10 && right.b < 10) << right;
    EXPECT_TRUE(m_pCube->IsWallVisible(PLX_AXIS_CUBE_PLANE_ZY_POSITIVE));
    EXPECT_FALSE(m_pCube->IsWallVisible(PLX_AXIS_CUBE_PLANE_ZY_NEGATIVE));

    // Titles (no majors: no labels) draw in the text colour; with labels off
    // on every axis nothing yellow remains.
    const int titles = CountYellow();
    EXPECT_GT(titles, 10);
    // Labels of three X majors add glyphs.
    PLXAxisCubeDescriptor& d = m_pCube->GetDescriptor();
    d.m_xAxisDesc.SetMajors({50.0f, 125.0f, 200.0f});
    d.m_xAxisDesc.SetMajorLabels({L"1", L"2", L"3"});
    d.m_xAxisDesc.m_bIsLabelCullingEnabled = false;
    Frame();
    EXPECT_GT(CountYellow(), titles);
    for (PLXAxisDescriptor* a : {&d.m_xAxisDesc, &d.m_yAxisDesc, &d.m_zAxisDesc}) a->m_bLabelsEnabled = false;
    Frame();
    EXPECT_EQ(CountYellow(), 0);
}

// The layout in screen space: mode 0 keeps labels at their projected anchors
// with angle 0; mode 1 turns them and shifts them half a character along
// the axis.
TEST_P(AxisBoxPixels, ScreenSpaceLayoutAnchorsAndTurnsLabels) {
    PLXAxisCubeDescriptor& d = m_pCube->GetDescriptor();
    d.m_xAxisDesc.SetMajors({50.0f, 125.0f, 200.0f});
    d.m_xAxisDesc.SetMajorLabels({L"1", L"2", L"3"});
    d.m_xAxisDesc.m_bIsLabelCullingEnabled = false;
    Frame();
    // The floor (XZ negative wall, side true) carries X as its first axis.
    const int mode = PLXAxisPlaneTextCalculator::GetCalcMode(PLX_AXIS_PLANE_XZ, true, 0);
    const auto& g = m_pCube->m_Calculator.GetLabelsGroup(mode);
    ASSERT_EQ(g.m_Items.size(), 3u);
    for (const auto& item : g.m_Items) {
        EXPECT_EQ(item.m_fAngle, 0.0f);
        EXPECT_EQ(item.m_fX, item.m_fScreenX);
        EXPECT_EQ(item.m_fY, item.m_fScreenY);
        EXPECT_GE(item.m_fX, 0.0f);
        EXPECT_LT(item.m_fX, static_cast<float>(kWidth));
    }
    EXPECT_LT(g.m_Items[0].m_fScreenX, g.m_Items[2].m_fScreenX);   // along +x on screen

    d.m_xAxisDesc.m_TextStyle.SetAlignment(1);
    Frame();
    const auto& t = m_pCube->m_Calculator.GetLabelsGroup(mode);
    ASSERT_EQ(t.m_Items.size(), 3u);
    bool bShifted = false;
    for (const auto& item : t.m_Items) {
        EXPECT_NE(item.m_fAngle, 0.0f);
        EXPECT_EQ(item.m_fAngle, t.m_Items[0].m_fAngle);
        bShifted = bShifted || item.m_fX != item.m_fScreenX || item.m_fY != item.m_fScreenY;
    }
    EXPECT_TRUE(bShifted);
}

// Turned labels: the text effect turns flat glyphs by the vector's angle
// about its anchor, so a run of text along (cos a, -sin a) with y up.
TEST_P(AxisBoxPixels, TextTurnsByTheVectorsAngleAboutItsAnchor) {
    MVRFont font("arial", 16);
    auto extent = [&](float fAngle, int& w, int& h) {
        m_pDevice->m_ClearColor = MVRColor4(0.0f, 0.0f, 0.0f, 1.0f);
        m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        D::PushRasterizerState(m_pDevice->m_RasterizerStates[2]);
        D::PushDepthStencilState(m_pDevice->m_DepthStencilStates[6]);
        D::PushBlendState(m_pDevice->m_BlendStates[2]);
        m_pDevice->Begin2DMode(kWidth, kHeight, false);
        font.Begin(true);
        font.RenderText(L"MMMMM", 0xFFFFFFFFu, 48.0f, 16.0f, MVRVector4(48.0f, 16.0f, fAngle, 0.0f));
        font.End();
        m_pDevice->End2DMode();
        D::PopBlendState();
        D::PopDepthStencilState();
        D::PopRasterizerState();
        glFinish();
        std::vector<uint8_t> px(kWidth * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int x0 = kWidth, x1 = -1, y0 = kHeight, y1 = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (px[(y * kWidth + x) * 4] > 100) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        w = x1 - x0 + 1;
        h = y1 - y0 + 1;
        return std::make_pair(x0, y0);
    };
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    const auto flat = extent(0.0f, w0, h0);
    EXPECT_GT(w0, 2 * h0);            // a wide run of text
    EXPECT_GE(flat.first, 48);        // starting at the anchor
    const auto up = extent(-1.5707963f, w1, h1);
    EXPECT_GT(h1, 2 * w1);            // turned to run upward
    EXPECT_NEAR(h1, w0, 3);
    EXPECT_GE(up.second, 16);         // from the anchor up
    EXPECT_LE(up.first, 48);          // the glyphs' height lies left of the anchor
}

INSTANTIATE_TEST_SUITE_P(Devices, AxisBoxPixels, ::testing::Values(Caps::ES3, Caps::ES2), mvrtest::CapsParamName);

}  // namespace
