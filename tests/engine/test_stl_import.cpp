// STL import: facets as independent triangles with normals from their
// corners, zero-area facets, facet counts the file cannot hold (text STL
// files among them), the model wrapped around the mesh and centred, and
// Debian's assimp test models against python3-stl's values.
#include "ModelTestSupport.h"

#include <cmath>

#include "engine/MVRStlLoader.h"
#include "graphics/MVRCPUIndexedMesh.h"

using namespace mvrtest;

namespace {

// Builds binary STL files in memory as byte strings, registers them under a file name, imports
// them and compares vertices, normals, box and log text with values worked out by hand. StlBytes
// packs the facets, ImportBytes registers the bytes, and Import calls the loader and copies what
// the tests look at into an Imported. The facet count is written apart from the facets, so a test
// can announce more than the file has. Further tests load whole models through MVRModel, and real
// files from the host whose facet counts, bounds and corner sums are known.
struct Facet {
    float normal[3];
    float corners[3][3];
};

// Lays out 80 header bytes, a 32-bit count, then 50 bytes a facet: 12 of normal, 36 of corners and
// 2 of attributes. Two facets thus make 84 + 100 = 184 bytes, whatever uiCount says. The numbers
// are copied as they lie in memory, which matches STL's byte order on a little-endian host.
std::string StlBytes(const std::vector<Facet>& facets, uint32_t uiCount) {
    std::string b(80, 'h');
    b.append(reinterpret_cast<const char*>(&uiCount), 4);
    for (const Facet& f : facets) {
        b.append(reinterpret_cast<const char*>(f.normal), 12);
        b.append(reinterpret_cast<const char*>(f.corners), 36);
        b.append(2, '\0');
    }
    return b;
}

std::string StlBytes(const std::vector<Facet>& facets) {
    return StlBytes(facets, static_cast<uint32_t>(facets.size()));
}

// Owns the CPU mesh and frees it on destruction, so use a fresh object for each import and pass it
// by reference; a copy would delete the mesh twice.
struct Imported {
    MVRBBox box;
    std::vector<Vertex24> v;
    MVRCPUIndexedMesh* pCpu = nullptr;
    unsigned uiGpuIndices = 0;
    ~Imported() { delete pCpu; }
};

class StlImportTest : public ModelTest {
protected:
    // The vertices and the index count are copied out before the GPU mesh is deleted. The stride
    // is checked first because the bytes are then read as Vertex24. A failed ASSERT leaves this
    // helper but not the test that called it.
    void Import(const std::string& strName, Imported& out) {
        MVRIndexedMesh* pMesh = MVRStlLoader::CreateMeshFromFile(strName.c_str(), out.box, &out.pCpu);
        ASSERT_NE(pMesh, nullptr);
        ASSERT_EQ(pMesh->m_pVertexDeclaration->m_uiVertexStride, 24u);
        out.v = MeshVertices<Vertex24>(*pMesh);
        out.uiGpuIndices = pMesh->GetIndexCount();
        delete pMesh;
    }
    // The log test looks for this same file name, so change both together.
    void ImportBytes(const std::string& bytes, Imported& out) {
        Register("models/test.stl", bytes);
        Import("models/test.stl", out);
    }
};

void ExpectVector(const float* p, float x, float y, float z) {
    EXPECT_FLOAT_EQ(p[0], x);
    EXPECT_FLOAT_EQ(p[1], y);
    EXPECT_FLOAT_EQ(p[2], z);
}

TEST_F(StlImportTest, AFacetGetsTheNormalOfItsCorners) {
    // The stored normal disagrees; the corners decide.
    Imported o;
    // The edges from the first corner are (1,0,0) and (0,1,0), whose cross product is (0,0,1); the
    // stored normal points along x instead.
    ImportBytes(StlBytes({Facet{{1, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}), o);
    ASSERT_EQ(o.v.size(), 3u);
    for (const Vertex24& v : o.v) ExpectVector(v.n, 0, 0, 1);
    ExpectVector(o.v[1].p, 1, 0, 0);
    ExpectVector(&o.box.min.x, 0, 0, 0);
    ExpectVector(&o.box.max.x, 1, 1, 0);
    // The CPU mesh counts 0, 1, 2 in 32-bit indices; the GPU mesh holds vertices only.
    EXPECT_FALSE(o.pCpu->Is16Bit());
    ASSERT_EQ(o.pCpu->m_uiIndexCount, 3u);
    EXPECT_EQ(o.pCpu->GetIndex(2), 2);
    EXPECT_EQ(o.uiGpuIndices, 0u);
}

TEST_F(StlImportTest, FacetsShareNothingAndZeroAreaFacetsFaceUp) {
    Imported o;
    // The second facet repeats two corners of the first, yet nine vertices must come out. The
    // third has two equal corners, so one edge and the cross product are zero and there is no
    // direction to normalise; it gets (0,0,1).
    ImportBytes(StlBytes({Facet{{0, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                          Facet{{0, 0, 0}, {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}},
                          Facet{{0, 0, 0}, {{2, 2, 2}, {2, 2, 2}, {3, 3, 3}}}}),
                o);
    ASSERT_EQ(o.v.size(), 9u);
    ExpectVector(o.v[3].p, 1, 0, 0);
    ExpectVector(o.v[3].n, 0, 1, 0);   // (-1,0,0) x (-1,0,1)
    for (int i = 6; i < 9; ++i) ExpectVector(o.v[i].n, 0, 0, 1);
    ExpectVector(&o.box.max.x, 3, 3, 3);
}

TEST_F(StlImportTest, CountsTheFileCannotHoldGiveEmptyMeshesAndALogLine) {
    const Facet f{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    // Three facets need 234 bytes where the file has 184. With all ones, 84 + 50 x count wraps to
    // 34 in 32-bit arithmetic, which would seem to fit the 134-byte file. 83 bytes end one short
    // of header and count. Zero facets is a valid file and must stay silent.
    const struct {
        const char* pName;
        std::string bytes;
        bool bLogged;
    } cases[] = {
        {"zero facets", StlBytes({}), false},
        {"one facet more than the file", StlBytes({f, f}, 3), true},
        {"all ones", StlBytes({f}, 0xFFFFFFFFu), true},
        {"no header", std::string(83, 'x'), true},
        {"nothing", std::string(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        LogCapture log;
        Imported o;
        ImportBytes(c.bytes, o);
        EXPECT_TRUE(o.v.empty());
        EXPECT_EQ(o.pCpu->m_uiIndexCount, 0u);
        // With no vertex to take in, the box stays inverted, its minimum above its maximum.
        EXPECT_GT(o.box.min.x, o.box.max.x);
        EXPECT_EQ(log.Contains("STL file models/test.stl "), c.bLogged);
    }
    // Not there at all: empty meshes, nothing logged by the importer.
    MVRBBox box;
    // A caller that wants no CPU mesh passes null. The GPU mesh still comes back non-null, and the
    // caller deletes it.
    MVRIndexedMesh* pMesh = MVRStlLoader::CreateMeshFromFile("models/none.stl", box, nullptr);
    EXPECT_EQ(pMesh->GetVertexBuffer()->m_uiVertexCount, 0u);
    delete pMesh;
}

TEST(ComputeSmoothVertexNormal, AveragesTheNormalsOfTheFacesUsingTheVertex) {
    std::vector<MVRSTLFace> faces(3);
    faces[0] = MVRSTLFace{{0, 1, 2}, MVRVector3(0, 0, 1)};
    faces[1] = MVRSTLFace{{2, 3, 0}, MVRVector3(1, 0, 0)};
    faces[2] = MVRSTLFace{{4, 5, 6}, MVRVector3(0, 1, 0)};
    const MVRVector3 n = ComputeSmoothVertexNormal(faces, 0);
    // The mean of (0,0,1) and (1,0,0) is not normalised: its length is about 0.71. Vertex 9 is in
    // no face and gives zero rather than a division by zero.
    ExpectVector(n.v, 0.5f, 0, 0.5f);
    ExpectVector(ComputeSmoothVertexNormal(faces, 1).v, 0, 0, 1);
    ExpectVector(ComputeSmoothVertexNormal(faces, 9).v, 0, 0, 0);
}

TEST_F(StlImportTest, AnStlModelIsOneGeometryCentredOnTheOrigin) {
    Register("models/part.stl", StlBytes({Facet{{0, 0, 1}, {{2, 4, 6}, {4, 4, 6}, {2, 8, 10}}}}));
    MVRModel m("models/part.stl");
    ASSERT_EQ(m.m_uiNumGeometries, 1u);
    EXPECT_EQ(m.m_pGeometries[0].m_uiShaderFlags, 0x10000u);
    EXPECT_EQ(m.m_pGeometries[0].m_pSubsets[0].m_uiIndexCount, 3u);
    ASSERT_EQ(m.m_uiNumRenderNodes, 1u);
    // The corners span x 2 to 4, y 4 to 8 and z 6 to 10, so the centre is (3, 6, 8). The node's
    // translation, in row 3, is its negative; the vertices are not moved.
    const MVRMatrix4& r = m.m_pRenderNodes[0].m_Matrix;
    EXPECT_FLOAT_EQ(r.m[3][0], -3);
    EXPECT_FLOAT_EQ(r.m[3][1], -6);
    EXPECT_FLOAT_EQ(r.m[3][2], -8);
    EXPECT_FLOAT_EQ(m.m_BoundingBox.min.y, 4);   // the box keeps the file's values
    ASSERT_EQ(m.m_uiNumMaterials, 1u);
    EXPECT_EQ(m.m_pMaterials[0].m_fOpacity, 1.0f);
    ASSERT_EQ(m.m_uiNumTextures, 2u);
    EXPECT_STREQ(m.m_pTextureNames[1], "DEFAULT_NORMAL_TEXTURE");
    // A file that cannot be opened: one geometry over an empty mesh, no centring.
    MVRModel none("models/none.stl");
    ASSERT_EQ(none.m_uiNumGeometries, 1u);
    EXPECT_EQ(none.m_pGeometries[0].m_pSubsets[0].m_uiIndexCount, 0u);
    EXPECT_EQ(none.m_pRenderNodes[0].m_Matrix.m[3][0], 0.0f);
}

// python3-stl reading the same files: facet count, bounds, sum of corners.
TEST_F(StlImportTest, RealFilesMatchPythonStl) {
    const struct {
        const char* pFile;
        size_t uiFacets;
        float afMin[3], afMax[3];
        double adSum[3];
    } cases[] = {
        {"STL/Spider_binary.stl", 1368, {-3.1148949f, -4.0f, -1.6493286f}, {3.1148949f, 4.0f, 1.6493286f},
         {-2896.391668, -153.682262, 1018.498669}},
        {"STL/Wuson.stl", 3732, {-0.459976f, -0.000566f, -1.622242f}, {0.459976f, 1.515251f, 1.622242f},
         {-0.037555, 8432.210233, -5094.126470}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pFile);
        const std::string strName = std::string("assimp/") + c.pFile;
        ASSERT_TRUE(RegisterHostFile(strName, std::string(kAssimpModels) + "/" + c.pFile))
            << "assimp-testmodels is not installed (setup.sh installs it)";
        Imported o;
        Import(strName, o);
        ASSERT_EQ(o.v.size(), 3 * c.uiFacets);
        double sum[3] = {0, 0, 0};
        for (const Vertex24& v : o.v) {
            for (int k = 0; k < 3; ++k) sum[k] += v.p[k];
            // Zero-area facets pass too, since their replacement normal has length 1.
            EXPECT_NEAR(v.n[0] * v.n[0] + v.n[1] * v.n[1] + v.n[2] * v.n[2], 1.0f, 1e-4f);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(o.box.min.v[k], c.afMin[k], 1e-5f);
            EXPECT_NEAR(o.box.max.v[k], c.afMax[k], 1e-5f);
            // The sum catches a wrong corner that lies inside the bounds. Its tolerance grows with
            // the size: about 0.0094 for 8432.21, but 0.001 for a sum near zero.
            EXPECT_NEAR(sum[k], c.adSum[k], 1e-3 + std::fabs(c.adSum[k]) * 1e-6);
        }
    }
}

TEST_F(StlImportTest, TextStlFilesAreRefusedAndCapitalsAreModelFiles) {
    // Spider_ascii.stl is text: read as binary, its first words announce
    // 1,953,654,134 facets.
    ASSERT_TRUE(RegisterHostFile("assimp/spider_ascii.stl", std::string(kAssimpModels) + "/STL/Spider_ascii.stl"));
    // The count is taken from bytes 80 to 83. 1953654134 is 0x74726576, which in little-endian
    // order is the letters v, e, r, t.
    LogCapture log;
    Imported o;
    Import("assimp/spider_ascii.stl", o);
    EXPECT_TRUE(o.v.empty());
    EXPECT_TRUE(log.Contains("announces 1953654134 facets"));
    // 3DSMaxExport.STL ends in capitals: a model file, which it is not.
    ASSERT_TRUE(RegisterHostFile("assimp/3DSMaxExport.STL", std::string(kAssimpModels) + "/STL/3DSMaxExport.STL"));
    LogCapture modelLog;
    // The ending is compared with case, so .STL goes to the model loader, which must refuse the
    // content and leave an empty model.
    MVRModel m("assimp/3DSMaxExport.STL");
    EXPECT_TRUE(IsEmptyModel(m));
    EXPECT_TRUE(modelLog.Contains("Model assimp/3DSMaxExport.STL not loaded: "));
}

}  // namespace
