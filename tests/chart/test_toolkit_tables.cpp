// The toolkit's data paths, checked in what they write: colour packing,
// selection ids and the selection constants, the records of points, segments
// and instances, the shader-parameter setters, the state stacks and the
// facades, the mesh factory and the solid mesh's bookkeeping.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ChartDrawTestSupport.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXMesh.h"
#include "chart/draw/PLXRenderStates.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRTexture.h"
#include "graphics/gles2/MVRGLES2Texture.h"

using namespace mvrtest;
using D = PLXImmediateDraw;

namespace {

// Copies record i out of the plain batch's byte buffer, so a test can check fields by value after
// the batch has moved on. The index isn't checked against m_uiVertexCount, so callers assert the
// count first.
sIMVertex PlainVertex(unsigned i) {
    sIMVertex v;
    std::memcpy(&v, D::g_pDrawMesh->m_pCPUMesh->m_pVertexData + sizeof v * i, sizeof v);
    return v;
}

// The same read for the segment batch. What i counts depends on the device: whole segments with
// instancing, corners (four to a segment) without it.
sIMLineVertex LineRecord(unsigned i) {
    sIMLineVertex v;
    std::memcpy(&v, D::g_pLinesMesh->m_pCPUMesh->m_pVertexData + sizeof v * i, sizeof v);
    return v;
}

// Reads through GetIndex rather than the raw buffer and widens to int, so a whole index list can
// be compared with a literal vector. It is empty when the batch has no indices.
std::vector<int> LineIndices() {
    std::vector<int> out;
    for (unsigned i = 0; i < D::g_pLinesMesh->m_pCPUMesh->m_uiIndexCount; ++i)
        out.push_back(D::g_pLinesMesh->m_pCPUMesh->GetIndex(i));
    return out;
}

// Returns the first n floats of the constant's raw storage. The constant must hold at least n
// floats, since nothing here checks its size.
std::vector<float> Floats(const MVRShaderConstant* c, int n) {
    const float* p = static_cast<const float*>(c->GetRawData());
    return std::vector<float>(p, p + n);
}

// --- Pure packing -------------------------------------------------------------

TEST(ToolkitPacking, ColoursAndIds) {
    // Expected values have red in the lowest byte and alpha in the highest. In the first row red
    // 1.0 gives FF, green 0.5 gives 7F, blue 0 gives 00 and alpha 1.0 gives FF, hence 0xFF007FFF.
    struct ColourCase {
        float r, g, b, a;
        uint32_t expected;
    } colours[] = {
        {1.0f, 0.5f, 0.0f, 1.0f, 0xFF007FFFu},   // 0.5 * 255 truncates to 127
        {0.0f, 0.0f, 1.0f, 0.5f, 0x7FFF0000u},
        {1.0f, 0.0f, 0.0f, 1.0f, 0xFF0000FFu},
    };
    for (const ColourCase& c : colours) EXPECT_EQ(PLXPackColor(c.r, c.g, c.b, c.a), c.expected);
    // ARGB input has blue in the low byte, so packing swaps red and blue and leaves green and
    // alpha in place: 0xFF112233 becomes 0xFF332211.
    EXPECT_EQ(PLXPackColorARGB(static_cast<int>(0x80FF0000u)), 0x800000FFu);
    EXPECT_EQ(PLXPackColorARGB(static_cast<int>(0xFF112233u)), 0xFF332211u);

    // The first argument fills the upper 32 bits, the second the lower. A low half with its top
    // bit set must be widened without its sign; otherwise the extended ones would spill over the 5
    // above it.
    EXPECT_EQ(D::EncodeSelectionId(5, static_cast<int>(0x80000000u)), 0x0000000580000000LL);
    EXPECT_EQ(static_cast<unsigned long long>(D::EncodeSelectionId(-1, 0)), 0xFFFFFFFF00000000ull);
    int iHigh = 0, iLow = 0;
    // The round trip must give back both halves, including the low one that is negative as an int.
    D::SplitSelectionId(D::EncodeSelectionId(5, static_cast<int>(0x80000000u)), iHigh, iLow);
    EXPECT_EQ(iHigh, 5);
    EXPECT_EQ(static_cast<uint32_t>(iLow), 0x80000000u);
    // Here the high half is the negative one. It has to come back as -1, untouched by the 7 below
    // it.
    D::DecodeSelectionId(static_cast<long long>(0xFFFFFFFF00000007ull), iHigh, iLow);
    EXPECT_EQ(iHigh, -1);
    EXPECT_EQ(iLow, 7);

    // Two 16-bit indices share one int, the first in the upper half: 3 * 65536 + 7 = 196615.
    EXPECT_EQ(D::EncodeHeightmapIndices(3, 7), 196615);
    EXPECT_EQ(static_cast<uint32_t>(D::EncodeHeightmapIndices(-1, -2)), 0xFFFFFFFEu);
    short i = 0, j = 0;
    // This overload unpacks the low half further into the two shorts, so a single 64-bit id
    // carries an object number and a grid position.
    D::DecodeSelectionId(D::EncodeSelectionId(9, D::EncodeHeightmapIndices(3, 7)), iHigh, i, j);
    EXPECT_EQ(iHigh, 9);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(j, 7);

    MVRVector4 v;
    // The reverse of packing, one byte per component from the lowest up: 0x80 gives x = 128/255,
    // 0x00 gives y = 0, 0xFF gives z = 1 and 0x01 gives w = 1/255.
    AssignColorsFromUint(0x01FF0080u, v);
    EXPECT_FLOAT_EQ(v.x, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 1.0f);
    EXPECT_FLOAT_EQ(v.w, 1.0f / 255.0f);
}

// --- Batches, segments, setters (on each device) --------------------------------

using ToolkitTables = ChartToolkitTest;

// Colour and selection are current state that each vertex call copies into its record. The setters
// are therefore interleaved with the vertices, and each record must show just what had been set
// before it.
TEST_P(ToolkitTables, PlainBatchColoursAndSelectionColours) {
    D::Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
    D::Color3f(1.0f, 0.5f, 0.0f);
    D::Vertex2f(1, 2);
    D::Color4f(0.0f, 0.0f, 1.0f, 0.5f);
    // Set after the first vertex, so it applies from the second one on. The id's upper half lands
    // in m_uiSelectionColorA and its lower half in m_uiSelectionColorB.
    D::SelectionColor(D::EncodeSelectionId(5, static_cast<int>(0x80000000u)));
    D::Vertex3f(1, 2, 3);
    D::ColorARGB(static_cast<int>(0x80FF0000u));
    D::Vertex4f(1, 2, 3, 4);
    ASSERT_EQ(D::g_pDrawMesh->m_pCPUMesh->m_uiVertexCount, 3u);
    EXPECT_EQ(PlainVertex(0).m_uiColor, 0xFF007FFFu);
    // Vertex2f fills in z = 0 and w = 1, and Vertex3f fills in w = 1. Vertex4f is the one that
    // keeps the caller's w.
    EXPECT_EQ(PlainVertex(0).m_Position[2], 0.0f);
    EXPECT_EQ(PlainVertex(0).m_Position[3], 1.0f);
    EXPECT_EQ(PlainVertex(1).m_uiColor, 0x7FFF0000u);
    EXPECT_EQ(PlainVertex(1).m_Position[3], 1.0f);
    EXPECT_EQ(PlainVertex(1).m_uiSelectionColorA, 5u);
    EXPECT_EQ(PlainVertex(1).m_uiSelectionColorB, 0x80000000u);
    EXPECT_EQ(PlainVertex(2).m_uiColor, 0x800000FFu);
    EXPECT_EQ(PlainVertex(2).m_Position[3], 4.0f);
    // ColorARGB leaves the float colour alone.
    EXPECT_EQ(D::g_pDrawMesh->m_afColor[2], 1.0f);
    EXPECT_EQ(D::g_pDrawMesh->m_afColor[3], 0.5f);
    // Begin clears the batch and the selection colours.
    D::Begin(MVR_RENDER_MODE_LINE_LIST);
    EXPECT_EQ(D::g_pDrawMesh->m_pCPUMesh->m_uiVertexCount, 0u);
    EXPECT_EQ(D::g_pDrawMesh->m_Current.m_uiSelectionColorA, 0u);
    EXPECT_EQ(D::g_pDrawMesh->m_pMesh->m_RenderMode, MVR_RENDER_MODE_LINE_LIST);
    // The lit batch's selection colours.
    D::BeginLit(MVR_RENDER_MODE_TRIANGLE_LIST);
    // The lit batch has its own current record and its own setter, with the same split: upper half
    // 7 to A, lower half 9 to B.
    D::LitMeshSelectionColor(0x0000000700000009ull);
    D::LitNormal3f(0, 0, 1);
    D::LitVertex3f(1, 1, 1);
    sIMLitVertex lit;
    std::memcpy(&lit, D::g_pDrawLitMesh->m_pCPUMesh->m_pVertexData, sizeof lit);
    EXPECT_EQ(lit.m_uiSelectionColorA, 7u);
    EXPECT_EQ(lit.m_uiSelectionColorB, 9u);
    EXPECT_EQ(lit.m_Normal[2], 1.0f);
}

TEST_P(ToolkitTables, PointsExpandToSixCornersAndNegativeCountsAppendNothing) {
    // A size of zero selects the point-list mode, but each point is still written as six vertices.
    D::BeginPoints(0.0f);
    EXPECT_EQ(D::g_pDrawMesh->m_pMesh->m_RenderMode, MVR_RENDER_MODE_POINT_LIST);
    const float p[3] = {1, 2, 3};
    D::PointVertex3fv(p);
    ASSERT_EQ(D::g_pDrawMesh->m_pCPUMesh->m_uiVertexCount, 6u);  // no point sprites here

    // A positive size switches to triangles, and starting the batch again drops the six earlier
    // vertices. The 12 counted below come from the two points that follow.
    D::BeginPoints(8.0f);
    EXPECT_EQ(D::g_pDrawMesh->m_pMesh->m_RenderMode, MVR_RENDER_MODE_TRIANGLE_LIST);
    D::PointVertex3fv(p);
    // Size is read as each point is added, so changing it mid-batch affects later points alone:
    // the first six records carry 8, the next six carry 2.
    D::SetPointsSize(2.0f);
    D::PointVertex3fv(p);
    ASSERT_EQ(D::g_pDrawMesh->m_pCPUMesh->m_uiVertexCount, 12u);
    // The first texture coordinate holds a corner number from 0 to 3. The order makes two
    // triangles, 0-2-1 and 0-3-2, that share the 0-2 diagonal of the square.
    const float corners[6] = {0, 2, 1, 0, 3, 2};
    for (unsigned i = 0; i < 12; ++i) {
        const sIMVertex v = PlainVertex(i);
        EXPECT_EQ(v.m_TexCoord[0], corners[i % 6]) << i;
        EXPECT_EQ(v.m_TexCoord[1], i < 6 ? 8.0f : 2.0f) << i;
        EXPECT_EQ(v.m_Position[2], 3.0f);
    }
    sIMVertex raw[2] = {};
    raw[1].m_uiColor = 0x12345678u;
    // Counts are signed, so a negative one must be stopped before it becomes a huge unsigned size.
    // Zero is equally a no-op.
    D::PointVertices(raw, -1);
    D::PointVertices(raw, 0);
    EXPECT_EQ(D::g_pDrawMesh->m_pCPUMesh->m_uiVertexCount, 12u);
    // Ready-made records are appended as they are, without the six-corner expansion: 12 + 2 = 14,
    // and the last one keeps its marker colour.
    D::PointVertices(raw, 2);
    ASSERT_EQ(D::g_pDrawMesh->m_pCPUMesh->m_uiVertexCount, 14u);
    EXPECT_EQ(PlainVertex(13).m_uiColor, 0x12345678u);
    // A negative count leaves the existing batch alone; it neither appends nor clears.
    D::g_pDrawMesh->SetVertices(raw, -5);
    EXPECT_EQ(D::g_pDrawMesh->m_pCPUMesh->m_uiVertexCount, 14u);
}

TEST_P(ToolkitTables, SegmentsExpandByWidthWithEndColoursAndSelection) {
    // Each row pairs the requested thickness with the values expected in the record. Plain lines
    // keep 3 for both side and width. Anti-aliased lines widen from 1 to 3, and their side value
    // is half of that, 1.5.
    struct Case {
        float fThickness;
        bool bAntiAliased;
        float fSide, fWidth;
    } cases[] = {{3.0f, false, 3.0f, 3.0f}, {1.0f, true, 1.5f, 3.0f}};
    for (const Case& c : cases) {
        // Starting a batch empties the previous case's segments, which is why both rows can expect
        // counts and indices from zero.
        D::BeginLines(c.fThickness, c.bAntiAliased);
        D::LineColor3f(1, 0, 0);
        D::LineSelectionColor(D::EncodeSelectionId(4, 11));
        D::LineVertex3f(0, 0, 0);
        // The colour changes between the two ends, so the segment must remember the colour that
        // was current at its first vertex.
        D::LineColor3f(0, 1, 0);
        D::LineVertex3f(1, 0, 0);
        if (Instancing()) {
            // One record per segment, no index.
            ASSERT_EQ(D::g_pLinesMesh->m_pCPUMesh->m_uiVertexCount, 1u);
            // A record already holds both ends and both colours, so the corners need no indices.
            // The loop then moves on, because the checks below are about four-corner segments.
            EXPECT_TRUE(LineIndices().empty());
            const sIMLineVertex r = LineRecord(0);
            EXPECT_EQ(r.m_ThisEnd[0], 0.0f);
            EXPECT_EQ(r.m_OtherEnd[0], 1.0f);
            EXPECT_EQ(r.m_Params[0], c.fSide);
            EXPECT_EQ(r.m_Params[2], c.fWidth);
            EXPECT_EQ(r.m_uiColor, 0xFF0000FFu);
            EXPECT_EQ(r.m_uiOtherColor, 0xFF00FF00u);
            EXPECT_EQ(r.m_uiSelectionColorA, 4u);
            EXPECT_EQ(r.m_uiSelectionColorB, 11u);
            continue;
        }
        ASSERT_EQ(D::g_pLinesMesh->m_pCPUMesh->m_uiVertexCount, 4u);
        // Two triangles cover the quad and share the edge between corners 1 and 2.
        EXPECT_EQ(LineIndices(), (std::vector<int>{0, 1, 2, 2, 1, 3}));
        // Corners 0 and 1 lie along one long edge yet have opposite signs. Their ThisEnd and
        // OtherEnd are swapped, which reverses the direction between the ends, so the sign must
        // flip to stay on the same edge. Corners 2 and 3 mirror this.
        const float sides[4] = {c.fSide, -c.fSide, -c.fSide, c.fSide};
        const float across[4] = {0, 0, 1, 1};
        for (unsigned i = 0; i < 4; ++i) {
            const sIMLineVertex r = LineRecord(i);
            // Even corners sit at the first point and odd ones at the second, and each also
            // carries the opposite end's position and colour.
            const bool bAtStart = i % 2 == 0;
            EXPECT_EQ(r.m_ThisEnd[0], bAtStart ? 0.0f : 1.0f) << i;
            EXPECT_EQ(r.m_ThisEnd[3], 0.0f);
            EXPECT_EQ(r.m_OtherEnd[0], bAtStart ? 1.0f : 0.0f) << i;
            EXPECT_EQ(r.m_Params[0], sides[i]) << i;
            EXPECT_EQ(r.m_Params[1], across[i]) << i;
            EXPECT_EQ(r.m_Params[2], c.fWidth) << i;
            // The previous colour at p0 and the current colour at p1, on both sides.
            EXPECT_EQ(r.m_uiColor, bAtStart ? 0xFF0000FFu : 0xFF00FF00u) << i;
            EXPECT_EQ(r.m_uiOtherColor, bAtStart ? 0xFF00FF00u : 0xFF0000FFu) << i;
            EXPECT_EQ(r.m_uiSelectionColorA, 4u);
            EXPECT_EQ(r.m_uiSelectionColorB, 11u);
        }
        // The next segment's indices start at 4.
        D::LineVertex3fv(std::vector<float>{2, 0, 0}.data());
        D::LineVertex3fv(std::vector<float>{3, 0, 0}.data());
        // Each segment adds four corners, so the second repeats the first's pattern with 4 added:
        // 0, 1, 2, 2, 1, 3 becomes 4, 5, 6, 6, 5, 7.
        EXPECT_EQ(LineIndices(), (std::vector<int>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    }
}

TEST_P(ToolkitTables, ListsAndStripsMakeTheirSegments) {
    // Turns the vertex count into a segment count, so the same expectations hold on devices that
    // store one record and on those that store four corners.
    auto segments = [&]() {
        return D::g_pLinesMesh->m_pCPUMesh->m_uiVertexCount / (Instancing() ? 1u : 4u);
    };
    const float pts[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    D::BeginLines(2, false);
    for (const auto& p : pts) D::LineVertex3fv(p);
    // A list consumes points in pairs, so four points give two segments. The strip below joins
    // each point to the one before it and gives three.
    EXPECT_EQ(segments(), 2u);
    EXPECT_EQ(D::g_pDrawMesh->m_pMesh->m_RenderMode, MVR_RENDER_MODE_LINE_LIST);
    // Line vertices also go into the plain batch, one per call and unexpanded, with the matching
    // line render mode.
    EXPECT_EQ(D::g_pDrawMesh->m_pCPUMesh->m_uiVertexCount, 4u);
    D::BeginLineStrips(2, false);
    for (const auto& p : pts) D::LineVertex3f(p[0], p[1], p[2]);
    EXPECT_EQ(segments(), 3u);
    EXPECT_EQ(D::g_pDrawMesh->m_pMesh->m_RenderMode, MVR_RENDER_MODE_LINE_STRIP);
    // Anti-aliased lines are two pixels wider.
    D::BeginLines(1, true);
    EXPECT_EQ(D::g_pLinesMesh->m_fWidth, 3.0f);
    EXPECT_TRUE(D::g_pLinesMesh->IsAntiAliased());
}

// Without instancing a segment costs four corners: past 16,384 segments the
// 16-bit indices count from the start of each 65,536-corner part.
TEST_P(ToolkitTables, SegmentIndicesCountFromTheirPart) {
    if (Instancing()) GTEST_SKIP() << "one record per segment with instancing";
    D::BeginLines(2, false);
    // 16,384 segments of four corners use up exactly the 65,536 values a 16-bit index can hold.
    // One more segment forces a second part.
    for (int i = 0; i < 16385; ++i) {
        D::LineVertex3f(0, 0, 0);
        D::LineVertex3f(1, 0, 0);
    }
    const std::vector<int> indices = LineIndices();
    ASSERT_EQ(indices.size(), 16385u * 6);
    // The last segment is the first of the new part, so its indices begin again at 0 instead of
    // 65,536.
    EXPECT_EQ(std::vector<int>(indices.end() - 6, indices.end()), (std::vector<int>{0, 1, 2, 2, 1, 3}));
    // Segment 16383 is the last of the first part. Its final index is corner 3, so 16383 * 4 + 3 =
    // 65535, the highest 16-bit value.
    EXPECT_EQ(indices[16383 * 6 + 5], 65535);
}

TEST_P(ToolkitTables, InstancesTakeTheCurrentRecord) {
    D::BeginInstances();
    // Colour and selection belong to the current record and stay in force for the instances added
    // after them.
    D::InstanceColorARGB(static_cast<int>(0xFF102030u));
    D::InstanceSelectionColor(D::EncodeSelectionId(2, 3));
    // A uniform size goes into the scale's w component and leaves m_fSize at 1. The two-size form
    // below writes x and z and keeps y at 1.
    D::InstancePositionSize(MVRVector3(1, 2, 3), 0.5f);
    D::InstancePositionSizes(MVRVector3(4, 5, 6), 2.0f, 3.0f);
    // Plain vertices are not instance records, so this call must add nothing; the count below
    // stays at 2.
    sIMVertex ignored[1] = {};
    D::InstanceVertices(ignored, 1);
    MVRCPUMesh* pList = D::m_pInstancesMesh->GetCpuInstancesMesh();
    ASSERT_EQ(pList->m_uiVertexCount, 2u);
    EXPECT_EQ(D::m_pInstancesMesh->m_uiInstanceCount, 2u);
    PLXIndexedMeshInstance r[2];
    std::memcpy(r, pList->m_pVertexData, sizeof r);
    EXPECT_EQ(r[0].m_Position.y, 2.0f);
    EXPECT_EQ(r[0].m_fSize, 1.0f);
    EXPECT_EQ(r[0].m_vScale.w, 0.5f);
    // Instance colours get the same red and blue swap as vertex colours: 0xFF102030 is stored as
    // 0xFF302010.
    EXPECT_EQ(r[0].m_uiColor, 0xFF302010u);
    EXPECT_EQ(r[0].m_uiSelectionColorA, 2u);
    EXPECT_EQ(r[0].m_uiSelectionColorB, 3u);
    EXPECT_EQ(r[1].m_vScale.x, 2.0f);
    EXPECT_EQ(r[1].m_vScale.y, 1.0f);
    EXPECT_EQ(r[1].m_vScale.z, 3.0f);
    // A copy for a retained mesh; with instancing its own list stays empty.
    PLXInstancesMesh* pCopy = D::CreateInstancesMesh(D::GetTemplateMesh(PLX_MESH_SPHERE));
    ASSERT_NE(pCopy, nullptr);
    // The instance count is kept apart from the CPU list, so the copy reports two instances even
    // where its list holds none.
    EXPECT_EQ(pCopy->m_uiInstanceCount, 2u);
    EXPECT_EQ(pCopy->GetCpuInstancesMesh()->m_uiVertexCount, Instancing() ? 0u : 2u);
    EXPECT_EQ(pCopy->m_pCompoundDeclaration->m_uiInstanceStride, 44u);
    // The copy belongs to the caller.
    delete pCopy;
}

TEST_P(ToolkitTables, SelectionConstantsAndVectorSetters) {
    // Each 32-bit half becomes four components, lowest byte first, each divided by 255. So 0xFF
    // gives x = 1 in A, and 0x01000000 gives w = 1/255 in B.
    D::SetSelectionColorConstant(D::EncodeSelectionId(0xFF, 0x01000000));
    EXPECT_EQ(Floats(D::m_pSelectionColorAConstant, 4), (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(Floats(D::m_pSelectionColorBConstant, 4), (std::vector<float>{0, 0, 0, 1.0f / 255.0f}));

    // The first pair is half a texel, 0.5/4 = 0.125 and 0.5/2 = 0.25. The second pair is one minus
    // that, 0.875 and 0.75, so together they bound the range between the outer texel centres.
    D::SetTextureDimensions(4, 2);
    EXPECT_EQ(Floats(D::m_pTextureDimensionsInvConstant, 4), (std::vector<float>{0.125f, 0.25f, 0.875f, 0.75f}));
    // Setters with two values fill the rest of the four-component constant with zeros.
    D::SetHeightmapMeshSize(3, 4);
    EXPECT_EQ(Floats(D::m_pMeshSizeConstant, 4), (std::vector<float>{3, 4, 0, 0}));
    D::SetHeightmapOffsetScale(MVRVector4(1, 2, 3, 4), MVRVector4(5, 6, 7, 8));
    EXPECT_EQ(Floats(D::m_pHeightMapScaleOffsetPosition, 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(Floats(D::m_pHeightMapScaleOffsetTexCoord, 4), (std::vector<float>{5, 6, 7, 8}));
    D::SetHeightmapHeightsScaleAndOffset(2, -1);
    EXPECT_EQ(Floats(D::m_pHeightMapScaleOffsetHeights, 4), (std::vector<float>{2, -1, 0, 0}));
    // The colour has three components; the fourth is written as 1.
    D::SetLitAmbientColorConstant(MVRVector3(0.2f, 0.3f, 0.4f));
    EXPECT_EQ(Floats(D::m_pLitAmbientColor, 4), (std::vector<float>{0.2f, 0.3f, 0.4f, 1.0f}));
    D::SetPackedFloatParams(MVRVector4(9, 8, 7, 6));
    EXPECT_EQ(Floats(D::m_pPackedFloatParams, 4), (std::vector<float>{9, 8, 7, 6}));
    D::SetWorldXZOffsetSize(MVRVector4(1, 1, 2, 2));
    EXPECT_EQ(Floats(D::m_pWorldXZOffsetSize, 4), (std::vector<float>{1, 1, 2, 2}));

    // Without constant blocks the rows go to the split constants.
    D::SetGradientYMinMax(-1, 3);
    // The range occupies the first two components, and the third is 1 for the axis that was set. X
    // and Z were not given a range and read as zeros throughout.
    EXPECT_EQ(Floats(D::m_pGradientParamsYMinMax, 4), (std::vector<float>{-1, 3, 1, 0}));
    EXPECT_EQ(Floats(D::m_pGradientParamsXMinMax, 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(Floats(D::m_pGradientParamsZMinMax, 4), (std::vector<float>{0, 0, 0, 0}));
    PLXGridParams grid;
    std::vector<float> values(36);
    // Each float equals its own position, so a constant's contents reveal which row it came from.
    // Rows 0, 6 and 8 start at 0, 24 and 32.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i);
    std::memcpy(&grid, values.data(), sizeof grid);
    D::SetGridParams(grid);
    EXPECT_EQ(Floats(D::m_pGridParamsContourScale, 4), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(Floats(D::m_pGridParamsParams, 4), (std::vector<float>{24, 25, 26, 27}));
    EXPECT_EQ(Floats(D::m_pGridParamsLighting, 4), (std::vector<float>{32, 33, 34, 35}));
}

TEST_P(ToolkitTables, TextureSettersAndHeightMaps) {
    MVRTextureManager& textures = *MVRTextureManager::ms_Singleton;
    float heights[4] = {0.0f, 1.0f, 2.0f, 4.0f};
    MVRVector4 params;
    MVRTexture* pHeights = D::CreateHeightmapTexture(2, 2, heights, params);
    ASSERT_NE(pHeights, nullptr);
    // params receives the height range: the minimum in x, and the maximum in y for a float texture
    // or in z for a packed one.
    EXPECT_FLOAT_EQ(params.x, 0.0f);
    if (m_pDevice->m_bFloatTexturesSupported) {
        EXPECT_FLOAT_EQ(params.y, 4.0f);
    } else {
        // Packed into RGBA8, the maximum raised by 1/65025.
        EXPECT_EQ(pHeights->GetFormat(), MVR_TEXTURE_FORMAT_ARGB32);
        EXPECT_FLOAT_EQ(params.z, 4.0f + 1.0f / 65025.0f);
    }

    D::SetHeightmapTexture(pHeights);
    EXPECT_EQ(D::m_pHeightMapTextureConstant->m_pEntry->m_pTexture, pHeights);
    // Binding a height map also gives the texture the point-clamp sampler, so heights are read
    // without blending neighbouring texels.
    EXPECT_EQ(pHeights->m_pPointer->m_pSamplerState, D::GetPointClampSampler()->m_pPointer);
    // Null is handled differently per slot: the height map slot is really emptied, while the
    // offsets slot falls back to the black texture.
    D::SetHeightmapTexture(nullptr);
    EXPECT_EQ(D::m_pHeightMapTextureConstant->m_pEntry->m_pTexture, nullptr);
    D::SetHeightmapOffsetsTexture(nullptr);
    EXPECT_EQ(D::m_pHeightMapOffsetsTextureConstant->m_pEntry->m_pTexture, textures.GetBlack());
    // A null indexing (or cell-info) texture zeroes the first word and keeps the slot.
    D::SetIndexingTexture(pHeights);
    // Overwrites the first word with a known non-zero value; otherwise the zero expected after the
    // null call could have been there already.
    const float fMarker = 7.0f;
    D::m_pIndexingTextureConstant->SetRaw(&fMarker, 4);
    D::SetIndexingTexture(nullptr);
    EXPECT_EQ(D::m_pIndexingTextureConstant->m_pEntry->m_pTexture, pHeights);
    EXPECT_EQ(Floats(D::m_pIndexingTextureConstant, 1)[0], 0.0f);
    D::SetCellInfoTexture(pHeights);
    EXPECT_EQ(D::m_pCellInfoTextureConstant->m_pEntry->m_pTexture, pHeights);
    // Both slots still point at pHeights, which is deleted at the end of the test. Rebinding them
    // to a shared texture first keeps them from dangling.
    D::SetIndexingTexture(textures.GetWhite());
    D::SetCellInfoTexture(textures.GetWhite());

    MVRTexture* pGradient = D::CreateGradientTexture(
        8, {{MVRVector4(1, 0, 0, 1), 0.0f}, {MVRVector4(0, 0, 1, 1), 1.0f}});
    ASSERT_NE(pGradient, nullptr);
    // The width is the requested sample count, not the number of colour stops, and the result is a
    // single row.
    EXPECT_EQ(pGradient->GetWidth(), 8u);
    EXPECT_EQ(pGradient->GetHeight(), 1u);
    delete pGradient;
    delete pHeights;
}

TEST_P(ToolkitTables, StateStacks) {
    MVRBlendState& a = m_pDevice->m_BlendStates[2];
    MVRBlendState& b = m_pDevice->m_BlendStates[4];
    // Depth is compared with its starting value, so the check doesn't depend on what the fixture
    // has already pushed.
    const size_t uiDepth = D::m_pBlendStates.size();
    D::PushBlendState(a);
    D::PushBlendState(b);
    // The stack keeps pointers to the device's own states, so identity can be compared, and a pop
    // brings back the state beneath.
    EXPECT_EQ(D::GetBlendState(), &b);
    D::PopBlendState();
    EXPECT_EQ(D::GetBlendState(), &a);
    D::PopBlendState();
    EXPECT_EQ(D::m_pBlendStates.size(), uiDepth);

    // BeginScene pushes the built-in state 0 of each kind, whatever the culling mode.
    D::SetDefaultFaceCullingMode(false);
    D::BeginScene();
    EXPECT_EQ(D::GetRasterizerState(), &m_pDevice->m_RasterizerStates[0]);
    EXPECT_EQ(D::GetDepthStencilState(), &m_pDevice->m_DepthStencilStates[0]);
    // The culling mode changes which state the default getter returns, while the top of the stack
    // stays at state 0.
    EXPECT_EQ(D::GetDefaultRasterizerState(), D::m_pFrontFaceCullingRasterizerState);
    D::SetDefaultFaceCullingMode(true);
    EXPECT_EQ(D::GetDefaultRasterizerState(), D::m_pBackFaceCullingRasterizerState);
    D::PushRasterizerState(*D::GetCoplanarLinesRasterizerState());
    D::PushDepthStencilState(*D::GetDepthTestDisabledWriteDisabledState());
    // Unbalanced pushes: EndScene empties all three.
    D::EndScene();
    EXPECT_TRUE(D::m_pBlendStates.empty());
    EXPECT_TRUE(D::m_pRasterizerStates.empty());
    EXPECT_TRUE(D::m_pDepthStencilStates.empty());
    // With nothing pushed, the getters return null rather than a default state, so callers have to
    // allow for that.
    EXPECT_EQ(D::GetBlendState(), nullptr);
    EXPECT_EQ(D::GetRasterizerState(), nullptr);
    EXPECT_EQ(D::GetDepthStencilState(), nullptr);
    // Pops of empty stacks change nothing.
    D::PopBlendState();
    D::PopRasterizerState();
    D::PopDepthStencilState();
    EXPECT_TRUE(D::m_pBlendStates.empty());
    // One push and one pop after the extra pops must end empty again, which shows that those pops
    // left no hidden deficit behind.
    D::PushBlendState(a);
    D::PopBlendState();
    EXPECT_TRUE(D::m_pBlendStates.empty());

    // Facades.
    EXPECT_EQ(PLXRasterizerStates::GetCoplanarLinesState(), D::GetCoplanarLinesRasterizerState());
    // The facades hand out the device's own array entries, so comparing addresses pins down which
    // built-in state each name selects.
    EXPECT_EQ(PLXBlendStates::GetHudAlphaBlendState(), &m_pDevice->m_BlendStates[4]);
    EXPECT_EQ(PLXDepthStencilStates::GetDepthWriteDisabledState(), &m_pDevice->m_DepthStencilStates[5]);
    EXPECT_EQ(D::GetDepthTestDisabledWriteEnabledState(), &m_pDevice->m_DepthStencilStates[4]);
    EXPECT_EQ(PLXRasterizerStates::GetWireframeState(), &m_pDevice->m_RasterizerStates[3]);
    EXPECT_EQ(PLXGlobalShaderConstants::GetDiffuseTexture(), &Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE]);
    // Works on a copy, so the shared default material keeps its colour for later users.
    MVRMaterial m = D::m_DefaultMaterial;
    m.m_vDiffuseColor = MVRVector4(0.5f, 0.5f, 0.5f, 1.0f);
    PLXGlobalShaderConstants::SetMaterial(m);
    EXPECT_EQ(Floats(&Globals().m_Constants[MVR_GSC_MATERIAL_DIFFUSE], 1)[0], 0.5f);
}

TEST_P(ToolkitTables, FactoryAndSolidMeshBookkeeping) {
    sIMVertex raw[3] = {};
    unsigned short indices[3] = {0, 1, 2};
    MVRMesh* pMesh = PLXMeshFactory::CreateMeshWithRawData(D::GetDefaultVertexDeclaration(),
                                                           reinterpret_cast<unsigned char*>(raw), sizeof raw);
    // The size is given in bytes and divided by the declaration's vertex size, so three records
    // give three vertices.
    EXPECT_EQ(pMesh->GetVertexBuffer()->m_uiVertexCount, 3u);
    EXPECT_EQ(pMesh->m_RenderMode, MVR_RENDER_MODE_TRIANGLE_LIST);
    delete pMesh;
    // A negative byte size must produce an empty mesh, not wrap around to a huge count.
    pMesh = PLXMeshFactory::CreateMeshWithRawData(D::GetDefaultVertexDeclaration(),
                                                  reinterpret_cast<unsigned char*>(raw), -36);
    EXPECT_EQ(pMesh->GetVertexBuffer()->m_uiVertexCount, 0u);
    delete pMesh;
    MVRIndexedMesh* pIndexed = PLXMeshFactory::CreateIndexedMeshWithRawData(
        D::GetDefaultVertexDeclaration(), reinterpret_cast<unsigned char*>(raw), sizeof raw, MVR_DATA_TYPE_UINT16,
        reinterpret_cast<unsigned char*>(indices), sizeof indices);
    // The index count is the byte size over the index type's size: 6 bytes of 16-bit indices make
    // 3.
    EXPECT_EQ(pIndexed->GetIndexCount(), 3u);
    delete pIndexed;
    // Both sizes are negative here, and each count must independently fall to zero.
    pIndexed = PLXMeshFactory::CreateIndexedMeshWithRawData(D::GetDefaultVertexDeclaration(),
                                                            reinterpret_cast<unsigned char*>(raw), -1,
                                                            MVR_DATA_TYPE_UINT16,
                                                            reinterpret_cast<unsigned char*>(indices), -6);
    EXPECT_EQ(pIndexed->GetIndexCount(), 0u);
    EXPECT_EQ(pIndexed->GetVertexBuffer()->m_uiVertexCount, 0u);
    delete pIndexed;

    // A solid mesh without a mesh changes nothing; one with a mesh leaves
    // the blend stack as deep as it was.
    PLXSolidMesh empty(nullptr);
    const size_t uiDepth = D::m_pBlendStates.size();
    // Global constants outlive a single draw, so the current value is saved and compared instead
    // of assuming a default.
    const float fBefore = Floats(&Globals().m_Constants[MVR_GSC_MATERIAL_DIFFUSE], 1)[0];
    // Gives the mesh's own material a distinct colour; if Render applied the material before
    // finding that there is no mesh, the global constant would show it.
    empty.m_Material.m_vDiffuseColor.x = 0.25f;
    empty.Render(D::GetModelsTexturedColorShader(), false);
    EXPECT_EQ(Floats(&Globals().m_Constants[MVR_GSC_MATERIAL_DIFFUSE], 1)[0], fBefore);
    EXPECT_EQ(D::m_pBlendStates.size(), uiDepth);
    // A newly built solid mesh starts with a specular power of 64, and Render leaves it unchanged.
    EXPECT_EQ(empty.m_Material.m_vSpecularPowerBumpiness.x, 64.0f);
}

// Runs each TEST_P above once per device capability set. Checks that branch on Instancing() or
// float-texture support pick their expected values from the device in use.
INSTANTIATE_TEST_SUITE_P(Devices, ToolkitTables, ::testing::Values(Caps::ES3, Caps::ES2), CapsParamName);

}  // namespace
