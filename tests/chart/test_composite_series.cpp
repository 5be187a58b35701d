// The point-line and impulse composites in the engine as Java starts it, on
// the ES 3 device and on the ES 2 override: their children, the ids and
// visibility they hand down, and what they draw and pick.
#include <gtest/gtest.h>

#include <vector>

#include "ChartDrawTestSupport.h"
#include "ChartEngineTestSupport.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXPointsMesh.h"
#include "chart/scene/PLXCompositeSeries.h"
#include "engine/MVRCamera.h"

using namespace charttest;
using mvrtest::PixelAt;
using D = PLXImmediateDraw;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
// Colours are packed as 0xAARRGGBB and cast because the series take signed ints, which makes kRed
// -65536.
constexpr int kRed = static_cast<int>(0xFFFF0000u);
constexpr int kGreen = static_cast<int>(0xFF00FF00u);

// The bool parameter picks the device: true starts the chart on the ES 2 override, false passes no
// override and runs on ES 3.
class CompositeChart : public ChartSeriesTest, public ::testing::WithParamInterface<bool> {
protected:
    CompositeChart() : ChartSeriesTest(kW, kH) {}

    void SetUp() override {
        ChartSeriesTest::SetUp();
        StartChart(GetParam() ? Es2Override() : nullptr, true);
    }
};

TEST_P(CompositeChart, PointLineShowsMarkersAndLineWithTheCompositesId) {
    auto* pSeries = Add(new PLXPointLine3DSceneEntity(), 7);
    ASSERT_EQ(pSeries->GetChildrenCountInternal(), 2u);
    EXPECT_EQ(pSeries->GetChildInternal(0), pSeries->m_pScatter.get());
    EXPECT_EQ(pSeries->GetChildInternal(1), pSeries->m_pLine.get());
    EXPECT_EQ(pSeries->m_pLine->GetWorld(), m_pWorld);

    pSeries->SetStrokeColor(kGreen);
    pSeries->SetPointSize(14.0f);
    pSeries->SetLineStrokeThickness(3.0f);
    pSeries->SetIsLineStrips(true);
    EXPECT_EQ(pSeries->m_pScatter->GetPointColor(), kGreen);
    EXPECT_EQ(pSeries->m_pLine->GetLineColor(), kGreen);
    float x[3] = {50, 150, 250}, y[3] = {100, 100, 100}, z[3] = {150, 150, 150};
    // Red points against a green stroke tell the two children apart in the pixels: red comes from
    // the markers, green from the line.
    int pointColours[3] = {kRed, kRed, kRed};
    pSeries->UpdateMeshes(x, y, z, pointColours, nullptr, nullptr, 3);
    // The ids are read after UpdateMeshes, with the composite's own id 7 expected on both
    // children, so that a pick on either would name the composite.
    EXPECT_EQ(pSeries->m_pScatter->GetEntityId(), 7);
    EXPECT_EQ(pSeries->m_pLine->GetEntityId(), 7);
    EXPECT_TRUE(pSeries->m_pLine->GetIsLineStrips());

    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    ASSERT_EQ(Step(), "");
    const Rgba background = PixelAt(1, 1);
    for (int i = 0; i < 3; ++i) {
        int px, py;
        // PixelAt counts rows from the bottom and GetSelectionID from the top, hence the kH - 1 -
        // row below: row 64 is picked at 119 - 64 = 55. The expected id holds the entity id in the
        // high 32 bits and the point index in the low ones, so point 2 of entity 7 gives
        // 30064771074.
        Project(x[i], y[i], z[i], px, py);
        // Above the line through its centre, the marker shows in its colour.
        EXPECT_EQ(PixelAt(px, py + 4), (Rgba{255, 0, 0, 255})) << "marker " << i;
        // A pick on a marker reports the composite's id and the point.
        EXPECT_EQ(D::GetSelectionID(px, kH - 1 - (py + 4)), (7LL << 32) | i) << "marker " << i;
    }
    // The line between the markers, in the stroke colour.
    int lx, ly;
    // x = 100 lies halfway between the markers at 50 and 150, clear of both, so the pixel there
    // belongs to the line alone.
    Project(100, 100, 150, lx, ly);
    EXPECT_EQ(PixelAt(lx, ly), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(lx, ly + 8), background);

    // Hidden from the next frame on, both children.
    pSeries->SetVisible(false);
    ASSERT_EQ(Step(), "");
    // The children's flags are read after the step, since the composite need only have handed its
    // visibility down by the time the frame is drawn.
    EXPECT_FALSE(pSeries->m_pScatter->IsVisible());
    EXPECT_FALSE(pSeries->m_pLine->IsVisible());
    EXPECT_EQ(PixelAt(lx, ly), background);
}

TEST_P(CompositeChart, ImpulseMakesASphereAndAnUnscaledCylinderPerPoint) {
    auto* pSeries = Add(new PLXImpulseSceneEntity(), 7);
    ASSERT_EQ(pSeries->GetChildrenCountInternal(), 2u);
    EXPECT_EQ(pSeries->GetChildInternal(0), pSeries->m_pScatter.get());
    EXPECT_EQ(pSeries->GetChildInternal(1), pSeries->m_pColumns.get());
    EXPECT_EQ(pSeries->m_pScatter->GetPointMarkerType(), PLX_POINT_MARKER_TYPE_MESH);
    // Both children must use the engine's shared template meshes themselves, so the pointers are
    // compared and not the shapes.
    EXPECT_EQ(pSeries->m_pScatter->GetPointMarkerMesh(), D::GetTemplateMesh(PLX_MESH_SPHERE));
    EXPECT_EQ(pSeries->m_pColumns->GetInstanceMesh(), D::GetTemplateMesh(PLX_MESH_CYLINDER));

    pSeries->SetColumnSize(2.0f);
    pSeries->SetColumnColor(kGreen);
    pSeries->SetPointColor(kRed);
    pSeries->SetPointSize(20.0f);
    float x[3] = {60, 150, 240}, y[3] = {40, 100, 160}, z[3] = {150, 150, 150};
    // Sizes that differ per point show whether they leak into the columns: scaled by them, the
    // cylinders would be 2, 4 and 6 wide instead of 2 throughout.
    float sizes[3] = {1, 2, 3};
    pSeries->UpdateMeshes(x, y, z, nullptr, sizes, nullptr, 3);
    EXPECT_EQ(pSeries->m_pScatter->GetEntityId(), 7);
    EXPECT_EQ(pSeries->m_pColumns->GetEntityId(), 7);

    ASSERT_EQ(pSeries->m_pScatter->GetVertexCount(), 3);
    // Point i must have the same index and the same centred position in both children, or a column
    // would stand apart from its sphere. Centring takes 150 off x, so x = 60 becomes -90 and 240
    // becomes 90.
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const sIMVertex& sphere = pSeries->m_pScatter->GetVertices()[i];
        const PLXIndexedMeshInstance cylinder = mvrtest::MeshVertexOf<PLXIndexedMeshInstance>(
            *pSeries->m_pColumns->m_pColumnsMesh->m_pInstances->m_pInstances, i);
        EXPECT_EQ(cylinder.m_Position.x, sphere.m_Position[0]);
        EXPECT_EQ(cylinder.m_Position.y, sphere.m_Position[1]);
        EXPECT_EQ(cylinder.m_Position.z, sphere.m_Position[2]);
        EXPECT_EQ(cylinder.m_Position.x, x[i] - 150.0f);
        EXPECT_EQ(cylinder.m_vScale.x, 2.0f);   // the column size, no per-point scale
        // Instance colours are stored with red and blue exchanged, which leaves green as it was.
        EXPECT_EQ(cylinder.m_uiColor, 0xFF00FF00u);
    }

    ASSERT_EQ(Step(), "");
    const Rgba background = PixelAt(1, 1);
    int px, py;
    // The middle point is where the sphere and its column meet, so hiding the composite clears
    // this pixel only if both children are gone.
    Project(x[1], y[1], z[1], px, py);
    EXPECT_NE(PixelAt(px, py), background);
    pSeries->SetVisible(false);
    ASSERT_EQ(Step(), "");
    EXPECT_FALSE(pSeries->m_pColumns->IsVisible());
    EXPECT_EQ(PixelAt(px, py), background);
}

INSTANTIATE_TEST_SUITE_P(Devices, CompositeChart, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES2" : "ES3"; });

}  // namespace
