/*
 * Exercises MVRCPUMesh from raw vertex storage up to the geometry computed on it. The storage
 * tests append vertices whose floats encode their own number, so a vertex that is lost, moved or
 * overwritten during a reallocation shows up as a wrong value. The geometry tests put positions,
 * rectangles or grids into a mesh, run the face, normal or tangent calculation, and read the
 * result back from the vertex block by float offset. Meshes built from a declaration only point to
 * it, so each test creates the declaration before the mesh and lets it die afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/CPUMeshTestUtils.h"
#include "graphics/MVRCPUMesh.h"

using namespace mvrtest;

namespace {

// Vertex v of a 24-byte layout: six floats 100·v + n.
std::vector<float> NumberedVertex(unsigned v) {
    std::vector<float> f(6);
    // Vertex 3 holds 300 to 305. These small whole numbers are exact in a float, so they can be
    // compared without a tolerance.
    for (unsigned n = 0; n < 6; ++n) f[n] = static_cast<float>(100 * v + n);
    return f;
}

// The position in the mesh and the number expected there are separate arguments, because appended
// data may carry other numbers than its index: (m, 3, 4, 10) wants 1000 to 1005 in mesh vertex 3
// and 1300 to 1305 in vertex 6. A failed ASSERT leaves only this helper, and the calling test goes
// on.
void ExpectNumbered(const MVRCPUMesh& m, unsigned first, unsigned count, unsigned firstNumber) {
    for (unsigned v = 0; v < count; ++v)
        for (unsigned n = 0; n < 6; ++n)
            ASSERT_EQ(FloatAt(m, first + v, n), static_cast<float>(100 * (firstNumber + v) + n)) << "vertex " << first + v;
}

// GoogleTest builds a new fixture for each test, so no mesh or declaration state passes between
// them. The declaration is a member and therefore outlives the meshes that are local to the test
// bodies and point to it.
class CPUMeshStorage : public ::testing::Test {
protected:
    MVRVertexDeclaration decl = MakeDeclaration({true});   // position, normal: 24 bytes
};

TEST_F(CPUMeshStorage, ConstructorsTakeTheStride) {
    MVRCPUMesh borrowed(decl);
    EXPECT_EQ(borrowed.m_uiStride, 24u);
    EXPECT_FALSE(borrowed.m_bOwnsDeclaration);
    EXPECT_EQ(borrowed.m_pVertexDeclaration, &decl);
    // Construction allocates no vertex room; the first append or fill does.
    EXPECT_EQ(borrowed.m_uiVertexCount, 0u);
    EXPECT_EQ(borrowed.m_uiCapacity, 0u);

    // Position (16) + normal (12) + texture coordinate (8) + colour (16).
    MVRCPUMesh owning(MVR_VERTEX_FORMAT_NORMAL | MVR_VERTEX_FORMAT_TEXCOORD0 | MVR_VERTEX_FORMAT_COLOR);
    // A mesh built from format flags has no caller's declaration to point to, so it makes and owns
    // one. Its position takes four floats, unlike the three that MakeDeclaration gives.
    EXPECT_TRUE(owning.m_bOwnsDeclaration);
    EXPECT_EQ(owning.m_uiStride, 52u);
}

TEST_F(CPUMeshStorage, AppendingGrowsFrom16ByDoubling) {
    MVRCPUMesh m(&decl);
    // The block grows only when an append finds it full: vertex 16 still fits in 16, the 17th
    // doubles it to 32, and the 33rd doubles it to 64.
    const unsigned wantCapacity[] = {16, 16, 32, 32, 64};
    const unsigned counts[] = {1, 16, 17, 32, 33};
    // Carried across the steps, so one mesh grows through all the sizes and the final check covers
    // vertices that have survived two doublings.
    unsigned added = 0;
    for (int step = 0; step < 5; ++step) {
        for (; added < counts[step]; ++added) m.AddVertex(NumberedVertex(added).data());
        EXPECT_EQ(m.m_uiVertexCount, counts[step]);
        EXPECT_EQ(m.m_uiCapacity, wantCapacity[step]) << counts[step] << " vertices";
    }
    ExpectNumbered(m, 0, 33, 0);
}

// Reserve takes a number of additional vertices, not a total, and adds it to the capacity rather
// than to the count in use.
TEST_F(CPUMeshStorage, ReserveAlwaysReallocatesExactly) {
    MVRCPUMesh m(&decl);
    for (unsigned v = 0; v < 3; ++v) m.AddVertex(NumberedVertex(v).data());
    // Kept for comparing addresses only; the block behind it must not be read once Reserve has
    // replaced it.
    const uint8_t* before = m.m_pVertexData;
    m.Reserve(0);
    EXPECT_EQ(m.m_uiCapacity, 16u);
    EXPECT_NE(m.m_pVertexData, before);   // a new block even for 0
    m.Reserve(5);
    // 16 + 5 = 21, although only 3 vertices are in use.
    EXPECT_EQ(m.m_uiCapacity, 21u);
    ExpectNumbered(m, 0, 3, 0);
    // Appending up to the capacity stays in the block.
    const uint8_t* block = m.m_pVertexData;
    for (unsigned v = 3; v < 21; ++v) m.AddVertex(NumberedVertex(v).data());
    EXPECT_EQ(m.m_pVertexData, block);
    m.AddVertex(NumberedVertex(21).data());
    // Doubling starts from whatever the capacity is, so the 22nd vertex takes 21 to 42 and not to
    // a power of two.
    EXPECT_EQ(m.m_uiCapacity, 42u);
    ExpectNumbered(m, 0, 22, 0);
}

// Unlike appending, which would go from 16 through 32 to 64, this goes straight to 40. Only the
// two vertices written earlier are checked after growing, so nothing here promises contents for
// vertices 2 to 39.
TEST_F(CPUMeshStorage, SetVertexCountGrowsToExactlyTheCount) {
    MVRCPUMesh m(&decl);
    for (unsigned v = 0; v < 2; ++v) m.AddVertex(NumberedVertex(v).data());
    m.SetVertexCount(40);
    EXPECT_EQ(m.m_uiCapacity, 40u);
    EXPECT_EQ(m.m_uiVertexCount, 40u);
    ExpectNumbered(m, 0, 2, 0);
    m.SetVertexCount(5);   // shrinking keeps the block
    EXPECT_EQ(m.m_uiCapacity, 40u);
    EXPECT_EQ(m.m_uiVertexCount, 5u);
}

TEST_F(CPUMeshStorage, ClearKeepsTheAllocation) {
    MVRCPUMesh m(&decl);
    for (unsigned v = 0; v < 20; ++v) m.AddVertex(NumberedVertex(v).data());
    const uint8_t* block = m.m_pVertexData;
    // Only the count returns to zero. The 20 vertices had grown the block to 32, and the next
    // append reuses it from its start, so pointers into the block stay valid but their contents
    // are overwritten.
    m.Clear();
    EXPECT_EQ(m.m_uiVertexCount, 0u);
    EXPECT_EQ(m.m_uiCapacity, 32u);
    m.AddVertex(NumberedVertex(7).data());
    EXPECT_EQ(m.m_pVertexData, block);
    ExpectNumbered(m, 0, 1, 7);
}

// 100 bytes at a 24-byte stride are four whole vertices and 4 spare bytes:
// exactly 96 bytes are taken (under ASan a copy of all 100 bytes would write
// past the block), appended after the vertices in use.
TEST_F(CPUMeshStorage, FillRawTakesWholeVerticesOnly) {
    MVRCPUMesh m(&decl);
    for (unsigned v = 0; v < 3; ++v) m.AddVertex(NumberedVertex(v).data());

    std::unique_ptr<uint8_t[]> raw(new uint8_t[100]);
    for (unsigned v = 0; v < 4; ++v) std::memcpy(raw.get() + 24 * v, NumberedVertex(10 + v).data(), 24);
    // A marker that differs from the numbered floats, placed in the 4 bytes that do not make up a
    // vertex.
    std::memset(raw.get() + 96, 0xEE, 4);
    m.FillRaw(raw.get(), 100);

    EXPECT_EQ(m.m_uiVertexCount, 7u);
    // 13 of the 16 slots were still free, yet the capacity rises by the 4 vertices added: the fill
    // extends the capacity by its own size without using up spare room first.
    EXPECT_EQ(m.m_uiCapacity, 20u);   // 16 + 4, exactly
    ExpectNumbered(m, 0, 3, 0);
    ExpectNumbered(m, 3, 4, 10);
}

// With no block yet the capacity is 0 + 4 = 4. The minimum of 16 belongs to single appends and
// does not apply here.
TEST_F(CPUMeshStorage, FillRawIntoAnEmptyMeshAllocatesExactly) {
    MVRCPUMesh m(&decl);
    std::unique_ptr<uint8_t[]> raw(new uint8_t[100]);
    for (unsigned v = 0; v < 4; ++v) std::memcpy(raw.get() + 24 * v, NumberedVertex(v).data(), 24);
    m.FillRaw(raw.get(), 100);
    EXPECT_EQ(m.m_uiVertexCount, 4u);
    EXPECT_EQ(m.m_uiCapacity, 4u);
    ExpectNumbered(m, 0, 4, 0);
}

TEST_F(CPUMeshStorage, FillRawShorterThanOneVertexAddsNothing) {
    MVRCPUMesh m(&decl);
    // One byte short of the 24-byte stride, so the number of whole vertices rounds down to zero.
    uint8_t raw[23] = {};
    m.FillRaw(raw, sizeof(raw));   // an empty mesh: nothing to copy into
    m.FillRaw(raw, 0);
    EXPECT_EQ(m.m_uiVertexCount, 0u);
    EXPECT_EQ(m.m_uiCapacity, 0u);

    m.AddVertex(NumberedVertex(1).data());
    // The same short input with a block present: neither the count, the capacity nor the stored
    // vertex may change.
    m.FillRaw(raw, sizeof(raw));
    EXPECT_EQ(m.m_uiVertexCount, 1u);
    EXPECT_EQ(m.m_uiCapacity, 16u);
    ExpectNumbered(m, 0, 1, 1);
}

// ---------------------------------------------------------------------------
// Faces

struct FacesCase {
    const char* name;
    // Held as an int and cast to eMVRRenderMode at the call.
    int mode;
    unsigned vertices;
    // The order inside a face matters, since it fixes the winding and with it the side the normal
    // points to.
    std::vector<std::array<int, 3>> faces;
};

TEST(CPUMeshFaces, FacesAndVertexListsByMode) {
    // Incomplete primitives at the end give no face. In a strip every second triangle is reversed
    // to keep the winding, so vertices 1, 2, 3 become {3, 2, 1}. A quad 0 to 3 splits along its
    // 0–2 diagonal into {0, 1, 2} and {3, 0, 2}. Lines and points give no faces.
    const std::vector<FacesCase> cases = {
        {"list of 7 (vertex 6 unused)", 1, 7, {{0, 1, 2}, {3, 4, 5}}},
        {"list of 2", 1, 2, {}},
        {"fan of 5", 2, 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {"fan of 2", 2, 2, {}},
        {"strip of 5", 3, 5, {{0, 1, 2}, {3, 2, 1}, {2, 3, 4}}},
        {"strip of 2", 3, 2, {}},
        {"quad list of 9", 9, 9, {{0, 1, 2}, {3, 0, 2}, {4, 5, 6}, {7, 4, 6}}},
        {"line list", 5, 6, {}},
        {"point list", 6, 6, {}},
    };
    MVRVertexDeclaration decl = MakeDeclaration({});
    for (const FacesCase& c : cases) {
        SCOPED_TRACE(c.name);
        MVRCPUMesh m(&decl);
        // All vertices coincide, which shows that faces follow from the mode and the vertex count
        // alone; triangles without area are not dropped.
        const float v[3] = {0, 0, 0};
        for (unsigned i = 0; i < c.vertices; ++i) m.AddVertex(v);
        std::vector<sTriangle> faces;
        std::vector<std::vector<int>> vertexFaces;
        m.ComputeFacesInfo(static_cast<eMVRRenderMode>(c.mode), faces, vertexFaces);

        ASSERT_EQ(faces.size(), c.faces.size());
        for (size_t k = 0; k < faces.size(); ++k) {
            for (int n = 0; n < 3; ++n) EXPECT_EQ(faces[k].m_aiVertices[n], c.faces[k][n]) << "face " << k;
            // This step fills in only the indices and leaves the three vectors at zero.
            EXPECT_EQ(faces[k].m_vNormal, MVRVector3::Zero);
            EXPECT_EQ(faces[k].m_vTangent, MVRVector3::Zero);
            EXPECT_EQ(faces[k].m_vBinormal, MVRVector3::Zero);
        }
        // Each vertex lists the faces that use it, in face order.
        std::vector<std::vector<int>> want(c.vertices);
        // Inverts the expected faces: in the quad case vertices 0 and 2 each get {0, 1}, while
        // vertex 8 keeps an empty list. The comparison thus also requires one entry per vertex,
        // used or not.
        for (size_t k = 0; k < c.faces.size(); ++k)
            for (int n = 0; n < 3; ++n) want[c.faces[k][n]].push_back(static_cast<int>(k));
        EXPECT_EQ(vertexFaces, want);
    }
}

TEST(CPUMeshFaces, NewFacesFollowThoseAlreadyThere) {
    MVRVertexDeclaration decl = MakeDeclaration({});
    MVRCPUMesh m(&decl);
    const float v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) m.AddVertex(v);
    // Two faces are already present, so the new one gets index 2, and the vertex lists must refer
    // to it by that index in the whole vector and not by 0.
    std::vector<sTriangle> faces(2);
    std::vector<std::vector<int>> vertexFaces;
    m.ComputeFacesInfo(MVR_RENDER_MODE_TRIANGLE_LIST, faces, vertexFaces);
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[2].m_aiVertices[2], 2);
    EXPECT_EQ(vertexFaces, (std::vector<std::vector<int>>{{2}, {2}, {2}}));
}

// ---------------------------------------------------------------------------
// Normals and texture space

MVRCPUMesh* MeshOfPositions(MVRVertexDeclaration& decl, const std::vector<MVRVector3>& positions) {
    // The caller owns the returned mesh and must keep decl alive for as long as it exists.
    MVRCPUMesh* m = new MVRCPUMesh(&decl);
    // One scratch vertex serves all positions. Whatever follows the first three floats stays zero,
    // so normals, texture coordinates and tangents start from a known value.
    std::vector<float> v(decl.m_uiVertexStride / 4, 0.0f);
    for (const MVRVector3& p : positions) {
        v[0] = p.x;
        v[1] = p.y;
        v[2] = p.z;
        m->AddVertex(v.data());
    }
    return m;
}

TEST(CPUMeshNormals, FlatNormalsPerTriangle) {
    MVRVertexDeclaration decl = MakeDeclaration({true});
    // Counter-clockwise seen from +z, then from +y, then from +x.
    std::unique_ptr<MVRCPUMesh> m(MeshOfPositions(decl, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0},     //
                                                         {0, 0, 0}, {0, 0, 5}, {1, 0, 0},     //
                                                         {0, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    // false reads the vertices as a triangle list, true as a quad list. The edges have different
    // lengths, so the results also show normalising: (2, 0, 0) × (0, 3, 0) = (0, 0, 6) becomes (0,
    // 0, 1).
    m->CalcNormals(false);
    const MVRVector3 want[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    for (unsigned v = 0; v < 9; ++v) EXPECT_VEC3_NEAR(V3(*m, v, 3), want[v / 3], 1e-6f) << "vertex " << v;
}

TEST(CPUMeshNormals, QuadFacesAndVerticesInNoFace) {
    MVRVertexDeclaration decl = MakeDeclaration({true});
    // One quad seen counter-clockwise from −z, and a fifth vertex in no face.
    std::unique_ptr<MVRCPUMesh> m(MeshOfPositions(decl, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {4, 4, 4}}));
    m->CalcNormals(true);
    for (unsigned v = 0; v < 4; ++v) EXPECT_VEC3_NEAR(V3(*m, v, 3), MVRVector3(0, 0, -1), 1e-6f);
    // Vertex 4 has no face to take a normal from. Its normal does not keep the zero it was created
    // with but comes out non-finite, so code using the normals cannot assume that every one is
    // usable.
    EXPECT_FALSE(std::isfinite(FloatAt(*m, 4, 3)));
}

TEST(CPUMeshNormals, WithoutANormalElementNothingChanges) {
    MVRVertexDeclaration decl = MakeDeclaration({false, true, true});
    std::unique_ptr<MVRCPUMesh> m(MeshOfPositions(decl, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    // A byte copy of all three vertices, so a write to any element would be noticed and not just
    // one to the normal.
    std::vector<uint8_t> before(m->m_pVertexData, m->m_pVertexData + 3 * m->m_uiStride);
    m->CalcNormals(false);
    EXPECT_EQ(0, std::memcmp(before.data(), m->m_pVertexData, before.size()));

    // Here the normal and texture coordinate exist but the tangent does not, which is enough for
    // CalcTextureSpace to leave the mesh alone.
    MVRVertexDeclaration noTangent = MakeDeclaration({true, true});
    std::unique_ptr<MVRCPUMesh> n(MeshOfPositions(noTangent, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    std::vector<uint8_t> before2(n->m_pVertexData, n->m_pVertexData + 3 * n->m_uiStride);
    n->CalcTextureSpace(false);
    EXPECT_EQ(0, std::memcmp(before2.data(), n->m_pVertexData, before2.size()));
}

// The tangent is the direction in which u grows: AddRect's u decreases
// towards local +x, so the tangent is local −x, turned with the rectangle.
TEST(CPUMeshTextureSpace, TangentFollowsTheTextureU) {
    struct Case {
        const char* name;
        float ax, ay, az;
        MVRVector3 tangent;
    } cases[] = {
        {"unrotated", 0, 0, 0, {-1, 0, 0}},
        {"turned about y by pi/2 (local x onto -z)", 0, 1.5707964f, 0, {0, 0, 1}},
        {"turned about z by pi/2 (local x onto +y)", 0, 0, 1.5707964f, {0, -1, 0}},
    };
    MVRVertexDeclaration decl = MakeDeclaration({true, true, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MVRCPUMesh m(&decl);
        MVRMatrix4 mat = MVRMatrix4::Identity;
        // The y turn takes local +x to −z, hence the local −x tangent to +z, which is the expected
        // (0, 0, 1).
        mat.Rotate(c.ax, c.ay, c.az);
        m.AddRect(mat, 2, 2, false, MVRVector4(0, 0, 1, 1), 0, nullptr);
        m.CalcTextureSpace(false);
        for (unsigned v = 0; v < 6; ++v) EXPECT_VEC3_NEAR(V3(m, v, FloatOf(m, MVR_DATA_USAGE_TANGENT)), c.tangent, 1e-5f);
    }
}

TEST(CPUMeshTextureSpace, VerticesWithoutFacesFallBackToAPerpendicularOfTheNormal) {
    MVRVertexDeclaration decl = MakeDeclaration({true, true, true});
    // One triangle, then two vertices in no face with given normals.
    std::unique_ptr<MVRCPUMesh> m(MeshOfPositions(decl, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}}));
    const unsigned n = FloatOf(*m, MVR_DATA_USAGE_NORMAL), uv = FloatOf(*m, MVR_DATA_USAGE_TEXCOORD);
    // u rises from 0 to 1 along the +x edge, which makes (1, 0, 0) the tangent of the triangle.
    // Its normals are still zero, so that result rests on positions and texture coordinates alone.
    SetFloats(*m, 0, uv, {0, 0});
    SetFloats(*m, 1, uv, {1, 0});
    SetFloats(*m, 2, uv, {0, 1});
    SetFloats(*m, 3, n, {0, 0, 1});   // |N.z| > 0.707: (0, −N.z, N.y) normalised
    SetFloats(*m, 4, n, {3, 4, 0});   // otherwise (−N.y, N.x, 0) normalised
    m->CalcTextureSpace(false);
    const unsigned t = FloatOf(*m, MVR_DATA_USAGE_TANGENT);
    for (unsigned v = 0; v < 3; ++v) EXPECT_VEC3_NEAR(V3(*m, v, t), MVRVector3(1, 0, 0), 1e-6f);
    EXPECT_VEC3_NEAR(V3(*m, 3, t), MVRVector3(0, -1, 0), 1e-6f);
    // The normal (3, 4, 0) was not of unit length: (−4, 3, 0) divided by its length 5 gives (−0.8,
    // 0.6, 0).
    EXPECT_VEC3_NEAR(V3(*m, 4, t), MVRVector3(-0.8f, 0.6f, 0), 1e-6f);
}

TEST(CPUMeshTextureSpace, ScaleTexCoordsScalesAndRecomputesTangents) {
    MVRVertexDeclaration decl = MakeDeclaration({true, true, true});
    MVRCPUMesh m(&decl);
    m.AddRect(MVRMatrix4::Identity, 2, 2, false, MVRVector4(0, 0, 1, 1), 0, nullptr);
    const unsigned uv = FloatOf(m, MVR_DATA_USAGE_TEXCOORD), t = FloatOf(m, MVR_DATA_USAGE_TANGENT);
    // A value no tangent calculation could yield, so finding (−1, 0, 0) later proves that
    // ScaleTexCoords recomputed the tangents.
    for (unsigned v = 0; v < 6; ++v) SetFloats(m, v, t, {9, 9, 9});
    m.ScaleTexCoords(2.0f, -3.0f);
    // The rectangle's coordinates multiplied by (2, −3), for example (1, 1) to (2, −3). A positive
    // factor on u keeps the direction in which u grows, so the tangent stays at −x even though v
    // is mirrored.
    const MVRVector2 want[6] = {{2, -3}, {0, -3}, {0, 0}, {2, 0}, {2, -3}, {0, 0}};
    for (unsigned v = 0; v < 6; ++v) {
        EXPECT_VEC2_NEAR(V2(m, v, uv), want[v], 1e-6f);
        EXPECT_VEC3_NEAR(V3(m, v, t), MVRVector3(-1, 0, 0), 1e-5f);
    }

    // Without texture coordinates nothing happens.
    MVRVertexDeclaration plain = MakeDeclaration({true});
    MVRCPUMesh p(&plain);
    p.AddRect(MVRMatrix4::Identity, 2, 2, false, MVRVector4(0, 0, 1, 1), 0, nullptr);
    std::vector<uint8_t> before(p.m_pVertexData, p.m_pVertexData + 6 * p.m_uiStride);
    p.ScaleTexCoords(2.0f, 2.0f);
    EXPECT_EQ(0, std::memcmp(before.data(), p.m_pVertexData, before.size()));
}

// ---------------------------------------------------------------------------
// Rectangles

TEST(CPUMeshAddRect, SixVerticesOfTwoCounterClockwiseTriangles) {
    MVRVertexDeclaration decl = MakeDeclaration({true, true, false, true});
    MVRCPUMesh m(&decl);
    // Turned about z by π/2 (local x onto +y, local y onto −x), moved by (5, 0, 0).
    MVRMatrix4 mat = MVRMatrix4::Identity;
    mat.Rotate(0, 0, 1.5707964f);
    // The translation sits in the fourth row of the matrix. It is set after Rotate, so the move
    // itself is not turned.
    mat.m[3][0] = 5;
    // The texture rectangle is start then size: u runs from 0.25 to 0.75 and v from 0.5 to 0.75.
    // The first corner is local (−1, −2), turned to (2, −1) and moved to (7, −1), with the largest
    // u and v.
    m.AddRect(mat, 2, 4, false, MVRVector4(0.25f, 0.5f, 0.5f, 0.25f), 0, nullptr);
    ASSERT_EQ(m.m_uiVertexCount, 6u);
    struct Want {
        MVRVector3 p;
        MVRVector2 uv;
    } want[6] = {
        {{7, -1, 0}, {0.75f, 0.75f}}, {{7, 1, 0}, {0.25f, 0.75f}}, {{3, 1, 0}, {0.25f, 0.5f}},
        {{3, -1, 0}, {0.75f, 0.5f}},  {{7, -1, 0}, {0.75f, 0.75f}}, {{3, 1, 0}, {0.25f, 0.5f}},
    };
    const unsigned uv = FloatOf(m, MVR_DATA_USAGE_TEXCOORD), col = FloatOf(m, MVR_DATA_USAGE_COLOR);
    for (unsigned v = 0; v < 6; ++v) {
        SCOPED_TRACE(v);
        EXPECT_VEC3_NEAR(V3(m, v, 0), want[v].p, 1e-5f);
        EXPECT_VEC2_NEAR(V2(m, v, uv), want[v].uv, 1e-6f);
        // The colour is white in its first three floats; its fourth is not written.
        EXPECT_EQ(FloatAt(m, v, col), 1.0f);
        EXPECT_EQ(FloatAt(m, v, col + 1), 1.0f);
        EXPECT_EQ(FloatAt(m, v, col + 2), 1.0f);
        EXPECT_EQ(FloatAt(m, v, col + 3), 0.0f);
    }
    // Both triangles run counter-clockwise seen from +z.
    for (unsigned t = 0; t < 2; ++t) {
        // The second triangle repeats corners 0 and 2 after corner 3, giving the order 0, 1, 2, 3,
        // 0, 2.
        const MVRVector3 a = V3(m, 3 * t, 0), b = V3(m, 3 * t + 1, 0), c = V3(m, 3 * t + 2, 0);
        EXPECT_GT(CrossOf(Sub(b, a), Sub(c, a)).z, 0.0f) << "triangle " << t;
    }
}

TEST(CPUMeshAddRect, QuadAndUnitTextureRectangle) {
    MVRVertexDeclaration decl = MakeDeclaration({true, true});
    MVRCPUMesh six(&decl), four(&decl);
    six.AddRect(MVRMatrix4::Identity, 1, 1, false, MVRVector4(0, 0, 1, 1), 0, nullptr);
    four.AddRect(MVRMatrix4::Identity, 1, 1, true, MVRVector4(0, 0, 1, 1), 0, nullptr);
    // The first four entries also describe the quad version, because the six-vertex form begins
    // with the same four corners.
    const MVRVector2 want[6] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 0}};
    ASSERT_EQ(six.m_uiVertexCount, 6u);
    ASSERT_EQ(four.m_uiVertexCount, 4u);
    // Float 6 is the texture coordinate, after three floats of position and three of normal. A
    // tolerance of 0 asks for exact values.
    for (unsigned v = 0; v < 6; ++v) EXPECT_VEC2_NEAR(V2(six, v, 6), want[v], 0);
    for (unsigned v = 0; v < 4; ++v) {
        EXPECT_VEC2_NEAR(V2(four, v, 6), want[v], 0);
        EXPECT_VEC3_NEAR(V3(four, v, 0), V3(six, v, 0), 0);
    }
    // Read as a quad list, the four vertices give the same two triangles.
    four.CalcNormals(true);
    for (unsigned v = 0; v < 4; ++v) EXPECT_VEC3_NEAR(V3(four, v, 3), MVRVector3(0, 0, 1), 1e-6f);
}

// Elements a builder does not write come out zero, whatever the stride.
TEST(CPUMeshAddRect, UnwrittenElementsAreZero) {
    MVRCPUMesh m(MVR_VERTEX_FORMAT_NORMAL | MVR_VERTEX_FORMAT_TEXCOORD0);   // position of 4 floats
    m.AddRect(MVRMatrix4::Identity, 2, 2, true, MVRVector4(0, 0, 1, 1), 0, nullptr);
    for (unsigned v = 0; v < 4; ++v) {
        EXPECT_EQ(FloatAt(m, v, 3), 0.0f);   // fourth position component
        // Floats 4 to 6 are the normal, shifted by one because of the four-float position. AddRect
        // alone leaves it at zero; CalcNormals has to be run to fill it.
        EXPECT_EQ(V3(m, v, 4), MVRVector3::Zero);
    }
}

// ---------------------------------------------------------------------------
// Grids

TEST(CPUMeshGrid, VertexOrderColumnsOutermost) {
    struct Case {
        float w, d;
        int cx, cz;
        // Expected x and z of each vertex. The grid is centred on the origin, so width 4 in 2
        // cells puts x at −2, 0 and 2. Each cell gives six vertices, and a cell count of zero in
        // either direction gives none.
        std::vector<std::array<float, 2>> xz;
    } cases[] = {
        {2, 2, 1, 1, {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}}},
        {4, 2, 2, 1, {{-2, -1}, {-2, 1}, {0, 1}, {-2, -1}, {0, 1}, {0, -1},     //
                      {0, -1}, {0, 1}, {2, 1}, {0, -1}, {2, 1}, {2, -1}}},
        {1, 4, 1, 2, {{-0.5f, -2}, {-0.5f, 0}, {0.5f, 0}, {-0.5f, -2}, {0.5f, 0}, {0.5f, -2},     //
                      {-0.5f, 0}, {-0.5f, 2}, {0.5f, 2}, {-0.5f, 0}, {0.5f, 2}, {0.5f, 0}}},
        {2, 2, 0, 3, {}},
        {2, 2, 3, 0, {}},
    };
    MVRVertexDeclaration decl = MakeDeclaration({true});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cz);
        MVRCPUMesh m(&decl);
        m.CreateGrid(c.w, c.d, c.cx, c.cz);
        ASSERT_EQ(m.m_uiVertexCount, c.xz.size());
        for (unsigned v = 0; v < c.xz.size(); ++v) {
            EXPECT_VEC3_NEAR(V3(m, v, 0), MVRVector3(c.xz[v][0], 0, c.xz[v][1]), 1e-6f) << v;
            // Compared exactly, since the grid writes the upward normal itself and needs no
            // CalcNormals. The winding agrees with it: (0, 0, 2) × (2, 0, 2) = (0, 4, 0) for the
            // first cell.
            EXPECT_EQ(V3(m, v, 3), MVRVector3(0, 1, 0)) << v;
        }
    }
}

// A stride wider than the six floats the grid writes: the rest of every
// vertex is zero (the scratch vertex covers the stride).
TEST(CPUMeshGrid, WideStrideGetsZeroesBeyondTheSixFloats) {
    // 3 position + 3 normal + 2 texture coordinate + 3 tangent + 4 colour floats make 15, so
    // floats 6 to 14 lie beyond what the grid writes.
    MVRVertexDeclaration decl = MakeDeclaration({true, true, true, true});   // 15 floats
    ASSERT_EQ(decl.m_uiVertexStride, 60u);
    MVRCPUMesh m(&decl);
    m.CreateGrid(2, 2, 2, 2);
    ASSERT_EQ(m.m_uiVertexCount, 24u);
    for (unsigned v = 0; v < 24; ++v)
        for (unsigned n = 6; n < 15; ++n) ASSERT_EQ(FloatAt(m, v, n), 0.0f) << "vertex " << v << " float " << n;
}

}  // namespace
