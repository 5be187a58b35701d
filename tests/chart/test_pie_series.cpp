// The pie mesh and the pie series entity: the section geometry (segments of
// a sweep, walls, caps, a one-segment donut as a table), the colour per
// section, the selection helper and copies, and in the engine as Java starts
// it, on the ES 3 device and the ES 2 override, a four-quarter pie seen from
// above in its colours, a donut's hole, and picks of sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "ChartEngineTestSupport.h"
#include "chart/draw/PLXPieMesh.h"
#include "chart/draw/PLXVertexTypes.h"
#include "chart/scene/PLXPieSceneEntity.h"
#include "engine/MVRCamera.h"
#include "graphics/MVRLightTypes.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRRenderPassType.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRObjectType.h"

using namespace charttest;
using mvrtest::PixelAt;
using D = PLXImmediateDraw;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
constexpr float kPi = 3.14159265358979f;

TEST(PieMeshSegments, SweepsGiveTheirSegmentCounts) {
    const struct {
        float fSweep;
        int iSegments;
    } cases[] = {
        {1.0f, 254},   // the single-precision quotient is just below 255
        {0.5f, 127},
        {0.003f, 0},
        {1.0f / 255.0f * 1.5f, 1},
        {0.0f, 0},
        {-0.5f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1.2f, 306},   // beyond a full turn: round again
        {2.0f, 509},
        {16.0f, 4079},   // the quotient again just below 4080
        {16.06f, 4095},   // 4095.3: the most that 16-bit indices reach with both walls
        {16.1f, 4095},    // 4105.5: capped
        {1e30f, 4095},
        {std::numeric_limits<float>::infinity(), 4095},
    };
    for (const auto& c : cases) EXPECT_EQ(PLXPieMesh::SegmentCount(c.fSweep), c.iSegments) << c.fSweep;
    // 16 vertices a segment with both walls, 12 with one, 8 without, and the
    // 8 of the caps: the cap is what 65,536 vertices hold.
    EXPECT_EQ(PLXPieMesh::MaxSegments(true, true), 4095);
    EXPECT_EQ(PLXPieMesh::MaxSegments(false, true), 5460);
    EXPECT_EQ(PLXPieMesh::MaxSegments(false, false), 8191);
    EXPECT_EQ(PLXPieMesh::SegmentCount(100.0f, false, true), 5460);
    EXPECT_EQ(PLXPieMesh::SegmentCount(2.0f, false, true), 509);
}

// Geometry needs the lit declaration of the toolkit, so the engine runs.
class PieEngine : public ChartEngineTest, public ::testing::WithParamInterface<bool> {
protected:
    PieEngine() : ChartEngineTest(kW, kH) {}

    void SetUp() override {
        ChartEngineTest::SetUp();
        m_pCallbacks = Start(GetParam() ? Es2Override() : nullptr);
        ASSERT_NE(m_pCallbacks, nullptr);
        // The main light shines straight down onto the pie's top.
        ASSERT_NE(m_pCallbacks->GetMainLight(), nullptr);
        m_pCallbacks->GetMainLight()->m_Direction = MVRVector4(0.0f, -1.0f, 0.0f, 0.0f);
        m_pWorld = new PLXSceneWorld();
        m_pWorld->Init();
        // Straight down on the XZ plane, +z up on the screen.
        MVRCamera& camera = *m_pWorld->GetMainCamera();
        camera.m_ProjectionMode = CAMERA_PROJECTIONMODE_PERSPECTIVE;
        camera.m_Loc = MVRVector3(0.0f, 600.0f, 0.0f);
        camera.m_At = MVRVector3(0.0f, 0.0f, 0.0f);
        camera.m_Up = MVRVector3(0.0f, 0.0f, 1.0f);
        camera.m_fFovAngle = kPi / 3.0f;
        camera.m_fNearClip = 10.0f;
        camera.m_fFarClip = 4000.0f;
        m_pCallbacks->SetActiveWorld(m_pWorld);
    }
    void TearDown() override {
        for (PLXPieSceneEntity* p : m_Pies) {
            if (m_pWorld) m_pWorld->RemoveEntity(p);
            delete p;
        }
        m_Pies.clear();
        ChartEngineTest::TearDown();
    }

    PLXPieSceneEntity* AddPie(int iId) {
        auto* p = new PLXPieSceneEntity();
        p->SetEntityId(iId);
        m_pWorld->AddEntity(p);
        m_Pies.push_back(p);
        return p;
    }
    // The pixel of a world point on the pie's top (x from the left, y from the bottom).
    void Project(float x, float y, float z, int& iX, int& iY) const {
        const MVRVector3 scale = m_pWorld->GetGlobalScale();
        float fDepth = 0.0f;
        m_pWorld->GetMainCamera()->TransformIntoScreenCoords(MVRVector3(x * scale.x, y * scale.y, z * scale.z), iX,
                                                             iY, fDepth);
    }
    void ProjectAngle(float fRadius, float fAngle, int& iX, int& iY) const {
        Project(std::cos(fAngle) * fRadius, 10.0f, std::sin(fAngle) * fRadius, iX, iY);
    }

    PLXCallbacks* m_pCallbacks = nullptr;
    std::vector<PLXPieSceneEntity*> m_Pies;
};

const sIMLitVertex& LitVertex(const MVRCPUIndexedMesh& mesh, unsigned i) {
    return *reinterpret_cast<const sIMLitVertex*>(mesh.m_pVertexData + static_cast<size_t>(i) * mesh.m_uiStride);
}

TEST_P(PieEngine, AOneSegmentDonutSectionHasBothCapsAndBothWalls) {
    MVRCPUIndexedMesh cpu(D::GetLitVertexDeclaration(), MVR_DATA_TYPE_UINT16);
    ASSERT_EQ(cpu.m_uiStride, sizeof(sIMLitVertex));
    PLXPieMesh::BuildSection(cpu, 1.0f, 2.0f, 1.0f, 2.0f, 1.5f / 255.0f, 0.0f, 4.0f);
    // Top 4, bottom 4, inner 4, outer 4, start cap 4, end cap 4.
    ASSERT_EQ(cpu.m_uiVertexCount, 24u);
    const float s = static_cast<float>(2.0 * M_PI) / 255.0f;
    const float c = std::cos(s), n = std::sin(s);
    const float q = -4.371139e-8f;
    struct Row {
        float x, y, z, nx, ny, nz;
    };
    const Row rows[24] = {
        // top
        {1, 2, 0, 0, 1, 0}, {2, 2, 0, 0, 1, 0}, {c, 2, n, 0, 1, 0}, {2 * c, 2, 2 * n, 0, 1, 0},
        // bottom
        {1, -2, 0, 0, -1, 0}, {2, -2, 0, 0, -1, 0}, {c, -2, n, 0, -1, 0}, {2 * c, -2, 2 * n, 0, -1, 0},
        // inner wall: −(Pi0 + Pi1) / 2
        {1, -2, 0, -(1 + c) / 2, 0, -n / 2}, {1, 2, 0, -(1 + c) / 2, 0, -n / 2},
        {c, -2, n, -(1 + c) / 2, 0, -n / 2}, {c, 2, n, -(1 + c) / 2, 0, -n / 2},
        // outer wall: (Po0 + Po1) / 2
        {2, -2, 0, (2 + 2 * c) / 2, 0, n}, {2, 2, 0, (2 + 2 * c) / 2, 0, n},
        {2 * c, -2, 2 * n, (2 + 2 * c) / 2, 0, n}, {2 * c, 2, 2 * n, (2 + 2 * c) / 2, 0, n},
        // start cap: −R(1.5, 0) = −(1.5 q, 1.5)
        {1, -2, 0, -1.5f * q, 0, -1.5f}, {1, 2, 0, -1.5f * q, 0, -1.5f},
        {2, -2, 0, -1.5f * q, 0, -1.5f}, {2, 2, 0, -1.5f * q, 0, -1.5f},
        // end cap: R(1.5 c, 1.5 n) = (1.5 c q − 1.5 n, 1.5 c + 1.5 n q)
        {c, -2, n, 1.5f * c * q - 1.5f * n, 0, 1.5f * c + 1.5f * n * q},
        {c, 2, n, 1.5f * c * q - 1.5f * n, 0, 1.5f * c + 1.5f * n * q},
        {2 * c, -2, 2 * n, 1.5f * c * q - 1.5f * n, 0, 1.5f * c + 1.5f * n * q},
        {2 * c, 2, 2 * n, 1.5f * c * q - 1.5f * n, 0, 1.5f * c + 1.5f * n * q},
    };
    for (unsigned i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const sIMLitVertex& v = LitVertex(cpu, i);
        EXPECT_NEAR(v.m_Position[0], rows[i].x, 1e-6f);
        EXPECT_FLOAT_EQ(v.m_Position[1], rows[i].y);
        EXPECT_NEAR(v.m_Position[2], rows[i].z, 1e-6f);
        EXPECT_FLOAT_EQ(v.m_Position[3], 1.0f);
        EXPECT_NEAR(v.m_Normal[0], rows[i].nx, 1e-6f);
        EXPECT_FLOAT_EQ(v.m_Normal[1], rows[i].ny);
        EXPECT_NEAR(v.m_Normal[2], rows[i].nz, 1e-6f);
    }
    // The start cap's x normal is the tiny −1.5 q, not 0.
    EXPECT_FLOAT_EQ(LitVertex(cpu, 16).m_Normal[0], 1.5f * 4.371139e-8f);
    const int indices[36] = {2,  1,  0,  3,  1,  2,  4,  5,  6,  6,  5,  7,  10, 9,  8,  11, 9,  10,
                             12, 13, 14, 14, 13, 15, 16, 17, 18, 18, 17, 19, 22, 21, 20, 23, 21, 22};
    ASSERT_EQ(cpu.m_uiIndexCount, 36u);
    for (unsigned i = 0; i < 36; ++i) EXPECT_EQ(cpu.GetIndex(i), indices[i]) << i;
}

TEST_P(PieEngine, PiesHaveNoInnerWallAndEmptySectionsCount) {
    MVRCPUIndexedMesh pie(D::GetLitVertexDeclaration(), MVR_DATA_TYPE_UINT16);
    PLXPieMesh::BuildSection(pie, 0.0f, 2.0f, 5.0f, 2.0f, 1.0f, 0.3f, 1.0f);
    EXPECT_EQ(pie.m_uiVertexCount, 254u * 12u + 8u);   // no inner wall whatever the inner z radius
    MVRCPUIndexedMesh donut(D::GetLitVertexDeclaration(), MVR_DATA_TYPE_UINT16);
    PLXPieMesh::BuildSection(donut, 1.0f, 2.0f, 1.0f, 2.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(donut.m_uiVertexCount, 127u * 16u + 8u);
    EXPECT_EQ(donut.m_uiIndexCount, 127u * 24u + 12u);

    // More than a turn: 306 segments for 1.2 turns, every index in range.
    MVRCPUIndexedMesh more(D::GetLitVertexDeclaration(), MVR_DATA_TYPE_UINT16);
    PLXPieMesh::BuildSection(more, 1.0f, 2.0f, 1.0f, 2.0f, 1.2f, 0.0f, 1.0f);
    EXPECT_EQ(more.m_uiVertexCount, 306u * 16u + 8u);

    PLXPieMesh mesh;
    mesh.CreateSection(0, 1, 0, 1, 0.003f, 0, 1, MVRColor4(1, 0, 0, 1));
    mesh.CreateSection(0, 1, 0, 1, std::numeric_limits<float>::quiet_NaN(), 0, 1, MVRColor4(1, 0, 0, 1));
    mesh.CreateSection(0, 1, 0, 1, 2.0f, 0, 1, MVRColor4(1, 0, 0, 1));
    {
        mvrtest::LogCapture log;
        mesh.CreateSection(0, 1, 0, 1, 1e9f, 0, 1, MVRColor4(1, 0, 0, 1));
        EXPECT_TRUE(log.Contains("PLXPieMesh::CreateSection: a sweep of 1e+09 needs more segments than 16-bit "
                                 "indices reach: capped at 5460 segments"))
            << log.Raw();
    }
    {
        mvrtest::LogCapture log;
        mesh.CreateSection(1, 2, 1, 2, 16.1f, 0, 1, MVRColor4(1, 0, 0, 1));
        EXPECT_TRUE(log.Contains("capped at 4095 segments")) << log.Raw();
    }
    {
        mvrtest::LogCapture log;
        mesh.CreateSection(1, 2, 1, 2, 16.0f, 0, 1, MVRColor4(1, 0, 0, 1));
        EXPECT_FALSE(log.Contains("capped")) << "4079 segments fit";
    }
    EXPECT_EQ(mesh.GetSectionsCount(), 6);
    EXPECT_EQ(mesh.m_Sections[0].m_pMesh->GetIndexCount(), 0u);
    EXPECT_EQ(mesh.m_Sections[1].m_pMesh->GetIndexCount(), 0u);
    EXPECT_EQ(mesh.m_Sections[2].m_pMesh->GetIndexCount(), 509u * 18u + 12u);
    EXPECT_EQ(mesh.m_Sections[3].m_pMesh->GetIndexCount(), 5460u * 18u + 12u);
    EXPECT_EQ(mesh.m_Sections[4].m_pMesh->GetIndexCount(), 4095u * 24u + 12u);
    EXPECT_EQ(mesh.m_Sections[5].m_pMesh->GetIndexCount(), 4079u * 24u + 12u);
    // The last section's vertices all reach their 16-bit indices.
    MVRCPUIndexedMesh most(D::GetLitVertexDeclaration(), MVR_DATA_TYPE_UINT16);
    PLXPieMesh::BuildSection(most, 1.0f, 2.0f, 1.0f, 2.0f, 1e9f, 0.0f, 1.0f);
    ASSERT_EQ(most.m_uiVertexCount, 4095u * 16u + 8u);
    int iHighest = 0;
    for (unsigned i = 0; i < most.m_uiIndexCount; ++i) iHighest = std::max(iHighest, most.GetIndex(i));
    EXPECT_EQ(iHighest, static_cast<int>(most.m_uiVertexCount) - 1);
    mesh.ClearSections();
    EXPECT_EQ(mesh.GetSectionsCount(), 0);
}

TEST_P(PieEngine, ASectionColourTintsTheDiffuseButNotItsAlphaAndTheMaterialIsRestored) {
    PLXPieSceneEntity* pPie = AddPie(1);
    pPie->CreateSection(0, 100, 0, 100, 1.0f, 0, 20, MVRColor4(0.5f, 0.5f, 0.5f, 0.2f));
    const int iDepth = MVRGlobalShaderConstants::ms_Singleton->m_pCurrentMatrixStack->m_iTop;
    pPie->Draw(MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(MVRGlobalShaderConstants::ms_Singleton->m_pCurrentMatrixStack->m_iTop, iDepth);
    const float* pDiffuse = static_cast<const float*>(
        MVRGlobalShaderConstants::ms_Singleton->m_Constants[MVR_GSC_MATERIAL_DIFFUSE].GetRawData());
    EXPECT_FLOAT_EQ(pDiffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(pDiffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(pDiffuse[2], 0.5f);
    EXPECT_FLOAT_EQ(pDiffuse[3], 1.0f);
    const MVRVector4 own = pPie->m_PieMesh.m_Material.m_vDiffuseColor;
    EXPECT_EQ(own.x, 1.0f);
    EXPECT_EQ(own.y, 1.0f);
    EXPECT_EQ(own.z, 1.0f);
    EXPECT_EQ(own.w, 1.0f);
    EXPECT_EQ(pPie->GetMesh(), &pPie->m_PieMesh);
    EXPECT_EQ(pPie->GetKind(), 0);
}

TEST_P(PieEngine, HelperCopiesAndRegistration) {
    PLXPieSceneEntity* pPie = AddPie(5);
    ASSERT_NE(pPie->GetSelectionHelper(), nullptr);
    EXPECT_EQ(pPie->GetSelectionHelper()->GetCount(), 128);
    pPie->CreateSection(0, 100, 0, 100, 0.25f, 0, 20, MVRColor4(1, 0, 0, 1));
    pPie->m_PieMesh.m_Material.m_vDiffuseColor.w = 0.5f;
    {
        PLXPieSceneEntity copy(*pPie);
        EXPECT_EQ(copy.GetSectionsCount(), 0);
        EXPECT_EQ(copy.GetSelectionHelper(), nullptr);
        EXPECT_EQ(copy.m_PieMesh.m_Material.m_vDiffuseColor.w, 0.5f);
        EXPECT_EQ(copy.GetEntityId(), 5);
    }   // the copy releases nothing of the original
    EXPECT_EQ(pPie->GetSectionsCount(), 1);
    EXPECT_EQ(MVRSelectionManager::ms_Singleton->GetSelectionInfo(pPie->GetSelectionHelper()->EncodeSelectionID(0))
                  .m_pEntity,
              pPie);
    EXPECT_EQ(pPie->GetObjectType(), PLXPieSceneEntity::StaticClass());
    EXPECT_EQ(MVRDatabaseSystem::GetDataType("PLXPieSceneEntity"), static_cast<MVRDataType*>(PLXPieSceneEntity::StaticClass()));
}

TEST_P(PieEngine, FourQuartersFromAboveShowTheirColoursAndArePicked) {
    PLXPieSceneEntity* pPie = AddPie(9);
    const MVRColor4 colours[4] = {MVRColor4(1, 0, 0, 1), MVRColor4(0, 1, 0, 1), MVRColor4(0, 0, 1, 1),
                                  MVRColor4(1, 1, 0, 1)};
    for (int i = 0; i < 4; ++i) pPie->CreateSection(0, 100, 0, 100, 0.25f, i * kPi / 2.0f, 20, colours[i]);
    ASSERT_EQ(Step(), "");
    const Rgba background = PixelAt(1, 1);
    int px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ProjectAngle(60.0f, i * kPi / 2.0f + kPi / 4.0f, px[i], py[i]);
        ASSERT_TRUE(px[i] > 2 && px[i] < kW - 2 && py[i] > 2 && py[i] < kH - 2) << px[i] << ", " << py[i];
        const Rgba p = PixelAt(px[i], py[i]);
        EXPECT_NE(p, background);
        const int r = p.r, g = p.g, b = p.b;
        switch (i) {
            case 0: EXPECT_TRUE(r > g + 60 && r > b + 60) << p; break;
            case 1: EXPECT_TRUE(g > r + 60 && g > b + 60) << p; break;
            case 2: EXPECT_TRUE(b > r + 60 && b > g + 60) << p; break;
            default: EXPECT_TRUE(r > b + 60 && g > b + 60) << p; break;
        }
    }
    // Outside the pie the background stays.
    int ox, oy;
    ProjectAngle(140.0f, kPi / 4.0f, ox, oy);
    EXPECT_EQ(PixelAt(ox, oy), background);

    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    for (int i = 0; i < 4; ++i) {
        const int iReadY = kH - 1 - py[i];
        EXPECT_EQ(D::GetSelectionID(px[i], iReadY), (9LL << 32) | i) << "section " << i;
        EXPECT_EQ(D::GetSelectionInfo(px[i], iReadY).m_pEntity, pPie);
    }
    EXPECT_EQ(D::GetSelectionID(ox, kH - 1 - oy), 0);
}

// Java keeps its pie when the GL context goes. While no engine runs a new
// section is refused and a draw (the selection pass too) touches nothing of
// the gone session; after the next start the sections are made again, the
// ids registered again, and the pie draws and is picked as before.
TEST_P(PieEngine, APieKeptAcrossAShutDownDrawsAndIsPickedAfterTheNextStart) {
    PLXPieSceneEntity* pPie = AddPie(9);
    for (int i = 0; i < 4; ++i)
        pPie->CreateSection(0, 100, 0, 100, 0.25f, i * kPi / 2.0f, 20, MVRColor4(i == 0, i == 1, i == 2, 1));
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    int px[4], py[4];
    Rgba before[4];
    for (int i = 0; i < 4; ++i) {
        ProjectAngle(60.0f, i * kPi / 2.0f + kPi / 4.0f, px[i], py[i]);
        before[i] = PixelAt(px[i], py[i]);
    }
    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Shutdown(), "");
    }
    ASSERT_EQ(MVRSelectionManager::ms_Singleton, nullptr);
    EXPECT_EQ(pPie->GetSelectionHelper(), nullptr);
    EXPECT_THROW(pPie->CreateSection(0, 100, 0, 100, 0.25f, 0, 20, MVRColor4(1, 1, 1, 1)), std::logic_error);
    EXPECT_EQ(pPie->GetSectionsCount(), 4);
    pPie->Draw(MVR_RENDER_PASS_SELECTION);
    pPie->Draw(MVR_RENDER_PASS_FORWARD_LIGHTING);

    m_pCallbacks = Start(GetParam() ? Es2Override() : nullptr);
    ASSERT_NE(m_pCallbacks, nullptr);
    m_pCallbacks->GetMainLight()->m_Direction = MVRVector4(0.0f, -1.0f, 0.0f, 0.0f);
    m_pCallbacks->SetActiveWorld(m_pWorld);
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PixelAt(px[i], py[i]), before[i]);
        const int iReadY = kH - 1 - py[i];
        EXPECT_EQ(D::GetSelectionID(px[i], iReadY), (9LL << 32) | i);
        EXPECT_EQ(D::GetSelectionInfo(px[i], iReadY).m_pEntity, pPie);
    }
    ASSERT_NE(pPie->GetSelectionHelper(), nullptr);
    EXPECT_EQ(pPie->GetSelectionHelper()->GetCount(), 128);
    // And a section made now joins them.
    pPie->CreateSection(0, 100, 0, 100, 0.1f, 0, 20, MVRColor4(1, 1, 1, 1));
    EXPECT_EQ(pPie->GetSectionsCount(), 5);
}

TEST_P(PieEngine, ADonutShowsTheBackgroundInItsHole) {
    PLXPieSceneEntity* pPie = AddPie(2);
    pPie->CreateSection(60, 100, 60, 100, 1.0f, 0, 20, MVRColor4(1, 0, 0, 1));
    ASSERT_EQ(Step(), "");
    const Rgba background = PixelAt(1, 1);
    int cx, cy, rx, ry;
    Project(0, 10, 0, cx, cy);
    ProjectAngle(80.0f, 1.0f, rx, ry);
    EXPECT_EQ(PixelAt(cx, cy), background);
    const Rgba ring = PixelAt(rx, ry);
    EXPECT_TRUE(ring.r > ring.g + 60 && ring.r > ring.b + 60) << ring;
}

TEST_P(PieEngine, SectionsPastTheReservedIdsHideAndReportNothing) {
    PLXPieSceneEntity* pPie = AddPie(4);
    // 128 empty sections take the ids; the 129th is a whole disc.
    for (int i = 0; i < 128; ++i) pPie->CreateSection(0, 100, 0, 100, 0.0f, 0, 20, MVRColor4(1, 0, 0, 1));
    pPie->CreateSection(0, 100, 0, 100, 1.0f, 0, 20, MVRColor4(1, 0, 0, 1));
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    int cx, cy;
    ProjectAngle(50.0f, 1.0f, cx, cy);
    EXPECT_EQ(D::GetSelectionID(cx, kH - 1 - cy), 0);
    EXPECT_EQ(D::GetSelectionInfo(cx, kH - 1 - cy).m_pEntity, nullptr);
}

TEST_P(PieEngine, TheDepthPassDrawsNothing) {
    PLXPieSceneEntity* pPie = AddPie(3);
    pPie->CreateSection(0, 100, 0, 100, 1.0f, 0, 20, MVRColor4(1, 0, 0, 1));
    ASSERT_EQ(Step(), "");
    int cx, cy;
    ProjectAngle(50.0f, 1.0f, cx, cy);
    ASSERT_NE(PixelAt(cx, cy), PixelAt(1, 1));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const int iDepth = MVRGlobalShaderConstants::ms_Singleton->m_pCurrentMatrixStack->m_iTop;
    pPie->DrawRaw(MVR_RENDER_PASS_DEPTH);
    glFinish();
    EXPECT_EQ(PixelAt(cx, cy), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(MVRGlobalShaderConstants::ms_Singleton->m_pCurrentMatrixStack->m_iTop, iDepth);
}

INSTANTIATE_TEST_SUITE_P(Devices, PieEngine, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES2" : "ES3"; });

// Before the engine starts there is no selection manager: no helper.
TEST(PieWithoutEngine, NoSelectionManagerNoHelper) {
    ASSERT_EQ(MVRSelectionManager::ms_Singleton, nullptr);
    PLXPieSceneEntity pie;
    EXPECT_EQ(pie.GetSelectionHelper(), nullptr);
    EXPECT_EQ(pie.GetSectionsCount(), 0);
    pie.RenderRaw();   // nothing to draw with, nothing drawn
}

}  // namespace
