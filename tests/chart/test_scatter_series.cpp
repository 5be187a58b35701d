// The scatter series' data updates on the toolkit of each capability set:
// the vertex table, counts, missing colours and sizes, the coordinate
// calculators, double precision, the selection id range, the settings that
// wait for the next update, the pass it draws in, the clip planes of its
// world, and the refused updates that leave everything as it was.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ChartDrawTestSupport.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXPointsMesh.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRSelectionManager.h"
#include "graphics/MVRMesh.h"

using namespace mvrtest;
using D = PLXImmediateDraw;

namespace {

// Adds a constant to the value; counts its calls.
class OffsetCalculator : public CoordinateCalculator {
public:
    explicit OffsetCalculator(float fOffset) : m_fOffset(fOffset) {}
    void ToCoordinate(const double* pValue, float* pCoordinate, int a, int b, int c, int d, int e) override {
        ++m_iCalls;
        m_bArguments = m_bArguments && a == 1 && b == 1 && c == 0 && d == 0 && e == 0;
        *pCoordinate = static_cast<float>(*pValue) + m_fOffset;
    }
    float m_fOffset;
    int m_iCalls = 0;
    bool m_bArguments = true;
};

class ScatterData : public ChartToolkitTest {
protected:
    void SetUp() override {
        ChartToolkitTest::SetUp();
        if (MVRSelectionManager::GetInstance() == nullptr) m_pManager.reset(new MVRSelectionManager());
        m_World.Init();
        m_World.AddEntity(&m_Series);
    }
    void TearDown() override {
        m_World.ClearEntities();
        ChartToolkitTest::TearDown();
    }

    const sIMVertex& Vertex(int i) const { return m_Series.GetVertices()[i]; }

    std::unique_ptr<MVRSelectionManager> m_pManager;
    PLXSceneWorld m_World;
    PLXPoint3DSceneEntity m_Series;
};

template <class E, class F>
std::string Refusal(F f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

TEST_P(ScatterData, VerticesAreCentredOnTheWorldAndCarryTheirSelectionIds) {
    m_Series.SetPointSize(2.0f);
    float x[2] = {150, 0}, y[2] = {10, 5}, z[2] = {150, 300}, sizes[2] = {3, 0.5f};
    int colours[2] = {static_cast<int>(0xFF112233u), static_cast<int>(0x80FFEE00u)};
    m_Series.UpdateMeshes(x, y, z, colours, sizes, 2);
    ASSERT_EQ(m_Series.GetVertexCount(), 2);
    const sIMVertex& v = Vertex(0);
    EXPECT_EQ(v.m_Position[0], 0.0f);
    EXPECT_EQ(v.m_Position[1], 10.0f);
    EXPECT_EQ(v.m_Position[2], 0.0f);
    EXPECT_EQ(v.m_Position[3], 1.0f);
    EXPECT_EQ(Vertex(1).m_Position[0], -150.0f);
    EXPECT_EQ(Vertex(1).m_Position[2], 150.0f);
    EXPECT_EQ(v.m_TexCoord[0], 0.0f);
    EXPECT_EQ(v.m_TexCoord[1], 6.0f);
    EXPECT_EQ(Vertex(1).m_TexCoord[1], 1.0f);
    // The sprite mesh converted the colours in the series' array to the
    // packed form (R in the low byte).
    EXPECT_EQ(v.m_uiColor, 0xFF332211u);
    EXPECT_EQ(Vertex(1).m_uiColor, 0x8000EEFFu);
    EXPECT_EQ(v.m_uiSelectionColorA, 0u);
    MVRSelectionHelper* pHelper = m_Series.GetSelectionHelper();
    ASSERT_NE(pHelper, nullptr);
    EXPECT_EQ(pHelper->GetCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Vertex(i).m_uiSelectionColorB, static_cast<uint32_t>(pHelper->EncodeSelectionIDAsVertexColor(i)));
    EXPECT_EQ(MVRSelectionManager::GetInstance()->GetSelectionInfo(pHelper->EncodeSelectionID(1)).m_pEntity,
              &m_Series);
    EXPECT_EQ(m_Series.GetMesh(), m_Series.GetPointMarker()->GetMesh());
    EXPECT_TRUE(static_cast<PLXPointsNonInstancedMesh*>(m_Series.GetMesh())->IsFrozen());

    // Without colours and sizes: the point colour and the point size.
    m_Series.SetPointColor(static_cast<int>(0xFF0000FFu));
    m_Series.UpdateMeshes(x, y, z, nullptr, nullptr, 2);
    EXPECT_EQ(Vertex(1).m_TexCoord[1], 2.0f);
    EXPECT_EQ(Vertex(1).m_uiColor, 0xFFFF0000u);
    // The marker's mesh (filled again in its own buffer) holds the new data.
    auto* pSprites = static_cast<PLXPointsNonInstancedMesh*>(m_Series.GetMesh());
    const sIMVertex drawn = MeshVertexOf<sIMVertex>(*pSprites->m_pMesh, Instancing() ? 1 : 6);
    EXPECT_EQ(drawn.m_uiColor, 0xFFFF0000u);
    EXPECT_EQ(drawn.m_TexCoord[1], 2.0f);
    EXPECT_EQ(pSprites->m_pMesh->GetVertexBuffer()->m_uiVertexCount, Instancing() ? 2u : 12u);

    // Instanced markers keep the colours as given.
    m_Series.SetPointMarkerType(PLX_POINT_MARKER_TYPE_MESH);
    m_Series.SetPointMarkerMesh(D::GetTemplateMesh(PLX_MESH_CUBE));
    m_Series.UpdateMeshes(x, y, z, colours, sizes, 2);
    EXPECT_EQ(Vertex(0).m_uiColor, 0xFF112233u);
    auto* pCubes = dynamic_cast<PLXPointsInstancesMesh*>(m_Series.GetMesh());
    ASSERT_NE(pCubes, nullptr);
    EXPECT_EQ(pCubes->m_pTemplate, D::GetTemplateMesh(PLX_MESH_CUBE));
    EXPECT_EQ(pCubes->m_pInstances->m_uiInstanceCount, 2u);

    // Count 0: an empty, frozen marker that draws nothing.
    m_Series.SetPointMarkerType(PLX_POINT_MARKER_TYPE_SPRITE);
    m_Series.UpdateMeshes(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(m_Series.GetVertexCount(), 0);
    auto* pEmpty = static_cast<PLXPointsNonInstancedMesh*>(m_Series.GetMesh());
    ASSERT_TRUE(pEmpty->IsFrozen());
    pEmpty->Draw();
    EXPECT_EQ(DrawnPixels(), 0);
}

TEST_P(ScatterData, CalculatorsConvertOnlyWhenAllThreeAreSet) {
    OffsetCalculator cx(1), cy(2), cz(3);
    PLXPoint3DSceneEntityParams params;
    params.SetCoordinateCalculators(&cx, &cy, nullptr);
    const std::vector<double> x = {150, 160}, y = {10, 20}, z = {150, 140};
    const std::vector<unsigned> colours = {0xFFFFFFFFu, 0xFFFFFFFFu};
    const std::vector<float> sizes = {1, 2};
    m_Series.UpdateMeshesVec(x, y, z, colours, sizes, params);
    EXPECT_EQ(cx.m_iCalls, 0);
    EXPECT_EQ(Vertex(1).m_Position[0], 10.0f);
    params.SetCoordinateCalculators(&cx, &cy, &cz);
    m_Series.UpdateMeshesVec(x, y, z, colours, sizes, params);
    EXPECT_EQ(cx.m_iCalls, 2);
    EXPECT_TRUE(cx.m_bArguments);
    EXPECT_EQ(Vertex(1).m_Position[0], 11.0f);
    EXPECT_EQ(Vertex(1).m_Position[1], 22.0f);
    EXPECT_EQ(Vertex(1).m_Position[2], -7.0f);

    // Colours and sizes ignored on request (and then not length-checked).
    params.SetCoordinateCalculators(nullptr, nullptr, nullptr);
    params.useDefaultColors = params.useDefaultScale = true;
    m_Series.SetPointColor(static_cast<int>(0xFF00FF00u));
    m_Series.UpdateMeshesVec(x, y, z, {}, {}, params);
    EXPECT_EQ(Vertex(1).m_uiColor, 0xFF00FF00u);
    EXPECT_EQ(Vertex(1).m_TexCoord[1], 1.0f);
}

TEST_P(ScatterData, TheDoubleFormSubtractsInDoublePrecision) {
    // 150 + 2^-20 is 150 in float: only the double form keeps the difference.
    const double dX = 150.0 + 1.0 / 1048576.0;
    PLXPoint3DSceneEntityParams params;
    m_Series.UpdateMeshesVec({dX}, {0}, {150}, {0xFFFFFFFFu}, {1}, params);
    EXPECT_EQ(Vertex(0).m_Position[0], static_cast<float>(1.0 / 1048576.0));
    float x = static_cast<float>(dX), y = 0, z = 150;
    m_Series.UpdateMeshes(&x, &y, &z, nullptr, nullptr, 1);
    EXPECT_EQ(Vertex(0).m_Position[0], 0.0f);
}

TEST_P(ScatterData, ALargerUpdateGetsALargerRangeAndTheArrayIsKeptForTheSameCount) {
    std::vector<float> x(5, 150), y(5, 0), z(5, 150);
    m_Series.UpdateMeshes(x.data(), y.data(), z.data(), nullptr, nullptr, 2);
    MVRSelectionHelper* pFirst = m_Series.GetSelectionHelper();
    const sIMVertex* pArray = m_Series.GetVertices();
    m_Series.UpdateMeshes(x.data(), y.data(), z.data(), nullptr, nullptr, 2);
    EXPECT_EQ(m_Series.GetSelectionHelper(), pFirst);
    EXPECT_EQ(m_Series.GetVertices(), pArray);
    m_Series.UpdateMeshes(x.data(), y.data(), z.data(), nullptr, nullptr, 5);
    MVRSelectionHelper* pHelper = m_Series.GetSelectionHelper();
    ASSERT_NE(pHelper, nullptr);
    EXPECT_EQ(pHelper->GetCount(), 5);
    const MVRSelectionInfo info = MVRSelectionManager::GetInstance()->GetSelectionInfo(pHelper->EncodeSelectionID(4));
    EXPECT_EQ(info.m_pEntity, &m_Series);
    EXPECT_EQ(info.m_uiSelectionIndex, 4u);
    // A smaller update keeps the range it has.
    m_Series.UpdateMeshes(x.data(), y.data(), z.data(), nullptr, nullptr, 3);
    EXPECT_EQ(m_Series.GetSelectionHelper(), pHelper);
}

TEST_P(ScatterData, EveryUpdateUploadsTheVerticesOfThatUpdate) {
    // Every update fills the kept marker's GPU mesh in its own buffer (the
    // vertices written there once, which the series' array then views, or
    // the ES 2 sprite corners written there from the series' array) and
    // uploads it into the same GL buffer. After each update the GPU mesh's
    // CPU copy and its GL buffer hold the series' vertices: one vertex a
    // point, or six corners a sprite on ES 2.
    constexpr int kPoints = 9;
    float x[2][kPoints], y[2][kPoints], z[2][kPoints], sizes[2][kPoints];
    int colours[2][kPoints];
    for (int d = 0; d < 2; ++d) {
        for (int i = 0; i < kPoints; ++i) {
            x[d][i] = 10.0f * i + d;
            y[d][i] = 3.0f * (i % 4) - d;
            z[d][i] = 20.0f * d + i;
            sizes[d][i] = 1.0f + 0.5f * static_cast<float>((i + d) % 3);
            colours[d][i] = static_cast<int>(0xFF000000u | (0x102030u * static_cast<unsigned>(i + 1 + d)));
        }
    }
    const float kSpriteCorners[6] = {0, 1, 2, 0, 2, 3};
    for (float fPointSize : {6.0f, 0.0f}) {
        SCOPED_TRACE(fPointSize);
        m_Series.SetPointSize(fPointSize);
        const int steps[4][2] = {{0, kPoints}, {1, kPoints}, {0, kPoints}, {1, kPoints - 2}};
        GLuint firstName = 0;
        for (const auto& step : steps) {
            const int d = step[0], n = step[1];
            SCOPED_TRACE(testing::Message() << "set " << d << ", " << n << " points");
            m_Series.UpdateMeshes(x[d], y[d], z[d], colours[d], sizes[d], n);
            auto* pSprites = dynamic_cast<PLXPointsNonInstancedMesh*>(m_Series.GetMesh());
            ASSERT_NE(pSprites, nullptr);
            ASSERT_NE(pSprites->m_pMesh, nullptr);
            const auto& buffer = *static_cast<MVRGLES2VertexBuffer*>(pSprites->m_pMesh->GetVertexBuffer());
            const unsigned uiPerPoint = !Instancing() && fPointSize > 0.0f ? 6u : 1u;
            ASSERT_EQ(buffer.m_uiVertexCount, uiPerPoint * static_cast<unsigned>(n));
            if (firstName == 0) firstName = buffer.m_uiBufferName;
            EXPECT_EQ(buffer.m_uiBufferName, firstName);   // the same buffer throughout
            std::vector<sIMVertex> expected;
            for (unsigned j = 0; j < buffer.m_uiVertexCount; ++j) {
                sIMVertex v = Vertex(static_cast<int>(j / uiPerPoint));
                if (uiPerPoint == 6) v.m_TexCoord[0] = kSpriteCorners[j % 6];
                expected.push_back(v);
            }
            const size_t uiBytes = expected.size() * sizeof(sIMVertex);
            EXPECT_EQ(std::memcmp(buffer.m_pShadowData, expected.data(), uiBytes), 0);
            std::vector<uint8_t> gl(uiBytes);
            glBindBuffer(GL_ARRAY_BUFFER, buffer.m_uiBufferName);
            if (const void* p = glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(uiBytes), GL_MAP_READ_BIT))
                std::memcpy(gl.data(), p, uiBytes);
            glUnmapBuffer(GL_ARRAY_BUFFER);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            EXPECT_EQ(std::memcmp(gl.data(), expected.data(), uiBytes), 0);
        }
    }
}

// Updates of fewer and then more points than before (the mesh's buffer
// kept, its copy larger than the count) draw the points of the last update
// only, each with its own id.
TEST_P(ScatterData, AnUpdateThatShrinksThenGrowsDrawsExactlyTheNewPoints) {
    m_Series.SetPointSize(8);
    const int aiColumns[4] = {16, 40, 64, 88};   // pixel corners of four 8 x 8 sprites
    const std::vector<std::vector<int>> updates = {{0, 1, 2}, {3}, {1, 3}, {2, 0, 3, 1}};
    for (const std::vector<int>& points : updates) {
        std::vector<float> x, y, z;
        for (int k : points) {
            x.push_back(150 + PixelCornerX(aiColumns[k]));
            y.push_back(PixelCornerY(48));
            z.push_back(150);
        }
        const int n = static_cast<int>(points.size());
        SCOPED_TRACE(testing::Message() << n << " points");
        m_Series.UpdateMeshes(x.data(), y.data(), z.data(), nullptr, nullptr, n);
        ASSERT_EQ(m_Series.GetVertexCount(), n);
        ClearTo(0.0f, 0.0f, 0.25f);
        m_Series.DrawRaw(MVR_RENDER_PASS_SELECTION);
        EXPECT_EQ(DrawnPixels(), 64 * n);
        const MVRSelectionHelper* pHelper = m_Series.GetSelectionHelper();
        ASSERT_NE(pHelper, nullptr);
        for (int k = 0; k < 4; ++k) {
            Rgba expected = kBackground;
            for (int i = 0; i < n; ++i) {
                if (points[static_cast<size_t>(i)] != k) continue;
                const uint32_t uiId = static_cast<uint32_t>(pHelper->EncodeSelectionIDAsVertexColor(i));
                expected = Rgba{static_cast<uint8_t>(uiId), static_cast<uint8_t>(uiId >> 8),
                                static_cast<uint8_t>(uiId >> 16), static_cast<uint8_t>(uiId >> 24)};
            }
            EXPECT_EQ(PixelAt(aiColumns[k] - 1, 47), expected) << "column " << k;
        }
    }
}

// The marker lives across updates of its type, each of which starts it as a
// new one would be: what was set on the old one is gone, the new settings
// hold, and its mesh's buffer is the one it had. Another type makes a new one.
TEST_P(ScatterData, TheMarkerIsKeptAcrossUpdatesOfItsTypeAndStartsAsANewOne) {
    float x[3] = {150, 160, 170}, y[3] = {0, 1, 2}, z[3] = {150, 150, 150};
    m_Series.SetPointMarkerType(PLX_POINT_MARKER_TYPE_TEXTURED_SPRITE);
    m_Series.SetPointMarkerTexture(D::GetTemplateTexture(PLX_TEXTURE_CIRCLE));
    m_Series.UpdateMeshes(x, y, z, nullptr, nullptr, 3);
    PLXPointMarker* pMarker = m_Series.GetPointMarker();
    ASSERT_NE(pMarker, nullptr);
    PLXPointsNonInstancedMesh* pSprites = pMarker->GetSprites();
    ASSERT_NE(pSprites, nullptr);
    const MVRPlatformVertexBuffer* pBuffer = pSprites->m_pMesh->GetVertexBuffer();
    m_Series.SetOpacity(0.25f);
    MVRMaterial material{MVRVector4(1, 0, 0, 0.5f), MVRVector4(0, 0, 0, 1), MVRVector2(1, 1)};
    m_Series.SetMaterial(material);
    m_World.SetClipPlane(0, true);
    m_World.Update(0.033f);
    ASSERT_TRUE(pSprites->CheckClipPlanesUsed());
    ASSERT_TRUE(pSprites->m_bTransparent);

    m_Series.SetPointSize(4);
    m_Series.SetPointMarkerTexture(D::GetTemplateTexture(PLX_TEXTURE_SQUARE));
    D::SetPointsSize(1);
    m_Series.UpdateMeshes(x, y, z, nullptr, nullptr, 2);
    EXPECT_EQ(m_Series.GetPointMarker(), pMarker);
    EXPECT_EQ(pMarker->GetSprites(), pSprites);
    EXPECT_TRUE(pSprites->IsFrozen());
    EXPECT_EQ(pSprites->m_pMesh->GetVertexBuffer(), pBuffer);
    EXPECT_EQ(pSprites->m_pMesh->GetVertexBuffer()->m_uiVertexCount, Instancing() ? 2u : 12u);
    const PLXMesh fresh;
    EXPECT_EQ(pSprites->m_Material.m_vDiffuseColor.x, fresh.m_Material.m_vDiffuseColor.x);
    EXPECT_EQ(pSprites->GetOpacity(), 1.0f);
    EXPECT_EQ(pSprites->m_Material.m_vSpecularColor.x, fresh.m_Material.m_vSpecularColor.x);
    EXPECT_EQ(pSprites->m_Material.m_vSpecularPowerBumpiness.x, 64.0f);
    EXPECT_FALSE(pSprites->m_bTransparent);
    EXPECT_FALSE(pSprites->CheckClipPlanesUsed());   // until the next Update gives the world's
    EXPECT_EQ(pSprites->m_fPointSize, 4.0f);
    EXPECT_EQ(pSprites->m_pTexture, D::GetTemplateTexture(PLX_TEXTURE_SQUARE));
    EXPECT_EQ(D::g_fPointsSize, 4.0f);   // the points batch restarted as by a new mesh

    // Another type: a new marker of that type, kept in turn.
    m_Series.SetPointMarkerType(PLX_POINT_MARKER_TYPE_MESH);
    m_Series.SetPointMarkerMesh(D::GetTemplateMesh(PLX_MESH_CUBE));
    m_Series.UpdateMeshes(x, y, z, nullptr, nullptr, 3);
    PLXPointMarker* pModels = m_Series.GetPointMarker();
    ASSERT_NE(pModels, nullptr);
    ASSERT_NE(pModels->GetInstances(), nullptr);
    EXPECT_EQ(pModels->GetSprites(), nullptr);
    m_Series.SetOpacity(0.5f);
    m_Series.SetPointMarkerMesh(D::GetTemplateMesh(PLX_MESH_SPHERE));
    m_Series.UpdateMeshes(x, y, z, nullptr, nullptr, 1);
    EXPECT_EQ(m_Series.GetPointMarker(), pModels);
    PLXPointsInstancesMesh* pInstances = pModels->GetInstances();
    EXPECT_EQ(pInstances->m_pTemplate, D::GetTemplateMesh(PLX_MESH_SPHERE));
    EXPECT_EQ(pInstances->m_pInstances->m_uiInstanceCount, 1u);
    EXPECT_EQ(pInstances->GetOpacity(), 1.0f);
    EXPECT_FALSE(pInstances->m_bTransparent);
    EXPECT_EQ(Vertex(0).m_Position[0], 0.0f);
}

TEST_P(ScatterData, SettingsTakeEffectWhereTheyShould) {
    // Opacity and material before the first update reach nothing.
    m_Series.SetOpacity(0.25f);
    MVRMaterial material{MVRVector4(1, 0, 0, 1), MVRVector4(0, 0, 0, 1), MVRVector2(1, 1)};
    m_Series.SetMaterial(material);
    EXPECT_EQ(m_Series.GetMesh(), nullptr);
    float x = 150, y = 0, z = 150;
    m_Series.UpdateMeshes(&x, &y, &z, nullptr, nullptr, 1);
    EXPECT_FLOAT_EQ(m_Series.GetMesh()->m_Material.m_vDiffuseColor.w, 1.0f);
    EXPECT_FLOAT_EQ(m_Series.GetMesh()->m_Material.m_vDiffuseColor.y, 1.0f);
    m_Series.SetOpacity(0.25f);
    EXPECT_FLOAT_EQ(static_cast<PLXPointsMesh*>(m_Series.GetMesh())->GetOpacity(), 0.25f);
    m_Series.SetMaterial(material);
    EXPECT_FLOAT_EQ(m_Series.GetMesh()->m_Material.m_vDiffuseColor.y, 0.0f);

    EXPECT_EQ(m_Series.GetKind(), 0);
    m_Series.SetSupportTransparency(true);
    EXPECT_EQ(m_Series.GetKind(), 1);
    EXPECT_EQ(m_Series.GetZOrder(), 1);
    m_Series.UpdateMeshes(&x, &y, &z, nullptr, nullptr, 1);
    EXPECT_TRUE(static_cast<PLXPointsNonInstancedMesh*>(m_Series.GetMesh())->m_bTransparent);
    m_Series.SetSupportTransparency(false);
    EXPECT_EQ(m_Series.GetKind(), 0);
    EXPECT_EQ(m_Series.GetZOrder(), 0);
}

// The series draws its ids in the selection pass only, and takes its
// world's clip planes at every update.
TEST_P(ScatterData, RawDrawingIsTheSelectionPassAndClipPlanesComeFromTheWorld) {
    m_Series.SetPointSize(8);
    float x = 150 + PixelCornerX(64), y = PixelCornerY(48), z = 150;
    m_Series.UpdateMeshes(&x, &y, &z, nullptr, nullptr, 1);
    m_Series.DrawRaw(MVR_RENDER_PASS_DEPTH);
    EXPECT_EQ(DrawnPixels(), 0);
    m_Series.DrawRaw(MVR_RENDER_PASS_SELECTION);
    const uint32_t uiId = static_cast<uint32_t>(m_Series.GetSelectionHelper()->EncodeSelectionIDAsVertexColor(0));
    EXPECT_EQ(PixelAt(63, 47), (Rgba{static_cast<uint8_t>(uiId), static_cast<uint8_t>(uiId >> 8),
                                     static_cast<uint8_t>(uiId >> 16), static_cast<uint8_t>(uiId >> 24)}));
    EXPECT_EQ(DrawnPixels(), 64);

    m_World.SetClipPlane(0, true);
    m_World.SetClipPlane(4, true);
    m_World.Update(0.033f);   // the world's planes, then the entities' update
    auto* pMesh = static_cast<PLXPointsMesh*>(m_Series.GetMesh());
    for (int i = 0; i < 6; ++i) {
        const MVRPlane plane = m_World.GetWorldClipPlane(i);
        EXPECT_EQ(pMesh->m_ClipPlanes[i].n.x, plane.n.x) << i;
        EXPECT_EQ(pMesh->m_ClipPlanes[i].n.z, plane.n.z) << i;
        EXPECT_EQ(pMesh->m_ClipPlanes[i].d, plane.d) << i;
    }
    EXPECT_TRUE(static_cast<PLXPointsNonInstancedMesh*>(pMesh)->CheckClipPlanesUsed());
}

// Refused updates throw before anything changes.
TEST_P(ScatterData, RefusedUpdatesChangeNothing) {
    float x[2] = {150, 150}, y[2] = {0, 0}, z[2] = {150, 150};
    m_Series.UpdateMeshes(x, y, z, nullptr, nullptr, 2);
    PLXPointMarker* pMarker = m_Series.GetPointMarker();
    const sIMVertex* pArray = m_Series.GetVertices();
    MVRSelectionHelper* pHelper = m_Series.GetSelectionHelper();
    const auto unchanged = [&] {
        EXPECT_EQ(m_Series.GetPointMarker(), pMarker);
        EXPECT_EQ(m_Series.GetVertices(), pArray);
        EXPECT_EQ(m_Series.GetVertexCount(), 2);
        EXPECT_EQ(m_Series.GetSelectionHelper(), pHelper);
    };

    EXPECT_NE(Refusal<std::invalid_argument>([&] { m_Series.UpdateMeshes(x, y, z, nullptr, nullptr, -1); }), "");
    unchanged();
    EXPECT_NE(Refusal<std::invalid_argument>([&] { m_Series.UpdateMeshes(x, nullptr, z, nullptr, nullptr, 2); }), "");
    unchanged();
    // More vertex bytes than a buffer takes: six 36-byte corners a sprite
    // without instancing, one vertex with it (the arrays are not read).
    const int iTooMany = Instancing() ? INT_MAX / 36 + 1 : INT_MAX / 216 + 1;
    EXPECT_NE(Refusal<std::invalid_argument>([&] { m_Series.UpdateMeshes(x, y, z, nullptr, nullptr, iTooMany); }), "");
    unchanged();
    PLXPoint3DSceneEntityParams params;
    const std::vector<double> two = {150, 150}, one = {0};
    const std::vector<unsigned> colours = {0, 0};
    const std::vector<float> sizes = {1, 1}, oneSize = {1};
    struct Case {
        const std::vector<double>& y;
        const std::vector<double>& z;
        const std::vector<unsigned>& colours;
        const std::vector<float>& sizes;
    };
    const std::vector<unsigned> oneColour = {0};
    const Case cases[] = {{one, two, colours, sizes}, {two, one, colours, sizes}, {two, two, oneColour, sizes},
                          {two, two, colours, oneSize}};
    for (const Case& c : cases) {
        EXPECT_NE(Refusal<std::invalid_argument>([&] { m_Series.UpdateMeshesVec(two, c.y, c.z, c.colours, c.sizes, params); }),
                  "");
        unchanged();
    }

    // Outside a world.
    PLXPoint3DSceneEntity alone;
    EXPECT_NE(Refusal<std::logic_error>([&] { alone.UpdateMeshes(x, y, z, nullptr, nullptr, 2); }), "");
    EXPECT_EQ(alone.GetPointMarker(), nullptr);
    EXPECT_EQ(alone.GetVertices(), nullptr);
    EXPECT_EQ(alone.GetSelectionHelper(), nullptr);

    // An invalid marker type leaves no marker, and a valid update mends it.
    m_Series.SetPointMarkerType(static_cast<ePLX_POINT_MARKER_TYPE>(3));
    EXPECT_EQ(Refusal<std::logic_error>([&] { m_Series.UpdateMeshes(x, y, z, nullptr, nullptr, 2); }),
              "Unexpected point marker type!");
    EXPECT_EQ(m_Series.GetPointMarker(), nullptr);
    m_Series.Render();
    m_Series.SetPointMarkerType(PLX_POINT_MARKER_TYPE_SPRITE);
    m_Series.UpdateMeshes(x, y, z, nullptr, nullptr, 2);
    EXPECT_NE(m_Series.GetPointMarker(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, ScatterData, ::testing::Values(Caps::ES3, Caps::ES2), CapsParamName);

}  // namespace
