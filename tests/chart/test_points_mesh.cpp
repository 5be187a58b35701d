// The retained points meshes, drawn on the ES 3 path (instancing) and the
// ES 2 path and checked by pixels: the frozen/unfrozen errors, sprites from a
// whole vertex array and vertex by vertex, pixel points, clip planes, sticky
// transparency, the instanced 3D markers and the selection outputs; and the
// point marker that chooses and owns one of them.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChartDrawTestSupport.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXPointsMesh.h"
#include "chart/scene/PLXPointMarker.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRTexture.h"
#include "support/LogCapture.h"

using namespace mvrtest;
using D = PLXImmediateDraw;

namespace {

const std::string kFrozen = "This instance is frozen and no further modifications may be made";
const std::string kNotFrozen = "Must call ImmediatePointsContext.Freeze() to complete the vertices before calling Draw()";

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "";
}

class PointsMesh : public ChartToolkitTest {
protected:
    void SetUp() override {
        ChartToolkitTest::SetUp();
        Globals().m_Constants[MVR_GSC_LIGHT0].SetZeros(64);
    }

    // A vertex on the lower-left corner of pixel (px, py) so that a sprite of
    // even size covers whole pixels around it.
    static sIMVertex At(int px, int py, uint32_t uiArgb, float fSize) {
        sIMVertex v = {};
        v.m_Position[0] = PixelCornerX(px);
        v.m_Position[1] = PixelCornerY(py);
        v.m_Position[3] = 1.0f;
        v.m_TexCoord[1] = fSize;
        v.m_uiColor = uiArgb;
        return v;
    }

    static unsigned VertexCount(MVRMesh* pMesh) { return pMesh->GetVertexBuffer()->m_uiVertexCount; }

    static int RowRun(int py) {
        int n = 0;
        for (int px = 0; px < kWidth; ++px) n += PixelAt(px, py) != kBackground;
        return n;
    }
};

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

TEST_P(PointsMesh, EveryVertexOperationIsRefusedOnceFrozenAndEveryDrawBefore) {
    PLXPointsNonInstancedMesh sprites(4.0f, nullptr);
    PLXPointsInstancesMesh cubes(0.5f, D::GetTemplateMesh(PLX_MESH_CUBE));
    for (PLXPointsMesh* pMesh : std::initializer_list<PLXPointsMesh*>{&sprites, &cubes}) {
        EXPECT_EQ(ErrorOf([&] { pMesh->Draw(); }), kNotFrozen);
        EXPECT_EQ(ErrorOf([&] { pMesh->DrawForSelection(); }), kNotFrozen);
        EXPECT_EQ(ErrorOf([&] { pMesh->Draw(D::GetPointsShader(false)); }), kNotFrozen);
    }
    EXPECT_EQ(ErrorOf([&] { cubes.Draw(D::GetModelsLitShader(), true); }), kNotFrozen);
    EXPECT_EQ(ErrorOf([&] { cubes.DrawOpaque(D::GetModelsLitShader(), true); }), kNotFrozen);

    sIMVertex v = At(10, 10, 0xFF00FF00u, 4.0f);
    sprites.SetVertices(&v, 1, false);
    cubes.Freeze();
    for (PLXPointsMesh* pMesh : std::initializer_list<PLXPointsMesh*>{&sprites, &cubes}) {
        const std::vector<std::function<void()>> ops = {
            [&] { pMesh->SetVertexColor(-1); },         [&] { pMesh->SetVertex3(0, 0, 0); },
            [&] { pMesh->SetVertex4(0, 0, 0, 1); },     [&] { pMesh->SetSelectionId(5); },
            [&] { pMesh->SetVertices(&v, 1, false); },
        };
        for (size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(ErrorOf(ops[i]), kFrozen) << "operation " << i;
        EXPECT_EQ(ErrorOf([&] { pMesh->Draw(); }), "");
    }
    EXPECT_EQ(ErrorOf([&] { cubes.SetVertex4(0, 0, 0, 1, 1); }), kFrozen);
    EXPECT_EQ(v.m_uiColor, 0xFF00FF00u) << "a refused SetVertices leaves the array alone";
}

// Three sprites of known colours: one 36-byte vertex a point drawn as one
// instanced draw with instancing, six vertices a point in a triangle list
// without; the same pixels either way.
TEST_P(PointsMesh, SpritesFromAnArrayShowTheirColoursAtTheirPixels) {
    sIMVertex v[3] = {At(20, 48, 0xFFFF0000u, 8), At(64, 48, 0xFF00FF00u, 8), At(100, 20, 0xFF0000FFu, 8)};
    PLXPointsNonInstancedMesh mesh(8.0f, D::GetTemplateTexture(PLX_TEXTURE_SQUARE));
    mesh.SetVertices(v, 3, false);
    ASSERT_TRUE(mesh.IsFrozen());
    EXPECT_EQ(v[0].m_uiColor, 0xFF0000FFu) << "the caller's colours are converted in place";
    if (Instancing()) {
        EXPECT_EQ(VertexCount(mesh.m_pMesh), 3u);
        EXPECT_EQ(mesh.m_pMesh->m_RenderMode, MVR_RENDER_MODE_POINT_LIST);
    } else {
        EXPECT_EQ(VertexCount(mesh.m_pMesh), 18u);
        EXPECT_EQ(VertexCount(mesh.m_pMesh) * sizeof(sIMVertex), 3u * 216u);
        EXPECT_EQ(mesh.m_pMesh->m_RenderMode, MVR_RENDER_MODE_TRIANGLE_LIST);
        const float corners[6] = {0, 1, 2, 0, 2, 3};
        for (unsigned i = 0; i < 6; ++i)
            EXPECT_EQ(MeshVertexOf<sIMVertex>(*mesh.m_pMesh, 6 + i).m_TexCoord[0], corners[i]);
    }
    const size_t uiBlends = D::m_pBlendStates.size(), uiRasterizers = D::m_pRasterizerStates.size();
    mesh.Draw();
    EXPECT_EQ(D::m_pBlendStates.size(), uiBlends);
    EXPECT_EQ(D::m_pRasterizerStates.size(), uiRasterizers);
    EXPECT_EQ(PixelAt(19, 47), kRed);
    EXPECT_EQ(PixelAt(63, 48), kGreen);
    EXPECT_EQ(PixelAt(103, 23), kBlue);
    EXPECT_EQ(RowRun(47), 16);
    EXPECT_EQ(DrawnPixels(), 3 * 64);

    // The same array handed to a second mesh comes back with R and B swapped
    // again: the first point now draws blue.
    ClearTo(0.0f, 0.0f, 0.25f);
    PLXPointsNonInstancedMesh again(8.0f, nullptr);
    again.SetVertices(v, 3, false);
    again.Draw();
    EXPECT_EQ(PixelAt(19, 47), kBlue);
    EXPECT_EQ(PixelAt(103, 23), kRed);
    EXPECT_EQ(DrawnPixels(), 3 * 64) << "an untextured sprite is a square of its colour";

    // Circles leave their corners clear.
    ClearTo(0.0f, 0.0f, 0.25f);
    sIMVertex c = At(64, 48, 0xFFFFFFFFu, 8);
    PLXPointsNonInstancedMesh circles(8.0f, D::GetTemplateTexture(PLX_TEXTURE_CIRCLE));
    circles.SetVertices(&c, 1, false);
    circles.Draw();
    EXPECT_EQ(PixelAt(63, 47), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(60, 44), kBackground);
    EXPECT_EQ(PixelAt(67, 51), kBackground);
}

TEST_P(PointsMesh, PixelPointsUseTheWhiteTemplateAndAreNotPickable) {
    sIMVertex v[2] = {At(30, 20, 0xFFFF0000u, 0), At(90, 70, 0xFF00FF00u, 0)};
    v[0].m_Position[0] = PixelCentreX(30);
    v[0].m_Position[1] = PixelCentreY(20);
    v[1].m_Position[0] = PixelCentreX(90);
    v[1].m_Position[1] = PixelCentreY(70);
    v[0].m_uiSelectionColorB = v[1].m_uiSelectionColorB = 0x01020304u;
    PLXPointsNonInstancedMesh mesh(0.0f, D::GetTemplateTexture(PLX_TEXTURE_TRIANGLE));
    mesh.SetVertices(v, 2, false);
    EXPECT_EQ(VertexCount(mesh.m_pMesh), 2u);
    EXPECT_EQ(mesh.m_pMesh->m_RenderMode, MVR_RENDER_MODE_POINT_LIST);
    mesh.Draw();
    EXPECT_EQ(Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE].m_pEntry->m_pTexture,
              D::GetTemplateTexture(PLX_TEXTURE_WHITE));
    EXPECT_EQ(PixelAt(30, 20), kRed);
    EXPECT_EQ(PixelAt(90, 70), kGreen);
    EXPECT_EQ(DrawnPixels(), 2);
    ClearTo(0.0f, 0.0f, 0.25f);
    mesh.DrawForSelection();
    EXPECT_EQ(DrawnPixels(), 0);
}

// A mesh of one vertex a point (sprites with instancing, pixel points on
// every device) is filled in place: the points written into its buffer's CPU
// copy and committed. A restart keeps that buffer for the next fill; room
// that cannot be made is a logged refusal after which the mesh draws the
// points it had (none when it never had any).
TEST_P(PointsMesh, ARestartedMeshIsFilledInPlaceAndARefusedFillKeepsItsPoints) {
    const float fSize = Instancing() ? 8.0f : 0.0f;
    const int iPixels = Instancing() ? 64 : 1;   // drawn by each point
    const auto place = [&](int px, int py, uint32_t uiPacked) {
        sIMVertex v = At(px, py, uiPacked, fSize);
        if (fSize <= 0.0f) {
            v.m_Position[0] = PixelCentreX(px);
            v.m_Position[1] = PixelCentreY(py);
        }
        return v;
    };
    PLXPointsNonInstancedMesh mesh(fSize, nullptr);
    ASSERT_TRUE(mesh.OneVertexPerPoint());
    sIMVertex* p = mesh.BeginVertices(2);
    ASSERT_NE(p, nullptr);
    p[0] = place(20, 48, 0xFF0000FFu);   // packed: red in the low byte
    p[1] = place(64, 48, 0xFF00FF00u);
    mesh.CommitVertices(2, false);
    ASSERT_TRUE(mesh.IsFrozen());
    EXPECT_EQ(mesh.m_pMesh->m_RenderMode, MVR_RENDER_MODE_POINT_LIST);
    const MVRPlatformVertexBuffer* pBuffer = mesh.m_pMesh->GetVertexBuffer();
    EXPECT_EQ(pBuffer->m_uiVertexCount, 2u);
    mesh.Draw();
    EXPECT_EQ(DrawnPixels(), 2 * iPixels);
    EXPECT_EQ(PixelAt(fSize > 0.0f ? 19 : 20, fSize > 0.0f ? 47 : 48), kRed);
    EXPECT_EQ(ErrorOf([&] { mesh.BeginVertices(1); }), kFrozen);

    mesh.Restart(fSize, nullptr);
    EXPECT_FALSE(mesh.IsFrozen());
    EXPECT_EQ(ErrorOf([&] { mesh.Draw(); }), kNotFrozen);
    {
        LogCapture capture;
        EXPECT_EQ(mesh.BeginVertices(INT_MAX), nullptr);
        EXPECT_TRUE(capture.Contains(
            "PLXPointsNonInstancedMesh::BeginVertices: no room for 2147483647 points, the mesh keeps the points it had"));
    }
    ASSERT_TRUE(mesh.IsFrozen());
    EXPECT_EQ(mesh.m_pMesh->GetVertexBuffer(), pBuffer);
    EXPECT_EQ(pBuffer->m_uiVertexCount, 2u);
    ClearTo(0.0f, 0.0f, 0.25f);
    mesh.Draw();
    EXPECT_EQ(DrawnPixels(), 2 * iPixels);
    EXPECT_EQ(PixelAt(fSize > 0.0f ? 19 : 20, fSize > 0.0f ? 47 : 48), kRed);

    // Fewer points, written where the first ones were.
    mesh.Restart(fSize, nullptr);
    sIMVertex* q = mesh.BeginVertices(1);
    EXPECT_EQ(q, p);
    ASSERT_NE(q, nullptr);
    q[0] = place(100, 20, 0xFFFF0000u);
    mesh.CommitVertices(1, false);
    EXPECT_EQ(mesh.m_pMesh->GetVertexBuffer(), pBuffer);
    ClearTo(0.0f, 0.0f, 0.25f);
    mesh.Draw();
    EXPECT_EQ(DrawnPixels(), iPixels);
    EXPECT_EQ(PixelAt(fSize > 0.0f ? 103 : 100, fSize > 0.0f ? 23 : 20), kBlue);

    // A new mesh refused its first fill is frozen empty.
    PLXPointsNonInstancedMesh fresh(fSize, nullptr);
    {
        LogCapture capture;
        EXPECT_EQ(fresh.BeginVertices(INT_MAX), nullptr);
        EXPECT_EQ(capture.Count("PLXPointsNonInstancedMesh::BeginVertices: no room for 2147483647 points, the mesh keeps "
                                "the points it had"),
                  1u);
    }
    ASSERT_TRUE(fresh.IsFrozen());
    EXPECT_EQ(VertexCount(fresh.m_pMesh), 0u);
    ClearTo(0.0f, 0.0f, 0.25f);
    fresh.Draw();
    EXPECT_EQ(DrawnPixels(), 0);

    // Sprites without instancing draw six corners a point: no fill in place.
    if (!Instancing()) {
        PLXPointsNonInstancedMesh corners(8.0f, nullptr);
        EXPECT_FALSE(corners.OneVertexPerPoint());
        LogCapture capture;
        EXPECT_EQ(corners.BeginVertices(2), nullptr);
        EXPECT_EQ(capture.Count("PLXPointsNonInstancedMesh::BeginVertices: the mesh draws six corners a point, not "
                                "one vertex"),
                  1u);
        ASSERT_TRUE(corners.IsFrozen());
        EXPECT_EQ(VertexCount(corners.m_pMesh), 0u);
    }
}

TEST_P(PointsMesh, ANonZeroClipPlaneCutsPoints) {
    sIMVertex v[2] = {At(32, 48, 0xFFFFFFFFu, 4), At(96, 48, 0xFFFFFFFFu, 4)};
    PLXPointsNonInstancedMesh mesh(4.0f, nullptr);
    mesh.SetVertices(v, 2, false);
    EXPECT_FALSE(mesh.CheckClipPlanesUsed());
    mesh.Draw();
    EXPECT_EQ(DrawnPixels(), 32);
    // Plane 3 alone keeps x >= 0 (the right half).
    mesh.SetClipPlane(MVRPlane(1, 0, 0, 0), 3);
    EXPECT_TRUE(mesh.CheckClipPlanesUsed());
    ClearTo(0.0f, 0.0f, 0.25f);
    mesh.Draw();
    EXPECT_EQ(PixelAt(95, 47), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(31, 47), kBackground);
    EXPECT_EQ(DrawnPixels(), 16);
    PLXPointsNonInstancedMesh nan(4.0f, nullptr);
    nan.SetClipPlane(MVRPlane(0, 0, 0, std::nanf("")), 5);
    EXPECT_TRUE(nan.CheckClipPlanesUsed());
}

// An opacity below 1 marks either mesh transparent for good: a vertex alpha
// of one half still blends after the opacity is back at 1.
TEST_P(PointsMesh, OpacityBelowOneMarksTheMeshTransparentForGood) {
    sIMVertex v = At(64, 48, 0x80FF0000u, 8);
    PLXPointsNonInstancedMesh sprites(8.0f, nullptr);
    sprites.SetVertices(&v, 1, false);
    ClearTo(0.0f, 0.0f, 1.0f);
    sprites.Draw();
    EXPECT_EQ(PixelAt(63, 47), (Rgba{255, 0, 0, 128})) << "opaque: written as it is";
    sprites.SetOpacity(0.5f);
    EXPECT_FLOAT_EQ(sprites.GetOpacity(), 0.5f);
    sprites.SetOpacity(1.0f);
    ClearTo(0.0f, 0.0f, 1.0f);
    sprites.Draw();
    const Rgba blended = PixelAt(63, 47);
    EXPECT_TRUE(Near(Rgba{blended.r, blended.g, blended.b, 0}, Rgba{128, 0, 127, 0}, 2)) << blended;

    PLXPointsInstancesMesh cubes(1.0f, D::GetTemplateMesh(PLX_MESH_CUBE));
    sIMVertex c = At(64, 48, 0xFFFF0000u, 1.0f);
    cubes.SetVertices(&c, 1, false);
    ClearTo(0.0f, 0.0f, 1.0f);
    cubes.SetOpacity(0.5f);
    cubes.Draw();
    EXPECT_TRUE(cubes.m_bTransparent);
    if (Instancing()) {
        // The instanced effect multiplies the instance colour by the
        // material, whose alpha is the opacity.
        const Rgba half = PixelAt(64, 48);
        EXPECT_TRUE(Near(Rgba{half.r, half.g, half.b, 0}, Rgba{128, 0, 127, 0}, 2)) << half;
    }
    cubes.SetOpacity(1.0f);
    EXPECT_TRUE(cubes.m_bTransparent);
}

TEST_P(PointsMesh, InstancedMarkersAreCubesAndCarryTheirSelectionColours) {
    sIMVertex v[2] = {At(32, 48, 0xFF00FF00u, 1.0f), At(96, 48, 0xFFFF0000u, 0.5f)};
    v[0].m_uiSelectionColorA = 0x12345678u;
    v[0].m_uiSelectionColorB = 0x80000005u;
    v[1].m_uiSelectionColorA = 0x12345678u;
    v[1].m_uiSelectionColorB = 0x00010203u;
    PLXPointsInstancesMesh cubes(1.0f, D::GetTemplateMesh(PLX_MESH_CUBE));
    cubes.SetVertices(v, 2, false);
    ASSERT_TRUE(cubes.IsFrozen());
    const PLXIndexedMeshInstance first = MeshVertexOf<PLXIndexedMeshInstance>(*cubes.m_pInstances->m_pInstances, 0);
    EXPECT_EQ(first.m_uiSelectionColorA, 0x12345678u);
    EXPECT_EQ(first.m_uiSelectionColorB, 0x80000005u);
    EXPECT_EQ(first.m_uiColor, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(first.m_vScale.x, 1.0f);
    EXPECT_EQ(cubes.m_pInstances->m_uiInstanceCount, 2u);
    EXPECT_EQ(v[0].m_uiColor, 0xFF00FF00u) << "the instanced mesh leaves the array alone";

    cubes.Draw();
    // A unit cube is 32 pixels wide, the half-size one 16.
    EXPECT_EQ(PixelAt(32, 48), kGreen);
    EXPECT_EQ(PixelAt(47, 63), kGreen);
    EXPECT_EQ(PixelAt(49, 48), kBackground);
    EXPECT_EQ(PixelAt(96, 48), kRed);
    EXPECT_EQ(PixelAt(105, 48), kBackground);

    ClearTo(0.0f, 0.0f, 0.25f);
    cubes.DrawForSelection();
    EXPECT_EQ(PixelAt(96, 48), (Rgba{3, 2, 1, 0}));

    // Draw with an effect: instanced with instancing, one by one without.
    ClearTo(0.0f, 0.0f, 0.25f);
    cubes.Draw(Instancing() ? D::GetModelsInstanceShader() : D::GetModelsLitShader());
    EXPECT_EQ(PixelAt(32, 48), kGreen);
    EXPECT_EQ(PixelAt(96, 48), kRed);
}

// Vertex by vertex: SetVertex3 of the instanced mesh carries the mesh's
// point size; a sprite mesh frozen from the points batch holds what
// SetVertices builds, so a transparent sprite blends once.
TEST_P(PointsMesh, VertexByVertexBuildsWhatAnArrayBuilds) {
    PLXPointsInstancesMesh cubes(0.5f, D::GetTemplateMesh(PLX_MESH_CUBE));
    cubes.SetVertexColor(static_cast<int>(0xFF0000FFu));
    cubes.SetSelectionId(D::EncodeSelectionId(7, 9));
    cubes.SetVertex3(PixelCornerX(64), PixelCornerY(48), 0.0f);
    cubes.Freeze();
    cubes.Draw();
    EXPECT_EQ(PixelAt(64, 48), kBlue);
    EXPECT_EQ(PixelAt(71, 55), kBlue);
    EXPECT_EQ(PixelAt(73, 48), kBackground);

    ClearTo(0.0f, 0.0f, 0.25f);
    PLXPointsNonInstancedMesh sprites(8.0f, nullptr);
    sprites.SetVertexColor(static_cast<int>(0x80FF0000u));
    sprites.SetSelectionId(D::EncodeSelectionId(0, 0x00040506));
    sprites.SetVertex3(PixelCornerX(64), PixelCornerY(48), 0.0f);
    sprites.SetVertex4(PixelCornerX(20), PixelCornerY(20), 0.0f, 99.0f);
    sprites.Freeze();
    MVRMesh* pFrozen = sprites.m_pMesh;
    sprites.Freeze();
    EXPECT_EQ(sprites.m_pMesh, pFrozen) << "a second Freeze keeps the first mesh";
    EXPECT_EQ(VertexCount(pFrozen), Instancing() ? 2u : 12u);
    const sIMVertex first = MeshVertexOf<sIMVertex>(*pFrozen, 0);
    EXPECT_FLOAT_EQ(first.m_TexCoord[1], 8.0f);
    EXPECT_EQ(first.m_uiColor, 0x800000FFu);
    if (!Instancing()) {
        // A copy of the points batch: its corners 0, 2, 1, 0, 3, 2 a point,
        // each corner with its point's position.
        const float batch[6] = {0, 2, 1, 0, 3, 2};
        for (unsigned i = 0; i < 12; ++i) {
            const sIMVertex corner = MeshVertexOf<sIMVertex>(*pFrozen, i);
            EXPECT_EQ(corner.m_TexCoord[0], batch[i % 6]) << "corner " << i;
            EXPECT_FLOAT_EQ(corner.m_Position[0], PixelCornerX(i < 6 ? 64 : 20)) << "corner " << i;
            EXPECT_FLOAT_EQ(corner.m_TexCoord[1], 8.0f) << "corner " << i;
        }
    }
    sprites.Draw();
    // Half red over (0, 0, 64), blended once.
    const Rgba blended = PixelAt(63, 47);
    EXPECT_TRUE(Near(Rgba{blended.r, blended.g, blended.b, 0}, Rgba{128, 0, 32, 0}, 2)) << blended;
    EXPECT_EQ(RowRun(19), 8);
    ClearTo(0.0f, 0.0f, 0.25f);
    sprites.DrawForSelection();
    EXPECT_EQ(PixelAt(63, 47), (Rgba{6, 5, 4, 0}));
}

TEST_P(PointsMesh, TheMarkerTypeChoosesTheMesh) {
    MVRTexture* pCircle = D::GetTemplateTexture(PLX_TEXTURE_CIRCLE);
    MVRIndexedMesh* pCube = D::GetTemplateMesh(PLX_MESH_CUBE);
    struct Case {
        int iType;
        MVRTexture* pTexture;
        bool bSprites;
        MVRTexture* pExpectedTexture;
    };
    const Case cases[] = {
        {0, pCircle, true, nullptr}, {1, pCircle, true, pCircle}, {1, nullptr, true, nullptr}, {2, pCircle, false, nullptr}};
    for (const Case& c : cases) {
        PLXPointMarker marker(static_cast<ePLX_POINT_MARKER_TYPE>(c.iType), c.pTexture, pCube, 6.0f);
        EXPECT_EQ(marker.GetType(), c.iType);
        EXPECT_FLOAT_EQ(marker.GetMesh()->m_fPointSize, 6.0f);
        auto* pSprites = dynamic_cast<PLXPointsNonInstancedMesh*>(marker.GetMesh());
        auto* pInstances = dynamic_cast<PLXPointsInstancesMesh*>(marker.GetMesh());
        ASSERT_EQ(pSprites != nullptr, c.bSprites) << "type " << c.iType;
        if (pSprites) {
            EXPECT_EQ(pSprites->m_pTexture, c.pExpectedTexture) << "type " << c.iType;
        }
        if (pInstances) {
            EXPECT_EQ(pInstances->m_pTemplate, pCube);
        }
    }
    try {
        PLXPointMarker bad(static_cast<ePLX_POINT_MARKER_TYPE>(3), pCircle, pCube, 1.0f);
        ADD_FAILURE() << "type 3 was accepted";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Unexpected point marker type!");
    }

    // Forwarding: material, opacity, clip planes, data and drawing.
    PLXPointMarker marker(PLX_POINT_MARKER_TYPE_TEXTURED_SPRITE, D::GetTemplateTexture(PLX_TEXTURE_SQUARE), nullptr, 8);
    MVRMaterial material;
    material.m_vDiffuseColor = MVRVector4(0, 1, 0, 1);
    material.m_vSpecularColor = MVRVector4(0.1f, 0.2f, 0.3f, 0.4f);
    material.m_vSpecularPowerBumpiness = MVRVector2(8, 0.25f);
    marker.SetMaterial(material);
    const MVRMaterial& m = marker.GetMesh()->m_Material;
    EXPECT_EQ(m.m_vDiffuseColor, material.m_vDiffuseColor);
    EXPECT_EQ(m.m_vSpecularColor, material.m_vSpecularColor);
    EXPECT_FLOAT_EQ(m.m_vSpecularPowerBumpiness.x, 8.0f);
    EXPECT_FLOAT_EQ(m.m_vSpecularPowerBumpiness.y, 0.25f);
    marker.SetClipPlane(MVRPlane(1, 0, 0, 0), 2);
    EXPECT_FLOAT_EQ(marker.GetMesh()->m_ClipPlanes[2].n.x, 1.0f);
    sIMVertex v[2] = {At(32, 48, 0xFFFFFF00u, 8), At(96, 48, 0xFFFFFF00u, 8)};
    v[1].m_uiSelectionColorB = 0x00030201u;
    marker.SetVertices(v, 2, false);
    marker.Draw();
    EXPECT_EQ(PixelAt(95, 47), kGreen) << "yellow times the green material";
    EXPECT_EQ(PixelAt(31, 47), kBackground) << "clipped by plane 2";
    ClearTo(0.0f, 0.0f, 0.25f);
    marker.DrawForSelection();
    EXPECT_EQ(PixelAt(95, 47), (Rgba{1, 2, 3, 0}));
    marker.SetOpacity(0.25f);
    EXPECT_FLOAT_EQ(marker.GetMesh()->GetOpacity(), 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Devices, PointsMesh, ::testing::Values(Caps::ES3, Caps::ES2), CapsParamName);

}  // namespace
