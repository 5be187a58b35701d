// The builders reserve once and write their vertices in place: the capacity
// they leave is the one vertex-by-vertex appends (16, then doubling) would
// leave after the reservations they make, the vertices already there are
// kept, and every byte of a new vertex is written.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CPUMeshTestUtils.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRCPUMesh.h"

using namespace mvrtest;

namespace {

// What AddVertex leaves after uiAdded appends from (capacity, count).
unsigned DoublingCapacity(unsigned uiCapacity, unsigned uiCount, unsigned uiAdded) {
    for (unsigned i = 0; i < uiAdded; ++i, ++uiCount)
        if (uiCount >= uiCapacity) uiCapacity = uiCapacity == 0 ? 16 : uiCapacity * 2;
    return uiCapacity;
}

struct Builder {
    std::string name;
    unsigned uiReserve;   // what the builder reserves exactly before appending
    unsigned uiAdded;     // vertices it appends
    std::function<void(MVRCPUMesh&)> build;
};

}  // namespace

TEST(CPUMeshGrowth, BuildersLeaveTheCapacityOfVertexByVertexAppends) {
    std::vector<float> weights = {1.0f, 2.0f, 1.0f};
    const std::vector<Builder> builders = {
        {"grid 3x5", 0, 90, [](MVRCPUMesh& m) { m.CreateGrid(2.0f, 3.0f, 3, 5); }},
        {"grid 40x40", 0, 9600, [](MVRCPUMesh& m) { m.CreateGrid(2.0f, 3.0f, 40, 40); }},
        {"sphere 8x5", 0, 90, [](MVRCPUMesh& m) { m.CreateSphere(1.0f, 8, 5, 1.0f, 1.0f, 1.0f); }},
        {"cylinder, all parts", 4 * 7, 84,
         [](MVRCPUMesh& m) { m.CreateCylinder(1.0f, 0.5f, 0.25f, 7, true, true, true, MVRVector3(0, 1, 0)); }},
        {"cylinder, sides", 4 * 3, 18,
         [](MVRCPUMesh& m) { m.CreateCylinder(1.0f, 0.5f, 0.25f, 3, false, false, true, MVRVector3(1, 0, 0)); }},
        {"gem", (6 * 6 + 6) * 4, 6 * (7 * 3 - 1),
         [&](MVRCPUMesh& m) { m.CreateGem(1.0f, weights, 6, true); }},
        {"box", 36, 36, [](MVRCPUMesh& m) { m.CreateBox(1.0f, 2.0f, 3.0f, false); }},
    };
    MVRVertexDeclaration decl = MakeDeclaration(Layout{true, true, true, true});
    for (const Builder& b : builders) {
        for (unsigned uiBefore : {0u, 5u, 16u, 40u}) {
            MVRCPUMesh mesh(&decl);
            std::vector<float> vertex(mesh.m_uiStride / 4);
            for (unsigned i = 0; i < uiBefore; ++i) {
                for (size_t f = 0; f < vertex.size(); ++f) vertex[f] = static_cast<float>(i * 100 + f);
                mesh.AddVertex(vertex.data());
            }
            const std::vector<uint8_t> kept(mesh.m_pVertexData,
                                            mesh.m_pVertexData + static_cast<size_t>(uiBefore) * mesh.m_uiStride);
            const unsigned uiReserved = mesh.m_uiCapacity + b.uiReserve;
            b.build(mesh);
            EXPECT_EQ(mesh.m_uiVertexCount, uiBefore + b.uiAdded) << b.name << " after " << uiBefore;
            EXPECT_EQ(mesh.m_uiCapacity, DoublingCapacity(uiReserved, uiBefore, b.uiAdded))
                << b.name << " after " << uiBefore;
            // The shapes recompute normals and tangents over the whole mesh;
            // the grid leaves the vertices before it as they were.
            if (uiBefore > 0 && b.name.rfind("grid", 0) == 0) {
                EXPECT_EQ(std::memcmp(mesh.m_pVertexData, kept.data(), kept.size()), 0) << b.name;
            }
        }
    }
}

TEST(CPUMeshGrowth, GridVerticesAreWholeForEveryStride) {
    // (2, 2, 1, 1): the six vertices of the one cell.
    const float expected[6][3] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, 1}, {1, 0, -1}};
    struct Case {
        const char* name;
        Layout layout;
    };
    for (const Case& c : {Case{"position only (12 bytes)", Layout{}}, Case{"position, normal (24)", Layout{true}},
                          Case{"with uv, tangent, colour (60)", Layout{true, true, true, true}}}) {
        MVRVertexDeclaration decl = MakeDeclaration(c.layout);
        MVRCPUMesh mesh(&decl);
        // Junk in the block first: a later vertex must not keep any of it.
        std::vector<uint8_t> junk(mesh.m_uiStride, 0xAB);
        for (int i = 0; i < 6; ++i) mesh.AddVertex(reinterpret_cast<const float*>(junk.data()));
        mesh.Clear();
        mesh.CreateGrid(2.0f, 2.0f, 1, 1);
        ASSERT_EQ(mesh.m_uiVertexCount, 6u) << c.name;
        for (unsigned v = 0; v < 6; ++v) {
            for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(FloatAt(mesh, v, k), expected[v][k]) << c.name << " vertex " << v;
            const unsigned uiFloats = mesh.m_uiStride / 4;
            for (unsigned k = 3; k < uiFloats; ++k)
                EXPECT_EQ(FloatAt(mesh, v, k), k == 4 ? 1.0f : 0.0f) << c.name << " vertex " << v << " float " << k;
        }
    }
}

TEST(CPUMeshGrowth, IndexedRectanglesAndSkirtsAreWrittenWhole) {
    MVRVertexDeclaration decl = MakeDeclaration(Layout{true, true, false, true});
    MVRCPUIndexedMesh mesh(&decl, MVR_DATA_TYPE_UINT16);
    std::vector<uint8_t> junk(mesh.m_uiStride, 0xAB);
    for (int i = 0; i < 48; ++i) mesh.AddVertex(reinterpret_cast<const float*>(junk.data()));
    mesh.Clear();
    mesh.CreateGrid(2.0f, 2.0f, 2, 2, MVRVector4(0, 0, 1, 1), true, nullptr);
    ASSERT_EQ(mesh.m_uiVertexCount, 48u);
    const unsigned uiColour = FloatOf(mesh, MVR_DATA_USAGE_COLOR), uiUV = FloatOf(mesh, MVR_DATA_USAGE_TEXCOORD);
    for (unsigned v = 0; v < 48; ++v) {
        const bool bCell = v < 16;
        // Position, then w (1 for cells and upper skirt edges, 0 for lower ones) over the normal's x.
        EXPECT_NEAR(FloatAt(mesh, v, 1), 0.0f, 1e-6f) << v;
        EXPECT_EQ(FloatAt(mesh, v, 3), bCell || v % 4 < 2 ? 1.0f : 0.0f) << v;
        EXPECT_EQ(FloatAt(mesh, v, 4), 0.0f) << v;
        EXPECT_EQ(FloatAt(mesh, v, 5), 0.0f) << v;
        // Cells carry white; skirts have no colour written.
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_EQ(FloatAt(mesh, v, uiColour + k), bCell && k < 3 ? 1.0f : 0.0f) << v << " colour " << k;
        EXPECT_GE(FloatAt(mesh, v, uiUV), 0.0f) << v;
        EXPECT_LE(FloatAt(mesh, v, uiUV + 1), 1.0f) << v;
    }
}

TEST(CPUMeshGrowth, AGridWrittenFromAnyStartHasTheSameVertices) {
    // A fresh block starts aligned, after 5 vertices of 24 bytes it does not:
    // both ways of writing give the same bytes.
    MVRVertexDeclaration decl = MakeDeclaration(Layout{true});
    MVRCPUMesh fresh(&decl), after(&decl);
    const std::vector<float> vertex(6, 7.0f);
    for (int i = 0; i < 5; ++i) after.AddVertex(vertex.data());
    fresh.CreateGrid(3.0f, 2.0f, 7, 9);
    after.CreateGrid(3.0f, 2.0f, 7, 9);
    ASSERT_EQ(fresh.m_uiVertexCount + 5, after.m_uiVertexCount);
    EXPECT_EQ(std::memcmp(fresh.m_pVertexData, after.m_pVertexData + 5 * 24, fresh.m_uiVertexCount * 24), 0);
    EXPECT_EQ(V3(fresh, 7 * 9 * 6 - 1, 0), MVRVector3(1.5f, 0.0f, -1.0f + 2.0f / 9.0f * 8.0f));
}
