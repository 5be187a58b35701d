/*
 * Builds small indexed meshes on the CPU and compares their index lists, vertex floats and
 * callbacks with values worked out by hand. The tests go from raw index storage through face lists
 * and normals to the generators for rectangles, grids and boxes, and end with tangents. Vertex
 * data is read back by float offset, so the numbers passed to V3, V2 and FloatAt depend on the
 * format or declaration each mesh was made with. QuadRecorder is passed to the rectangle and grid
 * generators and notes which vertex each quad starts at. Counts are asserted before loops that
 * index by them, so a wrong count ends the test instead of reading past an array.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "graphics/CPUMeshTestUtils.h"
#include "graphics/MVRCPUIndexedMesh.h"

using namespace mvrtest;

namespace {

// Reads through GetIndex instead of the raw block, so 16-bit and 32-bit meshes can be compared
// with the same int lists.
std::vector<int> Indices(const MVRCPUIndexedMesh& m) {
    std::vector<int> r;
    for (unsigned i = 0; i < m.m_uiIndexCount; ++i) r.push_back(m.GetIndex(i));
    return r;
}

// Records every ProcessQuad: where the quad's first vertex is in the mesh,
// the position found there, and the texture-rectangle centre it was given.
class QuadRecorder : public MVRCPUIndexedMeshAddQuadCallbackInterface {
public:
    // Holds a reference, so the mesh must outlive the recorder. The vertex base pointer is read
    // anew at each callback because the block may move as the mesh grows.
    explicit QuadRecorder(const MVRCPUMesh& mesh) : m_Mesh(mesh) {}
    void ProcessQuad(void* pVertices, void* pUserData) override {
        const uint8_t* p = static_cast<const uint8_t*>(pVertices);
        const ptrdiff_t bytes = p - m_Mesh.m_pVertexData;
        // A remainder would mean that the callback was given an address inside a vertex and not
        // its start.
        EXPECT_EQ(bytes % m_Mesh.m_uiStride, 0);
        Quad q;
        q.vertex = static_cast<unsigned>(bytes / m_Mesh.m_uiStride);
        // Copies three floats of position and two of user data during the call. Later growth may
        // move the vertices, and the copy also shows that the quad was already written when the
        // callback ran.
        std::memcpy(q.position.v, p, 12);
        std::memcpy(q.centre.v, pUserData, 8);
        quads.push_back(q);
    }
    struct Quad {
        unsigned vertex;
        MVRVector3 position;
        MVRVector2 centre;
    };
    std::vector<Quad> quads;

private:
    const MVRCPUMesh& m_Mesh;
};

// ---------------------------------------------------------------------------
// Index storage

TEST(CPUIndexedMeshIndices, WidthKeepsTheLowBitsOrTheWholeIndex) {
    MVRCPUIndexedMesh m16(0u, MVR_DATA_TYPE_UINT16), m32(0u, MVR_DATA_TYPE_UINT32);
    // The values lie on both sides of the 16-bit limit: 65535 still fits, 65536 wraps to 0 and
    // 70000 becomes 70000 - 65536 = 4464.
    for (unsigned i : {0u, 65535u, 65536u, 70000u}) {
        m16.AddIndex(i);
        m32.AddIndex(i);
    }
    EXPECT_EQ(Indices(m16), (std::vector<int>{0, 65535, 0, 4464}));
    EXPECT_EQ(Indices(m32), (std::vector<int>{0, 65535, 65536, 70000}));
    // The stored array has the mesh's width: what the GPU mesh uploads.
    EXPECT_EQ(static_cast<const uint16_t*>(m16.m_pIndexData)[3], 4464);
    EXPECT_EQ(static_cast<const uint32_t*>(m32.m_pIndexData)[3], 70000u);
    // Any type but 16-bit stores 32-bit indices.
    MVRCPUIndexedMesh other(0u, MVR_DATA_TYPE_FLOAT);
    other.AddIndex(70000);
    EXPECT_EQ(other.GetIndex(0), 70000);
}

TEST(CPUIndexedMeshIndices, GrowthReserveAndCount) {
    for (eMVRDataType type : {MVR_DATA_TYPE_UINT16, MVR_DATA_TYPE_UINT32}) {
        SCOPED_TRACE(type);
        MVRCPUIndexedMesh m(0u, type);
        // Ten indices fill the first block exactly, so the next one has to force growth, from 10
        // to 20.
        for (unsigned i = 0; i < 10; ++i) m.AddIndex(i);
        EXPECT_EQ(m.m_uiIndexCapacity, 10u);
        m.AddIndex(10);   // the 11th
        EXPECT_EQ(m.m_uiIndexCapacity, 20u);
        const void* block = m.m_pIndexData;
        // Reserving nothing still moves the array to another block while the capacity stays at 20,
        // so a pointer to m_pIndexData taken before ReserveIndices must not be used after it.
        m.ReserveIndices(0);
        EXPECT_NE(m.m_pIndexData, block);
        EXPECT_EQ(m.m_uiIndexCapacity, 20u);
        // A count above the capacity grows the block to exactly that count, 25 here, not to a
        // doubled 40.
        m.SetIndicesCount(25);
        EXPECT_EQ(m.m_uiIndexCapacity, 25u);
        EXPECT_EQ(m.m_uiIndexCount, 25u);
        // Shrinking changes the count only; the block and the values past the new end stay.
        m.SetIndicesCount(3);
        EXPECT_EQ(m.m_uiIndexCapacity, 25u);
        EXPECT_EQ(Indices(m), (std::vector<int>{0, 1, 2}));
        // Raising the count again uncovers the old values 3 to 10. This holds only because the
        // growth to 25 copied them and the shrink erased nothing.
        m.SetIndicesCount(11);
        for (unsigned i = 0; i < 11; ++i) EXPECT_EQ(m.GetIndex(i), static_cast<int>(i));
    }
}

TEST(CPUIndexedMeshIndices, ClearEmptiesBothListsAndKeepsTheBlocks) {
    MVRCPUIndexedMesh m(0u, MVR_DATA_TYPE_UINT16);
    m.AddRect(MVRMatrix4::Identity, 1, 1, true, MVRVector4(0, 0, 1, 1), 0, nullptr);
    const void* indices = m.m_pIndexData;
    const uint8_t* vertices = m.m_pVertexData;
    m.Clear();
    EXPECT_EQ(m.m_uiVertexCount, 0u);
    EXPECT_EQ(m.m_uiIndexCount, 0u);
    // The same rectangle needs no more room than before, so neither block may move. Its indices
    // start at 0 again; had the vertex count survived Clear, they would be 6, 5, 4, 4, 7, 6.
    m.AddRect(MVRMatrix4::Identity, 1, 1, true, MVRVector4(0, 0, 1, 1), 0, nullptr);
    EXPECT_EQ(m.m_pIndexData, indices);
    EXPECT_EQ(m.m_pVertexData, vertices);
    EXPECT_EQ(Indices(m), (std::vector<int>{2, 1, 0, 0, 3, 2}));
}

// ---------------------------------------------------------------------------
// Faces

TEST(CPUIndexedMeshFaces, FacesComeFromTheIndexList) {
    // The mode is a plain number cast to eMVRRenderMode below. In the fan the first index, 4, is
    // the hub of each face. In the strip the second triangle comes out as (3, 2, 1) and not (1, 2,
    // 3), which keeps the winding of its neighbours. A triangle with an index out of range is
    // dropped whole, and the ones after it are still read.
    struct Case {
        const char* name;
        int mode;
        std::vector<unsigned> indices;
        std::vector<std::array<int, 3>> faces;
    } cases[] = {
        {"list (incomplete last triple)", 1, {0, 1, 2, 2, 1, 3, 4}, {{0, 1, 2}, {2, 1, 3}}},
        {"fan", 2, {4, 0, 1, 2}, {{4, 0, 1}, {4, 1, 2}}},
        {"strip", 3, {0, 1, 2, 3, 4}, {{0, 1, 2}, {3, 2, 1}, {2, 3, 4}}},
        {"strip of 2", 3, {0, 1}, {}},
        {"quad list", 9, {0, 1, 2, 3}, {}},
        {"an index past the vertices is left out", 1, {0, 1, 7, 0, 1, 2}, {{0, 1, 2}}},
        {"so is one above INT_MAX", 3, {0, 1, 0xFFFFFFF0u, 2}, {}},
    };
    MVRVertexDeclaration decl = MakeDeclaration({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MVRCPUIndexedMesh m(&decl, MVR_DATA_TYPE_UINT32);
        const float v[3] = {0, 0, 0};
        // Five vertices make 0 to 4 the valid indices, whatever the case uses.
        for (int i = 0; i < 5; ++i) m.AddVertex(v);
        for (unsigned i : c.indices) m.AddIndex(i);
        std::vector<sTriangle> faces;
        std::vector<std::vector<int>> vertexFaces;
        m.ComputeFacesInfo(static_cast<eMVRRenderMode>(c.mode), faces, vertexFaces);
        ASSERT_EQ(faces.size(), c.faces.size());
        for (size_t k = 0; k < faces.size(); ++k)
            for (int n = 0; n < 3; ++n) EXPECT_EQ(faces[k].m_aiVertices[n], c.faces[k][n]) << "face " << k;
        // The reverse table: for each vertex, the faces that touch it in rising order. In the
        // first case vertex 1 has {0, 1}, vertex 3 has {1}, and vertex 4 has an empty list since
        // its triple was incomplete.
        std::vector<std::vector<int>> want(5);   // one list per vertex, not per index
        for (size_t k = 0; k < c.faces.size(); ++k)
            for (int n = 0; n < 3; ++n) want[c.faces[k][n]].push_back(static_cast<int>(k));
        EXPECT_EQ(vertexFaces, want);
    }
}

TEST(CPUIndexedMeshFaces, SharedVerticesGetSmoothNormals) {
    MVRVertexDeclaration decl = MakeDeclaration({true});
    MVRCPUIndexedMesh m(&decl, MVR_DATA_TYPE_UINT32);
    // Each row gives three position floats; the other three are zero-filled and make room for the
    // normal that CalcNormals writes at offset 3.
    const float p[4][6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const auto& v : p) m.AddVertex(v);
    // (0, 1, 2) faces +z, (1, 0, 3) faces +y; vertices 0 and 1 are shared.
    for (unsigned i : {0u, 1u, 2u, 1u, 0u, 3u}) m.AddIndex(i);
    m.CalcNormals(false);
    // A shared vertex adds up both face normals: (0, 0, 1) + (0, 1, 0) = (0, 1, 1), which
    // normalises to (0, s, s). Vertices 2 and 3 keep the normal of their single face.
    const float s = std::sqrt(0.5f);
    const MVRVector3 want[4] = {{0, s, s}, {0, s, s}, {0, 0, 1}, {0, 1, 0}};
    for (unsigned v = 0; v < 4; ++v) EXPECT_VEC3_NEAR(V3(m, v, 3), want[v], 1e-6f) << v;

    // Quad faces do not exist on an indexed mesh: every normal is the
    // normalised zero vector.
    m.CalcNormals(true);
    // Dividing zero by a zero length gives NaN, so the check is for a value that is not finite;
    // comparing with NaN would fail even when it is there.
    for (unsigned v = 0; v < 4; ++v) EXPECT_FALSE(std::isfinite(FloatAt(m, v, 3))) << v;
}

// ---------------------------------------------------------------------------
// Rectangles and skirts

TEST(CPUIndexedMeshAddRect, CellsAndSkirtsByFlags) {
    // A 2 by 2 rectangle is centred on the origin, hence corners at ±1. The texture rectangle is
    // origin plus size, so u runs from 0.25 to 0.25 + 0.5 = 0.75 and v from 0.5 to 1.
    const MVRVector3 c0(-1, -1, 0), c1(1, -1, 0), c2(1, 1, 0), c3(-1, 1, 0);
    const MVRVector2 t0(0.25f, 0.5f), t1(0.75f, 0.5f), t2(0.75f, 1), t3(0.25f, 1);
    struct V {
        MVRVector3 p;
        MVRVector2 uv;
        float w;
    };
    const std::vector<V> cell = {{c0, t0, 1}, {c1, t1, 1}, {c2, t2, 1}, {c3, t3, 1}};
    // A skirt quad has its upper and lower edge at the same positions and texture coordinates;
    // only the fourth position float, 1 above and 0 below, tells them apart.
    auto skirt = [](MVRVector3 a, MVRVector3 b, MVRVector2 ua, MVRVector2 ub) {
        return std::vector<V>{{a, ua, 1}, {b, ub, 1}, {b, ub, 0}, {a, ua, 0}};
    };
    auto cat = [](std::vector<std::vector<V>> parts) {
        std::vector<V> r;
        for (auto& p : parts) r.insert(r.end(), p.begin(), p.end());
        return r;
    };
    // Bit 0x1 adds the skirt on edge c0-c1 and 0x4 the one on c2-c3, 0xF adds all four in corner
    // order, and 0x10 leaves out the cell, so 0x10 alone builds nothing. Cells are indexed 2, 1,
    // 0, 0, 3, 2 and skirts 0, 1, 2, 2, 3, 0, each offset by the quad's first vertex: the second
    // quad starts at 4.
    struct Case {
        unsigned flags;
        std::vector<V> vertices;
        std::vector<int> indices;
    } cases[] = {
        {0, cell, {2, 1, 0, 0, 3, 2}},
        {0x10 | 0x1, skirt(c0, c1, t0, t1), {0, 1, 2, 2, 3, 0}},
        {0x1 | 0x4, cat({cell, skirt(c0, c1, t0, t1), skirt(c2, c3, t2, t3)}),
         {2, 1, 0, 0, 3, 2, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8}},
        {0x10 | 0xF, cat({skirt(c0, c1, t0, t1), skirt(c1, c2, t1, t2), skirt(c2, c3, t2, t3), skirt(c3, c0, t3, t0)}),
         {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8, 12, 13, 14, 14, 15, 12}},
        {0x10, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        MVRCPUIndexedMesh m(MVR_VERTEX_FORMAT_TEXCOORD0, MVR_DATA_TYPE_UINT16);   // position 4 floats, uv
        QuadRecorder rec(m);
        m.AddRect(MVRMatrix4::Identity, 2, 2, false, MVRVector4(0.25f, 0.5f, 0.5f, 0.5f), c.flags, &rec);
        ASSERT_EQ(m.m_uiVertexCount, c.vertices.size());
        for (unsigned v = 0; v < c.vertices.size(); ++v) {
            // Tolerance 0 is possible because each expected value is an exact binary fraction.
            EXPECT_VEC3_NEAR(V3(m, v, 0), c.vertices[v].p, 0) << v;
            EXPECT_EQ(FloatAt(m, v, 3), c.vertices[v].w) << v;
            EXPECT_VEC2_NEAR(V2(m, v, 4), c.vertices[v].uv, 0) << v;
        }
        EXPECT_EQ(Indices(m), c.indices);
        // One callback per quad, at its first vertex, with the centre of the
        // texture rectangle.
        ASSERT_EQ(rec.quads.size(), c.vertices.size() / 4);
        for (unsigned q = 0; q < rec.quads.size(); ++q) {
            EXPECT_EQ(rec.quads[q].vertex, 4 * q);
            EXPECT_VEC2_NEAR(rec.quads[q].centre, MVRVector2(0.5f, 0.75f), 0);
        }
    }
}

TEST(CPUIndexedMeshAddRect, TransformedCornersAndWhiteColour) {
    MVRCPUIndexedMesh m(MVR_VERTEX_FORMAT_COLOR, MVR_DATA_TYPE_UINT32);   // position 0-3, colour 4-7
    // Turned about x by π/2: local y onto +z; moved to (3, 2, 1).
    MVRMatrix4 mat = MVRMatrix4::Identity;
    // Gives the matrix a rotation first; the translation is then written straight into the fourth
    // row, where row-vector matrices keep it.
    mat.Rotate(1.5707964f, 0, 0);
    mat.m[3][0] = 3;
    mat.m[3][1] = 2;
    mat.m[3][2] = 1;
    QuadRecorder rec(m);
    m.AddRect(mat, 2, 4, false, MVRVector4(0, 0, 1, 1), 0, &rec);
    // Local corners (±1, ±2, 0) turn into (±1, 0, ±2) and then move by (3, 2, 1). The first, (-1,
    // -2, 0), becomes (-1, 0, -2) and ends at (2, 2, -1).
    const MVRVector3 want[4] = {{2, 2, -1}, {4, 2, -1}, {4, 2, 3}, {2, 2, 3}};
    for (unsigned v = 0; v < 4; ++v) {
        EXPECT_VEC3_NEAR(V3(m, v, 0), want[v], 1e-5f) << v;
        EXPECT_EQ(FloatAt(m, v, 3), 1.0f);
        EXPECT_EQ(V3(m, v, 4), MVRVector3(1, 1, 1));
    }
    // Without texture coordinates the user data is (0, 0).
    ASSERT_EQ(rec.quads.size(), 1u);
    EXPECT_VEC2_NEAR(rec.quads[0].centre, MVRVector2(0, 0), 0);
    EXPECT_VEC3_NEAR(rec.quads[0].position, want[0], 1e-5f);
}

// ---------------------------------------------------------------------------
// Grid

TEST(CPUIndexedMeshGrid, CellsRowByRowThenSkirtsAlongTheFourBorders) {
    MVRCPUIndexedMesh m(MVR_VERTEX_FORMAT_TEXCOORD0, MVR_DATA_TYPE_UINT16);   // position 4 floats, uv at 4
    QuadRecorder rec(m);
    // Four cells and two skirts on each of the four borders make 12 quads, hence 12 * 4 = 48
    // vertices and 12 * 6 = 72 indices.
    m.CreateGrid(2, 2, 2, 2, MVRVector4(0, 0, 1, 1), true, &rec);
    ASSERT_EQ(m.m_uiVertexCount, 48u);
    ASSERT_EQ(m.m_uiIndexCount, 72u);

    struct Quad {
        std::array<MVRVector3, 4> p;
        std::array<MVRVector2, 4> uv;
        std::array<float, 4> w;
        MVRVector2 centre;
    };
    std::vector<Quad> want;
    // Cells: rows (z) outermost, each corner c0 (−x, −z), c1 (+x, −z),
    // c2 (+x, +z), c3 (−x, +z) of the cell, with its quarter of the texture.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // For column 1 of row 0 this gives x0 = 0, z0 = -1, u0 = 0.5 and v0 = 0, so the centre
            // passed to the callback is (0.75, 0.25).
            const float x0 = -1.0f + i, z0 = -1.0f + j, u0 = 0.5f * i, v0 = 0.5f * j;
            want.push_back({{{{x0, 0, z0}, {x0 + 1, 0, z0}, {x0 + 1, 0, z0 + 1}, {x0, 0, z0 + 1}}},
                            {{{u0, v0}, {u0 + 0.5f, v0}, {u0 + 0.5f, v0 + 0.5f}, {u0, v0 + 0.5f}}},
                            {{1, 1, 1, 1}},
                            {u0 + 0.25f, v0 + 0.25f}});
        }
    // Skirts: the −x column, the −z row, the +x column, the +z row, each
    // hanging from one edge (p0, p1, p1, p0; upper edge 1, lower 0).
    auto skirt = [&](MVRVector3 a, MVRVector3 b, MVRVector2 ua, MVRVector2 ub, MVRVector2 centre) {
        want.push_back({{{a, b, b, a}}, {{ua, ub, ub, ua}}, {{1, 1, 0, 0}}, centre});
    };
    // Each edge is walked in its cell's corner order: c3 to c0 on the −x side, c0 to c1 on −z, c1
    // to c2 on +x and c2 to c3 on +z. That is why the −x and +z edges run towards smaller
    // coordinates.
    skirt({-1, 0, 0}, {-1, 0, -1}, {0, 0.5f}, {0, 0}, {0.25f, 0.25f});
    skirt({-1, 0, 1}, {-1, 0, 0}, {0, 1}, {0, 0.5f}, {0.25f, 0.75f});
    skirt({-1, 0, -1}, {0, 0, -1}, {0, 0}, {0.5f, 0}, {0.25f, 0.25f});
    skirt({0, 0, -1}, {1, 0, -1}, {0.5f, 0}, {1, 0}, {0.75f, 0.25f});
    skirt({1, 0, -1}, {1, 0, 0}, {1, 0}, {1, 0.5f}, {0.75f, 0.25f});
    skirt({1, 0, 0}, {1, 0, 1}, {1, 0.5f}, {1, 1}, {0.75f, 0.75f});
    skirt({0, 0, 1}, {-1, 0, 1}, {0.5f, 1}, {0, 1}, {0.25f, 0.75f});
    skirt({1, 0, 1}, {0, 0, 1}, {1, 1}, {0.5f, 1}, {0.75f, 0.75f});
    ASSERT_EQ(want.size(), 12u);

    std::vector<int> wantIndices;
    for (int q = 0; q < 12; ++q) {
        const int b = 4 * q;
        // Quads 0 to 3 are the cells and use the reversed order; from quad 4 on they are skirts.
        // Quad 4 starts at vertex 16 and gives 16, 17, 18, 18, 19, 16.
        const std::vector<int> six = q < 4 ? std::vector<int>{b + 2, b + 1, b, b, b + 3, b + 2}
                                           : std::vector<int>{b, b + 1, b + 2, b + 2, b + 3, b};
        wantIndices.insert(wantIndices.end(), six.begin(), six.end());
    }
    EXPECT_EQ(Indices(m), wantIndices);

    ASSERT_EQ(rec.quads.size(), 12u);
    for (unsigned q = 0; q < 12; ++q) {
        SCOPED_TRACE(testing::Message() << "quad " << q);
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned v = 4 * q + k;
            EXPECT_VEC3_NEAR(V3(m, v, 0), want[q].p[k], 1e-6f) << k;
            EXPECT_EQ(FloatAt(m, v, 3), want[q].w[k]) << k;
            EXPECT_VEC2_NEAR(V2(m, v, 4), want[q].uv[k], 1e-6f) << k;
        }
        EXPECT_EQ(rec.quads[q].vertex, 4 * q);
        // The recorded position was taken inside the callback, so it also proves that the first
        // corner was in place by then.
        EXPECT_VEC3_NEAR(rec.quads[q].position, want[q].p[0], 1e-6f);
        EXPECT_VEC2_NEAR(rec.quads[q].centre, want[q].centre, 1e-6f);
    }
}

TEST(CPUIndexedMeshGrid, WithoutSkirtOnlyCellsAndCellsFaceUp) {
    MVRVertexDeclaration decl = MakeDeclaration({true, true});
    MVRCPUIndexedMesh m(&decl, MVR_DATA_TYPE_UINT32);
    // Size 3 by 2 in 3 columns and 4 rows: 12 cells of 1 by 0.5, with no skirt quads added to the
    // 48 vertices.
    m.CreateGrid(3, 2, 3, 4, MVRVector4(0, 0, 1, 1), false, nullptr);
    EXPECT_EQ(m.m_uiVertexCount, 48u);
    EXPECT_EQ(m.m_uiIndexCount, 72u);
    // The cell centre of column 2, row 3 (the last cell).
    MVRVector3 centre(0, 0, 0);
    // The last cell owns vertices 44 to 47. Its centre is x = -1.5 + 2.5 * 1 = 1 and z = -1 + 3.5
    // * 0.5 = 0.75.
    for (unsigned v = 44; v < 48; ++v) centre += V3(m, v, 0);
    EXPECT_VEC3_NEAR(MVRVector3(centre.x / 4, centre.y / 4, centre.z / 4), MVRVector3(1, 0, 0.75f), 1e-5f);
    // The cells share their quads' vertices: smooth normals, all +y.
    m.CalcNormals(false);
    // The reversed cell order 2, 1, 0 is what turns the faces up; with 0, 1, 2 the normals would
    // be -y.
    for (unsigned v = 0; v < 48; ++v) EXPECT_VEC3_NEAR(V3(m, v, 3), MVRVector3(0, 1, 0), 1e-5f) << v;
}

TEST(CPUIndexedMeshGrid, TextureOriginShiftsTheCells) {
    MVRVertexDeclaration decl = MakeDeclaration({false, true});
    MVRCPUIndexedMesh m(&decl, MVR_DATA_TYPE_UINT16);
    // The last two numbers of the rectangle are its size, so a u span of 2 over two columns gives
    // each cell a span of 1. Vertices 0 and 2 are opposite corners of the first cell, 4 and 6 of
    // the second.
    m.CreateGrid(1, 1, 2, 1, MVRVector4(0.5f, 0.25f, 2, 1), false, nullptr);
    ASSERT_EQ(m.m_uiVertexCount, 8u);
    EXPECT_VEC2_NEAR(V2(m, 0, 3), MVRVector2(0.5f, 0.25f), 0);
    EXPECT_VEC2_NEAR(V2(m, 2, 3), MVRVector2(1.5f, 1.25f), 0);
    EXPECT_VEC2_NEAR(V2(m, 4, 3), MVRVector2(1.5f, 0.25f), 0);
    EXPECT_VEC2_NEAR(V2(m, 6, 3), MVRVector2(2.5f, 1.25f), 0);
}

TEST(CPUIndexedMeshGrid, NoCellsBuildNothing) {
    MVRCPUIndexedMesh m(0u, MVR_DATA_TYPE_UINT16);
    // Skirts are requested in both calls, so this also shows that no border is built when either
    // count is zero or negative, even with three columns in the other direction.
    m.CreateGrid(1, 1, 0, 3, MVRVector4(0, 0, 1, 1), true, nullptr);
    m.CreateGrid(1, 1, 3, -1, MVRVector4(0, 0, 1, 1), true, nullptr);
    EXPECT_EQ(m.m_uiVertexCount, 0u);
    EXPECT_EQ(m.m_uiIndexCount, 0u);
}

// ---------------------------------------------------------------------------
// Box

TEST(CPUIndexedMeshBox, TwentyFourVerticesFacingIn) {
    MVRVertexDeclaration decl = MakeDeclaration({true});
    MVRCPUIndexedMesh m(&decl, MVR_DATA_TYPE_UINT16);
    // Three different sizes keep the axes apart. Each of the six faces has its own four vertices,
    // as corners with different normals cannot be shared: 6 * 4 = 24 vertices and 6 * 6 = 36
    // indices.
    m.CreateBox(2, 4, 6);
    ASSERT_EQ(m.m_uiVertexCount, 24u);
    ASSERT_EQ(m.m_uiIndexCount, 36u);
    std::map<std::tuple<int, int, int>, int> counts;
    for (unsigned v = 0; v < 24; ++v) {
        const MVRVector3 n = V3(m, v, 3), p = V3(m, v, 0);
        // Face v / 4 in the order +z, −z, +x, −x, −y, +y of the box, its
        // normal pointing into the box.
        const MVRVector3 outward[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
        const MVRVector3 o = outward[v / 4];
        EXPECT_VEC3_NEAR(n, MVRVector3(-o.x, -o.y, -o.z), 1e-5f) << v;
        // The box is centred on the origin, so a positive product puts the vertex on the side its
        // face belongs to.
        EXPECT_GT(DotOf(p, o), 0.0f) << v;
        // Rounding to integers makes a usable map key: small errors and negative zero fall
        // together, leaving one entry per direction.
        ++counts[std::make_tuple(std::lround(n.x), std::lround(n.y), std::lround(n.z))];
    }
    EXPECT_EQ(counts.size(), 6u);
    for (const auto& c : counts) EXPECT_EQ(c.second, 4);
    // Every indexed triangle winds so that its normal points at the centre.
    for (unsigned t = 0; t < 12; ++t) {
        const MVRVector3 a = V3(m, m.GetIndex(3 * t), 0), b = V3(m, m.GetIndex(3 * t + 1), 0),
                         c = V3(m, m.GetIndex(3 * t + 2), 0);
        // With the centre at the origin, corner a points outward from it, so a negative product
        // means that the triangle's normal points inward.
        EXPECT_LT(DotOf(CrossOf(Sub(b, a), Sub(c, a)), a), 0.0f) << t;
    }
}

// ---------------------------------------------------------------------------
// Tangents

class CPUIndexedMeshTangents : public ::testing::Test {
protected:
    MVRVertexDeclaration decl = MakeDeclaration({true, true, true});   // normal 3, uv 6, tangent 8
    void AddVertex(MVRCPUIndexedMesh& m, MVRVector3 p, MVRVector3 n, MVRVector2 uv) {
        // Eleven floats in the order of the declaration. The 9s fill the tangent with a value no
        // correct result can have, so a vertex that was skipped shows up.
        const float v[11] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, 9, 9, 9};
        m.AddVertex(v);
    }
};

TEST_F(CPUIndexedMeshTangents, TangentFollowsUAndIsMadePerpendicularToTheNormal) {
    const float s = std::sqrt(0.5f);
    // The tangent is the u direction less its part along the normal, normalised. For the normal
    // (s, 0, s): (1, 0, 0) - s * (s, 0, s) = (0.5, 0, -0.5), which gives (s, 0, -s). The other two
    // normals are already perpendicular to +x and leave it unchanged.
    struct Case {
        MVRVector3 normal;
        MVRVector3 tangent;
    } cases[] = {{{0, 0, 1}, {1, 0, 0}}, {{s, 0, s}, {s, 0, -s}}, {{0, 1, 0}, {1, 0, 0}}};
    for (const Case& c : cases) {
        MVRCPUIndexedMesh m(&decl, MVR_DATA_TYPE_UINT16);
        // Two triangles of a quad whose u grows along +x and v along +y.
        AddVertex(m, {0, 0, 0}, c.normal, {0, 0});
        // One unit of u covers two units of x, so the raw tangent is not of unit length and the
        // result depends on normalising.
        AddVertex(m, {2, 0, 0}, c.normal, {1, 0});
        AddVertex(m, {2, 2, 0}, c.normal, {1, 1});
        AddVertex(m, {0, 2, 0}, c.normal, {0, 1});
        for (unsigned i : {2u, 1u, 0u, 0u, 3u, 2u}) m.AddIndex(i);
        m.CalculateTangents();
        for (unsigned v = 0; v < 4; ++v) EXPECT_VEC3_NEAR(V3(m, v, 8), c.tangent, 1e-6f) << v;
    }
}

TEST_F(CPUIndexedMeshTangents, CollinearTextureCoordinatesAndUnusedVertices) {
    MVRCPUIndexedMesh m(&decl, MVR_DATA_TYPE_UINT32);
    // The texture edges are (1, 1) and (2, 2), so their determinant is 1 * 2 - 2 * 1 = 0. The
    // position edges are +x and +y, and the unscaled tangent is 2 * (1, 0, 0) - 1 * (0, 1, 0) =
    // (2, -1, 0), of length √5.
    AddVertex(m, {0, 0, 0}, {0, 0, 1}, {0, 0});
    AddVertex(m, {1, 0, 0}, {0, 0, 1}, {1, 1});
    AddVertex(m, {0, 1, 0}, {0, 0, 1}, {2, 2});
    AddVertex(m, {5, 5, 5}, {0, 0, 1}, {0, 0});   // in no triangle
    for (unsigned i : {0u, 1u, 2u, 0u, 1u}) m.AddIndex(i);   // an incomplete last triple
    m.CalculateTangents();
    // r = 0: the factor 999999 still gives a direction, (2, −1, 0) normalised.
    const float l = std::sqrt(5.0f);
    for (unsigned v = 0; v < 3; ++v) EXPECT_VEC3_NEAR(V3(m, v, 8), MVRVector3(2 / l, -1 / l, 0), 1e-6f) << v;
    // A vertex that no triangle touches must still lose its 9s; it ends with a finite unit vector
    // and not a normalised zero.
    EXPECT_VEC3_NEAR(V3(m, 3, 8), MVRVector3(0, 0, 1), 0);
}

TEST_F(CPUIndexedMeshTangents, NeedsTangentAndTextureCoordinate) {
    // Normal and texture coordinate are declared but no tangent, so there is nowhere to write a
    // result.
    MVRVertexDeclaration noTangent = MakeDeclaration({true, true});
    MVRCPUIndexedMesh m(&noTangent, MVR_DATA_TYPE_UINT16);
    m.AddRect(MVRMatrix4::Identity, 1, 1, false, MVRVector4(0, 0, 1, 1), 0, nullptr);
    // Takes a copy of the rectangle's four whole vertices, so a stray write to a position, normal
    // or texture coordinate would be noticed too.
    std::vector<uint8_t> before(m.m_pVertexData, m.m_pVertexData + 4 * m.m_uiStride);
    m.CalculateTangents();
    EXPECT_EQ(0, std::memcmp(before.data(), m.m_pVertexData, before.size()));
}

}  // namespace
