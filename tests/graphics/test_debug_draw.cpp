// Debug drawing after the graphics start-up: the unit meshes, the placement
// of each shape on the matrix stack, the effects they draw with, and their
// pixels through the real driver.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DrawingTestSupport.h"
#include "graphics/MVRDebugDraw.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRImmediateDraw.h"
#include "graphics/MVRImmediateMesh.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"

using namespace mvrtest;

namespace {

// Dereferences the singleton on each call, so it can only be used once the fixture's start-up has
// created it.
MVRGlobalShaderConstants& Globals() { return *MVRGlobalShaderConstants::ms_Singleton; }

const Rgba kWhite{255, 255, 255, 255};

}  // namespace

// Runs each test on a freshly started device with a known white material. Tests that edit a matrix
// in place must refresh the device's shader constants themselves before drawing.
class DebugDraw : public DrawingTest {
protected:
    void SetUp() override {
        // The base start-up has to come first, because the material is set through the global
        // constants.
        DrawingTest::SetUp();
        // The solid shapes draw with the current material: white.
        Globals().SetMaterial(MVRMaterial{MVRVector4(1, 1, 1, 1), MVRVector4(0, 0, 0, 1), MVRVector2(1, 0)});
    }

    // A frame with the current stacks, the framebuffer read back.
    std::vector<uint8_t> Frame(void (*draw)()) {
        // Clearing first makes the returned bytes depend on this draw alone, so two frames can be
        // compared whole. The parameter is a plain function pointer, so the lambdas passed in
        // cannot capture.
        ClearTo(0.0f, 0.0f, 0.25f);
        draw();
        return m_Context.ReadAll();
    }
};

TEST_F(DebugDraw, UnitMeshes) {
    ASSERT_NE(g_pUnitAABB, nullptr);
    EXPECT_EQ(g_pUnitAABB->m_RenderMode, MVR_RENDER_MODE_LINE_STRIP);
    ASSERT_EQ(g_pUnitAABB->GetVertexBuffer()->m_uiVertexCount, 16u);
    // One strip has to visit all 12 edges of the unit cube. Its 16 vertices give 15 segments, so
    // three edges are drawn twice: the one from (1, 0, 0) to (1, 0, 1), the one from (0, 0, 1) to
    // (0, 1, 1) and the one from (1, 1, 1) to (1, 1, 0).
    const float strip[16][3] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0},
                                {1, 1, 0}, {1, 1, 1}, {1, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}};
    for (unsigned i = 0; i < 16; ++i) {
        const auto v = MeshVertex<sMVRTexturedColorVertex>(*g_pUnitAABB, i);
        EXPECT_EQ((std::vector<float>{v.m_Position.x, v.m_Position.y, v.m_Position.z, v.m_Position.w}),
                  (std::vector<float>{strip[i][0], strip[i][1], strip[i][2], 1.0f}))
            << i;
        EXPECT_EQ(v.m_uiColor, 0xFFFFFFFFu);
    }

    ASSERT_NE(g_pUnitAxis, nullptr);
    EXPECT_EQ(g_pUnitAxis->m_RenderMode, MVR_RENDER_MODE_LINE_LIST);
    ASSERT_EQ(g_pUnitAxis->GetVertexBuffer()->m_uiVertexCount, 6u);
    // Packed as alpha, red, green, blue from the high byte down: x is red, y green, z blue.
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (unsigned a = 0; a < 3; ++a) {
        const auto from = MeshVertex<sMVRTexturedColorVertex>(*g_pUnitAxis, 2 * a);
        const auto to = MeshVertex<sMVRTexturedColorVertex>(*g_pUnitAxis, 2 * a + 1);
        EXPECT_EQ(from.m_Position.x + from.m_Position.y + from.m_Position.z, 0.0f);
        // Together with the sum below this pins the end point: for a = 1, y is 1 and the sum is 1,
        // which leaves nothing for x and z.
        EXPECT_EQ(to.m_Position.v[a], 1.0f);
        EXPECT_EQ(to.m_Position.x + to.m_Position.y + to.m_Position.z, 1.0f);
        EXPECT_EQ(from.m_uiColor, colours[a]);
        EXPECT_EQ(to.m_uiColor, colours[a]);
    }

    for (MVRMesh* pMesh : {g_pUnitSphere, g_pUnitCylinder, g_pUnitCone}) {
        ASSERT_NE(pMesh, nullptr);
        EXPECT_EQ(pMesh->m_RenderMode, MVR_RENDER_MODE_TRIANGLE_STRIP);
        EXPECT_GT(pMesh->GetVertexBuffer()->m_uiVertexCount, 0u);
        // With no colour in the vertex, these three meshes take theirs from the effect and the
        // current material, unlike the two line meshes above.
        EXPECT_EQ(pMesh->m_pVertexDeclaration->m_uiVertexStride, 16u);   // position only
    }
}

TEST_F(DebugDraw, BoxFramePlacedFromMinToMax) {
    // A view where x runs 0-4 and y 0-6, with the edges at x = 1, 2 and
    // y = 2, 4 on pixel centres (32 pixels per unit across, 16 up).
    Stack(MVR_MATRIX_MODE_PROJECTION).Top().SetOrthogonalProjection(-0.5f / 32, 4.0f - 0.5f / 32, -0.5f / 16,
                                                                     6.0f - 0.5f / 16, -10.0f, 10.0f);
    // The projection was written straight into the top of the stack, so the constants derived from
    // it have to be brought up to date before the draw.
    m_pDevice->RefreshCommonShaderConstants();
    MVRMatrixStack& world = Stack(MVR_MATRIX_MODE_WORLD);
    const int top = world.m_iTop;
    // The extents 1, 2 and 3 differ, so mixing up two axes, or taking the maximum for a size,
    // would move an edge off the pixels read below.
    MVRDebugDraw::RenderAABB(MVRVector3(1, 2, 3), MVRVector3(2, 4, 6));
    EXPECT_EQ(world.m_iTop, top);
    EXPECT_EQ(m_pDevice->m_pActiveEffect, m_pDevice->m_pDefaultEffect);

    // The four edges seen along z, white; inside and outside untouched.
    EXPECT_EQ(PixelAt(32, 48), kWhite);
    // Column 64 has its centre at 64.5 / 32 - 0.5 / 32 = 2, the box's maximum x. In the same way
    // row 32 is y = 2 and row 64 is y = 4.
    EXPECT_EQ(PixelAt(64, 48), kWhite);
    EXPECT_EQ(PixelAt(48, 32), kWhite);
    EXPECT_EQ(PixelAt(48, 64), kWhite);
    // This pixel is x = 1.5, y = 3, the middle of the frame: only the edges are drawn, not the
    // faces.
    EXPECT_EQ(PixelAt(48, 48), kBackground);
    EXPECT_EQ(PixelAt(20, 48), kBackground);
    EXPECT_EQ(PixelAt(48, 70), kBackground);
    EXPECT_EQ(PixelAt(70, 48), kBackground);
}

TEST_F(DebugDraw, BoxOfASizeIsTheCentredBox) {
    // Edges on pixel centres.
    const float h = 0.5f / 32.0f;
    // Row 3 of the matrix holds the translation. Without the half-pixel shift the edges at x = -1
    // and x = 1 would fall on the border between two pixel columns, where rounding picks the side.
    Stack(MVR_MATRIX_MODE_WORLD).Top().m[3][0] = h;
    m_pDevice->RefreshCommonShaderConstants();
    const std::vector<uint8_t> box = Frame([] { MVRDebugDraw::RenderBox(2.0f, 2.0f, 2.0f); });
    const std::vector<uint8_t> aabb =
        Frame([] { MVRDebugDraw::RenderAABB(MVRVector3(-1, -1, -1), MVRVector3(1, 1, 1)); });
    const std::vector<uint8_t> byVector = Frame([] { MVRDebugDraw::RenderBox(MVRVector3(2, 2, 2)); });
    EXPECT_EQ(box, aabb);
    EXPECT_EQ(byVector, aabb);
    // The framebuffer still holds the last frame, the one drawn from a vector. The comparisons
    // above carry what is read here over to the other two.
    EXPECT_EQ(WorldPixel(-1.0f + h, 0.5f), kWhite);   // its left edge
    EXPECT_EQ(WorldPixel(1.0f + h, -0.5f), kWhite);   // its right edge
    EXPECT_EQ(WorldPixel(0.0f, 0.0f), kBackground);
}

TEST_F(DebugDraw, AxesInTheirColours) {
    const float h = 0.5f / 32.0f;   // pixel centres
    MVRMatrixStack& world = Stack(MVR_MATRIX_MODE_WORLD);
    // The x axis needs the shift in y and the y axis needs it in x, so both are moved onto pixel
    // centres.
    world.Top().m[3][0] = h;
    world.Top().m[3][1] = h;
    m_pDevice->RefreshCommonShaderConstants();
    MVRDebugDraw::RenderAxis(1.0f);
    // The effect used here also samples the diffuse texture, and white leaves the vertex colours
    // as they are.
    EXPECT_EQ(Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE].m_pEntry->m_pTexture,
              MVRTextureManager::ms_Singleton->GetWhite());
    EXPECT_EQ(m_pDevice->m_pActiveEffect, m_pDevice->m_pVertexColorTexturedEffect);
    EXPECT_EQ(WorldPixel(0.5f + h, h), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(WorldPixel(h, 0.5f + h), (Rgba{0, 255, 0, 255}));
    // Past the end of the axis, which has length 1. The next check shows that the axes run only in
    // the positive direction.
    EXPECT_EQ(WorldPixel(1.2f, h), kBackground);
    EXPECT_EQ(WorldPixel(-0.5f, h), kBackground);
}

TEST_F(DebugDraw, SphereWithTheDefaultOrAGivenEffect) {
    // Starts from another effect, so the check after the draw proves that a null effect switches
    // to the default one.
    m_pDevice->m_pVertexColorEffect->Activate();
    MVRDebugDraw::RenderSphere(1.0f, nullptr);
    EXPECT_EQ(m_pDevice->m_pActiveEffect, m_pDevice->m_pDefaultEffect);
    EXPECT_EQ(WorldPixel(0.0f, 0.0f), kWhite);
    EXPECT_EQ(WorldPixel(0.9f, 0.0f), kWhite);
    EXPECT_EQ(WorldPixel(0.0f, -0.9f), kWhite);
    EXPECT_EQ(WorldPixel(1.1f, 0.0f), kBackground);
    // At distance 1.06 from the centre this lies outside the circle but inside its bounding
    // square, so a box-shaped result would fail.
    EXPECT_EQ(WorldPixel(0.75f, 0.75f), kBackground);

    // Without this clear the first sphere would still cover (0.6, 0), which has to be background
    // around the sphere of radius 0.5.
    ClearTo(0.0f, 0.0f, 0.25f);
    MVRDebugDraw::RenderSphere(0.5f, m_pDevice->m_pTexturedEffect);
    EXPECT_EQ(m_pDevice->m_pActiveEffect, m_pDevice->m_pTexturedEffect);
    EXPECT_EQ(WorldPixel(0.6f, 0.0f), kBackground);
}

TEST_F(DebugDraw, CylindersAndConesAlongTheirDirection) {
    // Unlike RenderSphere, the cylinder and cone calls take no effect, so the one to draw with is
    // chosen here.
    m_pDevice->m_pDefaultEffect->Activate();
    struct Case {
        const char* name;
        void (*draw)();
        std::vector<std::pair<float, float>> inside, outside;
    };
    // The points lie just within and just beyond each outline. A cylinder is centred on the
    // origin, so length 2 reaches from -1 to 1. Seen end-on, only its caps can cover the centre.
    // The cone starts at the origin instead: at x = 0.9 its radius is about 0.45, which takes in y
    // = 0.4, while at x = 0.1 it is about 0.05, which leaves out y = 0.3.
    const Case cases[] = {
        {"cylinder along y", [] { MVRDebugDraw::RenderCylinder(2.0f, 0.25f, MVRVector3(0, 1, 0)); },
         {{0.0f, 0.9f}, {0.0f, -0.9f}, {0.2f, 0.0f}},
         {{0.0f, 1.1f}, {0.35f, 0.0f}}},
        {"cylinder along x", [] { MVRDebugDraw::RenderCylinder(2.0f, 0.25f, MVRVector3(1, 0, 0)); },
         {{0.9f, 0.0f}, {-0.9f, 0.0f}, {0.0f, 0.2f}},
         {{1.1f, 0.0f}, {0.0f, 0.35f}}},
        {"cylinder along z, seen end-on", [] { MVRDebugDraw::RenderCylinder(2.0f, 0.25f, MVRVector3(0, 0, 1)); },
         {{0.0f, 0.0f}, {0.2f, 0.0f}},
         {{0.0f, 0.5f}, {0.3f, 0.0f}}},
        // Narrow end at the origin, wide end (radius 0.5) at x = 1.
        {"cone along x", [] { MVRDebugDraw::RenderCone(1.0f, 0.5f, MVRVector3(1, 0, 0)); },
         {{0.9f, 0.4f}, {0.9f, -0.4f}, {0.5f, 0.0f}},
         {{0.1f, 0.3f}, {1.1f, 0.0f}, {-0.1f, 0.0f}}},
    };
    MVRMatrixStack& world = Stack(MVR_MATRIX_MODE_WORLD);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int top = world.m_iTop;
        ClearTo(0.0f, 0.0f, 0.25f);
        c.draw();
        // Each shape is placed through the world stack and must leave it at the depth it found.
        EXPECT_EQ(world.m_iTop, top);
        for (const auto& p : c.inside) EXPECT_EQ(WorldPixel(p.first, p.second), kWhite) << p.first << ", " << p.second;
        for (const auto& p : c.outside)
            EXPECT_EQ(WorldPixel(p.first, p.second), kBackground) << p.first << ", " << p.second;
    }
}

TEST_F(DebugDraw, TexturePreviewInTheLowerLeftQuarter) {
    // Row 0 is red, green and row 1 is blue, white. Four different texels reveal a flip in either
    // direction.
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    MVRTexture texture;
    texture.Create(2, 2, 1, MVR_TEXTURE_FORMAT_ARGB32, const_cast<uint32_t*>(texels), false);
    m_pDevice->Begin2DMode();
    MVRDebugDraw::ShowTexture(&texture);
    m_pDevice->End2DMode();
    EXPECT_EQ(m_pDevice->m_pActiveEffect, m_pDevice->m_pVertexColorTexturedEffect);
    // The quarter spans pixels 0-63 across and 0-47 up; texture row 0 on
    // top. Pixel centres lie a little off the texel centres, so a little of
    // the neighbours is filtered in.
    EXPECT_TRUE(Near(PixelAt(16, 36), Rgba{255, 0, 0, 255}, 12)) << PixelAt(16, 36);
    // Pixel centre 48.5 is half a pixel from the texel centre at 48. With texels 32 pixels wide,
    // filtering mixes in 1/64 of a neighbour, about 4 of 255; with a height of 24 it is about 5
    // vertically, so a tolerance of 12 covers both.
    EXPECT_TRUE(Near(PixelAt(48, 36), Rgba{0, 255, 0, 255}, 12)) << PixelAt(48, 36);
    EXPECT_TRUE(Near(PixelAt(16, 12), Rgba{0, 0, 255, 255}, 12)) << PixelAt(16, 12);
    EXPECT_TRUE(Near(PixelAt(48, 12), Rgba{255, 255, 255, 255}, 12)) << PixelAt(48, 12);
    EXPECT_EQ(PixelAt(96, 72), kBackground);
    EXPECT_EQ(PixelAt(70, 20), kBackground);
    EXPECT_EQ(PixelAt(20, 52), kBackground);
    // The texture is local to this test, so the global slot must let go of it before it is
    // destroyed.
    Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(nullptr);
}

TEST_F(DebugDraw, ViewportTriangleRestoresTheStacks) {
    // Starting in view mode shows that the call does not bring back the caller's matrix mode: it
    // ends in world mode, and later matrix calls have to allow for that.
    Globals().SetMatrixMode(MVR_MATRIX_MODE_VIEW);
    const int tops[3] = {Stack(MVR_MATRIX_MODE_WORLD).m_iTop, Stack(MVR_MATRIX_MODE_VIEW).m_iTop,
                         Stack(MVR_MATRIX_MODE_PROJECTION).m_iTop};
    // A copy, not a reference, so that it keeps the old values if the call overwrites the top in
    // place. The depth check alone would miss such a change.
    const MVRMatrix4 projection = Stack(MVR_MATRIX_MODE_PROJECTION).Top();
    MVRDebugDraw::RenderViewportRect();
    EXPECT_EQ(Globals().m_MatrixMode, MVR_MATRIX_MODE_WORLD);
    EXPECT_EQ(Globals().m_pCurrentMatrixStack, &Stack(MVR_MATRIX_MODE_WORLD));
    EXPECT_EQ(Stack(MVR_MATRIX_MODE_WORLD).m_iTop, tops[0]);
    EXPECT_EQ(Stack(MVR_MATRIX_MODE_VIEW).m_iTop, tops[1]);
    EXPECT_EQ(Stack(MVR_MATRIX_MODE_PROJECTION).m_iTop, tops[2]);
    EXPECT_EQ(std::memcmp(&Stack(MVR_MATRIX_MODE_PROJECTION).Top(), &projection, sizeof projection), 0);
    // The triangle (-1, -1), (-1, 1), (1, 1) of clip space: the upper-left
    // half of the target, in the material's diffuse colour (0.5, 1, 1).
    EXPECT_TRUE(Near(PixelAt(10, 86), Rgba{128, 255, 255, 255}, 1)) << PixelAt(10, 86);
    // In clip space this is about (-0.05, 0.68), above the diagonal y = x and so inside. Pixel
    // (80, 30) below is about (0.26, -0.36), on the other side.
    EXPECT_TRUE(Near(PixelAt(60, 80), Rgba{128, 255, 255, 255}, 1)) << PixelAt(60, 80);
    EXPECT_EQ(PixelAt(118, 10), kBackground);
    EXPECT_EQ(PixelAt(80, 30), kBackground);
}

TEST_F(DebugDraw, AFullStackIsNeverWrittenPast) {
    MVRMatrixStack& world = Stack(MVR_MATRIX_MODE_WORLD);
    // Puts the index on the last slot, so there is no room left for a push.
    world.m_iTop = MVR_MATRIX_STACK_DEPTH - 1;
    world.Top() = MVRMatrix4::Identity;
    m_pDevice->RefreshCommonShaderConstants();
    m_pDevice->m_pDefaultEffect->Activate();
    MVRDebugDraw::RenderBox(1.0f, 1.0f, 1.0f);
    MVRDebugDraw::RenderSphere(1.0f, nullptr);
    MVRDebugDraw::RenderCone(1.0f, 1.0f, MVRVector3(0, 1, 0));
    MVRImmediateDraw::BillBoardCircle(MVRVector3(1, 0, 0), MVRVector3(0, 1, 0), MVRVector3(0, 0, 1), 1.0f);
    EXPECT_EQ(world.m_iTop, MVR_MATRIX_STACK_DEPTH - 1);
    // The sphere would have covered this pixel, so background means that the shape is skipped when
    // it cannot be placed, not drawn with the wrong matrix.
    EXPECT_EQ(WorldPixel(0.0f, 0.0f), kBackground);
    // The index was set by hand rather than by pushes, so it is also put back by hand before
    // teardown.
    world.m_iTop = 0;
}

TEST_F(DebugDraw, ShutdownTwiceReleasesOnce) {
    MVRDebugDraw::Shutdown();
    // Shutdown clears the global pointers, which leaves the second call nothing to release.
    for (MVRMesh* p : {g_pUnitAABB, g_pUnitAxis, g_pUnitSphere, g_pUnitCylinder, g_pUnitCone}) EXPECT_EQ(p, nullptr);
    MVRDebugDraw::Shutdown();   // and once more in the fixture's PreDestruct
}
