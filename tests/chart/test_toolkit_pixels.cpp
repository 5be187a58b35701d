// The toolkit's drawing, checked by the pixels the driver draws on the ES 3
// path and on the ES 2 path: colours, hardware and thick lines, sprites and
// one-pixel points, clipping, instances, quads, billboards, the solid mesh,
// and the exact bytes of every selection output.
#include <gtest/gtest.h>

#include <vector>

#include "ChartDrawTestSupport.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXMesh.h"
#include "graphics/MVRLightTypes.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRTexture.h"

using namespace mvrtest;
using D = PLXImmediateDraw;

namespace {

class ToolkitPixels : public ChartToolkitTest {
protected:
    void SetUp() override {
        ChartToolkitTest::SetUp();
        // The tests draw both windings; culling is the subject of none.
        D::PushRasterizerState(m_pDevice->m_RasterizerStates[2]);
        Globals().m_Constants[MVR_GSC_LIGHT0].SetZeros(64);
    }

    static void Quad(float x0, float y0, float x1, float y1) {
        D::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
        D::Vertex2f(x0, y0);
        D::Vertex2f(x1, y0);
        D::Vertex2f(x0, y1);
        D::Vertex2f(x1, y1);
    }

    static void BindDiffuse(MVRTexture* pTexture) {
        Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(pTexture);
    }

    // Drawn pixels of column px.
    static int ColumnRun(int px) {
        int n = 0;
        for (int py = 0; py < kHeight; ++py) n += PixelAt(px, py) != kBackground;
        return n;
    }
    static int RowRun(int py) {
        int n = 0;
        for (int px = 0; px < kWidth; ++px) n += PixelAt(px, py) != kBackground;
        return n;
    }
};

constexpr Rgba kSelectionBytes{1, 2, 3, 4};   // selection colour B 0x04030201
constexpr int kSelectionLow = 0x04030201;

TEST_P(ToolkitPixels, PackedColoursReachThePixels) {
    D::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
    D::Color3f(1.0f, 0.5f, 0.0f);
    D::Vertex2f(-1, -1);
    D::Vertex2f(0, -1);
    D::Vertex2f(-1, 1);
    D::Vertex2f(0, 1);
    D::End();
    EXPECT_EQ(WorldPixel(-0.5f, 0.0f), (Rgba{255, 127, 0, 255}));
    // An Android colour 0xAARRGGBB.
    D::ColorARGB(static_cast<int>(0xFF2040C0u));
    Quad(0.5f, -1, 1.5f, 1);
    D::End(nullptr);
    EXPECT_EQ(WorldPixel(1.0f, -0.5f), (Rgba{0x20, 0x40, 0xC0, 255}));
    EXPECT_EQ(WorldPixel(0.0f, 0.0f), kBackground);

    // The lit batch: the ambient light alone (slot 0 holds no light).
    D::BeginLit(MVR_RENDER_MODE_TRIANGLE_STRIP);
    D::LitNormal3f(0, 0, -1);
    D::LitColorARGB(static_cast<int>(0xFF00FF00u));
    D::LitVertex2f(-1.5f, -1.4f);
    D::LitVertex2f(1.5f, -1.4f);
    D::LitVertex2f(-1.5f, -1.1f);
    D::LitVertex2f(1.5f, -1.1f);
    D::EndLit();
    EXPECT_EQ(WorldPixel(0.0f, -1.25f), (Rgba{0, 255, 0, 255}));
    D::SetLitAmbientColorConstant(MVRVector3(0.5f, 0.5f, 0.5f));
    D::EndLit();
    EXPECT_TRUE(Near(WorldPixel(0.0f, -1.25f), Rgba{0, 127, 0, 255}));
    // A directional light in slot 0 travelling into the screen lights the
    // face that looks at the camera fully, and one at 60 degrees half.
    MVRDirectionalLight light;
    light.m_Direction = MVRVector4(0, 0, 1, 0);
    light.m_Color = MVRColor4(0.5f, 0.5f, 0.5f, 1);
    Globals().SetLight(0, light);
    D::EndLit();
    EXPECT_TRUE(Near(WorldPixel(0.0f, -1.25f), Rgba{0, 255, 0, 255}));
    light.m_Direction = MVRVector4(0, 0.8660254f, 0.5f, 0);
    Globals().SetLight(0, light);
    D::SetLitAmbientColorConstant(MVRVector3(0, 0, 0));
    D::EndLit();
    EXPECT_TRUE(Near(WorldPixel(0.0f, -1.25f), Rgba{0, 63, 0, 255}));
}

TEST_P(ToolkitPixels, OnePixelLinesListsAndStrips) {
    // A (-1.5, 0.5), B (-0.5, 0.5), C (0.5, 0.5), D (1.5, 0.5): the list draws
    // A-B and C-D, the strip B-C as well.
    const float y = PixelCentreY(64);
    for (bool bStrip : {false, true}) {
        ClearTo(0.0f, 0.0f, 0.25f);
        if (bStrip)
            D::BeginLineStrips(1, false);
        else
            D::BeginLines(1, false);
        D::LineColor3f(1, 1, 0);
        for (float x : {-1.5f, -0.5f, 0.5f, 1.5f}) D::LineVertex3f(x, y, 0);
        D::EndLines();
        EXPECT_EQ(WorldPixel(-1.0f, y), (Rgba{255, 255, 0, 255})) << bStrip;
        EXPECT_EQ(WorldPixel(1.0f, y), (Rgba{255, 255, 0, 255})) << bStrip;
        EXPECT_EQ(WorldPixel(0.0f, y) != kBackground, bStrip);
        EXPECT_EQ(ColumnRun(32), 1) << "one pixel wide";
    }
}

TEST_P(ToolkitPixels, ThickLinesAreTheirWidthInPixels) {
    const float y = PixelCentreY(48);
    D::BeginLines(5, false);
    D::LineColor3f(0, 1, 0);
    D::LineVertex3f(-1.5f, y, 0);
    D::LineColor3f(0, 0, 1);
    D::LineVertex3f(1.5f, y, 0);
    D::EndLines();
    EXPECT_EQ(ColumnRun(64), 5);
    EXPECT_EQ(ColumnRun(20), 5);
    // From the colour of one end to the other's.
    const Rgba left = PixelAt(17, 48), right = PixelAt(110, 48);
    EXPECT_GT(left.g, 200);
    EXPECT_LT(left.b, 55);
    EXPECT_GT(right.b, 200);

    // A vertical strip, anti-aliased: 3 pixels plus the falling edge pixel on each side.
    ClearTo(0.0f, 0.0f, 0.25f);
    const float x = PixelCentreX(64);
    D::BeginLineStrips(3, true);
    D::LineColor3f(1, 0, 0);
    D::LineVertex3f(x, -1.0f, 0);
    D::LineVertex3f(x, 0.0f, 0);
    D::LineVertex3f(x, 1.0f, 0);
    D::EndLines();
    EXPECT_EQ(RowRun(48), 5);
    EXPECT_EQ(RowRun(70), 5);
    EXPECT_EQ(PixelAt(64, 48).r, 255);
}

// Without instancing the 16-bit indices of a batch past 16,384 segments draw
// in parts: the last segment lands where it was put, not on the first ones.
TEST_P(ToolkitPixels, LongThickBatchesDrawEverySegment) {
    D::BeginLines(3, false);
    D::LineColor3f(1, 1, 1);
    for (int i = 0; i < 16384; ++i) {
        D::LineVertex3f(-1.8f, -1.2f, 0);
        D::LineVertex3f(-1.7f, -1.2f, 0);
    }
    D::LineVertex3f(1.0f, 1.0f, 0);
    D::LineVertex3f(1.5f, 1.0f, 0);
    D::EndLines();
    EXPECT_EQ(WorldPixel(1.25f, 1.0f), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(WorldPixel(-1.75f, -1.2f), (Rgba{255, 255, 255, 255}));
}

TEST_P(ToolkitPixels, SpritesArePointSizeWideAndShaped) {
    // Centred on the corner of pixels (63, 47) and (64, 48).
    const float p[3] = {PixelCornerX(64), PixelCornerY(48), 0};
    BindDiffuse(D::GetTemplateTexture(PLX_TEXTURE_CIRCLE));
    D::Color3f(1, 0, 0);
    D::BeginPoints(8);
    D::PointVertex3fv(p);
    D::EndPoints();
    EXPECT_EQ(PixelAt(63, 47), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(RowRun(47), 8);
    EXPECT_EQ(ColumnRun(63), 8);
    EXPECT_EQ(PixelAt(60, 44), kBackground) << "the circle leaves the corners clear";
    EXPECT_EQ(PixelAt(67, 51), kBackground);
    EXPECT_EQ(PixelAt(60, 47), (Rgba{255, 0, 0, 255}));

    BindDiffuse(D::GetTemplateTexture(PLX_TEXTURE_SQUARE));
    D::EndPoints();
    EXPECT_EQ(PixelAt(60, 44), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(59, 44), kBackground);
    EXPECT_EQ(DrawnPixels(), 64);

    // The triangle's apex is up: its top row is narrow, its bottom row wide.
    ClearTo(0.0f, 0.0f, 0.25f);
    BindDiffuse(D::GetTemplateTexture(PLX_TEXTURE_TRIANGLE));
    D::EndPoints();
    EXPECT_GE(RowRun(44), 6);
    EXPECT_LE(RowRun(51), 2);

    // A size of 0 is one pixel, whatever the sprite.
    ClearTo(0.0f, 0.0f, 0.25f);
    BindDiffuse(D::GetTemplateTexture(PLX_TEXTURE_CIRCLE));
    const float q[3] = {PixelCentreX(30), PixelCentreY(20), 0};
    D::BeginPoints(0);
    D::PointVertex3fv(q);
    D::EndPoints();
    EXPECT_EQ(DrawnPixels(), 1);
    EXPECT_EQ(PixelAt(30, 20), (Rgba{255, 0, 0, 255}));
}

TEST_P(ToolkitPixels, ClippedPointsKeepThePositiveSideOfEveryPlane) {
    MVRShaderConstant planes;
    planes.BindToName("ClipPlanes", 96);
    // x >= 0 and y <= 0.5; the other four planes keep everything.
    const float values[24] = {1, 0, 0, 0, 0, -1, 0, 0.5f, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    planes.SetRaw(values, sizeof values);
    BindDiffuse(D::GetTemplateTexture(PLX_TEXTURE_WHITE));
    D::Color3f(1, 1, 1);
    D::BeginPoints(4);
    for (float x : {-0.5f, 0.5f}) {
        for (float y : {0.0f, 1.0f}) {
            const float p[3] = {x, y, 0};
            D::PointVertex3fv(p);
        }
    }
    D::End(D::m_pPointsClippedShader);
    EXPECT_EQ(WorldPixel(0.5f, 0.0f), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(WorldPixel(-0.5f, 0.0f), kBackground);
    EXPECT_EQ(WorldPixel(0.5f, 1.0f), kBackground);
    EXPECT_EQ(DrawnPixels(), 16);

    // One-pixel points clip alike.
    ClearTo(0.0f, 0.0f, 0.25f);
    D::BeginPoints(0);
    for (float x : {-0.5f, 0.5f}) {
        const float p[3] = {PixelCentreX(static_cast<int>((x + 2) * 32)), PixelCentreY(48), 0};
        D::PointVertex3fv(p);
    }
    D::End(D::GetPixelPointsShader(true));
    EXPECT_EQ(DrawnPixels(), 1);
    EXPECT_EQ(PixelAt(80, 48), (Rgba{255, 255, 255, 255}));
}

TEST_P(ToolkitPixels, InstancesRepeatTheCubeInTheirColours) {
    D::BeginInstances();
    D::InstanceColorARGB(static_cast<int>(0xFF00FF00u));
    D::InstancePositionSize(MVRVector3(-1, 0, 0), 0.5f);
    D::InstanceColorARGB(static_cast<int>(0xFFFF0000u));
    D::InstancePositionSizes(MVRVector3(1, 0, 0), 1.0f, 0.25f);
    const bool bPerInstance = !Instancing();
    D::EndInstances(D::GetTemplateMesh(PLX_MESH_SPHERE),
                    bPerInstance ? D::GetModelsLitShader() : D::GetModelsInstanceShader(), bPerInstance);
    EXPECT_EQ(WorldPixel(-1.0f, 0.0f), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(WorldPixel(-1.0f, 0.2f), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(WorldPixel(-1.0f, 0.3f), kBackground);
    EXPECT_EQ(WorldPixel(1.0f, 0.0f), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(WorldPixel(1.45f, 0.45f), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(WorldPixel(0.0f, 0.0f), kBackground);
    // The device culls nothing afterwards.
    EXPECT_EQ(D::GetRasterizerState(), &m_pDevice->m_RasterizerStates[2]);
}

TEST_P(ToolkitPixels, QuadsAndBillboards) {
    D::RenderUnitQuad(nullptr);
    EXPECT_EQ(WorldPixel(0.0f, 0.0f), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(WorldPixel(0.9f, -0.9f), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(WorldPixel(1.1f, 0.0f), kBackground);

    ClearTo(0.0f, 0.0f, 0.25f);
    D::Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
    MVRColor3 blue(0, 0, 1);
    D::BillBoardQuad(MVRVector3(1, 0, 0), MVRVector3(0, 1, 0), 0.25f, MVRVector3(0.5f, 0.5f, 0), blue);
    D::End();
    EXPECT_EQ(WorldPixel(0.5f, 0.5f), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(WorldPixel(0.7f, 0.7f), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(WorldPixel(0.8f, 0.5f), kBackground);

    // The full-screen quad covers the whole target (2D mode on a virtual
    // screen of the target's size); a null effect draws nothing.
    m_Target.m_iVirtualWidth = kWidth;
    m_Target.m_iVirtualHeight = kHeight;
    ClearTo(0.0f, 0.0f, 0.25f);
    D::RenderFullScreenQuad(nullptr);
    EXPECT_EQ(DrawnPixels(), 0);
    D::RenderFullScreenQuad(D::GetModelsTexturedColorShader());
    EXPECT_EQ(DrawnPixels(), kWidth * kHeight);
}

// The background texture fills the target in 2D mode without depth test
// and leaves the stacks as they were.
TEST_P(ToolkitPixels, BackgroundTextureFillsTheTarget) {
    m_Target.m_iVirtualWidth = kWidth;
    m_Target.m_iVirtualHeight = kHeight;
    D::BeginScene();
    const size_t uiDepths[3] = {D::m_pBlendStates.size(), D::m_pRasterizerStates.size(),
                                D::m_pDepthStencilStates.size()};
    Quad(-2, -1.5f, 2, 1.5f);  // something nearer in the depth buffer
    D::Color3f(1, 0, 0);
    D::End();
    D::RenderBackgroundTexture(D::GetTemplateTexture(PLX_TEXTURE_WHITE));
    EXPECT_EQ(DrawnPixels(), kWidth * kHeight);
    EXPECT_EQ(PixelAt(5, 90), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(D::m_pBlendStates.size(), uiDepths[0]);
    EXPECT_EQ(D::m_pRasterizerStates.size(), uiDepths[1]);
    EXPECT_EQ(D::m_pDepthStencilStates.size(), uiDepths[2]);
    EXPECT_EQ(D::GetDepthStencilState(), &m_pDevice->m_DepthStencilStates[0]);
    D::EndScene();
}

// An empty lines batch draws nothing and leaves the material alone.
TEST_P(ToolkitPixels, EmptyLinesBatchChangesNothing) {
    MVRMaterial m = D::m_DefaultMaterial;
    m.m_vDiffuseColor = MVRVector4(0.25f, 0.5f, 0.75f, 1.0f);
    Globals().SetMaterial(m);
    D::BeginLines(4, false);
    D::LineVertex3f(0, 0, 0);  // only starts a segment
    D::EndLines();
    EXPECT_EQ(DrawnPixels(), 0);
    EXPECT_EQ(static_cast<const float*>(Globals().m_Constants[MVR_GSC_MATERIAL_DIFFUSE].GetRawData())[0], 0.25f);
}

TEST_P(ToolkitPixels, SolidMeshesDrawWithTheirMaterial) {
    D::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
    D::Color3f(1, 0, 0);
    D::Vertex2f(-1, -1);
    D::Vertex2f(1, -1);
    D::Vertex2f(-1, 1);
    D::Vertex2f(1, 1);
    PLXSolidMesh* pSolid = D::CreateSolidMesh();
    ASSERT_NE(pSolid, nullptr);
    D::Begin(MVR_RENDER_MODE_TRIANGLE_LIST);  // the copy keeps its vertices
    const size_t uiDepth = D::m_pBlendStates.size();
    pSolid->Render(D::GetModelsTexturedColorShader(), true);
    EXPECT_EQ(WorldPixel(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(D::m_pBlendStates.size(), uiDepth);
    // Half opaque under the wall blend state (the colour channels checked).
    ClearTo(0.0f, 0.0f, 1.0f);
    pSolid->m_Material.m_vDiffuseColor = MVRVector4(1, 1, 1, 0.5f);
    pSolid->Render(D::GetModelsTexturedColorShader(), false);
    const Rgba blended = WorldPixel(0, 0);
    EXPECT_TRUE(Near(Rgba{blended.r, blended.g, blended.b, 0}, Rgba{128, 0, 128, 0}, 2)) << blended;
    EXPECT_EQ(D::m_pBlendStates.size(), uiDepth);
    delete pSolid;
}

// Every selection output writes exact bytes: selection colour B of plain and
// point vertices, the instance's colour 2, or "SelectionIndex".
TEST_P(ToolkitPixels, SelectionOutputsAreExactBytes) {
    const long long id = D::EncodeSelectionId(0x7F, kSelectionLow);
    BindDiffuse(D::GetTemplateTexture(PLX_TEXTURE_CIRCLE));
    // Points: inside the sprite's shape only.
    D::BeginPoints(8);
    D::SelectionColor(id);
    const float p[3] = {PixelCornerX(64), PixelCornerY(48), 0};
    D::PointVertex3fv(p);
    D::End(D::m_pPointsSelectionShader);
    EXPECT_EQ(PixelAt(63, 47), kSelectionBytes);
    EXPECT_EQ(PixelAt(60, 44), kBackground);

    // Plain vertices through "plx_selection.fx".
    ClearTo(0.0f, 0.0f, 0.25f);
    D::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
    D::SelectionColor(id);
    D::Vertex2f(-1, -1);
    D::Vertex2f(0, -1);
    D::Vertex2f(-1, 0);
    D::Vertex2f(0, 0);
    D::End(D::GetSelectionShader());
    EXPECT_EQ(WorldPixel(-0.5f, -0.5f), kSelectionBytes);

    // Models: instanced (colour 2 of the instance) or one by one ("SelectionIndex").
    ClearTo(0.0f, 0.0f, 0.25f);
    D::BeginInstances();
    D::InstanceSelectionColor(id);
    D::InstancePositionSize(MVRVector3(1, 0, 0), 0.5f);
    const bool bPerInstance = !Instancing();
    D::EndInstances(nullptr, bPerInstance ? D::GetModelsSelectionShader() : D::GetModelsSelectionInstanceShader(),
                    bPerInstance);
    EXPECT_EQ(WorldPixel(1.0f, 0.0f), kSelectionBytes);
    EXPECT_EQ(WorldPixel(0.0f, 0.0f), kBackground);
}

// With instancing, points draw as the corner quad once per record.
TEST_P(ToolkitPixels, InstancedPointsAndTheirSelection) {
    if (!Instancing()) GTEST_SKIP() << "instanced points need instancing";
    sIMVertex records[2] = {};
    const float positions[2][2] = {{PixelCornerX(32), PixelCornerY(48)}, {PixelCornerX(96), PixelCornerY(48)}};
    for (int i = 0; i < 2; ++i) {
        records[i].m_Position[0] = positions[i][0];
        records[i].m_Position[1] = positions[i][1];
        records[i].m_Position[3] = 1;
        records[i].m_TexCoord[1] = 6;
        records[i].m_uiColor = i == 0 ? 0xFF0000FFu : 0xFFFF0000u;
        records[i].m_uiSelectionColorB = static_cast<uint32_t>(kSelectionLow);
    }
    MVRMesh* pRecords = PLXMeshFactory::CreateMeshWithRawData(D::GetDefaultVertexDeclaration(),
                                                              reinterpret_cast<unsigned char*>(records), sizeof records);
    BindDiffuse(D::GetTemplateTexture(PLX_TEXTURE_SQUARE));
    D::GetPointsShader(false)->Activate();
    D::GetPointsQuadMesh()->RenderInstances(*pRecords, *D::GetCompoundPointsVertexDeclaration(), 2);
    EXPECT_EQ(PixelAt(31, 47), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(95, 47), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(DrawnPixels(), 72);
    ClearTo(0.0f, 0.0f, 0.25f);
    D::GetPointsSelectionShader()->Activate();
    D::GetPointsQuadMesh()->RenderInstances(*pRecords, *D::GetCompoundPointsVertexDeclaration(), 2);
    EXPECT_EQ(PixelAt(31, 47), kSelectionBytes);
    EXPECT_EQ(PixelAt(93, 45), kSelectionBytes);
    delete pRecords;
}

INSTANTIATE_TEST_SUITE_P(Devices, ToolkitPixels, ::testing::Values(Caps::ES3, Caps::ES2), CapsParamName);

}  // namespace
