// The chart world's four draw lists by their pixels: entities drawing quads
// through the chart toolkit, drawn the way the forward and GUI passes reach
// the world (DrawEntities, then RenderHUD), on each capability set.
#include <gtest/gtest.h>

#include <vector>

#include "ChartDrawTestSupport.h"
#include "chart/scene/PLXSceneWorld.h"

using namespace mvrtest;
using D = PLXImmediateDraw;

namespace {

// The colour channels within tol (the wall blend's alpha is not the subject).
::testing::AssertionResult NearRgb(const Rgba& actual, const Rgba& expected, int tol = 2) {
    return Near(Rgba{actual.r, actual.g, actual.b, 0}, Rgba{expected.r, expected.g, expected.b, 0}, tol);
}

// A quad of one colour over [x0, x1] x [y0, y1] at depth z (world units, or
// pixels from the bottom-left corner for a 2D overlay).
class QuadEntity : public PLXSceneEntity {
public:
    QuadEntity(int iKind, float r, float g, float b, float a, float x0, float y0, float x1, float y1, float z)
        : m_iKind(iKind), m_Colour{r, g, b, a}, m_Rect{x0, y0, x1, y1}, m_fZ(z) {}
    int GetKind() override { return m_iKind; }
    void Render() override {
        ++m_iRenders;
        D::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
        D::Color4f(m_Colour[0], m_Colour[1], m_Colour[2], m_Colour[3]);
        D::Vertex3f(m_Rect[0], m_Rect[1], m_fZ);
        D::Vertex3f(m_Rect[2], m_Rect[1], m_fZ);
        D::Vertex3f(m_Rect[0], m_Rect[3], m_fZ);
        D::Vertex3f(m_Rect[2], m_Rect[3], m_fZ);
        D::End();
    }
    void RenderRaw() override { ++m_iRawRenders; }

    int m_iKind;
    float m_Colour[4];
    float m_Rect[4];
    float m_fZ;
    int m_iRenders = 0;
    int m_iRawRenders = 0;
};

class ChartWorldPixels : public ChartToolkitTest {
protected:
    void SetUp() override {
        ChartToolkitTest::SetUp();
        m_World.Init();
    }
    void TearDown() override {
        m_World.ClearEntities();
        ChartToolkitTest::TearDown();
    }

    // One frame as the passes draw it: the forward lists, then the overlays.
    void Frame() {
        m_World.Update(0.033f);
        D::BeginScene();
        D::PushRasterizerState(m_pDevice->m_RasterizerStates[2]);   // both windings
        m_World.DrawEntities(MVR_RENDER_PASS_FORWARD_LIGHTING, m_World.GetMainCamera());
        m_World.RenderHUD();
        D::EndScene();
    }

    PLXSceneWorld m_World;
};

TEST_P(ChartWorldPixels, TransparentEntitiesBlendOverOpaqueOnes) {
    // Added first, drawn second: the transparent list follows the opaque one.
    QuadEntity glass(1, 0, 1, 0, 0.5f, -0.5f, -1, 1.5f, 1, -1);
    QuadEntity red(0, 1, 0, 0, 1, -1.5f, -1, 0.5f, 1, 0);
    QuadEntity hiddenGlass(1, 0, 0, 1, 0.5f, -1.5f, -1.4f, -1.0f, 1.0f, 5);   // behind the red quad
    m_World.AddEntity(&glass);
    m_World.AddEntity(&red);
    m_World.AddEntity(&hiddenGlass);
    Frame();
    EXPECT_EQ(WorldPixel(-1.0f, 0.0f), (Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(NearRgb(WorldPixel(0.0f, 0.0f), Rgba{128, 128, 0, 255}));          // half green over red
    EXPECT_TRUE(NearRgb(WorldPixel(1.0f, 0.0f), Rgba{0, 128, 32, 255}));      // half green over the background
    EXPECT_EQ(WorldPixel(-1.25f, 0.0f), (Rgba{255, 0, 0, 255}));                  // depth-tested: hidden
    EXPECT_TRUE(NearRgb(WorldPixel(-1.25f, -1.2f), Rgba{0, 0, 160, 255}));   // outside the red quad
    EXPECT_EQ(red.m_iRenders, 1);
    EXPECT_EQ(glass.m_iRenders, 1);
}

TEST_P(ChartWorldPixels, OverlaysIgnoreDepthAndScreenOverlaysUsePixels) {
    QuadEntity nearOpaque(0, 1, 0, 0, 1, -1.5f, -1, 1.5f, 1, -9);
    QuadEntity overlay(2, 0, 0, 1, 1, -0.5f, -0.5f, 0.5f, 0.5f, 9);   // far behind, drawn over
    QuadEntity screen(3, 1, 1, 0, 1, 2, 85, 8, 92, 0);                // pixels from the bottom-left
    m_World.AddEntity(&screen);
    m_World.AddEntity(&overlay);
    m_World.AddEntity(&nearOpaque);
    Frame();
    EXPECT_EQ(WorldPixel(-1.0f, 0.0f), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(WorldPixel(0.0f, 0.0f), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(5, 88), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(PixelAt(5, 83), kBackground);
    EXPECT_EQ(PixelAt(10, 88), kBackground);

    // The raw passes reach kinds 0 and 1 only.
    m_World.DrawEntitiesRaw(MVR_RENDER_PASS_SELECTION, nullptr);
    EXPECT_EQ(nearOpaque.m_iRawRenders, 1);
    EXPECT_EQ(overlay.m_iRawRenders, 0);
    EXPECT_EQ(screen.m_iRawRenders, 0);
    EXPECT_EQ(nearOpaque.GetCurrentPass(), MVR_RENDER_PASS_SELECTION);
}

TEST_P(ChartWorldPixels, ARightHandedWorldMirrorsDepth) {
    // Under the global scale (1, 1, -1) the quad at z = +5 is the nearer one.
    QuadEntity front(0, 0, 1, 0, 1, -1, -1, 1, 1, 5);
    QuadEntity back(0, 1, 0, 0, 1, -1, -1, 1, 1, -5);
    m_World.AddEntity(&front);
    m_World.AddEntity(&back);
    Frame();
    EXPECT_EQ(WorldPixel(0.0f, 0.0f), (Rgba{255, 0, 0, 255}));   // left-handed: z = -5 is nearer
    ClearTo(0.0f, 0.0f, 0.25f);
    m_World.SetLeftHanded(false);
    Frame();
    EXPECT_EQ(WorldPixel(0.0f, 0.0f), (Rgba{0, 255, 0, 255}));
    // The matrix stack is as it was.
    EXPECT_EQ(Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD].m_iTop, 0);
}

INSTANTIATE_TEST_SUITE_P(Caps, ChartWorldPixels, ::testing::Values(Caps::ES3, Caps::ES2), CapsParamName);

}  // namespace
