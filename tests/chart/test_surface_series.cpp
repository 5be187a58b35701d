// The two surface series in a chart world started the way Java starts it:
// what an update builds and keeps (meshes, textures, selection helpers,
// per-cell colours, resolutions), the sizes refused, the offsets without
// float textures, the data scale of the ranges, the drawing passes, and the
// pixels and picks of a frame seen from above.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "ChartEngineTestSupport.h"
#include "chart/draw/PLXSparseTexture.h"
#include "chart/scene/PLXFreeSurfaceSceneEntity.h"
#include "chart/scene/PLXGridMeshEntity.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRTexture.h"

using D = PLXImmediateDraw;
using mvrtest::Rgba;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class SurfaceSeries : public charttest::ChartEngineTest {
protected:
    SurfaceSeries() : ChartEngineTest(kWidth, kHeight) {}

    void StartChart(const MVRGLES2ProbeOverride* pOverride = nullptr) {
        PLXCallbacks* pCallbacks = Start(pOverride);
        ASSERT_NE(pCallbacks, nullptr);
        MakeWorld(pCallbacks);
        m_pWorld->SetLeftHanded(true);
        // From above: screen x = x, screen y = z, one unit a pixel, centred.
        MVRCamera& camera = *m_pWorld->GetMainCamera();
        camera.m_Loc = MVRVector3(0.0f, 1000.0f, 0.0f);
        camera.m_At = MVRVector3(0.0f, 0.0f, 0.0f);
        camera.m_Up = MVRVector3(0.0f, 0.0f, 1.0f);
        camera.m_fNearClip = 1.0f;
        camera.m_fFarClip = 2000.0f;
        std::vector<MVRGradientStop> stops(2);
        stops[0].m_vColor = MVRVector4(1, 0, 0, 1);
        stops[0].m_fOffset = 0;
        stops[1].m_vColor = MVRVector4(0, 0, 1, 1);
        stops[1].m_fOffset = 1;
        m_pPalette = D::CreateGradientTexture(256, stops);
    }
    void TearDown() override {
        delete m_pPalette;
        m_pPalette = nullptr;
        ChartEngineTest::TearDown();
    }
    static PLXAxisRange Range(float fMin, float fMax) { return PLXAxisRange{fMin, fMax, fMax - fMin}; }
    // A w × h grid series over the whole world, heights 0..50 along x.
    void Ranges(PLXGridMeshEntity& s) {
        s.SetMeshRange(Range(0, 1), Range(0, 50), Range(0, 1));
        s.SetVisibleRange(Range(0, 1), Range(0, 50), Range(0, 1));
        s.SetHeightmapScaleOffset(1.0, 0.0);
        s.SetTexture(m_pPalette);
    }
    static std::vector<float> Ramp(int w, int h) {
        std::vector<float> v;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) v.push_back(50.0f * i / (w - 1));
        return v;
    }
    // Screen pixel (from the top edge) of world point (x, z).
    static int PX(float x) { return static_cast<int>(kWidth / 2 + x); }
    static int PYTop(float z) { return kHeight - 1 - static_cast<int>(kHeight / 2 + z); }
    static Rgba At(float x, float z) { return mvrtest::PixelAt(PX(x), static_cast<int>(kHeight / 2 + z)); }

    MVRTexture* m_pPalette = nullptr;
};

TEST_F(SurfaceSeries, GridUpdatesKeepOrRebuildByTheirKeys) {
    StartChart();
    PLXGridMeshEntity s;
    m_pWorld->AddEntity(&s);
    Ranges(s);
    std::vector<float> h = Ramp(10, 5);
    std::vector<int> colors(9 * 4, 0);
    colors[11] = static_cast<int>(0xFF00FF00u);   // cell (x 2, z 3)
    s.UpdateMeshes(h.data(), nullptr, colors.data(), 10, 5, 1);
    PLXGridMesh* pMesh = s.GetGridMesh();
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->m_iCellsX, 9);
    EXPECT_EQ(pMesh->m_iCellsZ, 4);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(pMesh->m_puiCellInfo[i], i == 2 + 3 * 9 ? 0xFF00FF00u : 0u) << i;
    MVRTexture* pHeights = s.GetHeightMap();
    ASSERT_NE(pHeights, nullptr);
    EXPECT_EQ(pHeights->GetWidth(), 10u);
    EXPECT_FLOAT_EQ(s.m_vPackedFloatParams.z, 50.0f);

    // Same sizes, world grown by less than 0.01: both kept.
    m_pWorld->SetWorldDimensions(MVRVector3(300.005f, 250.0f, 300.0f));
    s.UpdateMeshes(h.data(), nullptr, nullptr, 10, 5, 1);
    EXPECT_EQ(s.GetGridMesh(), pMesh);
    EXPECT_EQ(s.GetHeightMap(), pHeights);
    EXPECT_EQ(pMesh->m_puiCellInfo[29], 0xFF00FF00u);   // no colours: the overrides stay

    // Resolution 2: 18 × 8 mesh cells, a data cell's colour on its 2 × 2 mesh cells.
    s.UpdateMeshes(h.data(), nullptr, colors.data(), 10, 5, 2);
    pMesh = s.GetGridMesh();
    EXPECT_EQ(pMesh->m_iCellsX, 18);
    EXPECT_EQ(pMesh->m_iCellsZ, 8);
    int iSet = 0;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 18; ++col) {
            const bool bInCell = col / 2 == 2 && row / 2 == 3;
            iSet += pMesh->m_puiCellInfo[col + row * 18] != 0;
            EXPECT_EQ(pMesh->m_puiCellInfo[col + row * 18], bInCell ? 0xFF00FF00u : 0u) << col << " " << row;
        }
    EXPECT_EQ(iSet, 4);

    // New sizes: a new height map.
    std::vector<float> h2 = Ramp(11, 5);
    s.UpdateMeshes(h2.data(), nullptr, nullptr, 11, 5, 2);
    EXPECT_EQ(s.GetHeightMap()->GetWidth(), 11u);
    EXPECT_EQ(s.GetGridMesh()->m_iCellsX, 20);
    m_pWorld->RemoveEntity(&s);
}

TEST_F(SurfaceSeries, SizesThatDoNotFitAreRefusedWithNothingChanged) {
    StartChart();
    PLXGridMeshEntity s;
    m_pWorld->AddEntity(&s);
    std::vector<float> h = Ramp(4, 3);
    s.UpdateMeshes(h.data(), nullptr, nullptr, 4, 3, 1);
    PLXGridMesh* pMesh = s.GetGridMesh();
    MVRSelectionHelper* pHelper = s.GetSelectionHelper();
    struct Case {
        int w, h, r;
    } cases[] = {{0, 3, 1}, {4, 0, 1}, {4, 3, 0}, {-2, -2, 1}, {70000, 70000, 1}, {40000, 3, 40000}};
    for (const Case& c : cases) {
        EXPECT_THROW(s.UpdateMeshes(h.data(), nullptr, nullptr, c.w, c.h, c.r), std::invalid_argument)
            << c.w << " " << c.h << " " << c.r;
    }
    EXPECT_THROW(s.UpdateMeshesVec(std::vector<float>(11), {}, {}, 4, 3, 1), std::invalid_argument);
    EXPECT_THROW(s.UpdateMeshesVec(h, std::vector<float>(5), {}, 4, 3, 1), std::invalid_argument);
    EXPECT_THROW(s.UpdateMeshesVec(h, {}, std::vector<unsigned>(5), 4, 3, 1), std::invalid_argument);
    EXPECT_THROW(s.UpdateHeightCoordinatesVec(std::vector<float>(11), 4, 3), std::invalid_argument);
    EXPECT_EQ(s.GetGridMesh(), pMesh);
    EXPECT_EQ(s.GetSelectionHelper(), pHelper);
    EXPECT_EQ(s.m_MeshCache.m_Key.m_iWidth, 4);
    s.UpdateMeshesVec(h, {}, std::vector<unsigned>(6, 0xFFFF0000u), 4, 3, 1);
    EXPECT_EQ(s.GetGridMesh()->m_puiCellInfo[5], 0xFFFF0000u);

    PLXFreeSurfaceSceneEntity f;
    std::vector<float> x(12, 0.0f);
    EXPECT_THROW(f.UpdateMeshes(x.data(), x.data(), x.data(), x.data(), nullptr, 4, 3), std::invalid_argument);  // no world
    m_pWorld->AddEntity(&f);
    EXPECT_THROW(f.UpdateMeshes(x.data(), x.data(), x.data(), x.data(), nullptr, 1, 12), std::invalid_argument);
    EXPECT_THROW(f.UpdateMeshes(x.data(), x.data(), nullptr, x.data(), nullptr, 4, 3), std::invalid_argument);
    EXPECT_EQ(f.GetFreeSurfaceMesh(), nullptr);
    m_pWorld->RemoveEntity(&f);
    m_pWorld->RemoveEntity(&s);
}

TEST_F(SurfaceSeries, HelpersGrowOnlyWhenTooSmall) {
    StartChart();
    PLXGridMeshEntity s;
    m_pWorld->AddEntity(&s);
    MVRSelectionManager* pManager = MVRSelectionManager::ms_Singleton;
    ASSERT_NE(pManager, nullptr);
    s.m_pSelectionHelper = pManager->RegisterHelper(&s, 50);
    std::vector<float> h(64, 1.0f);
    s.UpdateMeshes(h.data(), nullptr, nullptr, 8, 8, 1);
    MVRSelectionHelper* pHelper = s.GetSelectionHelper();
    ASSERT_NE(pHelper, nullptr);
    EXPECT_EQ(pHelper->GetCount(), 64);
    EXPECT_EQ(pManager->m_Helpers.size(), 1u);   // the 50 went
    s.UpdateMeshes(h.data(), nullptr, nullptr, 6, 6, 1);
    EXPECT_EQ(s.GetSelectionHelper(), pHelper);
    EXPECT_EQ(s.GetGridMesh()->m_pSelectionHelper, pHelper);

    // The data scale of the ranges.
    s.SetMeshRange(Range(0, 10), Range(0, 1), Range(0, 10));
    s.SetVisibleRange(Range(0, 20), Range(0, 1), Range(0, 20));
    s.SetHeightmapScaleOffset(2.0, 3.0);
    const PLXGridMeshDataScaleOffset so = s.ComputeDataScaleOffset();
    EXPECT_FLOAT_EQ(so.m_vScale.x, 0.5f);
    EXPECT_FLOAT_EQ(so.m_vOffset.x, -5.0f);
    EXPECT_FLOAT_EQ(so.m_vScale.y, 2.0f);
    EXPECT_FLOAT_EQ(so.m_vOffset.y, 3.0f);

    // Mode 5 on GLES2: the surface as mode 1, then the contours as mode 4;
    // the stored mode comes back, and so does the fixed ambient light.
    PLXGridDrawingProperties p;
    p.m_eDrawMeshAs = 5;
    p.m_fHighlight = 0.5f;
    s.SetGridDrawingProperties(p);
    s.SetTexture(m_pPalette);
    s.RenderInternal(MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(s.m_DrawingProperties.m_eDrawMeshAs, 5u);
    EXPECT_EQ(s.GetGridMesh()->m_GridParams.m_vParams.y, 0.0f);            // the last draw: mode 4
    EXPECT_EQ(s.GetGridMesh()->m_GridParams.m_vContourThickness.y, 2.0f);
    const float* pAmbient = static_cast<const float*>(D::m_pLitAmbientColor->GetRawData());
    EXPECT_FLOAT_EQ(pAmbient[0], 0.05f);
    EXPECT_FLOAT_EQ(pAmbient[2], 0.05f);
    // Pass type 1 draws nothing.
    s.GetGridMesh()->m_GridParams.m_vParams.y = 7.0f;
    s.RenderInternal(static_cast<eMVRRenderPassType>(1));
    EXPECT_EQ(s.GetGridMesh()->m_GridParams.m_vParams.y, 7.0f);

    // Restart drops everything; the next update builds anew.
    s.OnEngineRestart();
    EXPECT_EQ(s.GetGridMesh(), nullptr);
    EXPECT_EQ(s.GetHeightMap(), nullptr);
    EXPECT_EQ(s.m_pPaletteTexture, nullptr);
    m_pWorld->RemoveEntity(&s);
}

TEST_F(SurfaceSeries, OffsetsWithoutFloatTexturesThrowAfterTheRest) {
    MVRGLES2ProbeOverride es2vt;
    es2vt.iMajorVersion = 0;
    es2vt.pExtensions = "";
    StartChart(&es2vt);
    ASSERT_FALSE(MVRGraphicsSubSystem::ms_Singleton->m_bFloatTexturesSupported);
    const GLenum startError = glGetError();
    PLXGridMeshEntity s;
    m_pWorld->AddEntity(&s);
    Ranges(s);
    std::vector<float> h = Ramp(5, 4), offsets(20, 1.0f);
    std::vector<int> colors(12, static_cast<int>(0xFF00FF00u));
    try {
        s.UpdateMeshes(h.data(), offsets.data(), colors.data(), 5, 4, 1);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(),
                     "Heightmap offsets feature is not implemented for hardware that doesn't support 32-bit texture "
                     "formats!");
    }
    ASSERT_NE(s.GetGridMesh(), nullptr);
    EXPECT_EQ(s.GetGridMesh()->m_puiCellInfo[0], 0xFF00FF00u);
    EXPECT_NE(s.GetHeightMap(), nullptr);
    EXPECT_TRUE(s.m_OffsetsCache.m_bValid);
    EXPECT_EQ(s.m_OffsetsCache.get(), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "after the update; at start: " << startError;
    // It draws with zero offsets.
    m_pWorld->RemoveEntity(&s);
    while (glGetError() != GL_NO_ERROR) {
    }
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "without the series";
    m_pWorld->AddEntity(&s);
    EXPECT_EQ(Step(), "");
    EXPECT_NE(At(0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    m_pWorld->RemoveEntity(&s);
}

// A frame from above: the grid in its palette's colours, and the pick of
// cell (col 3, row 2) of a 5 × 4-point grid.
TEST_F(SurfaceSeries, GridPixelsAndPicks) {
    StartChart();
    PLXGridMeshEntity s;
    m_pWorld->AddEntity(&s);
    Ranges(s);
    std::vector<float> h = Ramp(5, 4);
    s.UpdateMeshes(h.data(), nullptr, nullptr, 5, 4, 1);
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    // Red on the left, blue on the right (dimmed by the surface's lighting).
    const Rgba left = At(-145, 0), right = At(145, 0);
    EXPECT_GT(left.r, left.b) << left;
    EXPECT_GT(right.b, right.r) << right;
    EXPECT_EQ(At(0, 0).g, 0);

    // Cells of 75 × 100: cell (3, 2) is around (112.5, 100).
    const PLXSelectionInfo info = D::GetSelectionInfo(PX(112.5f), PYTop(100.0f));
    EXPECT_EQ(info.m_pEntity, &s);
    EXPECT_EQ(info.m_uiSelectionIndex, 2u * 4 + 3 + 1);
    EXPECT_EQ(info.m_uiHeightMapIndexI, 3u);
    EXPECT_EQ(info.m_uiHeightMapIndexJ, 2u);
    EXPECT_EQ(D::GetSelectionID(PX(-140.0f), PYTop(-140.0f)), static_cast<long long>(s.GetEntityId()) << 32);
    m_pWorld->RemoveEntity(&s);
}

// A grid series kept across a shut-down: the world's first update on the
// new device has it drop what it held on the gone one (OnEngineRestart), so
// nothing of the old session is drawn or read; the next data update builds
// it again and it draws and is picked as before.
TEST_F(SurfaceSeries, AGridKeptAcrossAShutDownIsBuiltAgainByTheNextDataUpdate) {
    StartChart();
    PLXGridMeshEntity s;
    s.SetEntityId(4);
    m_pWorld->AddEntity(&s);
    Ranges(s);
    std::vector<float> h = Ramp(5, 4);
    s.UpdateMeshes(h.data(), nullptr, nullptr, 5, 4, 1);
    ASSERT_EQ(Step(), "");
    const Rgba left = At(-145, 0);
    ASSERT_GT(left.r, left.b) << left;
    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Shutdown(), "");
    }
    delete m_pPalette;   // a texture of the gone device
    m_pPalette = nullptr;
    PLXCallbacks* pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    pCallbacks->SetActiveWorld(m_pWorld);
    ASSERT_EQ(Step(), "");
    EXPECT_EQ(s.GetGridMesh(), nullptr);
    EXPECT_EQ(s.GetHeightMap(), nullptr);
    EXPECT_EQ(At(-145, 0), At(1, 1 - kHeight / 2)) << "nothing of the gone session is drawn";

    std::vector<MVRGradientStop> stops(2);
    stops[0].m_vColor = MVRVector4(1, 0, 0, 1);
    stops[0].m_fOffset = 0;
    stops[1].m_vColor = MVRVector4(0, 0, 1, 1);
    stops[1].m_fOffset = 1;
    m_pPalette = D::CreateGradientTexture(256, stops);
    Ranges(s);
    s.UpdateMeshes(h.data(), nullptr, nullptr, 5, 4, 1);
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    EXPECT_EQ(At(-145, 0), left);
    const PLXSelectionInfo info = D::GetSelectionInfo(PX(112.5f), PYTop(100.0f));
    EXPECT_EQ(info.m_pEntity, &s);
    EXPECT_EQ(info.m_uiSelectionIndex, 2u * 4 + 3 + 1);
    m_pWorld->RemoveEntity(&s);
}

TEST_F(SurfaceSeries, FreeSurfaceUpdatesPixelsAndPicks) {
    StartChart();
    PLXFreeSurfaceSceneEntity f;
    m_pWorld->AddEntity(&f);
    // A 5 × 4 sheet over x −100..100, z −90..90 at y 0.
    const int w = 5, h = 4;
    std::vector<float> x, y(w * h, 0.0f), z, d(w * h, 0.0f);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            x.push_back(-100.0f + 50.0f * i);
            z.push_back(-90.0f + 60.0f * j);
        }
    std::vector<int> colors(12, 0);
    colors[1 * 4 + 2] = static_cast<int>(0xFF00FF00u);   // cell (x 2, z 1)
    f.UpdateMeshes(x.data(), y.data(), z.data(), d.data(), colors.data(), w, h);
    PLXFreeSurfaceMesh* pMesh = f.GetFreeSurfaceMesh();
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->m_puiCellInfo[2 + 1 * 4], 0xFF00FF00u);
    EXPECT_EQ(f.GetSelectionHelper()->GetCount(), 20);
    f.SetDisplacementPropagation(1, 0, 1, true);
    EXPECT_EQ(f.m_vDisplacementConstraints, MVRVector4(1, 0, 1, 1));
    f.SetCoordinatesOffset(-150, 0, -150);
    EXPECT_EQ(f.m_vCoordinatesOffset, MVRVector4(-150, 0, -150, 0));
    f.SetCoordinatesOffset(0, 0, 0);
    f.SetDisplacementPropagation(0, 0, 0, false);
    PLXFreeSurfaceMeshPaletteParams q{};
    q.m_vMin = MVRVector3(-100, -1, -100);
    q.m_vMax = MVRVector3(100, 1, 100);
    q.m_vAxialFactor = MVRVector3(1, 0, 0);
    q.m_eMinMaxMode = 1;
    f.SetPaletteParams(q);

    // Without a palette nothing is drawn.
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    EXPECT_EQ(At(0, 0), At(150, 110));
    EXPECT_EQ(D::GetSelectionID(PX(0), PYTop(0)), 0);

    f.SetTexture(m_pPalette);
    ASSERT_EQ(Step(), "");
    EXPECT_NE(At(0, 0), At(150, 110));
    const Rgba cell = At(25.0f, -45.0f + 15.0f);   // inside cell (2, 1)
    EXPECT_GT(cell.g, 0) << cell;
    EXPECT_EQ(cell.r, 0) << cell;
    const PLXSelectionInfo info = D::GetSelectionInfo(PX(25.0f), PYTop(-30.0f));
    EXPECT_EQ(info.m_pEntity, &f);
    EXPECT_EQ(info.m_uiSelectionIndex, 1u * 4 + 2 + 1);
    EXPECT_EQ(info.m_uiHeightMapIndexI, 2u);
    EXPECT_EQ(info.m_uiHeightMapIndexJ, 1u);

    // A world clip plane switched on after the update does not clip yet.
    m_pWorld->SetClipPlane(0, true);
    ASSERT_EQ(Step(), "");
    EXPECT_FALSE(pMesh->CheckClipPlanesUsed());
    f.UpdateMeshes(x.data(), y.data(), z.data(), d.data(), nullptr, w, h);
    EXPECT_EQ(f.GetFreeSurfaceMesh(), pMesh);   // same sizes: the same mesh
    EXPECT_TRUE(pMesh->CheckClipPlanesUsed());
    m_pWorld->RemoveEntity(&f);
}

}  // namespace
