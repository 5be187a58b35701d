// OBJ import: the statements and their conversion to the engine's
// left-handed space (mirrored x, reversed corners, fans), corner parsing,
// faces naming what the file lacks, long lines, files past 16-bit indices,
// and real files from Debian's assimp-testmodels, with expected values from
// Debian's python3-tinyobjloader reading the same files (triangle counts,
// bounds and sums of the corners after mirroring x) and python3-stl reading
// the STL files that ship beside them.
#include "ModelTestSupport.h"

#include <cmath>

#include "engine/MVRObjLoader.h"
#include "engine/MVRStlLoader.h"
#include "graphics/MVRCPUIndexedMesh.h"

using namespace mvrtest;

namespace {

struct Vertex44 {
    float p[3];
    float n[3];
    float uv[2];
    float t[3];
};
static_assert(sizeof(Vertex44) == 44, "the OBJ vertex");

struct Imported {
    MVRBBox box;
    std::vector<Vertex44> v;
    MVRCPUIndexedMesh* pCpu = nullptr;
    unsigned uiGpuIndices = 0;
    ~Imported() { delete pCpu; }
};

class ObjImportTest : public ModelTest {
protected:
    void Import(const std::string& strName, Imported& out) {
        MVRIndexedMesh* pMesh = MVRObjLoader::CreateMeshFromFile(strName.c_str(), out.box, &out.pCpu);
        ASSERT_NE(pMesh, nullptr);
        ASSERT_EQ(pMesh->m_pVertexDeclaration->m_uiVertexStride, 44u);
        out.v = MeshVertices<Vertex44>(*pMesh);
        out.uiGpuIndices = pMesh->GetIndexCount();
        delete pMesh;
    }
    void ImportText(const std::string& strText, Imported& out) {
        Register("models/test.obj", strText);
        Import("models/test.obj", out);
    }
    void ImportAssimp(const std::string& strFile, Imported& out) {
        const std::string strName = "assimp/" + strFile;
        ASSERT_TRUE(RegisterHostFile(strName, std::string(kAssimpModels) + "/" + strFile))
            << "assimp-testmodels is not installed (setup.sh installs it)";
        Import(strName, out);
    }
};

void ExpectVector(const float* p, float x, float y, float z) {
    EXPECT_FLOAT_EQ(p[0], x);
    EXPECT_FLOAT_EQ(p[1], y);
    EXPECT_FLOAT_EQ(p[2], z);
}

TEST(SplitStringTokensBySlash, GivesThePartsOfACorner) {
    const struct {
        const char* pToken;
        std::vector<std::string> parts;
    } cases[] = {{"7/8/9", {"7", "8", "9"}}, {"7//9", {"7", "1", "9"}}, {"7", {"7"}},
                 {"/7/", {"7"}},             {"7///9", {"7", "1", "1", "9"}}, {"12/345", {"12", "345"}},
                 {"", {}}};
    for (const auto& c : cases) {
        std::string text = c.pToken;
        std::vector<std::string> parts{"stale"};
        SplitStringTokensBySlash(text, parts);
        EXPECT_EQ(parts, c.parts) << c.pToken;
    }
}

TEST_F(ObjImportTest, StatementsAreMirroredIntoTheEnginesSpace) {
    Imported o;
    ImportText("# comment\nv 1 2 3\nvn 0 0 1\nvn 1 0 0\nvt 0.25 0.75\ng group\nusemtl m\ns 1\nf 1/1/2 1/1/1 1/1/1\n", o);
    ASSERT_EQ(o.v.size(), 3u);
    for (const Vertex44& v : o.v) {
        ExpectVector(v.p, -1, 2, 3);
        EXPECT_FLOAT_EQ(v.uv[0], 0.25f);
        EXPECT_FLOAT_EQ(v.uv[1], 0.25f);
    }
    // Corners reversed: the face's first corner (normal 2) is the last vertex.
    ExpectVector(o.v[0].n, 0, 0, 1);
    ExpectVector(o.v[2].n, -1, 0, 0);
    // Vertices only on the GPU; the CPU mesh counts them 0, 1, 2.
    EXPECT_EQ(o.uiGpuIndices, 0u);
    ASSERT_EQ(o.pCpu->m_uiIndexCount, 3u);
    EXPECT_TRUE(o.pCpu->Is16Bit());
    EXPECT_EQ(o.pCpu->GetIndex(2), 2);
    ExpectVector(&o.box.min.x, -1, 2, 3);
    ExpectVector(&o.box.max.x, -1, 2, 3);
}

TEST_F(ObjImportTest, AQuadIsFannedAndReversed) {
    Imported o;
    ImportText("v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nf 1 2 3 4\n", o);
    ASSERT_EQ(o.v.size(), 6u);
    const float expected[6] = {4, 3, 1, 3, 2, 1};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(o.v[i].p[0], -expected[i]) << i;
}

TEST_F(ObjImportTest, CornerPartsFollowTheSlotsTheFileHas) {
    const char* const kFace = "f 1//1 2//1 3//1\n";
    {
        Imported o;
        ImportText(std::string("v 0 0 0\nv 0 1 0\nv 1 0 0\nvt 0.5 0.5\nvt 0.1 0.2\nvn 0 1 0\nvn 1 0 0\n") + kFace, o);
        ASSERT_EQ(o.v.size(), 3u);
        for (const Vertex44& v : o.v) {
            EXPECT_FLOAT_EQ(v.uv[0], 0.5f);
            ExpectVector(v.n, 0, 1, 0);
        }
    }
    {
        // Without "vt" lines only the normal part is read.
        Imported o;
        ImportText(std::string("v 0 0 0\nv 0 1 0\nv 1 0 0\nvn 0 1 0\nvn 1 0 0\n") + kFace, o);
        ASSERT_EQ(o.v.size(), 3u);
        for (const Vertex44& v : o.v) ExpectVector(v.n, 0, 1, 0);
    }
    {
        // Plain corners in a file with normals take the first normal; a face
        // written before the first "vn" line does too.
        Imported o;
        ImportText("v 0 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\nvn 0 0 -1\nvn 1 0 0\nf 1//2 2//2 3//2\n", o);
        ASSERT_EQ(o.v.size(), 6u);
        ExpectVector(o.v[0].n, -1, 0, 0);   // the second face, reversed first
        ExpectVector(o.v[5].n, 0, 0, -1);
    }
}

TEST_F(ObjImportTest, WithoutNormalsEachTriangleGetsItsFlatNormal) {
    Imported o;
    ImportText("v 0 0 0\nv 0 1 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\nf 1 4 2\n", o);
    ASSERT_EQ(o.v.size(), 6u);
    // (0,1,0) x (1,0,0) = (0,0,-1) in the file; mirrored x keeps it.
    for (int i = 3; i < 6; ++i) ExpectVector(o.v[i].n, 0, 0, -1);
    // (0,0,1) x (0,1,0) = (-1,0,0) in the file; mirrored: (1,0,0).
    for (int i = 0; i < 3; ++i) ExpectVector(o.v[i].n, 1, 0, 0);
}

TEST_F(ObjImportTest, TheBoxHoldsOnlyUsedPositionsAndMissingNumbersReadZero) {
    Imported o;
    ImportText("v 1 2\nv 0 1 0\nv 1 0 0\nv 100 100 100\nvt 0.5\nf 1/1 2/1 3/1\n", o);
    ASSERT_EQ(o.v.size(), 3u);
    ExpectVector(o.v[2].p, -1, 2, 0);
    EXPECT_FLOAT_EQ(o.v[0].uv[0], 0.5f);
    EXPECT_FLOAT_EQ(o.v[0].uv[1], 1.0f);
    ExpectVector(&o.box.min.x, -1, 0, 0);
    ExpectVector(&o.box.max.x, 0, 2, 0);
}

TEST_F(ObjImportTest, FacesNamingWhatTheFileLacksAreLeftOutWhole) {
    Imported o;
    ImportText(
        "v 0 0 0\nv 0 1 0\nv 1 0 0\nvt 0 0\n"
        "f 1 2 9\n"            // past the positions
        "f 0 1 2\n"            // zero
        "f -1 1 2\n"           // negative (relative indices are not read)
        "f 1/2 2/1 3/1\n"      // past the texture coordinates
        "f 1 2 3 99999999999\n"
        "f 1 2\n"              // too few corners
        "f 3 2 1\n",
        o);
    ASSERT_EQ(o.v.size(), 3u);
    ExpectVector(o.v[0].p, 0, 0, 0);
    ExpectVector(o.v[2].p, -1, 0, 0);
}

TEST_F(ObjImportTest, LinesOfAnyLength) {
    std::string face = "f";
    for (int i = 0; i < 400; ++i) face += i % 2 ? " 2" : " 3";
    Imported o;
    ImportText("v 0 0 0\nv 0 1 0\nv 1 0 0\n" + face + " 1\n", o);
    // 401 corners: 399 triangles.
    EXPECT_EQ(o.v.size(), 399u * 3);
    Imported l;
    ImportAssimp("OBJ/box_longline.obj", l);
    // A 936-corner face on a line of 1,874 characters, and five quads.
    // (tinyobjloader counts 168 corners there: it keeps the count in a byte.)
    EXPECT_EQ(l.v.size(), (934u + 5 * 2) * 3);
}

TEST_F(ObjImportTest, PastSixtyFiveThousandCornersTheCpuMeshTakes32BitIndices) {
    std::string text = "v 0 0 0\nv 0 1 0\nv 1 0 0\nv 0 0 1\n";
    const int kTriangles = 21846;   // 65,538 corners
    for (int i = 0; i < kTriangles; ++i) text += i == 0 ? "f 1 4 2\n" : "f 1 2 3\n";
    Imported o;
    ImportText(text, o);
    ASSERT_EQ(o.v.size(), 3u * kTriangles);
    EXPECT_FALSE(o.pCpu->Is16Bit());
    EXPECT_EQ(o.pCpu->GetIndex(65537), 65537);
    // The first face of the file is the last three vertices: its own normal
    // there, not the one of vertex 65,536 - 65,538 read through 16-bit indices.
    for (size_t i = o.v.size() - 3; i < o.v.size(); ++i) ExpectVector(o.v[i].n, 1, 0, 0);
    ExpectVector(o.v[0].n, 0, 0, -1);
}

TEST_F(ObjImportTest, UnreadableFilesGiveEmptyMeshes) {
    Imported none;
    MVRBBox box;
    MVRIndexedMesh* pMesh = MVRObjLoader::CreateMeshFromFile("models/none.obj", box, nullptr);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->GetVertexBuffer()->m_uiVertexCount, 0u);
    EXPECT_GT(box.min.x, box.max.x);
    delete pMesh;
    for (const char* pFile : {"OBJ/box_UTF16BE.obj", "invalid/empty.obj"}) {
        const std::string bytes = ReadHostFile(std::string(kAssimpModels) + "/" + pFile);
        Register(std::string("assimp/") + pFile, bytes);
        Imported o;
        Import(std::string("assimp/") + pFile, o);
        EXPECT_TRUE(o.v.empty()) << pFile;
        EXPECT_GT(o.box.min.x, o.box.max.x) << pFile;
    }
}

// --- files no one here wrote ------------------------------------------------

struct Reference {
    const char* pFile;
    size_t uiTriangles;
    float afMin[3], afMax[3];
    double adSum[3];   // of every corner
};

// python3-tinyobjloader, corners fanned, x mirrored.
const Reference kObjReferences[] = {
    {"OBJ/spider.obj", 1368, {-57.936218f, -42.233826f, -106.6912f}, {92.655235f, 37.503952f, 86.6912f},
     {141257.318029, 14914.263399, -44754.930269}},
    {"OBJ/WusonOBJ.obj", 3732, {-0.459976f, -0.000566f, -1.622242f}, {0.459976f, 1.515251f, 1.622242f},
     {0.037555, 8432.210233, -5094.126475}},
    {"OBJ/box.obj", 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
    {"OBJ/concave_polygon.obj", 64, {1.146f, 1.6575f, 1.6055f}, {1.146f, 3.1425f, 3.0905f},
     {220.032, 452.10344, 497.52978}},
    {"OBJ/number_formats.obj", 1, {-1, -2, -3}, {1, 2, 3}, {0, 0, 0}},
};

TEST_F(ObjImportTest, RealFilesMatchTinyObjLoader) {
    for (const Reference& r : kObjReferences) {
        SCOPED_TRACE(r.pFile);
        Imported o;
        ImportAssimp(r.pFile, o);
        ASSERT_EQ(o.v.size(), 3 * r.uiTriangles);
        double sum[3] = {0, 0, 0};
        for (const Vertex44& v : o.v)
            for (int k = 0; k < 3; ++k) sum[k] += v.p[k];
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(o.box.min.v[k], r.afMin[k], 1e-5f);
            EXPECT_NEAR(o.box.max.v[k], r.afMax[k], 1e-5f);
            EXPECT_NEAR(sum[k], r.adSum[k], 1e-3 + std::fabs(r.adSum[k]) * 1e-6);
        }
    }
    // Without "vn" lines the normals are computed, one flat unit normal per triangle.
    Imported box;
    ImportAssimp("OBJ/box.obj", box);
    for (size_t i = 0; i < box.v.size(); ++i) {
        const float* n = box.v[i].n;
        EXPECT_FLOAT_EQ(std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]), 1.0f);
        EXPECT_EQ(n[0], box.v[i - i % 3].n[0]);
    }
    // The 66-corner fan: every reversed triangle ends on the face's first corner.
    Imported fan;
    ImportAssimp("OBJ/concave_polygon.obj", fan);
    for (size_t i = 2; i < fan.v.size(); i += 3) {
        EXPECT_EQ(fan.v[i].p[1], fan.v[2].p[1]);
        EXPECT_EQ(fan.v[i].p[2], fan.v[2].p[2]);
    }
    // Number formats: the face 1 2 4, reversed: (-1 -2. -3.0), (1 2. 3.0), (0 0 0).
    Imported numbers;
    ImportAssimp("OBJ/number_formats.obj", numbers);
    ASSERT_EQ(numbers.v.size(), 3u);
    ExpectVector(numbers.v[0].p, 1, -2, -3);
    ExpectVector(numbers.v[1].p, -1, 2, 3);
    ExpectVector(numbers.v[2].p, 0, 0, 0);
}

TEST_F(ObjImportTest, MalformedFacesAreSkippedAndTheRestKept) {
    // Three of its six quads name the positions 12, -1 and 0.
    Imported o;
    ImportAssimp("invalid/malformed.obj", o);
    EXPECT_EQ(o.v.size(), 3u * 2 * 3);
}

TEST_F(ObjImportTest, WusonAsOBJIsWusonAsSTLMirroredAndReversed) {
    Imported o;
    ImportAssimp("OBJ/WusonOBJ.obj", o);
    ASSERT_TRUE(RegisterHostFile("assimp/wuson.stl", std::string(kAssimpModels) + "/STL/Wuson.stl"));
    MVRBBox box;
    MVRIndexedMesh* pStl = MVRStlLoader::CreateMeshFromFile("assimp/wuson.stl", box, nullptr);
    const std::vector<Vertex24> s = MeshVertices<Vertex24>(*pStl);
    delete pStl;
    ASSERT_EQ(s.size(), o.v.size());
    const size_t n = s.size();
    float fWorst = 0;
    for (size_t j = 0; j < n; ++j) {
        const float* q = o.v[n - 1 - j].p;
        fWorst = std::max({fWorst, std::fabs(-q[0] - s[j].p[0]), std::fabs(q[1] - s[j].p[1]),
                           std::fabs(q[2] - s[j].p[2])});
    }
    EXPECT_LT(fWorst, 1e-6f);
}

}  // namespace
