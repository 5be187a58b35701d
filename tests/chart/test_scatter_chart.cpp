// The scatter series in the engine as Java starts it ("PLXCallbacks"), on
// the ES 3 device and on the ES 2 override, a camera seeing the whole chart
// box: points at their projected pixels in their colours, circle sprites,
// cube markers, a transparent series, and picks through the selection pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ChartEngineTestSupport.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "engine/MVRCamera.h"

using namespace charttest;
using mvrtest::Near;
using mvrtest::PixelAt;
using D = PLXImmediateDraw;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;

class ScatterChart : public ChartSeriesTest, public ::testing::WithParamInterface<bool> {
protected:
    ScatterChart() : ChartSeriesTest(kW, kH) {}

    void SetUp() override {
        ChartSeriesTest::SetUp();
        StartChart(GetParam() ? Es2Override() : nullptr, false);
    }
    PLXPoint3DSceneEntity* AddSeries(int iId) { return Add(new PLXPoint3DSceneEntity(), iId); }
};

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

TEST_P(ScatterChart, PointsShowTheirColoursAtTheirPixelsAndArePicked) {
    PLXPoint3DSceneEntity* pSeries = AddSeries(7);
    pSeries->SetPointSize(12.0f);
    pSeries->SetPointMarkerType(PLX_POINT_MARKER_TYPE_TEXTURED_SPRITE);
    pSeries->SetPointMarkerTexture(D::GetTemplateTexture(PLX_TEXTURE_CIRCLE));
    float x[3] = {150, 50, 250}, y[3] = {100, 40, 170}, z[3] = {150, 100, 200};
    int colours[3] = {static_cast<int>(0xFFFF0000u), static_cast<int>(0xFF00FF00u), static_cast<int>(0xFF0000FFu)};
    pSeries->UpdateMeshes(x, y, z, colours, nullptr, 3);
    ASSERT_EQ(Step(), "");
    const Rgba background = PixelAt(1, 1);
    const Rgba expected[3] = {kRed, kGreen, kBlue};
    int px[3], py[3];
    for (int i = 0; i < 3; ++i) {
        Project(x[i], y[i], z[i], px[i], py[i]);
        ASSERT_TRUE(px[i] > 8 && px[i] < kW - 8 && py[i] > 8 && py[i] < kH - 8) << px[i] << ", " << py[i];
        EXPECT_EQ(PixelAt(px[i], py[i]), expected[i]) << "point " << i;
        // The circle leaves the sprite's corners clear.
        EXPECT_EQ(PixelAt(px[i] - 5, py[i] - 5), background) << "point " << i;
        EXPECT_EQ(PixelAt(px[i] + 5, py[i] + 5), background) << "point " << i;
        EXPECT_EQ(PixelAt(px[i] + 4, py[i]), expected[i]) << "point " << i;
    }

    // Picking: the selection pass draws the ids of the next frame.
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    for (int i = 0; i < 3; ++i) {
        const int iReadY = kH - 1 - py[i];
        EXPECT_EQ(D::GetSelectionID(px[i], iReadY), (7LL << 32) | i) << "point " << i;
        const PLXSelectionInfo info = D::GetSelectionInfo(px[i], iReadY);
        EXPECT_EQ(info.m_pEntity, pSeries);
        EXPECT_EQ(info.m_uiSelectionIndex, static_cast<unsigned>(i + 1));
        EXPECT_EQ(PixelAt(px[i], py[i]), expected[i]) << "the forward pass draws over the ids";
    }
    EXPECT_EQ(D::GetSelectionID(1, 1), 0);
}

TEST_P(ScatterChart, CubeMarkersAndTransparentSeries) {
    PLXPoint3DSceneEntity* pCubes = AddSeries(3);
    pCubes->SetPointMarkerType(PLX_POINT_MARKER_TYPE_MESH);
    pCubes->SetPointMarkerMesh(D::GetTemplateMesh(PLX_MESH_CUBE));
    pCubes->SetPointSize(20.0f);   // a cube of 20 world units
    pCubes->SetPointColor(static_cast<int>(0xFFFF0000u));
    float x[2] = {100, 200}, y[2] = {100, 100}, z[2] = {150, 150};
    pCubes->UpdateMeshes(x, y, z, nullptr, nullptr, 2);

    // A half-transparent green series in front of the second cube.
    PLXPoint3DSceneEntity* pGlass = AddSeries(4);
    pGlass->SetSupportTransparency(true);
    pGlass->SetPointSize(16.0f);
    pGlass->SetPointColor(static_cast<int>(0x8000FF00u));
    float gx = 200, gy = 100, gz = 100, ox = 250, oy = 30, oz = 150;
    float glassX[2] = {gx, ox}, glassY[2] = {gy, oy}, glassZ[2] = {gz, oz};
    pGlass->UpdateMeshes(glassX, glassY, glassZ, nullptr, nullptr, 2);
    EXPECT_EQ(pGlass->GetKind(), 1);

    ASSERT_EQ(Step(), "");
    const Rgba background = PixelAt(1, 1);
    int cx, cy, dx, dy, ex, ey;
    Project(100, 100, 150, cx, cy);
    Project(200, 100, 150, dx, dy);
    Project(ox, oy, oz, ex, ey);
    const Rgba cube = PixelAt(cx, cy);
    EXPECT_NE(cube, background);
    EXPECT_GE(cube.r, cube.g);
    EXPECT_GE(cube.r, cube.b);
    // 20 units at 600 from the eye are about 3.5 % of the view's height.
    EXPECT_EQ(PixelAt(cx + 8, cy), background);
    // Half green over the cube behind, half green over the background.
    const Rgba overCube = PixelAt(dx, dy);
    EXPECT_TRUE(Near(Rgba{overCube.r, overCube.g, overCube.b, 0},
                     Rgba{static_cast<uint8_t>(cube.r / 2), static_cast<uint8_t>(128 + cube.g / 2),
                          static_cast<uint8_t>(cube.b / 2), 0},
                     3))
        << overCube << " over " << cube;
    const Rgba overBackground = PixelAt(ex, ey);
    EXPECT_TRUE(Near(Rgba{overBackground.r, overBackground.g, overBackground.b, 0},
                     Rgba{static_cast<uint8_t>(background.r / 2), static_cast<uint8_t>(128 + background.g / 2),
                          static_cast<uint8_t>(background.b / 2), 0},
                     3))
        << overBackground;

    // Cubes are picked too; the transparent series' sprite is picked where it lies.
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    EXPECT_EQ(D::GetSelectionID(cx, kH - 1 - cy), (3LL << 32) | 0);
    EXPECT_EQ(D::GetSelectionID(ex, kH - 1 - ey), (4LL << 32) | 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, ScatterChart, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES2" : "ES3"; });

}  // namespace
