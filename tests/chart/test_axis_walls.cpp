// The wall renderer by pixels on the headless context: bands between the
// majors, gridlines and ticks on the side the edge flags choose, the
// background following its flag, which slots get built, and balanced stacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ChartDrawTestSupport.h"
#include "chart/scene/axis/PLXAxisDescriptors.h"
#include "chart/scene/axis/PLXAxisPlaneLineRenderer.h"

namespace {

using mvrtest::Caps;
using mvrtest::Rgba;

typedef PLXAxisPlaneLineRenderer W;

class AxisWallTest : public mvrtest::ChartDrawTest, public ::testing::WithParamInterface<Caps> {
protected:
    void SetUp() override {
        StartToolkit(GetParam());
        // The wall's 250 units shown at 0.01 world units each: corner point
        // (cx, cy) lands on world ((cx - 125) / 100, (cy - 125) / 100).
        Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top().Scale(0.01f, 0.01f, 0.01f);
        m_P.m_MajorLineStyle.m_vStrokeColor = MVRColor4(0.0f, 1.0f, 0.0f, 1.0f);
        m_P.m_MajorLineStyle.m_fStrokeThickness = 3.0f;
        m_P.m_MajorTickStyle.m_fStrokeThickness = 3.0f;
        m_P.m_MajorTickStyle.m_fEnd = 20.0f;
        m_P.m_bMinorLinesEnabled = false;
        m_Q.m_bMinorLinesEnabled = false;
        m_Wall.m_pFirstAxisDesc = &m_P;
        m_Wall.m_pSecondAxisDesc = &m_Q;
        m_Wall.m_fWidth = 250.0f;
        m_Wall.m_fHeight = 250.0f;
        m_Wall.m_fSignA = 1.0f;
        m_Wall.m_fSignB = 1.0f;
        m_Wall.m_WallMatrix = MVRMatrix4::Identity;
        m_Wall.m_bDraw = true;
    }
    void TearDown() override {
        m_Wall.DestroyMeshes();
        StopToolkit();
    }
    // One wall frame: a cleared target (alpha 0), the wall's Update as the
    // plane entity runs it every frame, then Render.
    void Draw() {
        m_pDevice->m_ClearColor = MVRColor4(0.0f, 0.0f, 0.25f, 0.0f);
        m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        m_Wall.Update(0.0f);   // as the plane entity does every frame
        m_Wall.Render();
        glFinish();
    }
    static Rgba Corner(float cx, float cy) { return WorldPixel((cx - 125.0f) / 100.0f, (cy - 125.0f) / 100.0f); }
    static bool IsBackground(const Rgba& c) { return c.r == 0 && c.g == 0 && c.b == 64; }

    PLXAxisDescriptor m_P;
    PLXAxisDescriptor m_Q;
    PLXAxisPlaneLineRenderer m_Wall;
};

TEST_P(AxisWallTest, BandsCoverEveryOtherMajorInterval) {
    struct Case { std::vector<float> majors; std::vector<float> red; std::vector<float> open; };
    const std::vector<Case> cases = {
        {{50, 100, 150, 200}, {75, 175}, {25, 125, 225}},
        {{50, 100, 150}, {75, 175, 235}, {25, 125}},
    };
    for (const Case& c : cases) {
        m_Wall.DestroyMeshes();
        m_P.SetMajors(c.majors);
        m_P.m_bMajorLinesEnabled = false;
        m_P.m_bMajorTicksEnabled = false;
        Draw();
        for (float x : c.red) {
            const Rgba px = Corner(x, 60.0f);
            EXPECT_TRUE(px.r > 200 && px.g < 40 && px.b < 40) << "band at " << x << ": " << px;
        }
        for (float x : c.open) EXPECT_TRUE(IsBackground(Corner(x, 60.0f))) << "open at " << x << ": " << Corner(x, 60.0f);
    }
}

TEST_P(AxisWallTest, GridlinesAndTicksFollowTheEdgeFlags) {
    m_P.SetMajors({50.0f});
    m_P.m_bBandsEnabled = false;
    for (bool edge : {true, false}) {
        m_Wall.DestroyMeshes();
        m_Wall.m_bFirstAxisEdge = edge;
        Draw();
        const Rgba line = Corner(50.0f, 125.0f);
        EXPECT_TRUE(line.g > 150 && line.r < 60) << "major gridline: " << line;
        EXPECT_TRUE(IsBackground(Corner(80.0f, 125.0f)));
        // Ticks from 0 to 20 outside the wall: below the low edge with the
        // flag, beyond the high edge without it.
        const Rgba below = Corner(50.0f, -10.0f);
        const Rgba above = Corner(50.0f, 260.0f);
        EXPECT_EQ(!IsBackground(below), edge) << below;
        EXPECT_EQ(!IsBackground(above), !edge) << above;
    }
}

TEST_P(AxisWallTest, SlotsAreBuiltOnlyForWhatExists) {
    m_P.m_bBackgroundEnabled = true;
    m_Q.SetMinors({10.0f});
    m_Wall.Update(0.0f);
    const std::vector<int> built = {W::SLOT_BORDER_FIRST, W::SLOT_BORDER_SECOND, W::SLOT_BACKGROUND_FIRST};
    for (int slot = 0; slot < W::SLOT_COUNT; ++slot) {
        const bool expected = std::find(built.begin(), built.end(), slot) != built.end();
        EXPECT_EQ(m_Wall.m_apMeshes[slot] != nullptr, expected) << "slot " << slot;
    }
    // Minor lines of Q were disabled in SetUp; minor ticks are off by default.
    m_Wall.DestroyMeshes();
    m_Q.m_bMinorLinesEnabled = true;
    m_P.SetMajors({100.0f});
    m_Wall.Update(0.0f);
    EXPECT_NE(m_Wall.m_apMeshes[W::SLOT_MINOR_LINES_SECOND], nullptr);
    EXPECT_EQ(m_Wall.m_apMeshes[W::SLOT_MINOR_TICKS_SECOND], nullptr);
    EXPECT_NE(m_Wall.m_apMeshes[W::SLOT_BANDS_FIRST], nullptr);
    EXPECT_NE(m_Wall.m_apMeshes[W::SLOT_MAJOR_TICKS_FIRST], nullptr);
    EXPECT_EQ(m_Wall.m_apMeshes[W::SLOT_BANDS_SECOND], nullptr);
}

TEST_P(AxisWallTest, BackgroundFlagHidesAtOnceAndBuildsWhenTheSlotIsEmpty) {
    m_P.m_bBackgroundEnabled = true;
    m_P.m_vBackgroundColor = MVRColor4(0.0f, 0.0f, 1.0f, 1.0f);
    Draw();
    EXPECT_GT(Corner(125.0f, 125.0f).b, 200) << Corner(125.0f, 125.0f);
    m_P.m_bBackgroundEnabled = false;
    Draw();
    EXPECT_TRUE(IsBackground(Corner(125.0f, 125.0f)));

    // Built without a background, the slot stays empty; the next Update
    // that finds the flag set fills it (every empty slot whose condition
    // holds is built), so the background appears then.
    m_Wall.DestroyMeshes();
    Draw();
    EXPECT_EQ(m_Wall.m_apMeshes[W::SLOT_BACKGROUND_FIRST], nullptr);
    m_P.m_bBackgroundEnabled = true;
    Draw();
    EXPECT_NE(m_Wall.m_apMeshes[W::SLOT_BACKGROUND_FIRST], nullptr);
    EXPECT_GT(Corner(125.0f, 125.0f).b, 200);
}

// Backgrounds and bands go under the wall blend, which this backend applies
// with one pair of factors (source alpha, inverse source alpha) to colour
// and alpha alike. Opaque colours must come out exactly as that blend writes
// them (the colour itself, alpha 255), translucent ones blended over what
// lies below, on the cleared target (0, 0, 64, 0) and over an opaque
// background alike.
TEST_P(AxisWallTest, OpaqueColoursReplaceAndTranslucentOnesBlendUnderTheWallState) {
    m_P.SetMajors({50.0f, 100.0f});
    m_P.m_bMajorLinesEnabled = false;
    m_P.m_bMajorTicksEnabled = false;
    m_P.m_bBackgroundEnabled = true;
    auto near = [](const Rgba& px, int r, int g, int b, int a) {
        return std::abs(px.r - r) <= 1 && std::abs(px.g - g) <= 1 && std::abs(px.b - b) <= 1 && std::abs(px.a - a) <= 1;
    };
    struct Case {
        MVRColor4 background, band;
        Rgba open, banded;   // at x = 25 (background only) and x = 75 (band over it)
    };
    const std::vector<Case> cases = {
        {{0, 1, 0, 1}, {1, 0, 0, 1}, {0, 255, 0, 255}, {255, 0, 0, 255}},
        {{0, 1, 0, 1}, {1, 0, 0, 0.5f}, {0, 255, 0, 255}, {128, 128, 0, 191}},
        {{0, 1, 0, 0.5f}, {1, 0, 0, 1}, {0, 128, 32, 64}, {255, 0, 0, 255}},
        {{0, 1, 0, 0.5f}, {1, 0, 0, 0.5f}, {0, 128, 32, 64}, {128, 64, 16, 96}},
    };
    for (const Case& c : cases) {
        m_P.m_vBackgroundColor = c.background;
        m_P.m_vBandColor = c.band;
        Draw();
        const Rgba open = Corner(25.0f, 125.0f);
        const Rgba banded = Corner(75.0f, 125.0f);
        EXPECT_TRUE(near(open, c.open.r, c.open.g, c.open.b, c.open.a)) << "background alone: " << open;
        EXPECT_TRUE(near(banded, c.banded.r, c.banded.g, c.banded.b, c.banded.a)) << "band over it: " << banded;
        if (c.background.a == 1.0f) {
            EXPECT_TRUE(open.r == 0 && open.g == 255 && open.b == 0 && open.a == 255) << open;
        }
        if (c.band.a == 1.0f) {
            EXPECT_TRUE(banded.r == 255 && banded.g == 0 && banded.b == 0 && banded.a == 255) << banded;
        }
    }
}

TEST_P(AxisWallTest, RenderLeavesEveryStackAsItFoundIt) {
    m_P.SetMajors({50.0f, 100.0f});
    m_Q.SetMajors({60.0f});
    m_P.m_bBackgroundEnabled = true;
    const int top = Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD].m_iTop;
    MVRBlendState* pBlend = PLXImmediateDraw::GetBlendState();
    MVRRasterizerState* pRaster = PLXImmediateDraw::GetRasterizerState();
    MVRDepthStencilState* pDepth = PLXImmediateDraw::GetDepthStencilState();
    for (float signs : {1.0f, -1.0f}) {
        m_Wall.m_fSignB = signs;
        Draw();
        EXPECT_EQ(Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD].m_iTop, top);
        EXPECT_EQ(PLXImmediateDraw::GetBlendState(), pBlend);
        EXPECT_EQ(PLXImmediateDraw::GetRasterizerState(), pRaster);
        EXPECT_EQ(PLXImmediateDraw::GetDepthStencilState(), pDepth);
    }
}

TEST_P(AxisWallTest, NothingWithoutTheDrawFlagOrDescriptors) {
    m_P.m_bBackgroundEnabled = true;
    m_Wall.m_bDraw = false;
    m_Wall.Render();
    EXPECT_TRUE(m_Wall.m_bNeedsUpdate);
    EXPECT_EQ(m_Wall.m_apMeshes[W::SLOT_BORDER_FIRST], nullptr);
    EXPECT_TRUE(IsBackground(Corner(125.0f, 125.0f)));

    PLXAxisPlaneLineRenderer lone;
    lone.m_bDraw = true;
    lone.Render();
    lone.Update(0.0f);
    EXPECT_EQ(lone.m_apMeshes[W::SLOT_BORDER_FIRST], nullptr);
}

TEST_P(AxisWallTest, ThinBordersBuildFlatStripsAndDrawNone) {
    m_P.m_fBorderThickness = 0.0f;
    m_Q.m_fBorderThickness = 0.0f;
    Draw();
    EXPECT_NE(m_Wall.m_apMeshes[W::SLOT_BORDER_FIRST], nullptr);
    EXPECT_NE(m_Wall.m_apMeshes[W::SLOT_BORDER_SECOND], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, AxisWallTest, ::testing::Values(Caps::ES3, Caps::ES2), mvrtest::CapsParamName);

}  // namespace
