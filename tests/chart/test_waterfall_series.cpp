// The waterfall series in the engine as Java starts it ("PLXCallbacks"), on
// the ES 3 device and on an ES 2 override with vertex textures (packed
// heights, no instancing): slices filled by their palettes at their pixels,
// a selected slice in the selected palette, clipping, strokes, a pick that
// converts back to (slice, point), and the update rules and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChartEngineTestSupport.h"
#include "chart/draw/PLXLinesMesh.h"
#include "chart/draw/PLXMesh.h"
#include "chart/scene/PLXWaterfallSceneEntity.h"
#include "chart/draw/PLXVertexTypes.h"
#include "engine/MVRCamera.h"
#include "graphics/MVRMesh.h"
#include "graphics/gles2/MVRGLES2StateCache.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"

using namespace charttest;
using mvrtest::PixelAt;
using D = PLXImmediateDraw;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
constexpr int kPoints = 10;
constexpr int kSlices = 5;

MVRTexture* SolidTexture(float r, float g, float b) {
    std::vector<MVRGradientStop> stops(2);
    stops[0].m_vColor = MVRVector4(r, g, b, 1.0f);
    stops[0].m_fOffset = 0.0f;
    stops[1].m_vColor = MVRVector4(r, g, b, 1.0f);
    stops[1].m_fOffset = 1.0f;
    return D::CreateGradientTexture(16, stops);
}

class WaterfallChart : public ChartSeriesTest, public ::testing::WithParamInterface<bool> {
protected:
    WaterfallChart() : ChartSeriesTest(kW, kH) {}

    void SetUp() override {
        ChartSeriesTest::SetUp();
        StartChart(GetParam() ? Es2VertexTexturesOverride() : nullptr, true);
        m_pRed = SolidTexture(1, 0, 0);
        m_pGreen = SolidTexture(0, 1, 0);
        for (int i = 0; i < kPoints; ++i) m_X[i] = -135.0f + 30.0f * static_cast<float>(i);
        // Sine slices; slices 0 and 1 below zero, the others above.
        for (int k = 0; k < kSlices; ++k)
            for (int i = 0; i < kPoints; ++i)
                m_Heights[k * kPoints + i] =
                    (k < 2 ? -1.0f : 1.0f) * (100.0f + 40.0f * std::sin(static_cast<float>(i) * 0.7f));
    }
    void TearDown() override {
        ChartSeriesTest::TearDown();
        delete m_pRed;
        delete m_pGreen;
    }
    PLXWaterfallSceneEntity* AddSeries(int iId) { return Add(new PLXWaterfallSceneEntity(), iId); }
    // Slices 0 .. 4 at z -100, -50, 0, 50, 100 (the x values and slice z
    // are world positions: the series does not centre them).
    void Update(PLXWaterfallSceneEntity* p, float fThickness = 0.0f) {
        p->UpdateMeshes(m_X, m_Heights, kPoints, kSlices, -100.0f, 100.0f, fThickness);
    }
    Rgba At(float x, float y, float z, int* pX = nullptr, int* pY = nullptr) {
        int iX = 0, iY = 0;
        Project(x + 150.0f, y, z + 150.0f, iX, iY);
        EXPECT_TRUE(iX > 2 && iX < kW - 2 && iY > 2 && iY < kH - 2) << iX << ", " << iY;
        if (pX) *pX = iX;
        if (pY) *pY = iY;
        return PixelAt(iX, iY);
    }
    float H(int k, int i) const { return m_Heights[k * kPoints + i]; }

    float m_X[kPoints];
    float m_Heights[kPoints * kSlices];
    MVRTexture* m_pRed = nullptr;
    MVRTexture* m_pGreen = nullptr;
};

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

TEST_P(WaterfallChart, SlicesFillByPaletteClipAndArePicked) {
    PLXWaterfallSceneEntity* p = AddSeries(9);
    p->SetPaletteMode(PLX_WATERFALL_PALETTE_BY_SLICE);
    p->SetClipMode(PLX_WATERFALL_CLIP_NEGATIVE);
    p->SetStrokeProps(0.0f, 0);
    p->SetFillTexture(m_pRed);
    p->SetSelectedTexture(m_pGreen);
    Update(p);
    ASSERT_NE(p->m_pFillMesh, nullptr);
    EXPECT_EQ(p->m_pStrokeMesh, nullptr);
    ASSERT_EQ(Step(), "");
    const Rgba background = PixelAt(1, kH - 2);
    // Slice 2 stands in front: slices 0 and 1 are negative and clipped to
    // the base, where nothing of them shows.
    int iX = 0, iY = 0;
    EXPECT_EQ(At(m_X[3], H(2, 3) * 0.5f, 0.0f, &iX, &iY), kRed);
    EXPECT_EQ(At(m_X[3], H(0, 3) * 0.5f, -100.0f), background) << "a clipped negative slice";
    EXPECT_EQ(At(m_X[3], H(2, 3) + 30.0f, 0.0f), background) << "above the slice";

    // A pick on slice 2, point 3 converts back to (2, 3).
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    const PLXSelectionInfo info = D::GetSelectionInfo(iX, kH - 1 - iY);
    EXPECT_EQ(info.m_pEntity, p);
    ASSERT_GT(info.m_uiSelectionIndex, 0u);
    int iSlice = -1, iPoint = -1;
    p->ConvertVertexIdToSliceIndexAndPointIndex(info.m_uiSelectionIndex - 1, iSlice, iPoint);
    EXPECT_EQ(iSlice, 2);
    EXPECT_EQ(iPoint, 3);
    D::SetIsEnabledSelectionPass(false);

    // A selected slice draws in the selected palette; without clipping the
    // negative front slice shows.
    p->SelectSlice(2);
    ASSERT_EQ(Step(), "");
    EXPECT_EQ(At(m_X[3], H(2, 3) * 0.5f, 0.0f), kGreen);
    p->SetClipMode(PLX_WATERFALL_CLIP_NONE);
    ASSERT_EQ(Step(), "");
    EXPECT_EQ(At(m_X[3], H(0, 3) * 0.5f, -100.0f), kRed);
}

TEST_P(WaterfallChart, OneSliceSitsAtSliceStart) {
    PLXWaterfallSceneEntity* p = AddSeries(9);
    p->SetPaletteMode(PLX_WATERFALL_PALETTE_BY_HEIGHT);
    p->SetStrokeProps(0.0f, 0);
    p->SetFillTexture(m_pRed);
    p->UpdateMeshes(m_X, m_Heights, kPoints, 1, -100.0f, 100.0f, 0.0f);
    ASSERT_EQ(Step(), "");
    EXPECT_EQ(At(m_X[3], H(0, 3) * 0.5f, -100.0f), kRed);
}

TEST_P(WaterfallChart, PaletteModeZeroDrawsStrokesOnly) {
    PLXWaterfallSceneEntity* p = AddSeries(9);
    p->SetStrokeProps(4.0f, static_cast<int>(0xFF0000FFu));
    p->SetFillTexture(m_pRed);
    Update(p);
    EXPECT_EQ(p->m_pFillMesh, nullptr);
    ASSERT_NE(p->m_pStrokeMesh, nullptr);
    ASSERT_EQ(Step(), "");
    const Rgba background = PixelAt(1, kH - 2);
    // The front slice's (negative) curve at point 4 is blue; its inside is not filled.
    int iX = 0, iY = 0;
    At(m_X[4], H(0, 4), -100.0f, &iX, &iY);
    bool bBlue = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Rgba c = PixelAt(iX + dx, iY + dy);
            bBlue = bBlue || (c.b > 200 && c.r < 80 && c.g < 80);
        }
    EXPECT_TRUE(bBlue);
    EXPECT_EQ(At(m_X[4], H(0, 4) * 0.5f, -100.0f), background);
}

TEST_P(WaterfallChart, MeshMarkersSitOnFlatSlices) {
    PLXWaterfallSceneEntity* p = AddSeries(9);
    p->SetPaletteMode(PLX_WATERFALL_PALETTE_BY_SLICE);
    p->SetStrokeProps(0.0f, 0);
    p->SetFillTexture(m_pRed);
    Update(p);
    EXPECT_EQ(p->m_pMarker, nullptr);
    ASSERT_EQ(Step(), "");
    const Rgba background = PixelAt(1, kH - 2);
    int iX = 0, iY = 0;
    At(m_X[5], H(0, 5), -100.0f, &iX, &iY);
    // Just below the front (negative) slice's curve point: the background
    // (the slices behind show nearer the horizon, higher on the screen).
    ASSERT_EQ(PixelAt(iX, iY - 3), background);

    p->SetPointMarkerProps(60.0f, static_cast<int>(0xFFFFFF00u), PLX_POINT_MARKER_TYPE_MESH, nullptr,
                           D::GetTemplateMesh(PLX_MESH_CUBE));
    Update(p);
    ASSERT_NE(p->m_pMarker, nullptr) << "a marker setting that no longer matches rebuilds";
    ASSERT_EQ(Step(), "");
    const Rgba cube = PixelAt(iX, iY - 3);
    EXPECT_NE(cube, background);
    EXPECT_NE(cube, kRed);
    // Thick slices carry no markers; their fill still shows.
    Update(p, 20.0f);
    EXPECT_EQ(p->m_pMarker, nullptr);
    ASSERT_EQ(Step(), "");
    EXPECT_EQ(At(m_X[5], H(0, 5) * 0.5f, -100.0f), kRed);
}

TEST_P(WaterfallChart, UpdatesKeepOrRebuildAndRefuseBadCounts) {
    PLXWaterfallSceneEntity* p = AddSeries(9);
    const std::string kRange =
        "Slice selection buffer isn't initialized or passed index is out of its range.\t\t\t\t\t\t\t\t It must be "
        "properly initialized by specifying proper number of slices using\t\t\t\t\t\t\t\t "
        "PLXWaterfallSceneEntity::UpdateMeshes() method.";
    const std::string kBuffer =
        "Slice selection buffer isn't initialized.\t\t\t\t\t\t\t\t It must be properly initialized by specifying "
        "proper number of slices using\t\t\t\t\t\t\t\t PLXWaterfallSceneEntity::UpdateMeshes() method.";
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const std::logic_error& e) {
            return std::string(e.what());
        }
        return std::string("<nothing thrown>");
    };
    EXPECT_EQ(message([&] { p->SelectSlice(-1); }), kRange);
    EXPECT_EQ(message([&] { p->DeselectAllSlices(); }), kBuffer);
    int iSlice = -1, iPoint = -1;
    p->ConvertVertexIdToSliceIndexAndPointIndex(23, iSlice, iPoint);
    EXPECT_EQ(iSlice, 0);
    EXPECT_EQ(iPoint, 0);

    p->SetPaletteMode(PLX_WATERFALL_PALETTE_BY_HEIGHT);
    Update(p);
    p->ConvertVertexIdToSliceIndexAndPointIndex(23, iSlice, iPoint);
    EXPECT_EQ(iSlice, 2);
    EXPECT_EQ(iPoint, 3);
    EXPECT_EQ(message([&] { p->SelectSlice(kSlices); }), kRange);
    EXPECT_EQ(p->m_fHeightMin, *std::min_element(m_Heights, m_Heights + kPoints * kSlices));
    EXPECT_EQ(p->m_fHeightMax, *std::max_element(m_Heights, m_Heights + kPoints * kSlices));
    p->SelectSlice(1);

    // An identical update keeps every mesh object and the marks.
    PLXSolidMesh* pFill = p->m_pFillMesh;
    PLXLinesMesh* pStroke = p->m_pStrokeMesh;
    ASSERT_NE(pFill, nullptr);
    ASSERT_NE(pStroke, nullptr);
    Update(p);
    EXPECT_EQ(p->m_pFillMesh, pFill);
    EXPECT_EQ(p->m_pStrokeMesh, pStroke);
    EXPECT_TRUE(p->isSliceSelected(1));
    // A NaN thickness counts as changed: a rebuild.
    Update(p, std::numeric_limits<float>::quiet_NaN());
    EXPECT_NE(p->m_pStrokeMesh, nullptr);
    Update(p, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(p->isSliceSelected(1));

    // Counts from Java: negative or beyond an int are refused, nothing changes.
    EXPECT_THROW(p->UpdateMeshes(m_X, m_Heights, -1, kSlices, 0, 1, 0), std::invalid_argument);
    EXPECT_THROW(p->UpdateMeshes(m_X, m_Heights, kPoints, -2, 0, 1, 0), std::invalid_argument);
    EXPECT_THROW(p->UpdateMeshes(m_X, m_Heights, 1 << 16, 1 << 16, 0, 1, 0), std::invalid_argument);
    EXPECT_EQ(p->m_iPointsPerSlice, kPoints);
    EXPECT_EQ(p->m_iSliceCount, kSlices);
    EXPECT_TRUE(p->isSliceSelected(1));

    // Zero counts draw nothing.
    p->UpdateMeshes(nullptr, nullptr, 0, 0, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(p->m_HeightTexture.get(), nullptr);
    ASSERT_EQ(Step(), "");
    Update(p);
    // A different slice count clears the marks.
    p->SelectSlice(1);
    p->UpdateMeshes(m_X, m_Heights, kPoints, kSlices - 1, -100.0f, 100.0f, 0.0f);
    EXPECT_FALSE(p->isSliceSelected(1));

    // An engine restart drops every device resource and texture pointer.
    p->SetFillTexture(m_pRed);
    p->SetStrokeTexture(m_pRed);
    p->OnEngineRestart();
    EXPECT_EQ(p->m_pFillMesh, nullptr);
    EXPECT_EQ(p->m_pStrokeMesh, nullptr);
    EXPECT_EQ(p->m_pMarker, nullptr);
    EXPECT_EQ(p->m_HeightTexture.get(), nullptr);
    EXPECT_EQ(p->m_pSliceOffsetConstant, nullptr);
    EXPECT_EQ(p->m_pFillTexture, nullptr);
    EXPECT_EQ(p->m_pStrokeTexture, nullptr);
    ASSERT_EQ(Step(), "");
}


// The height range skips NaN wherever it stands (vector lanes, the tail past
// a multiple of eight), holds infinities, and an all-NaN update keeps the
// range it had.
TEST_P(WaterfallChart, HeightRangeSkipsNaNInLanesAndTail) {
    PLXWaterfallSceneEntity* p = AddSeries(9);
    p->SetStrokeProps(0.0f, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* pName;
        std::vector<float> heights;
    };
    std::vector<float> tail(19, 5.0f);
    tail[18] = -7.0f;   // the minimum past the last group of eight
    tail[17] = 40.0f;
    // The extremes come before a NaN at the same position of the next group
    // of eight: a NaN that replaced a lane's bound would lose them.
    std::vector<float> lanes(24, 1.0f);
    for (size_t i : {0u, 7u, 10u, 12u, 15u, 21u}) lanes[i] = nan;
    lanes[2] = -3.0f;
    lanes[4] = 9.0f;
    const Case cases[] = {
        {"one value", {2.5f}},
        {"seven, NaN first", {nan, 3, 1, 4, 1, 5, 9}},
        {"eight", {8, 7, 6, 5, 4, 3, 2, 1}},
        {"nine, the extremes last", {0, 0, 0, 0, 0, 0, 0, -1, 100}},
        {"minimum in the tail", tail},
        {"NaN in every lane position", lanes},
        {"infinities", {1, -inf, 2, 3, 4, 5, 6, 7, inf, 8}},
        {"only +infinity", {inf, nan, inf}},
        {"only -infinity", {-inf}},
        {"FLT_MAX and -FLT_MAX", {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()}},
    };
    std::vector<float> x(32);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i);
    for (const Case& c : cases) {
        std::vector<float> h = c.heights;
        float fMin = std::numeric_limits<float>::max(), fMax = -std::numeric_limits<float>::max();
        for (float v : h) {
            if (std::isnan(v)) continue;
            if (v < fMin) fMin = v;
            if (v > fMax) fMax = v;
        }
        p->UpdateMeshes(x.data(), h.data(), static_cast<int>(h.size()), 1, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(p->m_fHeightMin, fMin) << c.pName;
        EXPECT_EQ(p->m_fHeightMax, fMax) << c.pName;
    }
    // Every value NaN: the last range stays.
    const float fMin = p->m_fHeightMin, fMax = p->m_fHeightMax;
    std::vector<float> nans(11, nan);
    p->UpdateMeshes(x.data(), nans.data(), static_cast<int>(nans.size()), 1, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(p->m_fHeightMin, fMin);
    EXPECT_EQ(p->m_fHeightMax, fMax);
}

// The shared slice strip as uploaded: the front face along the points, the
// back face back along them, and for a thick slice the closing run (base,
// top and end walls); every vertex white with its point index as selection
// colour B. Read back from the fill mesh's GL buffer.
TEST_P(WaterfallChart, SliceStripVerticesThickAndThin) {
    const float x[3] = {1, 2, 4};
    struct Row {
        float x, h, z;
        unsigned i;
    };
    const float f = 1.0f, b = -1.0f;   // T = 2
    const std::vector<Row> faces = {{1, 1, f, 0}, {1, 0, f, 0}, {2, 1, f, 1}, {2, 0, f, 1}, {4, 1, f, 2}, {4, 0, f, 2},
                                    {4, 1, b, 2}, {4, 0, b, 2}, {2, 1, b, 1}, {2, 0, b, 1}, {1, 1, b, 0}, {1, 0, b, 0}};
    std::vector<Row> thick = faces;
    for (const Row& r : std::vector<Row>{{1, 0, b, 0}, {1, 0, f, 0}, {1, 0, b, 0}, {1, 1, f, 0}, {1, 1, b, 0},
                                         {2, 1, f, 1}, {2, 1, b, 1}, {4, 1, f, 2}, {4, 1, b, 2}, {4, 0, f, 2},
                                         {4, 0, b, 2}, {1, 0, f, 0}, {1, 0, b, 0}})
        thick.push_back(r);
    std::vector<Row> thin = faces;
    for (Row& r : thin) r.z = 0.0f;
    const struct {
        float fThickness;
        const std::vector<Row>* pRows;
    } cases[] = {{2.0f, &thick}, {0.0f, &thin}};
    for (const auto& c : cases) {
        D::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
        PopulateSliceMesh(x, 3, c.fThickness, c.fThickness > 0.0f, 9);
        PLXSolidMesh* pMesh = D::CreateSolidMesh();
        ASSERT_TRUE(pMesh && pMesh->m_pMesh);
        auto* pBuffer = dynamic_cast<MVRGLES2VertexBuffer*>(pMesh->m_pMesh->GetVertexBuffer());
        ASSERT_NE(pBuffer, nullptr);
        ASSERT_EQ(pBuffer->m_uiVertexCount, c.pRows->size()) << c.fThickness;
        std::vector<sIMVertex> v(c.pRows->size());
        glBindBuffer(GL_ARRAY_BUFFER, pBuffer->m_uiBufferName);
        const void* pMapped =
            glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(v.size() * sizeof(sIMVertex)), GL_MAP_READ_BIT);
        ASSERT_NE(pMapped, nullptr);
        std::memcpy(v.data(), pMapped, v.size() * sizeof(sIMVertex));
        glUnmapBuffer(GL_ARRAY_BUFFER);
        MVRGLES2StateCache::Invalidate();
        for (size_t k = 0; k < v.size(); ++k) {
            const Row& r = (*c.pRows)[k];
            EXPECT_EQ(v[k].m_Position[0], r.x) << c.fThickness << " vertex " << k;
            EXPECT_EQ(v[k].m_Position[1], r.h) << c.fThickness << " vertex " << k;
            EXPECT_EQ(v[k].m_Position[2], r.z) << c.fThickness << " vertex " << k;
            EXPECT_EQ(v[k].m_uiSelectionColorB, r.i) << c.fThickness << " vertex " << k;
            EXPECT_EQ(v[k].m_uiColor, 0xFFFFFFFFu) << c.fThickness << " vertex " << k;
        }
        delete pMesh;
    }
}

// Records what PopulateStrokeMesh adds.
struct RecordingMesh {
    struct V {
        float x, h, z, w;
        long long id;
        int color;
    };
    void SetVertexColor(int iArgb) { m_iColor = iArgb; }
    void SetSelectionId(long long id) { m_llId = id; }
    void SetVertex4(float x, float y, float z, float w) { m_V.push_back(V{x, y, z, w, m_llId, m_iColor}); }
    int m_iColor = 0;
    long long m_llId = 0;
    std::vector<V> m_V;
};

TEST(WaterfallGeometry, StrokeOutlineOfThreePointsThickAndFlat) {
    const float x[3] = {1, 2, 4};
    struct Row {
        float x, h, z;
        int i;
    };
    // T = 2: front z +1, back z -1.
    const std::vector<Row> thick = {
        {1, 0, 1, 0},  {1, 1, 1, 0},  {2, 1, 1, 1},  {4, 1, 1, 2},  {4, 0, 1, 2},  {4, 0, -1, 2},
        {4, 1, -1, 2}, {4, 1, -1, 2}, {4, 1, 1, 2},  {4, 1, -1, 2}, {2, 1, -1, 1}, {2, 1, 1, 1},
        {2, 1, -1, 1}, {1, 1, -1, 0}, {1, 1, 1, 0},  {1, 1, -1, 0}, {1, 0, -1, 0}, {1, 0, 1, 0},
        {1, 0, -1, 0}, {4, 0, -1, 2}, {4, 0, 1, 2},  {1, 0, 1, 0}};
    const std::vector<Row> flat = {{1, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 1}, {4, 1, 0, 2}, {4, 0, 0, 2}};
    const std::vector<Row> markers = {{1, 1, 0, 0}, {2, 1, 0, 1}, {4, 1, 0, 2}};
    const struct {
        bool bThick, bToBase;
        const std::vector<Row>* pRows;
    } cases[] = {{true, true, &thick}, {false, true, &flat}, {false, false, &markers}};
    for (const auto& c : cases) {
        RecordingMesh mesh;
        PopulateStrokeMesh(&mesh, x, 3, 0x11223344, 3.0f, 2.0f, c.bThick, 7, c.bToBase);
        ASSERT_EQ(mesh.m_V.size(), c.pRows->size()) << c.bThick << c.bToBase;
        for (size_t k = 0; k < mesh.m_V.size(); ++k) {
            const Row& r = (*c.pRows)[k];
            const RecordingMesh::V& v = mesh.m_V[k];
            EXPECT_EQ(v.x, r.x) << k;
            EXPECT_EQ(v.h, r.h) << k;
            EXPECT_EQ(v.z, r.z) << k;
            EXPECT_EQ(v.w, 3.0f) << k;
            EXPECT_EQ(v.id, (7LL << 32) | r.i) << k;
            EXPECT_EQ(v.color, 0x11223344) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, WaterfallChart, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ES2VertexTextures" : "ES3";
                         });

}  // namespace
