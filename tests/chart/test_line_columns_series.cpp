// The line and columns series in the engine as Java starts it
// ("PLXCallbacks"), on the ES 3 device and on the ES 2 override: their data
// updates, setters and refusals, their pixels in a chart world, and picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "ChartDrawTestSupport.h"
#include "ChartEngineTestSupport.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXLinesMesh.h"
#include "chart/draw/PLXPointsMesh.h"
#include "chart/scene/PLXColumnsSceneEntity.h"
#include "chart/scene/PLXLine3DSceneEntity.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "chart/scene/PLXSeriesErrors.h"
#include "engine/MVRCamera.h"
#include "graphics/MVRLightTypes.h"
#include "graphics/MVRTexture.h"

using namespace charttest;
using mvrtest::PixelAt;
using D = PLXImmediateDraw;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
// Packed as 0xAARRGGBB. The order matters further down, where instance colours are compared with
// red and blue exchanged.
constexpr int kRed = static_cast<int>(0xFFFF0000u);
constexpr int kGreen = static_cast<int>(0xFF00FF00u);
constexpr int kBlue = static_cast<int>(0xFF0000FFu);

// Starts the engine with a chart world for each test, on the ES 2 override when the parameter is
// true and on ES 3 otherwise. HeightMapColumns derives from it to start on another override
// through StartOn.
class SeriesChart : public ChartSeriesTest, public ::testing::WithParamInterface<bool> {
protected:
    SeriesChart() : ChartSeriesTest(kW, kH) {}

    void SetUp() override {
        ChartSeriesTest::SetUp();
        StartOn(GetParam() ? Es2Override() : nullptr);
    }
    void StartOn(const MVRGLES2ProbeOverride* pOverride) { StartChart(pOverride, true); }
    bool Instancing() const { return MVRGraphicsSubSystem::ms_Singleton->m_bInstancingSupported; }
    // Reads record i back from the instance buffer, to check what was uploaded and not what was
    // passed in. The columns must have a built mesh, as m_pColumnsMesh is followed without a null
    // check.
    static PLXIndexedMeshInstance Instance(PLXColumnsSceneEntity& columns, unsigned i) {
        return mvrtest::MeshVertexOf<PLXIndexedMeshInstance>(*columns.m_pColumnsMesh->m_pInstances->m_pInstances, i);
    }
    static int Brightness(const Rgba& c) { return c.r + c.g + c.b; }
};

// Turns a refusal into its message, so that a test can compare the exact text. A call that does
// not throw gives "(no error)", which then shows up in the failed comparison; an exception not
// derived from std::exception passes through.
template <class F>
std::string ErrorOf(F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// --- Line series ---------------------------------------------------------

TEST_P(SeriesChart, LineSeriesCentresItsPointsAndKeepsItsArrays) {
    auto* pLine = Add(new PLXLine3DSceneEntity(), 5);
    EXPECT_EQ(pLine->GetLineColor(), static_cast<int>(0xFFFFFFFFu));
    // The first point shows the centring: x and z lose 150, half the chart box, while y stays. So
    // (150, 20, 0) becomes (0, 20, -150).
    float x[5] = {150, 10, 20, 30, 40}, y[5] = {20, 0, 0, 0, 0}, z[5] = {0, 0, 0, 0, 0};
    pLine->SetStrokeThickness(3.0f);
    pLine->UpdateMeshes(x, y, z, nullptr, 5);
    ASSERT_NE(pLine->m_pLinesMesh, nullptr);
    EXPECT_EQ(pLine->m_pX[0], 0.0f);
    EXPECT_EQ(pLine->m_pY[0], 20.0f);
    EXPECT_EQ(pLine->m_pZ[0], -150.0f);
    EXPECT_EQ(pLine->m_pColors[4], static_cast<int>(0xFFFFFFFFu));   // no colours: the line colour
    EXPECT_EQ(pLine->m_pLinesMesh->m_pSegments[0].m_uiSelectionColorA, 5u);   // the entity id
    // Segments join neighbouring points, so five points make four.
    EXPECT_EQ(pLine->m_pLinesMesh->m_iSegmentCount, 4);
    // The address is remembered to show later that an update with the same count fills the same
    // array instead of allocating again.
    const float* pKeptX = pLine->m_pX.get();

    // One point: nothing drawn, the arrays keep their contents; five again reuse them.
    pLine->UpdateMeshes(x, y, z, nullptr, 1);
    EXPECT_EQ(pLine->m_pLinesMesh, nullptr);
    EXPECT_EQ(pLine->m_pZ[0], -150.0f);
    int colours[5] = {kRed, kGreen, kBlue, kRed, kGreen};
    pLine->UpdateMeshes(x, y, z, colours, 5);
    EXPECT_EQ(pLine->m_pX.get(), pKeptX);
    EXPECT_EQ(pLine->m_pColors[1], kGreen);

    // Refusals change nothing.
    PLXLinesMesh* pMesh = pLine->m_pLinesMesh.get();
    EXPECT_EQ(ErrorOf([&] { pLine->UpdateMeshes(x, y, z, nullptr, -1); }),
              "PLXLine3DSceneEntity::UpdateMeshes: the point count is negative");
    // This series is put in m_Series but never added to a world. Its m_pX stays null, which shows
    // that the refusal comes before the arrays are allocated.
    auto* pLoose = new PLXLine3DSceneEntity();
    m_Series.push_back(pLoose);
    EXPECT_EQ(ErrorOf([&] { pLoose->UpdateMeshes(x, y, z, nullptr, 5); }), kPLXSeriesNeedsWorld);
    EXPECT_EQ(pLoose->m_pX, nullptr);
    // Compared with the pointer taken before the negative count, so the refused update neither
    // dropped nor rebuilt the mesh.
    EXPECT_EQ(pLine->m_pLinesMesh.get(), pMesh);
}

TEST_P(SeriesChart, LineSeriesSettersDropTheMesh) {
    auto* pLine = Add(new PLXLine3DSceneEntity(), 1);
    float x[2] = {0, 300}, y[2] = {0, 0}, z[2] = {0, 0};
    // The mesh is built again before each setter whose drop is checked; without that, a null mesh
    // would only repeat the result of the setter before.
    auto update = [&] { pLine->UpdateMeshes(x, y, z, nullptr, 2); };
    update();
    pLine->SetStrokeThickness(pLine->GetStrokeThickness());   // unchanged still drops
    EXPECT_EQ(pLine->m_pLinesMesh, nullptr);
    update();
    pLine->SetIsAntialiased(true);
    EXPECT_EQ(pLine->m_pLinesMesh, nullptr);
    update();
    EXPECT_TRUE(pLine->m_pLinesMesh->m_bAntiAliased);
    // Unlike SetStrokeThickness, this setter compares with the current value first, so the mesh
    // survives a call that changes nothing.
    pLine->SetIsAntialiased(true);   // unchanged: kept
    EXPECT_NE(pLine->m_pLinesMesh, nullptr);
    pLine->SetIsLineStrips(true);
    EXPECT_EQ(pLine->m_pLinesMesh, nullptr);
    pLine->SetIsLineStrips(true);
    // Opacity without a mesh is lost.
    pLine->SetOpacity(0.25f);
    update();
    // The strip flag was set while there was no mesh, so the entity itself must hold it and pass
    // it to the next mesh. Opacity differs: it is written to the material of the mesh at hand, and
    // a new mesh starts at 1.
    EXPECT_TRUE(pLine->m_pLinesMesh->m_bStrips);
    EXPECT_EQ(pLine->m_pLinesMesh->m_Material.m_vDiffuseColor.w, 1.0f);
    pLine->SetOpacity(0.5f);
    EXPECT_EQ(pLine->m_pLinesMesh->m_Material.m_vDiffuseColor.w, 0.5f);
}

TEST_P(SeriesChart, LineSeriesDrawsInTheForwardPassOnly) {
    auto* pLine = Add(new PLXLine3DSceneEntity(), 9);
    pLine->SetStrokeThickness(5.0f);
    pLine->SetIsLineStrips(true);
    pLine->SetLineColor(kRed);
    float x[3] = {30, 150, 270}, y[3] = {100, 100, 100}, z[3] = {150, 150, 150};
    pLine->UpdateMeshes(x, y, z, nullptr, 3);
    // The selection pass is switched on so that the zero id at the end means the line was left out
    // of it, and not that no pass ran.
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    ASSERT_EQ(Step(), "");
    int px, py;
    // x = 90 is the middle of the first segment, from 30 to 150, away from the ends and the joint.
    Project(90, 100, 150, px, py);
    EXPECT_EQ(PixelAt(px, py), (Rgba{255, 0, 0, 255}));
    Project(150, 100, 150, px, py);
    EXPECT_EQ(PixelAt(px, py), (Rgba{255, 0, 0, 255}));   // the joint
    // Six pixels up is beyond half the thickness of 5, so the line must not reach it. px and py
    // still hold the joint here and in the pick below.
    EXPECT_EQ(PixelAt(px, py + 6), PixelAt(1, 1));
    // Never pickable.
    EXPECT_EQ(D::GetSelectionID(px, kH - 1 - py), 0);
}

// --- Columns series ------------------------------------------------------

TEST_P(SeriesChart, ColumnInstancesAreCentredAndSized) {
    auto* pColumns = Add(new PLXColumnsSceneEntity(false), 3);
    EXPECT_EQ(pColumns->GetColor(), static_cast<int>(0xFFFFFFFFu));
    // Each scale multiplies the instance size of 2 set below: 3 gives 6, and the last column's 2
    // gives 4.
    float x[3] = {150, 0, 300}, y[3] = {0, 10, 20}, z[3] = {150, 0, 300}, scales[3] = {3, 1, 2};
    pColumns->UpdateMeshes(x, y, z, scales, nullptr, 3);
    EXPECT_EQ(pColumns->m_pColumnsMesh, nullptr);   // no template: nothing
    pColumns->SetInstanceMesh(D::GetTemplateMesh(PLX_MESH_CUBE));
    pColumns->SetInstanceSize(2.0f);
    pColumns->SetColor(kGreen);
    int colours[3] = {kGreen, kGreen, kBlue};
    pColumns->UpdateMeshes(x, y, z, scales, colours, 3);
    ASSERT_NE(pColumns->m_pColumnsMesh, nullptr);
    const PLXIndexedMeshInstance first = Instance(*pColumns, 0);
    EXPECT_EQ(first.m_Position.x, 0.0f);
    EXPECT_EQ(first.m_Position.y, 0.0f);
    EXPECT_EQ(first.m_Position.z, 0.0f);
    EXPECT_EQ(first.m_vScale.w, 6.0f);
    EXPECT_EQ(first.m_vScale.y, 6.0f);
    EXPECT_EQ(first.m_uiColor, 0xFF00FF00u);
    EXPECT_EQ(Instance(*pColumns, 1).m_uiColor, 0xFF00FF00u);   // the same colour is kept
    EXPECT_EQ(Instance(*pColumns, 1).m_Position.x, -150.0f);
    // kBlue is 0xFF0000FF, so with the two channels exchanged the record holds 0xFFFF0000.
    EXPECT_EQ(Instance(*pColumns, 2).m_uiColor, 0xFFFF0000u);   // blue, R and B exchanged
    EXPECT_EQ(Instance(*pColumns, 2).m_vScale.x, 4.0f);
    // Selection ids from the entity's helper.
    ASSERT_NE(pColumns->GetSelectionHelper(), nullptr);
    // The helper encodes the index within the series, here 2, and the instance must carry the same
    // value for a pick to lead back to that column.
    EXPECT_EQ(Instance(*pColumns, 2).m_uiSelectionColorB,
              static_cast<uint32_t>(pColumns->GetSelectionHelper()->EncodeSelectionID(2)));

    // Refusals change nothing.
    PLXPointsInstancesMesh* pMesh = pColumns->m_pColumnsMesh.get();
    EXPECT_EQ(ErrorOf([&] { pColumns->UpdateMeshes(x, y, z, nullptr, nullptr, -2); }),
              "PLXColumnsSceneEntity::UpdateMeshes: the column count is negative");
    auto* pLoose = new PLXColumnsSceneEntity(false);
    m_Series.push_back(pLoose);
    // The loose series gets a template on purpose: without one an update builds nothing even in a
    // world, so the missing world could not be told from the missing template.
    pLoose->SetInstanceMesh(D::GetTemplateMesh(PLX_MESH_CUBE));
    EXPECT_EQ(ErrorOf([&] { pLoose->UpdateMeshes(x, y, z, nullptr, nullptr, 3); }), kPLXSeriesNeedsWorld);
    EXPECT_EQ(pLoose->m_pColumnsMesh, nullptr);
    // Every series refuses with the same text.
    PLXPoint3DSceneEntity looseScatter;
    EXPECT_EQ(ErrorOf([&] { looseScatter.UpdateMeshes(x, y, z, nullptr, nullptr, 3); }), kPLXSeriesNeedsWorld);
    EXPECT_EQ(pColumns->m_pColumnsMesh.get(), pMesh);
}

TEST_P(SeriesChart, ColumnsShowTheirColourLitSideBrighterAndArePicked) {
    // From the left, above and in front, with the main light travelling
    // along +x: of the faces in view (-x, +y, -z) the -x one is turned to
    // the light, the others are not.
    m_pCallbacks->GetMainLight()->m_Direction = MVRVector4(1.0f, 0.0f, 0.0f, 0.0f);
    Look(MVRVector3(-500.0f, 250.0f, -450.0f), MVRVector3(0.0f, 50.0f, 0.0f));
    auto* pColumns = Add(new PLXColumnsSceneEntity(false), 6);
    pColumns->SetInstanceMesh(D::GetTemplateMesh(PLX_MESH_CUBE));
    pColumns->SetInstanceSize(60.0f);
    // The centres are 120 apart for a column size of 60, which keeps the two columns separate on
    // screen.
    float x[2] = {90, 210}, y[2] = {50, 50}, z[2] = {150, 150};
    int colours[2] = {kRed, kGreen};
    pColumns->UpdateMeshes(x, y, z, nullptr, colours, 2);
    ASSERT_EQ(Step(), "");
    const Rgba background = PixelAt(1, 1);
    int cx[2], cy[2];
    for (int i = 0; i < 2; ++i) {
        Project(x[i], y[i], z[i], cx[i], cy[i]);
        // The sampling below reaches 5 pixels to each side of a centre, so a centre closer than 12
        // to the border would make the readings doubtful. The test stops here if the camera no
        // longer suits.
        ASSERT_TRUE(cx[i] > 12 && cx[i] < kW - 12 && cy[i] > 12 && cy[i] < kH - 12) << cx[i] << ", " << cy[i];
    }
    // The red column: red wherever it is drawn, brighter on its lit side.
    int iBrightest = 0, iDarkest = 255, iDrawn = 0;
    for (int dy = -5; dy <= 5; ++dy) {
        for (int dx = -5; dx <= 5; ++dx) {
            const Rgba c = PixelAt(cx[0] + dx, cy[0] + dy);
            if (c == background) continue;
            ++iDrawn;
            // Lighting may darken the red but must not add green or blue; the tolerance of 2
            // allows for rounding.
            EXPECT_LE(c.g, 2) << dx << ", " << dy;
            EXPECT_LE(c.b, 2) << dx << ", " << dy;
            iBrightest = std::max<int>(iBrightest, c.r);
            iDarkest = std::min<int>(iDarkest, c.r);
        }
    }
    EXPECT_GT(iDrawn, 100);
    EXPECT_GT(iBrightest, 200);
    // Both a lit and an unlit face must fall inside the window: with a brightest red of 220, some
    // pixel has to be below 120.
    EXPECT_LT(iDarkest, iBrightest - 100);
    const Rgba green = PixelAt(cx[1], cy[1]);
    // Shading can change how bright the column is, so green is only required to be the strongest
    // channel.
    EXPECT_NE(green, background);
    EXPECT_GT(green.g, green.r);
    EXPECT_GT(green.g, green.b);

    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    // The entity id fills the high 32 bits and the column index the low ones: column 1 of entity 6
    // is 25769803777. Where nothing is drawn the id is 0.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(D::GetSelectionID(cx[i], kH - 1 - cy[i]), (6LL << 32) | i) << "column " << i;
    EXPECT_EQ(D::GetSelectionID(1, 1), 0);
}

// Columns kept across a shut-down: the world's first update on the new
// device drops the gone device's mesh and template and takes the effects
// again; with a template again the next data update draws and picks them.
TEST_P(SeriesChart, ColumnsKeptAcrossAShutDownAreBuiltAgainByTheNextDataUpdate) {
    m_pCallbacks->GetMainLight()->m_Direction = MVRVector4(1.0f, 0.0f, 0.0f, 0.0f);
    Look(MVRVector3(-500.0f, 250.0f, -450.0f), MVRVector3(0.0f, 50.0f, 0.0f));
    auto* pColumns = Add(new PLXColumnsSceneEntity(false), 6);
    pColumns->SetInstanceMesh(D::GetTemplateMesh(PLX_MESH_CUBE));
    pColumns->SetInstanceSize(60.0f);
    float x[2] = {90, 210}, y[2] = {50, 50}, z[2] = {150, 150};
    int colours[2] = {kRed, kGreen};
    pColumns->UpdateMeshes(x, y, z, nullptr, colours, 2);
    ASSERT_EQ(Step(), "");
    int cx[2], cy[2];
    // The pixel positions are worked out once and used again after the restart, so the test relies
    // on the world's camera keeping its view.
    for (int i = 0; i < 2; ++i) Project(x[i], y[i], z[i], cx[i], cy[i]);
    // The brightest red around the red column's centre.
    const auto brightestRed = [&] {
        int iBest = 0;
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx) {
                const Rgba c = PixelAt(cx[0] + dx, cy[0] + dy);
                if (c.g <= 2 && c.b <= 2) iBest = std::max<int>(iBest, c.r);
            }
        return iBest;
    };
    ASSERT_GT(brightestRed(), 200);
    {
        // The inner block ends the log capture right after the shut-down, so that messages from
        // the restart are not swallowed.
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Shutdown(), "");
    }
    // The restart gives a new callbacks object, and the pointer must be replaced before anything
    // else uses it. The light direction, the active world and the clear colour are set again below
    // because they belonged to the old one.
    m_pCallbacks = Start(GetParam() ? Es2Override() : nullptr);
    ASSERT_NE(m_pCallbacks, nullptr);
    m_pCallbacks->GetMainLight()->m_Direction = MVRVector4(1.0f, 0.0f, 0.0f, 0.0f);
    m_pCallbacks->SetActiveWorld(m_pWorld);
    static_cast<PLXRenderingPipeline*>(m_pCallbacks->GetRenderingPipeline())->SetClearColor(0.25f, 0.25f, 0.25f, 1.0f);
    // This step runs the world's first update on the new device. The series is still in the world,
    // but its mesh and template must be gone and its place must show the background.
    ASSERT_EQ(Step(), "");
    EXPECT_EQ(pColumns->GetMesh(), nullptr);
    EXPECT_EQ(pColumns->GetInstanceMesh(), nullptr);
    EXPECT_EQ(PixelAt(cx[0], cy[0]), PixelAt(1, 1));
    EXPECT_LT(brightestRed(), 100);

    // The template has to come before the data: UpdateMeshes without one builds nothing.
    pColumns->SetInstanceMesh(D::GetTemplateMesh(PLX_MESH_CUBE));
    pColumns->UpdateMeshes(x, y, z, nullptr, colours, 2);
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    EXPECT_GT(brightestRed(), 200);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(D::GetSelectionID(cx[i], kH - 1 - cy[i]), (6LL << 32) | i) << "column " << i;
}

TEST_P(SeriesChart, HeightMapUpdatesKeepTheFirstSizeAndRefuseSmallerOnes) {
    auto* pColumns = Add(new PLXColumnsSceneEntity(true), 2);
    // Height-map columns have no selection effect, which is why a pick on them finds nothing.
    EXPECT_EQ(pColumns->m_pSelectionEffect, nullptr);
    float first[4] = {20, 40, 60, 80};
    // The refusal must come before a texture is created, so the height map is still null
    // afterwards.
    EXPECT_EQ(ErrorOf([&] { pColumns->UpdateHeightMap(0, first); }),
              "PLXColumnsSceneEntity::UpdateHeightMap: the size is below 1");
    EXPECT_EQ(pColumns->GetHeightMap(), nullptr);
    pColumns->UpdateHeightMap(2, first);
    MVRTexture* pTexture = pColumns->GetHeightMap();
    ASSERT_NE(pTexture, nullptr);
    EXPECT_EQ(pTexture->GetWidth(), 2u);
    EXPECT_EQ(pColumns->m_vPackedFloatParams.x, 20.0f);
    float larger[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The texture keeps its width of 2, so only 1, 2, 3 and 4 of the nine values are read, in a
    // row-by-row order that ignores the new size of 3.
    pColumns->UpdateHeightMap(3, larger);
    EXPECT_EQ(pColumns->GetHeightMap(), pTexture);   // refilled in place
    EXPECT_EQ(pTexture->GetWidth(), 2u);
    EXPECT_EQ(pColumns->m_vPackedFloatParams.x, 1.0f);   // the first four values, read at size 2
    float one[1] = {5};
    // A refill reads as many values as the existing map holds, four here. An array for size 1 has
    // a single value, so accepting it would read past its end.
    EXPECT_EQ(ErrorOf([&] { pColumns->UpdateHeightMap(1, one); }),
              "PLXColumnsSceneEntity::UpdateHeightMap: the size is below the height map's size");
    // Still 1 and not 5: the refused call left the parameters of the last good update in place.
    EXPECT_EQ(pColumns->m_vPackedFloatParams.x, 1.0f);
}

TEST_P(SeriesChart, HeightMapColumnsDrawNothingInTheSelectionPass) {
    auto* pColumns = Add(new PLXColumnsSceneEntity(true), 4);
    pColumns->SetInstanceMesh(D::GetTemplateMesh(PLX_MESH_CUBE));
    pColumns->SetInstanceSize(40.0f);
    float heights[4] = {100, 100, 100, 100};
    pColumns->UpdateHeightMap(2, heights);
    float x[1] = {150}, y[1] = {0}, z[1] = {150};
    pColumns->UpdateMeshes(x, y, z, nullptr, nullptr, 1);
    ASSERT_NE(pColumns->m_pColumnsMesh, nullptr);
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    ASSERT_EQ(Step(), "");
    int px, py;
    // Height 20 is well below the column's top at 100, so the pick aims at the body of the column.
    // Had it been drawn in the selection pass, the id would carry entity 4 in its high bits.
    Project(150, 20, 150, px, py);
    EXPECT_EQ(D::GetSelectionID(px, kH - 1 - py), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, SeriesChart, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES2" : "ES3"; });

// Height-map columns need vertex textures: the ES 3 device reads float
// heights, an ES 2 device with vertex textures packed ones.
class HeightMapColumns : public SeriesChart {
protected:
    // Calls ChartEngineTest's SetUp and not that of SeriesChart, which would already start the
    // chart on the plain ES 2 override.
    void SetUp() override {
        ChartEngineTest::SetUp();
        StartOn(GetParam() ? Es2VertexTexturesOverride() : nullptr);
    }
};

TEST_P(HeightMapColumns, ColumnsEndAtTheirHeights) {
    // Close in front of the box, level with the middle heights.
    Look(MVRVector3(0.0f, 50.0f, -250.0f), MVRVector3(0.0f, 50.0f, 0.0f));
    auto* pColumns = Add(new PLXColumnsSceneEntity(true), 4);
    pColumns->SetInstanceMesh(D::GetTemplateMesh(PLX_MESH_CUBE));
    pColumns->SetInstanceSize(30.0f);
    pColumns->SetColor(kRed);
    // Rows run along z: (x 75, z 75) 20, (225, 75) 40, (75, 225) 60, (225, 225) 80.
    float heights[4] = {20, 40, 60, 80};
    pColumns->UpdateHeightMap(2, heights);
    // Maps world x and z from -150 to 150 onto the height map. With two cells across 300 units,
    // chart positions 75 and 225 fall at 0.25 and 0.75, the centres of the cells, so each column
    // reads exactly one height.
    D::SetWorldXZOffsetSize(MVRVector4(-150.0f, -150.0f, 300.0f, 300.0f));
    // One row of the map at a time, so that no column hides another.
    const float afRows[2] = {75.0f, 225.0f};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        float x[2] = {75, 225}, y[2] = {0, 0}, z[2] = {afRows[row], afRows[row]};
        pColumns->UpdateMeshes(x, y, z, nullptr, nullptr, 2);
        D::SetWorldXZOffsetSize(MVRVector4(-150.0f, -150.0f, 300.0f, 300.0f));
        ASSERT_EQ(Step(), "");
        const Rgba background = PixelAt(1, 1);
        for (int i = 0; i < 2; ++i) {
            // The heights are stored row by row: row 1, column 0 is index 2, height 60.
            const float fHeight = heights[row * 2 + i];
            int px, py, tx, ty;
            // The top is bracketed by 8 units on either side: height 60 must be covered at 52 and
            // clear at 68. The heights differ by at least 20, so a column that read its
            // neighbour's value would fail one of the two checks.
            Project(x[i], fHeight - 8.0f, z[i], px, py);
            Project(x[i], fHeight + 8.0f, z[i], tx, ty);
            EXPECT_NE(PixelAt(px, py), background) << "column " << i << " below its top";
            EXPECT_EQ(PixelAt(tx, ty), background) << "column " << i << " above its top";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, HeightMapColumns, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ES2VertexTextures" : "ES3";
                         });

}  // namespace
