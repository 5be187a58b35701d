// The retained lines mesh on the ES 3 path (instanced segments) and the ES 2
// path (four corners and six indices per segment): its records, segment
// counts, errors, sticky transparency, and the pixels it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChartDrawTestSupport.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXLinesMesh.h"
#include "support/LogCapture.h"

using namespace mvrtest;
using D = PLXImmediateDraw;

namespace {

// Runs the same checks against a device with instancing and one without, on PLXLinesMesh objects
// filled from point arrays, from ready records or vertex by vertex. A filled mesh is examined in
// up to three places that have to agree: the records behind m_pSegments, the CPU copy and GL
// buffer of m_pMesh, and the framebuffer after Draw. The fixture keeps a scene open around each
// test, and Instancing() decides whether a segment counts as one GPU record or four corners.
// Vertex by vertex meshes need Freeze before Draw, whereas SetData leaves the mesh frozen and may
// still be called again to refill it. Pixel checks read whatever the framebuffer holds, so tests
// clear it between draws they compare.
class LinesMesh : public ChartToolkitTest {
protected:
    void SetUp() override {
        // The base fixture goes up first and comes down last, so the scene begins and ends while
        // the base fixture is still in place.
        ChartToolkitTest::SetUp();
        D::BeginScene();
    }
    void TearDown() override {
        D::EndScene();
        ChartToolkitTest::TearDown();
    }

    // Records the GPU mesh holds: segments with instancing, corners without.
    static unsigned GpuRecords(PLXLinesMesh& mesh) { return mesh.m_pMesh->GetVertexBuffer()->m_uiVertexCount; }
    unsigned Segments(PLXLinesMesh& mesh) const {
        // Without instancing the vertex count is in corners, so 8 vertices are 2 segments.
        return Instancing() ? GpuRecords(mesh) : GpuRecords(mesh) / 4;
    }
    // Red and green at half alpha: drawn without blending the pixel keeps
    // the colour and takes alpha 128; under the wall blend it is mixed half
    // and half with the background (0, 0, 64, 255).
    static bool HalfBlended(const Rgba& c, bool bGreen) {
        // Alpha 128 of 255 leaves about 128 of the main channel's 255 and about 32 of the
        // background's blue 64; two steps either way allow for rounding. An unblended pixel fails
        // on both channels, with 255 and 0.
        const int iMain = bGreen ? c.g : c.r;
        return iMain >= 126 && iMain <= 130 && c.b >= 30 && c.b <= 34;
    }
    // Counts the matching pixels of a whole column, whether or not they touch. It measures a
    // line's thickness as long as nothing else of that exact colour crosses the column; blended
    // edge pixels do not count.
    static int ColumnRun(int px, Rgba colour) {
        int n = 0;
        for (int py = 0; py < kHeight; ++py) n += PixelAt(px, py) == colour;
        return n;
    }
};

// What a GPU mesh holds: its CPU copy, the bytes of its GL buffer (read back
// mapped; the context is ES 3 even when the device reports ES 2), its GL
// buffer's name and its indices.
struct HeldBytes {
    // All three are raw bytes, so two meshes can be compared whole, without knowing the record
    // layout or the index width.
    std::vector<uint8_t> cpu, gl, indices;
    GLuint name = 0;
};
// The casts to the GLES2 classes are unchecked, so the mesh has to be one whose buffers are of
// those types. The result is a snapshot: it stays valid after the mesh is refilled or destroyed.
HeldBytes Held(MVRMesh& mesh) {
    HeldBytes out;
    const auto& buffer = *static_cast<MVRGLES2VertexBuffer*>(mesh.GetVertexBuffer());
    out.name = buffer.m_uiBufferName;
    out.cpu.assign(buffer.m_pShadowData, buffer.m_pShadowData + static_cast<size_t>(buffer.m_uiVertexCount) * buffer.m_uiStride);
    // The size comes from GL and not from the vertex count, so a buffer store larger than the live
    // vertices shows up as a difference between gl and cpu.
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, buffer.m_uiBufferName);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    out.gl.resize(static_cast<size_t>(size));
    // Mapping a range of length 0 is a GL error, so an empty buffer skips it. If the mapping
    // fails, the bytes stay zero from the resize.
    if (size > 0) {
        if (const void* p = glMapBufferRange(GL_ARRAY_BUFFER, 0, size, GL_MAP_READ_BIT)) std::memcpy(out.gl.data(), p, out.gl.size());
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // A mesh without indices, as in the instanced form, leaves this vector empty; comparing two
    // such meshes still works.
    if (auto* pIndexed = dynamic_cast<MVRIndexedMesh*>(&mesh)) {
        const auto& indices = *static_cast<MVRGLES2IndexBuffer*>(pIndexed->m_pIndexBuffer);
        out.indices.assign(indices.m_pShadowIndices,
                           indices.m_pShadowIndices + static_cast<size_t>(indices.m_uiIndexCount) * indices.IndexSize());
    }
    return out;
}

// Colours are passed as signed ARGB ints. With the top alpha bit set the literals exceed the int
// range, hence the casts. Records hold them with red and blue swapped, so kRed is 0xFF0000FF
// there.
constexpr int kRed = static_cast<int>(0xFFFF0000u);
constexpr int kGreen = static_cast<int>(0xFF00FF00u);
constexpr int kBlue = static_cast<int>(0xFF0000FFu);
constexpr int kHalfRed = static_cast<int>(0x80FF0000u);
constexpr int kHalfGreen = static_cast<int>(0x8000FF00u);
constexpr Rgba kRedPixel{255, 0, 0, 255};

TEST_P(LinesMesh, SetDataWritesOneRecordPerSegment) {
    PLXLinesMesh mesh(4.0f, true, true);
    const double x[3] = {1, 2, 3}, y[3] = {4, 5, 6}, z[3] = {7, 8, 9};
    const int colours[3] = {static_cast<int>(0x80112233u), static_cast<int>(0xFF445566u), kRed};
    mesh.SetData(9, x, y, z, colours, 3, false);
    // Three points make two segments; record k joins points k and k + 1, so the middle point
    // appears in both records.
    ASSERT_EQ(mesh.m_iSegmentCount, 2);
    struct Expected {
        float here[3], there[3];
        uint32_t colour, other, selB;
    };
    // The first colour, 0x80112233, becomes 0x80332211: alpha and green stay, red and blue change
    // places. The last column is the segment's number counted from 1, stored beside the id passed
    // to SetData.
    const Expected expected[2] = {{{1, 4, 7}, {2, 5, 8}, 0x80332211u, 0xFF665544u, 1},
                                  {{2, 5, 8}, {3, 6, 9}, 0xFF665544u, 0xFF0000FFu, 2}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const sIMLineVertex& r = mesh.m_pSegments[k];
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r.m_ThisEnd[i], expected[k].here[i]);
            EXPECT_EQ(r.m_OtherEnd[i], expected[k].there[i]);
        }
        EXPECT_EQ(r.m_ThisEnd[3], 0.0f);
        // Anti-aliased: the width is the thickness plus 2.
        EXPECT_EQ(r.m_Params[0], -4.0f);
        EXPECT_EQ(r.m_Params[1], 0.0f);
        EXPECT_EQ(r.m_Params[2], 6.0f);
        EXPECT_EQ(r.m_uiColor, expected[k].colour);
        EXPECT_EQ(r.m_uiOtherColor, expected[k].other);
        EXPECT_EQ(r.m_uiSelectionColorA, 9u);
        EXPECT_EQ(r.m_uiSelectionColorB, expected[k].selB);
    }
    ASSERT_TRUE(mesh.IsFrozen());
    EXPECT_EQ(Segments(mesh), 2u);

    // One colour for all points, and float coordinates; without
    // anti-aliasing the width is the thickness.
    PLXLinesMesh plain(3.0f, true, false);
    // This overload takes a single int where the first took an array, so both ends of the segment
    // have to get the same colour.
    plain.SetData(1, x, y, z, kGreen, 2, false);
    EXPECT_EQ(plain.m_pSegments[0].m_uiColor, 0xFF00FF00u);
    EXPECT_EQ(plain.m_pSegments[0].m_uiOtherColor, 0xFF00FF00u);
    EXPECT_EQ(plain.m_pSegments[0].m_Params[2], 3.0f);
    EXPECT_EQ(plain.m_pSegments[0].m_uiSelectionColorB, 1u);
    const float fx[2] = {0.5f, 1.5f}, fy[2] = {0, 0}, fz[2] = {0, 0};
    const int fc[2] = {kBlue, kRed};
    plain.SetData(2, fx, fy, fz, fc, 2, false);
    EXPECT_EQ(plain.m_pSegments[0].m_OtherEnd[0], 1.5f);
    // Blue in ARGB, 0xFF0000FF, reads as 0xFFFF0000 once red and blue are swapped; it is the first
    // point's colour, not the red of the second.
    EXPECT_EQ(plain.m_pSegments[0].m_uiColor, 0xFFFF0000u);
    EXPECT_EQ(plain.m_pSegments[0].m_uiSelectionColorA, 2u);
}

TEST_P(LinesMesh, CornersAndIndicesWithoutInstancing) {
    if (Instancing()) GTEST_SKIP() << "corners are the ES 2 form";
    PLXLinesMesh mesh(5.0f, true, false);
    const double x[3] = {0, 1, 2}, y[3] = {0, 0, 0}, z[3] = {0, 0, 0};
    const int colours[3] = {kRed, kGreen, kBlue};
    mesh.SetData(3, x, y, z, colours, 3, false);
    ASSERT_EQ(GpuRecords(mesh), 8u);
    // Across-line coordinate, end selector, sign.
    const float table[4][3] = {{0, 0, +1}, {0, 1, -1}, {1, 0, -1}, {1, 1, +1}};
    // Vertices 4 to 7 are the corners of the second segment, from x = 1 to x = 2. Looking at the
    // second segment and not the first also catches a wrong stride or a wrong starting point.
    for (unsigned c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const sIMLineVertex v = MeshVertexOf<sIMLineVertex>(*mesh.m_pMesh, 4 + c);
        // A corner at the far end has its ends and its two colours exchanged, so m_ThisEnd is the
        // end the corner belongs to.
        const bool bOther = table[c][1] == 1;
        EXPECT_EQ(v.m_ThisEnd[0], bOther ? 2.0f : 1.0f);
        EXPECT_EQ(v.m_OtherEnd[0], bOther ? 1.0f : 2.0f);
        // The sign is plus where the across coordinate equals the end selector. Corner 0 has 0 and
        // 0, giving -5; corner 1 has 0 and 1, giving +5.
        EXPECT_EQ(v.m_Params[0], table[c][2] * -5.0f);
        EXPECT_EQ(v.m_Params[1], table[c][0]);
        EXPECT_EQ(v.m_Params[2], 5.0f);
        EXPECT_EQ(v.m_uiColor, bOther ? 0xFFFF0000u : 0xFF00FF00u);
        EXPECT_EQ(v.m_uiOtherColor, bOther ? 0xFF00FF00u : 0xFFFF0000u);
        EXPECT_EQ(v.m_uiSelectionColorA, 3u);
        // The segment number is the same on all four corners: the second segment, counted from 1.
        EXPECT_EQ(v.m_uiSelectionColorB, 2u);
    }
    auto* pIndexed = dynamic_cast<MVRIndexedMesh*>(mesh.m_pMesh.get());
    ASSERT_NE(pIndexed, nullptr);
    ASSERT_EQ(pIndexed->GetIndexCount(), 12u);
    const auto* pIndices = static_cast<MVRGLES2IndexBuffer*>(pIndexed->m_pIndexBuffer);
    // The index width has to be confirmed before the bytes are read as uint16_t below.
    ASSERT_EQ(pIndices->IndexSize(), 2u);
    const uint16_t* p = reinterpret_cast<const uint16_t*>(pIndices->m_pShadowIndices);
    // Two triangles per segment share the edge between corners 1 and 2. The second segment repeats
    // the pattern with 4 added to each index.
    EXPECT_EQ(std::vector<uint16_t>(p, p + 12), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
}

TEST_P(LinesMesh, StripsDrawEverySegmentListsEverySecond) {
    struct Case {
        bool bStrips;
        int iPoints;
        unsigned uiSegments;
    };
    const double x[6] = {0, 1, 2, 3, 4, 5}, y[6] = {}, z[6] = {};
    // Strips give n - 1 segments and lists n / 2 rounded down, so 5 points make 4 or 2, and the
    // odd last point of a list is dropped.
    for (const Case& c : {Case{true, 2, 1}, Case{true, 5, 4}, Case{false, 5, 2}, Case{false, 6, 3}}) {
        SCOPED_TRACE(std::to_string(c.bStrips) + " " + std::to_string(c.iPoints));
        PLXLinesMesh mesh(2.0f, c.bStrips, false);
        mesh.SetData(0, x, y, z, kRed, c.iPoints, false);
        EXPECT_EQ(Segments(mesh), c.uiSegments);
    }
    // n = 5 in list mode: p0-p1 and p2-p3.
    PLXLinesMesh list(2.0f, false, false);
    list.SetData(0, x, y, z, kRed, 5, false);
    // The second drawn segment starts at record 1 with instancing and at corner 4 without.
    const unsigned uiSecond = Instancing() ? 1 : 4;
    EXPECT_EQ(MeshVertexOf<sIMLineVertex>(*list.m_pMesh, uiSecond).m_ThisEnd[0], 2.0f);
    EXPECT_EQ(MeshVertexOf<sIMLineVertex>(*list.m_pMesh, uiSecond).m_OtherEnd[0], 3.0f);
}

TEST_P(LinesMesh, ScratchRecordsKeptWhileTheCountStays) {
    PLXLinesMesh mesh(2.0f, true, false);
    const double x[4] = {0, 1, 2, 3}, y[4] = {}, z[4] = {};
    mesh.SetData(0, x, y, z, kRed, 4, false);
    // Both addresses are kept from the first fill, so a refill that allocates something new is
    // noticed even when its contents are right.
    const sIMLineVertex* pFirst = mesh.m_pSegments;
    MVRMesh* pFirstMesh = mesh.m_pMesh.get();
    mesh.SetData(0, x, y, z, kGreen, 4, false);
    EXPECT_EQ(mesh.m_pSegments, pFirst);
    // The GPU mesh of the same segment count is refilled in place.
    EXPECT_EQ(mesh.m_pMesh.get(), pFirstMesh);
    EXPECT_EQ(mesh.m_pSegments[2].m_uiColor, 0xFF00FF00u);
    // The last of three segments is record 2 with instancing, or starts at corner 2 * 4 = 8
    // without. Checking the end shows that the refill reached it.
    EXPECT_EQ(MeshVertexOf<sIMLineVertex>(*mesh.m_pMesh, Instancing() ? 2 : 8).m_uiColor, 0xFF00FF00u);
    if (!Instancing()) {
        // Three segments at six indices each; a refill must not append to the indices or drop
        // them.
        EXPECT_EQ(dynamic_cast<MVRIndexedMesh*>(mesh.m_pMesh.get())->GetIndexCount(), 18u);
    }
    mesh.SetData(0, x, y, z, kGreen, 3, false);
    EXPECT_EQ(mesh.m_iSegmentCount, 2);
    EXPECT_EQ(Segments(mesh), 2u);
}

TEST_P(LinesMesh, RefilledMeshHoldsWhatANewOneWould) {
    // Each form fills a mesh from data set 0, then from sets 1 and 0 with the
    // same count (refilled in place: records or corners written into the CPU
    // copy and uploaded into the same GL buffer, the second time into its
    // present store), then from set 1 with one point less (a new mesh).
    // After each, the CPU copy, the GL buffer, the indices and the scratch
    // records equal those of a mesh filled from that data alone.
    constexpr int kPoints = 7;
    double x[2][kPoints], y[2][kPoints], z[2][kPoints];
    float fx[2][kPoints], fy[2][kPoints], fz[2][kPoints];
    int colours[2][kPoints];
    sIMLineVertex records[2][kPoints];
    for (int d = 0; d < 2; ++d) {
        for (int i = 0; i < kPoints; ++i) {
            // Set 1 differs from set 0 in coordinates and colours, so anything left over from the
            // earlier fill makes the byte comparison fail.
            x[d][i] = 0.25 * i - 0.8 + d * 0.1;
            y[d][i] = 0.1 * (i % 3) - d * 0.2;
            z[d][i] = 0.01 * i;
            fx[d][i] = static_cast<float>(x[d][i]) + 0.5f;
            fy[d][i] = static_cast<float>(y[d][i]);
            fz[d][i] = static_cast<float>(z[d][i]);
            // The product is taken before the shift, so set 1 has twice the values of set 0. The
            // largest, 7 * 0x10305 shifted by 1, is 0x0E2A46 and does not reach the alpha byte.
            colours[d][i] = static_cast<int>(0xFF000000u | (0x10305u * (i + 1) << d));
            sIMLineVertex& r = records[d][i];
            // Fields get values that differ by component, point and set, including a fourth
            // coordinate that is not 0, so records given directly are not limited to what SetData
            // would write.
            for (int c = 0; c < 4; ++c) r.m_ThisEnd[c] = static_cast<float>(x[d][i] + c);
            for (int c = 0; c < 3; ++c) r.m_OtherEnd[c] = static_cast<float>(y[d][i] - c);
            for (int c = 0; c < 3; ++c) r.m_Params[c] = static_cast<float>(c + d + i);
            r.m_uiColor = static_cast<uint32_t>(colours[d][i]);
            r.m_uiOtherColor = ~r.m_uiColor;
            r.m_uiSelectionColorA = static_cast<uint32_t>(d);
            r.m_uiSelectionColorB = static_cast<uint32_t>(i + 1);
        }
    }
    struct Case {
        const char* pName;
        bool bStrips, bAntiAliased;
        // The lambdas capture the arrays above by reference, and the types of their arguments pick
        // the SetData overload. They must therefore not outlive this test.
        std::function<void(PLXLinesMesh&, int, int)> fill;   // mesh, data set, count
    };
    const Case cases[] = {
        {"doubles, colour array", true, false,
         [&](PLXLinesMesh& m, int d, int n) { m.SetData(4, x[d], y[d], z[d], colours[d], n, false); }},
        {"doubles, one colour, anti-aliased", true, true,
         [&](PLXLinesMesh& m, int d, int n) { m.SetData(5, x[d], y[d], z[d], colours[d][2], n, false); }},
        {"floats, lists", false, false,
         [&](PLXLinesMesh& m, int d, int n) { m.SetData(6, fx[d], fy[d], fz[d], colours[d], n, false); }},
        {"records, strips", true, false, [&](PLXLinesMesh& m, int d, int n) { m.SetVertices(records[d], n, false); }},
        {"records, lists", false, true, [&](PLXLinesMesh& m, int d, int n) { m.SetVertices(records[d], n, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        PLXLinesMesh refilled(3.0f, c.bStrips, c.bAntiAliased);
        c.fill(refilled, 0, kPoints);
        ASSERT_TRUE(refilled.IsFrozen());
        MVRMesh* pFirst = refilled.m_pMesh.get();
        // The address and the GL name are checked apart: a mesh object could stay while its GL
        // buffer was replaced.
        const GLuint name = Held(*pFirst).name;
        // Going to set 1 and back to set 0 refills the mesh twice at full size, so data from both
        // sets has been in the buffer before the shorter fill.
        const int steps[3][2] = {{1, kPoints}, {0, kPoints}, {1, kPoints - 1}};
        for (const auto& step : steps) {
            const int d = step[0], n = step[1];
            SCOPED_TRACE(testing::Message() << "set " << d << ", " << n << " points");
            c.fill(refilled, d, n);
            // The fresh mesh is the reference: same thickness and modes, filled once, so it has no
            // earlier contents to leak through.
            PLXLinesMesh fresh(3.0f, c.bStrips, c.bAntiAliased);
            c.fill(fresh, d, n);
            if (n == kPoints) {
                EXPECT_EQ(refilled.m_pMesh.get(), pFirst);
                EXPECT_EQ(Held(*refilled.m_pMesh).name, name);
            }
            const HeldBytes a = Held(*refilled.m_pMesh), b = Held(*fresh.m_pMesh);
            // Two empty copies would compare equal, so this keeps the comparisons below from
            // passing without any data.
            EXPECT_FALSE(a.cpu.empty());
            EXPECT_EQ(a.cpu, b.cpu);
            EXPECT_EQ(a.gl, b.gl);
            EXPECT_EQ(a.gl, a.cpu);
            EXPECT_EQ(a.indices, b.indices);
            ASSERT_EQ(refilled.m_iSegmentCount, fresh.m_iSegmentCount);
            // Both meshes must agree on whether they hold records at all; a null pointer on both
            // sides is accepted and leaves nothing to compare.
            ASSERT_EQ(refilled.m_pSegments == nullptr, fresh.m_pSegments == nullptr);
            if (fresh.m_pSegments != nullptr) {
                EXPECT_EQ(std::memcmp(refilled.m_pSegments, fresh.m_pSegments,
                                      static_cast<size_t>(fresh.m_iSegmentCount) * sizeof(sIMLineVertex)),
                          0);
            }
        }
    }
}

TEST_P(LinesMesh, EveryInputFormWritesTheRecordsOfItsPoints) {
    // Each form and segment count 1 to 6 (the writer takes points two at a
    // time, so odd and even counts end differently), strips and lists: the
    // records of SetData hold each point's coordinates and colour as the
    // record format says; with instancing, strips are the GPU copy itself.
    constexpr int kMax = 7;
    double x[kMax], y[kMax], z[kMax];
    float fx[kMax], fy[kMax], fz[kMax];
    int colours[kMax];
    for (int i = 0; i < kMax; ++i) {
        // The double and float arrays hold different numbers, so a form that read the wrong source
        // would not match.
        x[i] = 0.125 * i - 0.5;
        y[i] = 1.0 / (i + 3);   // not exact as a float: double forms convert
        z[i] = -0.25 * i;
        fx[i] = 0.75f - 0.125f * i;
        fy[i] = 0.0625f * i;
        fz[i] = 0.5f + i;
        // The low bytes grow with i and the shifted i changes the alpha, so neighbouring points
        // differ in all four channels. For i = 1 this gives 0x88020406.
        colours[i] = static_cast<int>(0x80000000u | (0x010203u * (i + 1)) | (i << 27));
    }
    const int kOne = static_cast<int>(0xC0A0B0D0u);
    struct Form {
        const char* pName;
        bool bFloat, bOneColour;
    };
    for (const Form& f : {Form{"doubles, colours", false, false}, Form{"doubles, one colour", false, true},
                          Form{"floats, colours", true, false}}) {
        for (bool bStrips : {true, false}) {
            for (int iPoints = 2; iPoints <= kMax; ++iPoints) {
                SCOPED_TRACE(testing::Message() << f.pName << (bStrips ? ", strips, " : ", lists, ") << iPoints);
                // Anti-aliasing is tied to lists here, which covers both widths without another
                // loop: 2.5 for strips and 2.5 + 2 = 4.5 for lists.
                PLXLinesMesh mesh(2.5f, bStrips, !bStrips);
                if (f.bOneColour)
                    mesh.SetData(11, x, y, z, kOne, iPoints, false);
                else if (f.bFloat)
                    mesh.SetData(11, fx, fy, fz, colours, iPoints, false);
                else
                    mesh.SetData(11, x, y, z, colours, iPoints, false);
                // The records count each gap between neighbouring points in list mode too. Five
                // points give four records, though a list draws two segments.
                ASSERT_EQ(mesh.m_iSegmentCount, iPoints - 1);
                ASSERT_NE(mesh.m_pSegments, nullptr);
                for (int k = 0; k + 1 < iPoints; ++k) {
                    SCOPED_TRACE(k);
                    const sIMLineVertex& r = mesh.m_pSegments[k];
                    for (int e = 0; e < 2; ++e) {
                        // End e of segment k is point k + e, so an inner point is checked twice:
                        // as the far end of one record and the near end of the next.
                        const int i = k + e;
                        const float* pEnd = e == 0 ? r.m_ThisEnd : r.m_OtherEnd;
                        EXPECT_EQ(pEnd[0], f.bFloat ? fx[i] : static_cast<float>(x[i]));
                        EXPECT_EQ(pEnd[1], f.bFloat ? fy[i] : static_cast<float>(y[i]));
                        EXPECT_EQ(pEnd[2], f.bFloat ? fz[i] : static_cast<float>(z[i]));
                        const uint32_t uiArgb = static_cast<uint32_t>(f.bOneColour ? kOne : colours[i]);
                        // Worked out here independently of the mesh: 0x88020406 keeps 0x88000400,
                        // its low byte moves up to 0x00060000 and its red comes down to 0x02,
                        // giving 0x88060402.
                        const uint32_t uiPacked =
                            (uiArgb & 0xFF00FF00u) | (uiArgb & 0xFFu) << 16 | (uiArgb >> 16 & 0xFFu);
                        EXPECT_EQ(e == 0 ? r.m_uiColor : r.m_uiOtherColor, uiPacked);
                    }
                    EXPECT_EQ(r.m_ThisEnd[3], 0.0f);
                    EXPECT_EQ(r.m_Params[0], -2.5f);
                    EXPECT_EQ(r.m_Params[1], 0.0f);
                    EXPECT_EQ(r.m_Params[2], bStrips ? 2.5f : 4.5f);
                    EXPECT_EQ(r.m_uiSelectionColorA, 11u);
                    EXPECT_EQ(r.m_uiSelectionColorB, static_cast<uint32_t>(k + 1));
                }
                // With 7 points this is 6 segments for strips and 3 for lists.
                const unsigned uiDrawn = bStrips ? iPoints - 1u : iPoints / 2u;
                EXPECT_EQ(Segments(mesh), uiDrawn);
                if (Instancing() && bStrips) {
                    const HeldBytes held = Held(*mesh.m_pMesh);
                    ASSERT_EQ(held.cpu.size(), uiDrawn * sizeof(sIMLineVertex));
                    // m_pSegments points into the vertex buffer's own CPU copy in this case. It is
                    // not a separate allocation, so it must not be freed on its own or kept after
                    // the buffer is replaced.
                    EXPECT_EQ(reinterpret_cast<const uint8_t*>(mesh.m_pSegments),
                              static_cast<MVRGLES2VertexBuffer*>(mesh.m_pMesh->GetVertexBuffer())->m_pShadowData);
                    EXPECT_EQ(held.gl, held.cpu);
                }
            }
        }
    }
}

TEST_P(LinesMesh, ShrinkThenGrowDrawsExactlyTheNewRecords) {
    // One mesh refilled with 6, 3, then 8 points: each time it holds and
    // draws the new segments and nothing of the records it held before.
    const float y1 = PixelCentreY(30), y2 = PixelCentreY(70);
    const Rgba green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    struct Step {
        int iPoints;
        float fY, fFrom, fStep;
        int iColour;
    };
    // The first and last steps span x from -1.5 to 1.5 (0.6 * 5 and 3/7 * 7), while the middle one
    // ends at -0.9. The last is also on another row, so pixels at y1 could come only from old
    // records.
    const Step steps[] = {{6, y1, -1.5f, 0.6f, kRed}, {3, y1, -1.5f, 0.3f, kGreen}, {8, y2, -1.5f, 3.0f / 7, kBlue}};
    PLXLinesMesh mesh(3.0f, true, false);
    MVRMesh* pFirst = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.iPoints);
        std::vector<double> x, y, z(static_cast<size_t>(step.iPoints), 0.0);
        for (int i = 0; i < step.iPoints; ++i) {
            x.push_back(step.fFrom + step.fStep * i);
            y.push_back(step.fY);
        }
        mesh.SetData(0, x.data(), y.data(), z.data(), step.iColour, step.iPoints, false);
        // The mesh exists only after the first SetData, so its address is taken then and held
        // against the later counts.
        if (pFirst == nullptr) pFirst = mesh.m_pMesh.get();
        EXPECT_EQ(mesh.m_pMesh.get(), pFirst);   // refilled in place at every count
        EXPECT_EQ(Segments(mesh), static_cast<unsigned>(step.iPoints - 1));
        const HeldBytes held = Held(*mesh.m_pMesh);
        // The CPU copy's size follows the live records and not the largest count so far.
        EXPECT_EQ(held.cpu.size(), GpuRecords(mesh) * sizeof(sIMLineVertex));
        EXPECT_EQ(held.gl, held.cpu);
        if (!Instancing()) {
            // Six indices of two bytes per segment: 60 bytes for 6 points, 24 for 3 and 84 for 8.
            EXPECT_EQ(held.indices.size(), (step.iPoints - 1) * 6u * 2u);
        }
        // Clearing inside the loop leaves the pixels of the last draw alone for the checks that
        // follow it.
        ClearTo(0.0f, 0.0f, 0.25f);
        mesh.Draw();
    }
    // Only the last 7 segments: at y2 across the view, nothing left at y1.
    EXPECT_EQ(WorldPixel(-1.3f, y2), blue);
    EXPECT_EQ(WorldPixel(1.4f, y2), blue);
    EXPECT_EQ(WorldPixel(-1.3f, y1), kBackground);
    EXPECT_EQ(WorldPixel(1.2f, y1), kBackground);

    // After the shrink, the three segments past the new two are not drawn.
    const double x[3] = {-1.5, -1.2, -0.9}, y[3] = {y1, y1, y1}, z[3] = {};
    // The mesh drops from 7 segments to 2, reaching from -1.5 to -0.9. The probes to the right on
    // y1 and the one on y2 would catch records still drawn from earlier fills.
    mesh.SetData(0, x, y, z, kGreen, 3, false);
    ClearTo(0.0f, 0.0f, 0.25f);
    mesh.Draw();
    EXPECT_EQ(WorldPixel(-1.3f, y1), green);
    EXPECT_EQ(WorldPixel(0.0f, y1), kBackground);
    EXPECT_EQ(WorldPixel(1.2f, y1), kBackground);
    EXPECT_EQ(WorldPixel(1.4f, y2), kBackground);
}

// A vertex buffer whose copy cannot grow, as when memory runs out.
class RefusingBuffer : public MVRGLES2VertexBuffer {
public:
    using MVRGLES2VertexBuffer::MVRGLES2VertexBuffer;
    void* BeginWrite(uint32_t uiVertices) override {
        // Requests within the present capacity go to the real buffer, so refills of equal or
        // smaller size work and growth alone is refused.
        return uiVertices > m_uiCapacity ? nullptr : MVRGLES2VertexBuffer::BeginWrite(uiVertices);
    }
};

// Moves a mesh's vertices into a refusing buffer of the same layout.
void InstallRefusingBuffer(MVRMesh& mesh) {
    // The function returns void because the ASSERT below needs that; a failure there leaves this
    // helper but does not by itself stop the calling test.
    auto* pOld = static_cast<MVRGLES2VertexBuffer*>(mesh.GetVertexBuffer());
    auto* pNew = new RefusingBuffer(mesh.m_pVertexDeclaration->m_pPlatformDeclaration, static_cast<int>(pOld->m_uiStride));
    // The qualified call goes past the override, whose capacity check would otherwise apply to
    // this first write as well.
    void* pCopy = pNew->MVRGLES2VertexBuffer::BeginWrite(pOld->m_uiVertexCount);
    ASSERT_NE(pCopy, nullptr);
    std::memcpy(pCopy, pOld->m_pShadowData, static_cast<size_t>(pOld->m_uiVertexCount) * pOld->m_uiStride);
    // Commit comes after the copy, once the bytes it is to take over are in place.
    pNew->Commit(pOld->m_uiVertexCount);
    // With instanced strips the mesh's m_pSegments pointed into the old buffer's copy. It must not
    // be read until the next SetData has set it again, which the caller does straight away.
    delete pOld;
    mesh.m_pVertexBuffer = pNew;
}

TEST_P(LinesMesh, RefusedWriteKeepsTheRecordsItHad) {
    const float y = PixelCentreY(48);
    // The first four x values form the line from -1.5 to 1.5 used by the small fills; all ten
    // together ask for nine segments, more than the buffer has room for.
    const double x[10] = {-1.5, -0.5, 0.5, 1.5, -1.5, -1, -0.5, 0, 0.5, 1}, ys[10] = {y, y, y, y, y, y, y, y, y, y},
                 z[10] = {};
    PLXLinesMesh mesh(3.0f, true, false);
    // The mesh has to be filled before the buffer is exchanged, as there is no vertex buffer to
    // take over earlier.
    mesh.SetData(2, x, ys, z, kRed, 4, false);
    InstallRefusingBuffer(*mesh.m_pMesh);
    // The same count needs no more room: the refill goes through.
    mesh.SetData(3, x, ys, z, kGreen, 4, false);
    MVRMesh* pMesh = mesh.m_pMesh.get();
    const sIMLineVertex* pSegments = mesh.m_pSegments;
    // Taken after the green refill, so this is the state that the refused write has to leave
    // alone.
    const HeldBytes before = Held(*pMesh);
    ASSERT_EQ(mesh.m_iSegmentCount, 3);

    LogCapture capture;
    // Each argument that could leave a trace differs from the last good call: id 4, blue, ten
    // points and the transparent flag.
    mesh.SetData(4, x, ys, z, kBlue, 10, true);
    EXPECT_EQ(capture.Count("PLXLinesMesh: no memory for 9 segments, the mesh keeps what it held"), 1u);
    capture.Stop();
    EXPECT_EQ(mesh.m_pMesh.get(), pMesh);
    EXPECT_EQ(mesh.m_pSegments, pSegments);
    EXPECT_EQ(mesh.m_iSegmentCount, 3);
    EXPECT_EQ(mesh.m_pSegments[2].m_uiColor, 0xFF00FF00u);
    EXPECT_EQ(mesh.m_pSegments[2].m_uiSelectionColorA, 3u);
    // The refused call passed true, so the mark must be set only once the write has succeeded.
    EXPECT_FALSE(mesh.m_bTransparent);
    const HeldBytes after = Held(*pMesh);
    EXPECT_EQ(after.cpu, before.cpu);
    EXPECT_EQ(after.gl, before.gl);
    EXPECT_EQ(after.indices, before.indices);
    mesh.Draw();
    // The probe lies on the third segment, from 0.5 to 1.5, so the old mesh is still drawn to its
    // end.
    EXPECT_EQ(WorldPixel(1.2f, y), (Rgba{0, 255, 0, 255}));

    // Fewer points fit in the room there is.
    mesh.SetData(5, x, ys, z, kBlue, 3, false);
    EXPECT_EQ(Segments(mesh), 2u);
    EXPECT_EQ(mesh.m_pSegments[1].m_uiSelectionColorA, 5u);
}

TEST_P(LinesMesh, ErrorsHaveTheirTextsAndChangeNothing) {
    // Turns an exception into its text, so each case is a single comparison. Only
    // std::invalid_argument is caught; another type escapes and fails the test.
    auto message = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const std::invalid_argument& e) {
            return e.what();
        }
        return "(no error)";
    };
    const std::string frozen = "This instance is frozen and no further modifications may be made";
    const std::string nan = "Never send NaNs to the GPU";
    const float fNaN = std::numeric_limits<float>::quiet_NaN();

    PLXLinesMesh open(2.0f, true, false);
    EXPECT_EQ(message([&] { open.Draw(); }),
              "Must call PLXLinesMesh::Freeze() to complete the vertices before calling Draw()");
    EXPECT_EQ(message([&] { open.Draw(D::GetLinesShader()); }),
              "Must call PLXLinesMesh::Freeze() to complete the vertices before calling Draw()");
    EXPECT_EQ(message([&] { open.SetVertex4(0, 0, fNaN, 1); }), nan);
    EXPECT_EQ(message([&] { open.SetVertex3(fNaN, 0, 0); }), nan);
    EXPECT_EQ(message([&] { open.SetVertex4(0, 0, 0, fNaN); }), "(no error)");   // w is not looked at
    // Together with the accepted call before it, this makes two vertices, enough for one segment
    // when the mesh is frozen.
    EXPECT_EQ(message([&] { open.SetVertex3(1, 0, 0); }), "(no error)");
    open.Freeze();
    ASSERT_TRUE(open.IsFrozen());
    MVRMesh* pFrozen = open.m_pMesh.get();
    open.Freeze();
    EXPECT_EQ(open.m_pMesh.get(), pFrozen);   // a second Freeze keeps the first mesh
    // The builder belongs to PLXImmediateDraw and is shared, so a rejected call on one mesh must
    // not change the colour found there.
    const uint32_t uiBuilderColor = D::g_pLinesMesh->m_uiCurrentColor;
    EXPECT_EQ(message([&] { open.SetVertexColor(kRed); }), frozen);
    EXPECT_EQ(message([&] { open.SetVertex4(fNaN, 0, 0, 0); }), frozen);   // frozen first, then NaN
    EXPECT_EQ(message([&] { open.SetVertex3(0, 0, 0); }), frozen);
    EXPECT_EQ(message([&] { open.SetSelectionId(5); }), frozen);
    // SetVertexColor marks a mesh transparent, so the frozen check has to come before that mark.
    EXPECT_FALSE(open.m_bTransparent);
    EXPECT_EQ(D::g_pLinesMesh->m_uiCurrentColor, uiBuilderColor);

    PLXLinesMesh data(2.0f, true, false);
    const double x[2] = {0, 1}, y[2] = {}, z[2] = {};
    data.SetData(0, x, y, z, kRed, 2, false);
    MVRMesh* pMesh = data.m_pMesh.get();
    // 1 is the nearest count below the limit; 0 and a negative count must give the same text. The
    // transparent argument is true so that a mark set before the check would show afterwards.
    for (int iCount : {1, 0, -3}) {
        EXPECT_EQ(message([&] { data.SetData(0, x, y, z, kRed, iCount, true); }),
                  "PLXLinesMesh expects a point count greater than or equal to 2");
    }
    // A record count of 0 is within the stated limit, so -1 is the first value to be refused.
    EXPECT_EQ(message([&] { data.SetVertices(data.m_pSegments, -1, true); }),
              "PLXLinesMesh expects a record count greater than or equal to 0");
    EXPECT_EQ(data.m_pMesh.get(), pMesh);
    EXPECT_EQ(data.m_iSegmentCount, 1);
    EXPECT_FALSE(data.m_bTransparent);
}

// Everything below reads pixels: 32 pixels per world unit, row 48 at y = 0.0156.
TEST_P(LinesMesh, ThickLineCoversItsThicknessInItsColour) {
    const double y = PixelCentreY(48);
    const double x[2] = {-1.5, 1.5}, ys[2] = {y, y}, z[2] = {0, 0};
    PLXLinesMesh mesh(9.0f, true, false);
    mesh.SetData(0, x, ys, z, kRed, 2, false);
    mesh.Draw();
    // A thickness of 9 covers nine rows, and one more or fewer is accepted for differences in
    // rasterising at the edges.
    const int iRows = ColumnRun(64, kRedPixel);
    EXPECT_GE(iRows, 8);
    EXPECT_LE(iRows, 10);
    EXPECT_EQ(PixelAt(64, 48), kRedPixel);
    // Twelve rows from the centre, well beyond the half width of 4.5.
    EXPECT_EQ(PixelAt(64, 60), kBackground);
}

TEST_P(LinesMesh, AntiAliasedLineIsFullAtItsCentreAndBlendedAtItsEdges) {
    const double y = PixelCentreY(48);
    const double x[2] = {-1.5, 1.5}, ys[2] = {y, y}, z[2] = {0, 0};
    PLXLinesMesh mesh(5.0f, true, true);
    mesh.SetData(0, x, ys, z, kRed, 2, false);
    mesh.Draw();
    // The line is centred on row 48, so rows 45 and 51 lie 3 pixels out, inside the half width of
    // 3.5, while row 53 is 5 out and stays clear.
    EXPECT_EQ(PixelAt(64, 48), kRedPixel);
    // Width 7: the outer pixel on each side is mixed with the background.
    for (const Rgba& edge : {PixelAt(64, 51), PixelAt(64, 45)}) {
        EXPECT_LT(edge.r, 255);
        EXPECT_GT(edge.r, 0);
        EXPECT_GT(edge.b, 0);
    }
    EXPECT_EQ(PixelAt(64, 53), kBackground);
}

TEST_P(LinesMesh, StripsJoinListsLeaveGaps) {
    const double y = PixelCentreY(48);
    const double ys[5] = {y, y, y, y, y}, z[5] = {};
    const double strip[3] = {-1.5, 0.0, 1.5};
    PLXLinesMesh joined(3.0f, true, false);
    joined.SetData(0, strip, ys, z, kRed, 3, false);
    joined.Draw();
    // A segment is 1.5 units or 48 pixels long. The 49 columns checked cannot all fit in one, so
    // the joint between the two is among them and must show no hole.
    for (int px = 40; px <= 88; ++px) EXPECT_EQ(PixelAt(px, 48), kRedPixel) << px;

    ClearTo(0.0f, 0.0f, 0.25f);
    // The probes below sit midway between neighbouring points. The fifth point has no partner, so
    // nothing is drawn from 0.6 to 1.4.
    const double list[5] = {-1.8, -1.0, -0.2, 0.6, 1.4};
    PLXLinesMesh pairs(3.0f, false, false);
    pairs.SetData(0, list, ys, z, kRed, 5, false);
    pairs.Draw();
    EXPECT_EQ(WorldPixel(-1.4f, static_cast<float>(y)), kRedPixel);   // p0-p1
    EXPECT_EQ(WorldPixel(-0.6f, static_cast<float>(y)), kBackground); // p1-p2
    EXPECT_EQ(WorldPixel(0.2f, static_cast<float>(y)), kRedPixel);    // p2-p3
    EXPECT_EQ(WorldPixel(1.0f, static_cast<float>(y)), kBackground);  // p3-p4
}

TEST_P(LinesMesh, VertexByVertexMeshDrawsAfterFreeze) {
    const float y = PixelCentreY(48);
    PLXLinesMesh mesh(3.0f, false, false);
    // Colour and id are set before the vertices that are to carry them.
    mesh.SetVertexColor(kHalfGreen);
    // The 64-bit id is split: its high half, 5, goes to selection colour A and its low half, 7, to
    // B. SetData instead puts the segment number in B.
    mesh.SetSelectionId(0x0000000500000007LL);
    mesh.SetVertex3(-1.5f, y, 0);
    mesh.SetVertex3(1.5f, y, 0);
    mesh.Freeze();
    ASSERT_EQ(Segments(mesh), 1u);
    // Record 0 serves both forms: it is the segment itself with instancing and its first corner
    // without.
    const sIMLineVertex v = MeshVertexOf<sIMLineVertex>(*mesh.m_pMesh, 0);
    EXPECT_EQ(v.m_uiSelectionColorA, 5u);
    EXPECT_EQ(v.m_uiSelectionColorB, 7u);
    // SetVertexColor marked the mesh transparent: it blends.
    EXPECT_TRUE(mesh.m_bTransparent);
    mesh.Draw();
    EXPECT_TRUE(HalfBlended(PixelAt(64, 48), true)) << ::testing::PrintToString(PixelAt(64, 48));
    // Even an opaque colour marks it.
    PLXLinesMesh opaque(3.0f, false, false);
    opaque.SetVertexColor(kGreen);
    EXPECT_TRUE(opaque.m_bTransparent);
}

TEST_P(LinesMesh, TransparencyIsStickyAndStacksKeepTheirDepths) {
    const double y = PixelCentreY(48);
    const double x[2] = {-1.5, 1.5}, ys[2] = {y, y}, z[2] = {0, 0};
    PLXLinesMesh mesh(3.0f, true, false);
    // The colour has half alpha but the transparent argument is false: SetData does not derive the
    // mark from the colours.
    mesh.SetData(0, x, ys, z, kHalfRed, 2, false);
    // Depths are compared with these values and not with 0, as states may already be on the stacks
    // while the scene is open.
    const size_t uiBlend = D::m_pBlendStates.size(), uiRaster = D::m_pRasterizerStates.size();

    mesh.Draw();
    EXPECT_EQ(PixelAt(64, 48), (Rgba{255, 0, 0, 128}));   // opaque: written as it is
    mesh.SetOpacity(0.5f);
    // Going back to full opacity does not remove the mark, so the next draw blends by the colour's
    // own alpha of 128.
    mesh.SetOpacity(1.0f);
    ClearTo(0.0f, 0.0f, 0.25f);
    mesh.Draw();
    EXPECT_TRUE(HalfBlended(PixelAt(64, 48), false)) << ::testing::PrintToString(PixelAt(64, 48));
    EXPECT_EQ(D::m_pBlendStates.size(), uiBlend);
    EXPECT_EQ(D::m_pRasterizerStates.size(), uiRaster);
    // The overload that takes a shader has to leave both stacks balanced as well.
    mesh.Draw(D::GetLinesShader());
    EXPECT_EQ(D::m_pBlendStates.size(), uiBlend);
    EXPECT_EQ(D::m_pRasterizerStates.size(), uiRaster);

    // The transparent argument of SetData marks for good as well.
    PLXLinesMesh marked(3.0f, true, false);
    marked.SetData(0, x, ys, z, kRed, 2, true);
    // The later call passes false, which must not clear the mark set by the earlier one.
    marked.SetData(0, x, ys, z, kRed, 2, false);
    EXPECT_TRUE(marked.m_bTransparent);
}

// 20,000 segments pass what one draw of 16-bit indices addresses: the last
// one still lands where it was put, from arrays and vertex by vertex.
TEST_P(LinesMesh, LongMeshesDrawTheirLastSegment) {
    // Without instancing, 20,000 segments need 80,000 corners, while a 16-bit index reaches 65,536
    // of them, or 16,384 segments.
    const int kPoints = 20001;
    std::vector<double> x(kPoints), y(kPoints), z(kPoints, 0.0);
    for (int i = 0; i < kPoints - 1; ++i) {
        // The bulk of the points go back and forth between -1.8 and -1.7 in one corner, away from
        // where the last segment is looked for.
        x[i] = -1.8 + (i % 2) * 0.1;
        y[i] = -1.2;
    }
    // The last two points replace the pattern with a segment from 1.0 to 1.5 at y = 1.0. The
    // segment before it runs up from the corner and ends where this one starts.
    x[kPoints - 2] = 1.0;
    y[kPoints - 2] = 1.0;
    x[kPoints - 1] = 1.5;
    y[kPoints - 1] = 1.0;
    PLXLinesMesh mesh(3.0f, true, false);
    mesh.SetData(0, x.data(), y.data(), z.data(), kRed, kPoints, false);
    ASSERT_EQ(Segments(mesh), 20000u);
    mesh.Draw();
    // The middle of the last segment; the next probe shows that the early segments are drawn too.
    EXPECT_EQ(WorldPixel(1.25f, 1.0f), kRedPixel);
    EXPECT_EQ(WorldPixel(-1.75f, -1.2f), kRedPixel);

    ClearTo(0.0f, 0.0f, 0.25f);
    PLXLinesMesh built(3.0f, true, false);
    // This marks the mesh transparent, but green has full alpha, so the blended pixel is still
    // pure green.
    built.SetVertexColor(kGreen);
    for (int i = 0; i < kPoints; ++i) built.SetVertex3(static_cast<float>(x[i]), static_cast<float>(y[i]), 0.0f);
    built.Freeze();
    built.Draw();
    EXPECT_EQ(WorldPixel(1.25f, 1.0f), (Rgba{0, 255, 0, 255}));
}

// Instantiates the whole suite once per capability set, with CapsParamName supplying the name of
// each variant. A check that suits one form has to ask Instancing().
INSTANTIATE_TEST_SUITE_P(Devices, LinesMesh, ::testing::Values(Caps::ES3, Caps::ES2), CapsParamName);

}  // namespace
