// The immediate drawing after the graphics start-up: the batch and its colour
// packing, the thick-line segments and strips (also longer than 16-bit indices
// reach), points, the static meshes, billboards and quads, checked in the
// vertices they build and in the pixels the driver draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "DrawingTestSupport.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRImmediateDraw.h"
#include "graphics/MVRImmediateMesh.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"

using namespace mvrtest;

namespace {

// Steps through the raw vertex bytes with a fixed stride of 28, so it fits the usual declaration
// (4 floats, a colour word and 2 floats: 16 + 4 + 8) but not one made from a changed size table.
// Copying with memcpy avoids alignment and aliasing trouble with the byte buffer. The index is not
// checked: callers first assert the vertex count.
sMVRTexturedColorVertex BatchVertex(unsigned i) {
    sMVRTexturedColorVertex v;
    std::memcpy(&v, g_pDrawMesh->m_pCPUMesh->m_pVertexData + 28 * static_cast<size_t>(i), sizeof v);
    return v;
}

// The same reading for the thick-line batch, where a vertex is 14 floats and a colour word: 14 * 4
// + 4 = 60 bytes. It returns a copy, so the result stays valid after the batch is refilled.
sMVRLineVertex LineVertex(unsigned i) {
    sMVRLineVertex v;
    std::memcpy(&v, g_pLinesMesh->m_pCPUMesh->m_pVertexData + 60 * static_cast<size_t>(i), sizeof v);
    return v;
}

// Reads through GetIndex instead of the raw index bytes, so this helper makes no assumption of its
// own about the index width.
std::vector<int> LineIndices() {
    std::vector<int> out;
    for (unsigned i = 0; i < g_pLinesMesh->m_pCPUMesh->m_uiIndexCount; ++i)
        out.push_back(g_pLinesMesh->m_pCPUMesh->GetIndex(i));
    return out;
}

// Copies n floats out of the constant's raw storage. Nothing here checks that the constant holds
// that many, so n must not exceed its real size.
std::vector<float> Floats(const MVRShaderConstant& c, int n) {
    const float* p = static_cast<const float*>(c.GetRawData());
    return std::vector<float>(p, p + n);
}

// Dereferences the singleton unchecked, so it may be called only while the graphics start-up is in
// force.
MVRGlobalShaderConstants& Globals() { return *MVRGlobalShaderConstants::ms_Singleton; }

// Only the diffuse colour varies. The specular of 0.4 and the pair (64, 0.5) differ from the
// values the debug material sets, so a test can tell whether a draw has replaced the material.
void SetPlainMaterial(float r, float g, float b) {
    Globals().SetMaterial(MVRMaterial{MVRVector4(r, g, b, 1.0f), MVRVector4(0.4f, 0.4f, 0.4f, 1.0f),
                                      MVRVector2(64.0f, 0.5f)});
}

// Half a pixel: world coordinates of pixel centres.
constexpr float kHalfPixel = 0.5f / 32.0f;

}  // namespace

class ImmediateDraw : public DrawingTest {};

TEST_F(ImmediateDraw, RedLineSegmentWithTheDebugMaterial) {
    // A dark green goes in first as a marker: the constants checked after End can then only be
    // right if End itself put the debug material in place.
    SetPlainMaterial(0.0f, 0.5f, 0.0f);
    // The batch's effect multiplies by "DiffuseTexture": callers bind the
    // white texture for untextured drawing.
    Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(MVRTextureManager::ms_Singleton->GetWhite());
    MVRImmediateDraw::Begin(MVR_RENDER_MODE_LINE_LIST);
    // The colour is state that later vertices pick up, so it has to be set before the Vertex3f
    // calls that should carry it.
    MVRImmediateDraw::Color3f(1.0f, 0.0f, 0.0f);
    MVRImmediateDraw::Vertex3f(-1.0f, kHalfPixel, 0.0f);
    MVRImmediateDraw::Vertex3f(1.0f, kHalfPixel, 0.0f);
    MVRImmediateDraw::End();

    // End draws the batch but does not empty it, which is why its vertices can still be inspected
    // here.
    ASSERT_EQ(g_pDrawMesh->m_pCPUMesh->m_uiVertexCount, 2u);
    // The word is laid out as 0xAARRGGBB. Color3f supplies no alpha and gets full opacity, so pure
    // red becomes FF FF 00 00.
    EXPECT_EQ(BatchVertex(0).m_uiColor, 0xFFFF0000u);
    EXPECT_EQ(BatchVertex(1).m_Position.x, 1.0f);
    EXPECT_EQ(BatchVertex(1).m_Position.w, 1.0f);
    // The diffuse is white although green was set before, so End without an effect argument has
    // overwritten the material and not merely drawn with it.
    EXPECT_EQ(Floats(Globals().m_Constants[MVR_GSC_MATERIAL_DIFFUSE], 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(Floats(Globals().m_Constants[MVR_GSC_MATERIAL_SPECULAR], 4),
              (std::vector<float>{0.24f, 0.2f, 0.22f, 1.0f}));
    EXPECT_EQ(Floats(Globals().m_Constants[MVR_GSC_MATERIAL_SPECULAR_POWER_BUMPINESS], 2),
              (std::vector<float>{1024.0f, 1.0f}));
    EXPECT_EQ(m_pDevice->m_pActiveEffect, m_pDevice->m_pVertexColorTexturedEffect);

    const Rgba red{255, 0, 0, 255};
    EXPECT_EQ(WorldPixel(0.0f, kHalfPixel), red);
    EXPECT_EQ(WorldPixel(-0.9f, kHalfPixel), red);
    // With 32 pixels to a world unit, 3/32 is three pixels above the one-pixel line. The next
    // check, at x = 1.2, lies 6.4 pixels past the end of the line at x = 1.
    EXPECT_EQ(WorldPixel(0.0f, kHalfPixel + 3.0f / 32.0f), kBackground);
    EXPECT_EQ(WorldPixel(1.2f, kHalfPixel), kBackground);
}

// Components are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so 0x7F, 0.1 gives
// 25.5 and so 0x19, 0.2 gives 51 or 0x33. Rounding would turn the first two into 0x80 and 0x1A and
// fail here.
TEST_F(ImmediateDraw, ColourPacking) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing; a
        // case that needs a capture would not convert.
        void (*set)();
        uint32_t word;
    };
    const Case cases[] = {
        {"Color3f", [] { MVRImmediateDraw::Color3f(1.0f, 0.0f, 0.0f); }, 0xFFFF0000u},
        {"Color4f truncates", [] { MVRImmediateDraw::Color4f(0.5f, 0.5f, 0.5f, 0.5f); }, 0x7F7F7F7Fu},
        {"Color3fv", [] { const float c[3] = {0.1f, 0.2f, 1.0f}; MVRImmediateDraw::Color3fv(c); }, 0xFF1933FFu},
        {"Color4fv", [] { const float c[4] = {0.0f, 1.0f, 0.0f, 0.1f}; MVRImmediateDraw::Color4fv(c); },
         0x1900FF00u},
        {"Color word", [] { MVRImmediateDraw::Color(0x12345678); }, 0x12345678u},
    };
    for (const Case& c : cases) {
        c.set();
        // Looks at the pending vertex, not at the batch, so no Begin and no appended vertex is
        // needed to see the packed colour.
        EXPECT_EQ(g_pDrawMesh->m_Current.m_uiColor, c.word) << c.name;
    }
    MVRImmediateDraw::LineColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(g_pLinesMesh->m_uiCurrentColor, 0x7F7F7F7Fu);
    MVRImmediateDraw::LineColor3f(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(g_pLinesMesh->m_uiCurrentColor, 0xFF0000FFu);
    // Components beyond the range of an int saturate instead of being undefined.
    EXPECT_EQ(MVRPackColorComponent(1e30f), 0x7FFFFFFF);
}

// The same four points go in twice. As lines they make 2 segments with 8 vertices and 12 indices,
// as a strip 3 segments with 12 vertices and 18 indices. Strip neighbours share no vertices: each
// segment has its own four. Nothing is drawn, only the CPU mesh is examined.
TEST_F(ImmediateDraw, LineSegmentsAndStrips) {
    const float v[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The colours differ only in their lowest byte, 1 to 4, so the colour found in a corner names
    // the input point it was taken from.
    const uint32_t colors[4] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
    struct Case {
        bool strip;
        unsigned segments;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 3}}) {
        SCOPED_TRACE(c.strip ? "strip" : "lines");
        if (c.strip)
            MVRImmediateDraw::BeginLineStrips(3.0f);
        else
            MVRImmediateDraw::BeginLines(3.0f);
        for (int i = 0; i < 4; ++i) {
            MVRImmediateDraw::LineColor(static_cast<int>(colors[i]));
            MVRImmediateDraw::LineVertex3fv(v[i]);
        }
        // On the second pass this also proves that beginning a new batch discards the old one: the
        // 8 vertices of the first pass would otherwise be added to the 12 of the strip.
        ASSERT_EQ(g_pLinesMesh->m_pCPUMesh->m_uiVertexCount, 4 * c.segments);
        std::vector<int> expected;
        // Two triangles per segment, shifted by four vertices from one segment to the next.
        // Segment 1 therefore expects 6, 4, 5, 4, 6, 7.
        for (int s = 0; s < static_cast<int>(c.segments); ++s)
            for (int k : {2, 0, 1, 0, 2, 3}) expected.push_back(4 * s + k);
        EXPECT_EQ(LineIndices(), expected);

        for (unsigned s = 0; s < c.segments; ++s) {
            // Lines pair v0-v1, v2-v3; a strip runs v0-v1, v1-v2, v2-v3.
            const unsigned a = c.strip ? s : 2 * s, b = a + 1;
            const sMVRLineVertex q[4] = {LineVertex(4 * s), LineVertex(4 * s + 1), LineVertex(4 * s + 2),
                                         LineVertex(4 * s + 3)};
            // Corners 0 and 1 sit at the segment's first end, 2 and 3 at its second, and odd
            // corners carry the positive width. Corner 3 thus holds the second point as its
            // position, the first as its other end, and (3, 1, 3) in m_afTexCoord1. The colour
            // goes by odd and even, not by end, so the two corners at one end have different
            // colours.
            for (int k = 0; k < 4; ++k) {
                const float* here = k < 2 ? v[a] : v[b];
                const float* there = k < 2 ? v[b] : v[a];
                EXPECT_EQ(std::vector<float>(q[k].m_afPosition, q[k].m_afPosition + 4),
                          (std::vector<float>{here[0], here[1], here[2], 0.0f}));
                EXPECT_EQ(std::vector<float>(q[k].m_afOtherEnd, q[k].m_afOtherEnd + 3),
                          (std::vector<float>{there[0], there[1], there[2]}));
                // Each segment's first colour is the one current at its first
                // vertex, its second colour the one current at its second.
                EXPECT_EQ(q[k].m_uiColor, k % 2 == 0 ? colors[a] : colors[b]);
                EXPECT_EQ(q[k].m_afTexCoord1[0], k % 2 == 0 ? -3.0f : 3.0f);
                EXPECT_EQ(q[k].m_afTexCoord1[1], k < 2 ? 0.0f : 1.0f);
                EXPECT_EQ(q[k].m_afTexCoord1[2], 3.0f);
                EXPECT_EQ(q[k].m_afTexCoord0[0], 3.0f);
                EXPECT_EQ(q[k].m_afTexCoord0[2], k % 2 == 0 ? 0.0f : 0.25f);
                EXPECT_EQ(q[k].m_afTexCoord0[3], k < 2 ? 0.0f : 0.25f);
            }
        }
    }
}

TEST_F(ImmediateDraw, EmptyEndsDrawNothingAndChangeNothing) {
    // What the device and constants look like before.
    SetPlainMaterial(0.0f, 0.5f, 0.0f);
    // This effect is a second marker. A batch that is really drawn makes another effect active, so
    // finding this one at the end shows that the empty calls returned before touching the device.
    m_pDevice->m_pDefaultEffect->Activate();
    // Takes the whole picture, so a stray pixel anywhere is noticed in the final comparison, not
    // just one at a chosen spot.
    const std::vector<uint8_t> before = m_Context.ReadAll();

    MVRImmediateDraw::BeginLines(2.0f);
    MVRImmediateDraw::EndLines(0, 0);
    MVRImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
    MVRImmediateDraw::End();
    // Points are never appended: any number of them draws nothing.
    MVRImmediateDraw::BeginPoints(5.0f);
    for (int i = 0; i < 3; ++i) MVRImmediateDraw::PointVertex3f(0.1f * i, 0.0f, 0.0f);
    MVRImmediateDraw::EndPoints();
    // The size given to BeginPoints is still stored although no point reaches the batch.
    EXPECT_EQ(g_fPointsSize, 5.0f);
    EXPECT_EQ(g_pDrawMesh->m_pCPUMesh->m_uiVertexCount, 0u);

    EXPECT_EQ(m_pDevice->m_pActiveEffect, m_pDevice->m_pDefaultEffect);
    EXPECT_EQ(Floats(Globals().m_Constants[MVR_GSC_MATERIAL_DIFFUSE], 4), (std::vector<float>{0, 0.5f, 0, 1}));
    EXPECT_EQ(m_Context.ReadAll(), before);
}

TEST_F(ImmediateDraw, LinesTakeTheScreenSizeFromThePrimaryTargetWhenNotGiven) {
    MVRImmediateDraw::BeginLines(2.0f);
    MVRImmediateDraw::LineVertex3f(0.0f, 0.0f, 0.0f);
    MVRImmediateDraw::LineVertex3f(1.0f, 0.0f, 0.0f);
    // One missing dimension is enough to discard both: the height of 600 is ignored and the
    // target's 128 by 96 is used as a pair. The last two components are the reciprocals of the
    // first two.
    MVRImmediateDraw::EndLines(0, 600);
    EXPECT_EQ(Floats(Globals().m_Constants[MVR_GSC_SCREEN_SIZE], 4),
              (std::vector<float>{128.0f, 96.0f, 1.0f / 128.0f, 1.0f / 96.0f}));
    EXPECT_EQ(m_pDevice->m_pActiveEffect, MVRImmediateDraw::GetLinesShader());
    // With both dimensions given they are taken as they are, even though they do not match the
    // target. There is no new BeginLines before this call, so it works on what the first EndLines
    // left behind.
    MVRImmediateDraw::EndLines(640, 480);
    EXPECT_EQ(Floats(Globals().m_Constants[MVR_GSC_SCREEN_SIZE], 2), (std::vector<float>{640.0f, 480.0f}));
}

TEST_F(ImmediateDraw, CreatedMeshesAreIndependentCopies) {
    MVRImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
    for (int i = 0; i < 4; ++i) MVRImmediateDraw::Vertex2f(static_cast<float>(i), 0.0f);
    // The caller owns the mesh that is returned and has to delete it, hence the unique_ptr. No End
    // is needed first: the copy is taken from the batch as it stands.
    std::unique_ptr<MVRMesh> copy(MVRImmediateDraw::CreateMesh());
    MVRImmediateDraw::BeginLines(2.0f);
    MVRImmediateDraw::LineVertex3f(0.0f, 0.0f, 0.0f);
    MVRImmediateDraw::LineVertex3f(1.0f, 2.0f, 3.0f);
    std::unique_ptr<MVRIndexedMesh> lines(MVRImmediateDraw::CreateLinesMesh());

    // Refills the shared batch with another mode and another first vertex and empties the line
    // batch. If the created meshes still referred to that storage, the checks below would see the
    // new contents.
    MVRImmediateDraw::Begin(MVR_RENDER_MODE_LINE_LIST);
    MVRImmediateDraw::Vertex2f(9.0f, 9.0f);
    MVRImmediateDraw::BeginLines(2.0f);

    EXPECT_EQ(copy->m_RenderMode, MVR_RENDER_MODE_TRIANGLE_STRIP);
    EXPECT_EQ(copy->GetVertexBuffer()->m_uiVertexCount, 4u);
    EXPECT_EQ(MeshVertex<sMVRTexturedColorVertex>(*copy, 3).m_Position.x, 3.0f);
    EXPECT_EQ(lines->m_RenderMode, MVR_RENDER_MODE_TRIANGLE_LIST);
    EXPECT_EQ(lines->GetIndexCount(), 6u);
    // One segment gives four vertices, and vertex 2 is the first of the two at the second end. Its
    // z is therefore that of (1, 2, 3).
    EXPECT_EQ(MeshVertex<sMVRLineVertex>(*lines, 2).m_afPosition[2], 3.0f);
}

TEST_F(ImmediateDraw, StaticMeshesOfTheStartUp) {
    ASSERT_NE(g_pUnitCircleMesh, nullptr);
    EXPECT_EQ(g_pUnitCircleMesh->m_RenderMode, MVR_RENDER_MODE_TRIANGLE_LIST);
    // 48 vertices without indices are 16 separate triangles. Vertex 0 is the centre, vertex 1 the
    // rim at angle 0, and vertex 47 the last rim point, which has to come back to (1, 0) to close
    // the circle.
    ASSERT_EQ(g_pUnitCircleMesh->GetVertexBuffer()->m_uiVertexCount, 48u);
    const auto v0 = MeshVertex<sMVRTexturedColorVertex>(*g_pUnitCircleMesh, 0);
    const auto v1 = MeshVertex<sMVRTexturedColorVertex>(*g_pUnitCircleMesh, 1);
    const auto v47 = MeshVertex<sMVRTexturedColorVertex>(*g_pUnitCircleMesh, 47);
    EXPECT_EQ(std::vector<float>(v0.m_Position.v, v0.m_Position.v + 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(v1.m_Position.v, v1.m_Position.v + 4), (std::vector<float>{1, 0, 0, 1}));
    // Compared with a tolerance because a full turn computed in floats does not bring sine and
    // cosine back to exactly 0 and 1.
    EXPECT_NEAR(v47.m_Position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(v47.m_Position.y, 0.0f, 1e-6f);
    EXPECT_EQ(v47.m_uiColor, 0xFFFFFFFFu);
    EXPECT_EQ(v47.m_TexCoord.x, 0.0f);

    ASSERT_NE(g_ImmediateDrawFullScreenQuadMesh, nullptr);
    EXPECT_EQ(g_ImmediateDrawFullScreenQuadMesh->m_RenderMode, MVR_RENDER_MODE_TRIANGLE_STRIP);
    ASSERT_EQ(g_ImmediateDrawFullScreenQuadMesh->GetVertexBuffer()->m_uiVertexCount, 4u);
    // The rows are u, v, x, y. The positions span 800 by 600 units whatever the size of the
    // target, and v is 1 where y is 0, so v falls from 1 to 0 as y grows to 600.
    const float expected[4][4] = {{1, 1, 800, 0}, {0, 1, 0, 0}, {1, 0, 800, 600}, {0, 0, 0, 600}};
    for (unsigned i = 0; i < 4; ++i) {
        const auto q = MeshVertex<sMVRTexturedColorVertex>(*g_ImmediateDrawFullScreenQuadMesh, i);
        EXPECT_EQ((std::vector<float>{q.m_TexCoord.x, q.m_TexCoord.y, q.m_Position.x, q.m_Position.y}),
                  std::vector<float>(expected[i], expected[i] + 4));
    }
    // The vertex readers at the top step by 28 and 60 bytes, so a change to these strides has to
    // be made there too.
    EXPECT_EQ(MVRImmediateDraw::GetTexturedColorDeclaration()->m_uiVertexStride, 28u);
    EXPECT_EQ(MVRImmediateDraw::GetTexturedColorDeclaration()->m_uiShaderFlags, 0x60000u);
    EXPECT_EQ(MVRImmediateDraw::GetLinesDeclaration()->m_uiVertexStride, 60u);
    EXPECT_FALSE(MVRImmediateDraw::GetLinesShader()->IsEmpty());
    EXPECT_FALSE(MVRImmediateDraw::GetPointsShader()->IsEmpty());
}

TEST_F(ImmediateDraw, BillboardCorners) {
    MVRImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
    MVRColor3 colour(1.0f, 0.5f, 0.0f);
    MVRImmediateDraw::BillBoardQuad(MVRVector3(1, 0, 0), MVRVector3(0, 1, 0), 2.0f, MVRVector3(0, 0, 5), colour);
    ASSERT_EQ(g_pDrawMesh->m_pCPUMesh->m_uiVertexCount, 6u);
    // The size is a half extent: with size 2 around (0, 0, 5) the corners lie at x and y of plus
    // or minus 2, a square 4 units wide. The corners appear in the order 0, 1, 2, 0, 2, 3, two
    // complete triangles, so the batch must have been begun as a triangle list.
    const float expected[6][6] = {{-2, 2, 5, 1, 0, 1}, {2, 2, 5, 1, 1, 1},   {2, -2, 5, 1, 1, 0},
                                  {-2, 2, 5, 1, 0, 1}, {2, -2, 5, 1, 1, 0}, {-2, -2, 5, 1, 0, 0}};
    for (unsigned i = 0; i < 6; ++i) {
        const sMVRTexturedColorVertex v = BatchVertex(i);
        EXPECT_EQ((std::vector<float>{v.m_Position.x, v.m_Position.y, v.m_Position.z, v.m_Position.w,
                                      v.m_TexCoord.x, v.m_TexCoord.y}),
                  std::vector<float>(expected[i], expected[i] + 6))
            << i;
        EXPECT_EQ(v.m_uiColor, 0xFFFF7F00u);
    }
    // Only corners 0-3 exist.
    MVRImmediateDraw::BillBoardCornerVertex(MVRVector3(1, 0, 0), MVRVector3(0, 1, 0), 1.0f, MVRVector3(0, 0, 0), 4,
                                            colour);
    // The count stays at 6, so the call with corner 4 was ignored without appending a vertex.
    EXPECT_EQ(g_pDrawMesh->m_pCPUMesh->m_uiVertexCount, 6u);
}

TEST_F(ImmediateDraw, ThickRedLineStripInScreenSpace) {
    // A 6-pixel strip: (-1.5, -1) up to (0, 1) and down to (1.5, -1).
    MVRImmediateDraw::BeginLineStrips(6.0f);
    MVRImmediateDraw::LineColor3f(1.0f, 0.0f, 0.0f);
    MVRImmediateDraw::LineVertex3f(-1.5f, -1.0f, 0.0f);
    MVRImmediateDraw::LineVertex3f(0.0f, 1.0f, 0.0f);
    MVRImmediateDraw::LineVertex3f(1.5f, -1.0f, 0.0f);
    // The size passed is that of the real target, which lets the checks below count the line's
    // width in true pixels.
    MVRImmediateDraw::EndLines(kWidth, kHeight);

    const Rgba red{255, 0, 0, 255};
    // Across the first segment at its middle (-0.75, 0): the direction is
    // (0.6, 0.8), across it (-0.8, 0.6). Two pixels off the centre line are
    // inside the 6-pixel line, five are outside.
    auto across = [](float fPixels) {
        // Turns pixels into world units before stepping sideways. At 32 pixels per unit, 5 pixels
        // are 0.15625 units, which leads to the point (-0.875, 0.09375).
        const float d = fPixels / kPixelsPerUnit;
        return WorldPixel(-0.75f - 0.8f * d, 0.6f * d);
    };
    EXPECT_EQ(across(0.0f), red);
    EXPECT_EQ(across(2.0f), red);
    EXPECT_EQ(across(-2.0f), red);
    EXPECT_EQ(across(5.0f), kBackground);
    EXPECT_EQ(across(-5.0f), kBackground);
    EXPECT_EQ(WorldPixel(0.75f, 0.0f), red);    // the second segment
    // This point lies between the two legs of the strip and the next one beyond its last end, so
    // neither the inside may be filled nor the line run on.
    EXPECT_EQ(WorldPixel(0.0f, -1.0f), kBackground);
    EXPECT_EQ(WorldPixel(1.8f, -1.2f), kBackground);
}

TEST_F(ImmediateDraw, StripLongerThanSixteenBitIndicesReachDrawsWhole) {
    // 20,000 segments along y = 0 from x = -1.8 to x = 1.8: past segment 16,384
    // (x > 1.15) the vertices lie beyond what one draw of 16-bit indices can
    // address.
    ASSERT_TRUE(g_pLinesMesh->m_pCPUMesh->Is16Bit());
    const int kSegments = 20000;
    MVRImmediateDraw::BeginLineStrips(4.0f);
    MVRImmediateDraw::LineColor3f(1.0f, 0.0f, 0.0f);
    // The loop includes its upper bound because a strip needs one point more than it has segments:
    // 20,001 points for 20,000 segments.
    for (int i = 0; i <= kSegments; ++i)
        MVRImmediateDraw::LineVertex3f(-1.8f + 3.6f * static_cast<float>(i) / kSegments, kHalfPixel, 0.0f);
    ASSERT_EQ(g_pLinesMesh->m_pCPUMesh->m_uiVertexCount, 4u * kSegments);
    // That is 80,000 vertices and 120,000 indices. 16 bits reach 65,536 vertices, which is 16,384
    // segments of four.
    ASSERT_EQ(g_pLinesMesh->m_pCPUMesh->m_uiIndexCount, 6u * kSegments);
    MVRImmediateDraw::EndLines(kWidth, kHeight);

    const Rgba red{255, 0, 0, 255};
    // The first four positions lie in the range 16-bit indices reach, the last three beyond it, so
    // both parts of the line are sampled.
    for (float x : {-1.7f, -1.0f, 0.0f, 1.0f, 1.2f, 1.5f, 1.75f}) EXPECT_EQ(WorldPixel(x, kHalfPixel), red) << x;
    EXPECT_EQ(WorldPixel(1.9f, kHalfPixel), kBackground);
    EXPECT_EQ(WorldPixel(0.0f, 0.25f), kBackground);
}

TEST_F(ImmediateDraw, TexturedQuadsShowTheTextureTheRightWayUp) {
    // 2 × 2 texels, 0xAARRGGBB words, row 0 first: red, green / blue, white.
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    MVRTexture texture;
    texture.Create(2, 2, 1, MVR_TEXTURE_FORMAT_ARGB32, const_cast<uint32_t*>(texels), false);
    ASSERT_NE(texture.m_pPointer, nullptr);
    // The constant refers to a texture that lives on this test's stack, which is why it is set
    // back to null before the test ends.
    Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(&texture);
    // White leaves the texels unchanged, so the pixels read back can be compared with the
    // texture's own colours.
    SetPlainMaterial(1.0f, 1.0f, 1.0f);

    MVRShaderEffect* pEffect = m_pDevice->m_pVertexColorTexturedEffect;
    struct Path {
        const char* name;
        void (*draw)(MVRGraphicsSubSystem*, MVRShaderEffect*);
    };
    const Path paths[] = {
        {"full-screen textured quad in 2D mode",
         [](MVRGraphicsSubSystem* d, MVRShaderEffect* e) {
             d->Begin2DMode();
             MVRImmediateDraw::RenderFullScreenTexturedQuad(e, MVRVector4(0.0f, 0.0f, 1.0f, 1.0f));
             d->End2DMode();
         }},
        {"full-screen quad", [](MVRGraphicsSubSystem*, MVRShaderEffect* e) { MVRImmediateDraw::RenderFullScreenQuad(e); }},
        {"unit quad with identity matrices",
         [](MVRGraphicsSubSystem* d, MVRShaderEffect* e) {
             MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
             // Must be a copy, not a reference, because the top of the stack is overwritten on the
             // next line and put back after the draw.
             const MVRMatrix4 projection = g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top();
             g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top() = MVRMatrix4::Identity;
             // Changing the stack alone is not enough: the shader constants are derived from it
             // and have to be refreshed, once before the draw and again after the matrix is
             // restored.
             d->RefreshCommonShaderConstants();
             MVRImmediateDraw::RenderUnitQuad(e);
             g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top() = projection;
             d->RefreshCommonShaderConstants();
         }},
        {"batch in 2D mode",
         [](MVRGraphicsSubSystem* d, MVRShaderEffect* e) {
             d->Begin2DMode();
             MVRImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
             MVRImmediateDraw::Color3f(1.0f, 1.0f, 1.0f);
             // The winding of the engine's quads (clockwise on the screen: front-facing).
             const float corners[4][4] = {{1, 1, 800, 0}, {0, 1, 0, 0}, {1, 0, 800, 600}, {0, 0, 0, 600}};
             for (const float* c : corners) {
                 // Texture coordinates work like the colour: they are kept as state and go into
                 // the next vertex, so they come before Vertex2f.
                 MVRImmediateDraw::TexCoord2f(c[0], c[1]);
                 MVRImmediateDraw::Vertex2f(c[2], c[3]);
             }
             MVRImmediateDraw::End(e);
             d->End2DMode();
         }},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        // Clearing before each path keeps the picture of the previous one from passing the checks
        // for a path that drew nothing. The colour has to be the one kBackground stands for, as
        // the corner check compares with it.
        ClearTo(0.0f, 0.0f, 0.25f);
        p.draw(m_pDevice, pEffect);
        // Texture row 0 at the top of the screen; the centres of the four
        // quarters sample next to the four texel centres (half a pixel off:
        // a little of the neighbours is filtered in).
        EXPECT_TRUE(Near(PixelAt(32, 72), Rgba{255, 0, 0, 255}, 8)) << PixelAt(32, 72);
        EXPECT_TRUE(Near(PixelAt(96, 72), Rgba{0, 255, 0, 255}, 8)) << PixelAt(96, 72);
        EXPECT_TRUE(Near(PixelAt(32, 24), Rgba{0, 0, 255, 255}, 8)) << PixelAt(32, 24);
        EXPECT_TRUE(Near(PixelAt(96, 24), Rgba{255, 255, 255, 255}, 8)) << PixelAt(96, 24);
        // Every corner pixel is covered.
        for (int x : {0, kWidth - 1})
            for (int y : {0, kHeight - 1}) EXPECT_FALSE(PixelAt(x, y) == kBackground) << x << ", " << y;
    }
    Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(nullptr);
}

TEST_F(ImmediateDraw, UnitCircleBillboard) {
    m_pDevice->m_pDefaultEffect->Activate();
    // The circle faces -z, away from this camera: drawn without culling.
    m_pDevice->SetRasterizerState(m_pDevice->m_RasterizerStates[2]);
    SetPlainMaterial(1.0f, 1.0f, 1.0f);
    MVRMatrixStack& world = Stack(MVR_MATRIX_MODE_WORLD);
    // Remembered so that the check after the draw shows the world stack balanced: a matrix left on
    // it would shift whatever is drawn later.
    const int top = world.m_iTop;
    MVRImmediateDraw::BillBoardCircle(MVRVector3(1, 0, 0), MVRVector3(0, 1, 0), MVRVector3(0, 0, 1), 1.0f);
    EXPECT_EQ(world.m_iTop, top);
    const Rgba white{255, 255, 255, 255};
    EXPECT_EQ(WorldPixel(0.5f, 0.5f), white);
    EXPECT_EQ(WorldPixel(-0.9f, 0.0f), white);
    EXPECT_EQ(WorldPixel(0.0f, -0.9f), white);
    // (0.8, 0.8) is about 1.13 from the centre and so outside the circle, but it would be covered
    // by a square of the same extent. (0.5, 0.5) is at 0.71 and inside.
    EXPECT_EQ(WorldPixel(0.8f, 0.8f), kBackground);
    EXPECT_EQ(WorldPixel(1.1f, 0.0f), kBackground);
}

// The size table of the element types is writable (Java writes it as a whole
// array), and declarations made after a change take its sizes. The batches
// then append records of their own fixed layout into a wider stride: what
// the record holds is copied, the rest of the vertex is zero, and nothing is
// read past the record.
TEST_F(ImmediateDraw, VerticesKeepToTheStrideOfAChangedSizeTable) {
    // Changes the table for the length of the test and undoes it in the destructor, which also
    // runs when an ASSERT leaves the test early. The table is changed before Shutdown and Init
    // because the strides are fixed when the declarations are made; restoring follows the same
    // order.
    struct ChangedSizes {
        uint32_t auiSaved[MVR_DATA_TYPE_COUNT];
        ChangedSizes() {
            std::memcpy(auiSaved, g_MalvornDataTypeSize, sizeof auiSaved);
            g_MalvornDataTypeSize[MVR_DATA_TYPE_FLOAT] = 8;
            MVRImmediateDraw::Shutdown();
            MVRImmediateDraw::Init();
        }
        ~ChangedSizes() {
            std::memcpy(g_MalvornDataTypeSize, auiSaved, sizeof auiSaved);
            MVRImmediateDraw::Shutdown();
            MVRImmediateDraw::Init();
        }
    } sizes;
    // With 8 bytes counted per float the strides grow to 52 and 116, while the records copied in
    // stay at 28 and 60 bytes.
    ASSERT_EQ(MVRImmediateDraw::GetTexturedColorDeclaration()->m_uiVertexStride, 4u * 8 + 2 * 8 + 4);
    ASSERT_EQ(MVRImmediateDraw::GetLinesDeclaration()->m_uiVertexStride, 14u * 8 + 4);
    // Checks the half-open range from uiFrom up to but not including uiTo, here the bytes between
    // the end of the record and the end of the vertex.
    auto zeroFrom = [](const uint8_t* p, size_t uiFrom, size_t uiTo) {
        for (size_t i = uiFrom; i < uiTo; ++i)
            if (p[i] != 0) return false;
        return true;
    };

    MVRImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
    MVRImmediateDraw::Color(0x11223344);
    MVRImmediateDraw::TexCoord2f(0.25f, 0.75f);
    MVRImmediateDraw::Vertex3f(1.0f, 2.0f, 3.0f);
    const MVRCPUMesh& batch = *g_pDrawMesh->m_pCPUMesh;
    ASSERT_EQ(batch.m_uiVertexCount, 1u);
    sMVRTexturedColorVertex v;
    // BatchVertex would step by 28 bytes and miss any vertex after the first under this stride, so
    // the record is read directly from the start of the buffer.
    std::memcpy(&v, batch.m_pVertexData, sizeof v);
    EXPECT_EQ((std::vector<float>{v.m_Position.x, v.m_Position.y, v.m_Position.z, v.m_Position.w, v.m_TexCoord.x,
                                  v.m_TexCoord.y}),
              (std::vector<float>{1, 2, 3, 1, 0.25f, 0.75f}));
    EXPECT_EQ(v.m_uiColor, 0x11223344u);
    EXPECT_TRUE(zeroFrom(batch.m_pVertexData, sizeof v, batch.m_uiStride));

    MVRImmediateDraw::BeginLines(0.5f);
    MVRImmediateDraw::LineColor(static_cast<int>(0xFF00FF00u));
    MVRImmediateDraw::LineVertex3f(0.0f, 0.0f, 0.0f);
    MVRImmediateDraw::LineVertex3f(1.0f, 0.0f, 0.0f);
    const MVRCPUIndexedMesh& lines = *g_pLinesMesh->m_pCPUMesh;
    ASSERT_EQ(lines.m_uiVertexCount, 4u);
    for (unsigned i = 0; i < 4; ++i) {
        // Steps by the mesh's own stride of 116. The record fills bytes 0 to 59 of a vertex, and
        // 60 to 115 must be zero.
        const uint8_t* p = lines.m_pVertexData + static_cast<size_t>(lines.m_uiStride) * i;
        sMVRLineVertex line;
        std::memcpy(&line, p, sizeof line);
        EXPECT_EQ(line.m_afPosition[0], i < 2 ? 0.0f : 1.0f) << i;
        EXPECT_EQ(line.m_afTexCoord1[2], 0.5f) << i;
        EXPECT_EQ(line.m_uiColor, 0xFF00FF00u) << i;
        EXPECT_TRUE(zeroFrom(p, sizeof line, lines.m_uiStride)) << i;
    }
}

TEST_F(ImmediateDraw, ShutdownTwiceReleasesOnce) {
    MVRImmediateDraw::Shutdown();
    // Cleared pointers are what lets a second Shutdown find nothing left to release.
    EXPECT_EQ(g_pDrawMesh, nullptr);
    EXPECT_EQ(g_pLinesMesh, nullptr);
    EXPECT_EQ(g_pUnitCircleMesh, nullptr);
    EXPECT_EQ(MVRImmediateDraw::GetLinesShader(), nullptr);
    EXPECT_EQ(MVRImmediateDraw::GetTexturedColorDeclaration(), nullptr);
    MVRImmediateDraw::Shutdown();   // and once more in the fixture's PreDestruct
}
