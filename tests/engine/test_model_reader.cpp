// The model file reader: the layout checked byte for byte against a table
// written by hand, every section read back from writer fixtures, texture
// directories, the extension test, and hostile files (every prefix, counts
// of 0xFFFFFFFF, each index out of range, names without NUL, blocks larger
// than the scratch buffers), each refused whole with one log line.
#include "ModelFixtures.h"
#include "ModelTestSupport.h"

#include <cstdio>
#include <functional>
#include <sstream>

#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTextureManager.h"
#include "support/MemoryFileSystem.h"

using namespace mvrtest;

namespace {

// "04 03 02 01 ..." as bytes.
std::string Hex(const char* pText) {
    // Words are split at white space of any length, so the double spaces in the tables below only
    // group fields. A word above 7f still gives its byte: "ff" parses as 255 and the cast keeps
    // the bit pattern. A word that is not hexadecimal makes stoul throw.
    std::string bytes;
    std::istringstream in(pText);
    std::string word;
    while (in >> word) bytes.push_back(static_cast<char>(std::stoul(word, nullptr, 16)));
    return bytes;
}

// Fills up fixed-width name fields. The count is needed because a string built from a literal
// alone would end at its first NUL.
std::string Zeros(size_t n) { return std::string(n, '\0'); }

// The model reader's lines among what was logged (the effects log their
// own missing variants).
std::vector<std::string> ModelLines(LogCapture& log) {
    std::vector<std::string> lines;
    for (const std::string& line : log.Lines())
        if (line.rfind("Model ", 0) == 0) lines.push_back(line);
    return lines;
}

// Sixteen little-endian floats, 64 bytes, where 00 00 80 3f is 1.0. Adjacent literals are joined
// as they stand, so each row ends in a space: without it the last byte of a row and the first of
// the next would parse as one word and a byte would be lost.
const char* const kIdentity =
    "00 00 80 3f 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 80 3f 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 80 3f 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3f ";

// One indexed geometry of one 24-byte vertex, a file texture, one material,
// one node over one render node.
mw::Model SmallModel() {
    mw::Model m;
    // Four different bytes, so a wrong byte order would show: the table expects them as 04 03 02
    // 01.
    m.header = 0x01020304;
    mw::Geometry g;
    g.shaderFlags = 0x10000;
    g.vertexCount = 1;
    g.AddFloats({1.0f, 2.0f, -0.5f, 0, 0, 1});
    g.indices = {0, 0, 0};
    g.subsets = {mw::Subset{0, 3, 0, 1}};
    g.box = mw::Box{{-1, -1, -1, 1, 1, 1}};
    g.rasterizerState = 1;
    m.geometries = {g};
    m.effects = {"supershader.fx"};
    m.textures = {"wood.dds"};
    mw::Material mat;
    mat.diffuse = {{1, 0.5f, 0.25f, 1}};
    // Slots 0 and 1 belong to the built-in white and normal textures, so the file's first texture,
    // "wood.dds", is slot 2.
    mat.diffuseTexture = 2;
    m.materials = {mat};
    mw::Node cube;
    cube.name = "Cube";
    cube.renderNode = 0;
    m.rootChildren = {cube};
    m.box = mw::Box{{-1, -1, -1, 1, 1, 1}};
    mw::RenderNode r;
    r.geometries = {0};
    m.renderNodes = {r};
    return m;
}

std::string SmallModelBytesByHand() {
    std::string b;
    b += Hex("04 03 02 01");                                      // header
    b += Hex("01 00 00 00");                                      // geometries
    // Flags 0x10000, one vertex, 0x18 = 24 bytes for that vertex, index type 2 (16-bit) and three
    // indices.
    b += Hex("00 00 01 00  01 00 00 00  18 00 00 00  02 00 00 00  03 00 00 00");
    b += Hex("00 00 80 3f  00 00 00 40  00 00 00 bf  00 00 00 00  00 00 00 00  00 00 80 3f");
    // Three 16-bit indices take six bytes and no padding follows, so the subset count after them
    // starts at byte 58 (4 + 4 + 20 + 24 + 6). Fields from here on are not aligned to four bytes.
    b += Hex("00 00 00 00 00 00");                                // indices 0, 0, 0
    // One subset: first index 0, three indices, material 0, render mode 1.
    b += Hex("01 00 00 00  00 00 00 00  03 00 00 00  00 00 00 00  01 00 00 00");
    b += Hex("00 00 80 bf  00 00 80 bf  00 00 80 bf  00 00 80 3f  00 00 80 3f  00 00 80 3f");
    b += Hex("01 00 00 00");                                      // rasterizer: no culling
    b += Hex("00 00 00 00");                                      // skinned geometries
    // An effect name fills 16 bytes: the 14 characters of "supershader.fx" and two NULs.
    b += Hex("01 00 00 00  73 75 70 65 72 73 68 61 64 65 72 2e 66 78 00 00");
    // A texture name fills 64 bytes, here 8 characters and 56 zeros. The count is 1 because the
    // two built-in textures are not stored in the file.
    b += Hex("01 00 00 00  77 6f 6f 64 2e 64 64 73") + Zeros(56);
    b += Hex("01 00 00 00");                                      // materials
    b += Hex("00 00 80 3f  00 00 00 3f  00 00 80 3e  00 00 80 3f");
    b += Hex("cd cc cc 3e  cd cc cc 3e  cd cc cc 3e  00 00 80 3f");
    // Three floats, 64, 0.5 and 1, then four single bytes that begin with diffuse slot 2 and
    // normal slot 1.
    b += Hex("00 00 80 42  00 00 00 3f  00 00 80 3f  02 01 00 00");
    b += Hex(kIdentity);                                          // root matrix
    b += Hex("01 00 00 00  43 75 62 65") + Zeros(60);             // one child, "Cube"
    b += Hex("00 00 00 00") + Hex(kIdentity);
    // ff ff ff ff is -1, the value of a reference the node does not use, such as its bone slot.
    b += Hex("00 00 00 00  00 00 00 00  ff ff ff ff  ff ff ff ff  ff ff ff ff");
    b += Hex("00 00 80 bf  00 00 80 bf  00 00 80 bf  00 00 80 3f  00 00 80 3f  00 00 80 3f");
    b += Hex("01 00 00 00") + Hex(kIdentity) + Hex("01 00 00 00  00 00 00 00");
    // Sections without entries still write their zero count, so the file ends in five zeros and
    // cannot simply stop after the render nodes.
    b += Hex("00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00");
    return b;
}

class ModelReaderTest : public ModelTest {
protected:
    // Loads the bytes registered under the name into a new model.
    std::unique_ptr<MVRModel> Load(const std::string& strName, const std::string& bytes) {
        // The model's constructor loads at once, so the bytes have to be registered before it
        // runs. Tests that load the same name in a loop rely on the newest registration being the
        // one that is read.
        Register(strName, bytes);
        return std::unique_ptr<MVRModel>(new MVRModel(strName.c_str()));
    }
};

TEST_F(ModelReaderTest, WriterWritesTheLayoutOfTheHandWrittenTable) {
    const std::string written = mw::WriteModel(SmallModel());
    const std::string byHand = SmallModelBytesByHand();
    // The sizes must match before the loop, which indexes both strings up to the size of the
    // hand-written one. Comparing byte by byte then reports the offset of the first difference.
    ASSERT_EQ(written.size(), byHand.size());
    for (size_t i = 0; i < byHand.size(); ++i) ASSERT_EQ(written[i], byHand[i]) << "byte " << i;

    // The reader gets the hand-written bytes, so its result does not depend on the writer.
    std::unique_ptr<MVRModel> m = Load("models/small.mvn", byHand);
    ASSERT_EQ(m->m_uiNumGeometries, 1u);
    const MVRModelGeometry& g = m->m_pGeometries[0];
    EXPECT_EQ(g.m_uiShaderFlags, 0x10000u);
    EXPECT_EQ(g.m_uiRasterizerState, 1u);
    EXPECT_EQ(g.m_pMesh->GetIndexCount(), 3u);
    EXPECT_EQ(g.m_pMesh->m_RenderMode, MVR_RENDER_MODE_TRIANGLE_LIST);
    const std::vector<Vertex24> v = MeshVertices<Vertex24>(*g.m_pMesh);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].p[1], 2.0f);
    EXPECT_EQ(v[0].p[2], -0.5f);
    EXPECT_EQ(v[0].n[2], 1.0f);
    ASSERT_EQ(g.m_uiNumSubsets, 1u);
    EXPECT_EQ(g.m_pSubsets[0].m_uiIndexCount, 3u);
    EXPECT_EQ(g.m_BoundingBox.max.y, 1.0f);
    ASSERT_EQ(m->m_uiNumEffects, 1u);
    EXPECT_EQ(m->m_ppEffects[0]->m_strName, "supershader.fx");
    ASSERT_EQ(m->m_uiNumTextures, 3u);
    EXPECT_STREQ(m->m_pTextureNames[0], "DEFAULT_WHITE_TEXTURE");
    EXPECT_STREQ(m->m_pTextureNames[1], "DEFAULT_NORMAL_TEXTURE");
    EXPECT_STREQ(m->m_pTextureNames[2], "wood.dds");
    ASSERT_EQ(m->m_uiNumMaterials, 1u);
    const MVRModelMaterial& mat = m->m_pMaterials[0];
    EXPECT_EQ(mat.m_vDiffuseColor.y, 0.5f);
    EXPECT_EQ(mat.m_vDiffuseColor.z, 0.25f);
    EXPECT_FLOAT_EQ(mat.m_vSpecularColor.x, 0.4f);
    EXPECT_EQ(mat.m_vSpecularPowerBumpiness.x, 64.0f);
    EXPECT_EQ(mat.m_fOpacity, 1.0f);
    EXPECT_EQ(mat.m_ucDiffuseTexture, 2);
    EXPECT_EQ(mat.m_ucNormalTexture, 1);
    EXPECT_STREQ(m->m_RootNode.m_szName, "RootNode");
    ASSERT_EQ(m->m_RootNode.m_uiNumChildren, 1u);
    EXPECT_STREQ(m->m_RootNode.m_pChildren[0].m_szName, "Cube");
    EXPECT_EQ(m->m_RootNode.m_pChildren[0].m_iRenderNode, 0);
    EXPECT_EQ(m->m_RootNode.m_pChildren[0].m_iBoneSlot, -1);
    ASSERT_EQ(m->m_uiNumRenderNodes, 1u);
    EXPECT_EQ(m->m_pRenderNodes[0].m_uiNumGeometries, 1u);
    EXPECT_EQ(m->m_BoundingBox.min.x, -1.0f);
}

TEST_F(ModelReaderTest, ReadsEverySectionOfARichModel) {
    std::unique_ptr<MVRModel> m = Load("models/rich.mvn", mw::WriteModel(RichModel()));
    ASSERT_EQ(m->m_uiNumGeometries, 2u);
    // The second geometry has no indices: its subset counts vertices.
    EXPECT_EQ(m->m_pGeometries[1].m_pMesh->GetIndexCount(), 0u);
    EXPECT_EQ(m->m_pGeometries[1].m_pMesh->GetVertexBuffer()->m_uiVertexCount, 3u);
    ASSERT_EQ(m->m_uiNumSkinnedGeometries, 1u);
    const MVRModelSkinnedGeometry& s = m->m_pSkinnedGeometries[0];
    EXPECT_EQ(s.m_uiShaderFlags, 0x210000u);
    // Fourteen floats of four bytes per skinned vertex, against the six floats (24 bytes) of the
    // plain one.
    EXPECT_EQ(s.m_pMesh->m_pVertexDeclaration->m_uiVertexStride, 56u);
    EXPECT_EQ(s.m_uiNumBones, 2u);
    EXPECT_EQ(s.m_uiPaletteCount, 2u);
    EXPECT_EQ(s.m_pBoneMatrices[1].m[3][2], 1.0f);
    EXPECT_EQ(s.m_puiBoneSlots[1], 1u);
    EXPECT_EQ(m->m_pMaterials[1].m_fOpacity, 0.5f);
    // 255 is accepted although no effect has that number: it stands for no effect. An effect of 1
    // in the same model is refused, as the table of bad indices below checks.
    EXPECT_EQ(m->m_pMaterials[1].m_ucEffect, 255);
    // The node tree, depth first.
    ASSERT_EQ(m->m_RootNode.m_uiNumChildren, 2u);
    const MVRModelNode& body = m->m_RootNode.m_pChildren[0];
    EXPECT_EQ(body.m_iLightInstance, 0);
    ASSERT_EQ(body.m_uiNumChildren, 1u);
    const MVRModelNode& arm = body.m_pChildren[0];
    EXPECT_EQ(arm.m_uiType, 1u);
    EXPECT_EQ(arm.m_LocalMatrix.m[3][1], 1.0f);
    ASSERT_EQ(arm.m_uiNumChildren, 1u);
    EXPECT_STREQ(arm.m_pChildren[0].m_szName, "Hand");
    EXPECT_EQ(m->m_pRenderNodes[0].m_Matrix.m[3][2], 3.0f);
    EXPECT_EQ(m->m_pRenderNodes[0].m_puiGeometries[1], 1u);
    ASSERT_EQ(m->m_uiNumSkinnedRenderNodes, 1u);
    ASSERT_EQ(m->m_uiNumAnimations, 1u);
    const MVRModelAnimation& a = m->m_pAnimations[0];
    EXPECT_STREQ(a.m_szNodeName, "Arm");
    EXPECT_EQ(a.m_uiNumKeys, 2u);
    EXPECT_EQ(a.m_uiNumValues, 16u);
    EXPECT_EQ(a.m_uiValuesPerKey, 8u);
    EXPECT_EQ(a.m_uiPlaying, 1u);
    EXPECT_EQ(a.m_pfKeyTimes[1], 1.0f);
    // Each key has eight values, so index 9 is the second value of the second key (8 + 1), the y
    // of its translation. Two keys make the 16 values counted above.
    EXPECT_EQ(a.m_pfValues[9], 2.0f);
    // Loading only keeps the node's name. The pointer is filled in when a model instance binds its
    // animations.
    EXPECT_EQ(a.m_pNode, nullptr);
    ASSERT_EQ(m->m_uiNumLights, 1u);
    EXPECT_EQ(m->m_pLights[0].GetType(), 2u);
    EXPECT_EQ(m->m_pLights[0].GetColor().y, 0.5f);
    EXPECT_EQ(m->m_pLights[0].GetRadius(), 7.0f);
    ASSERT_EQ(m->m_uiNumLightInstances, 1u);
    EXPECT_EQ(m->m_puiLightInstances[0], 0u);
    EXPECT_EQ(m->m_uiNumBoneSlots, 2u);

    // Finders: the first match in depth-first order, the last match for the visitors.
    EXPECT_EQ(MVRModel::FindNodeRec("Arm", m->m_RootNode), &arm);
    EXPECT_EQ(MVRModel::FindNodeRec("Leg", m->m_RootNode), nullptr);
    MVRModelNodeFinderByName byName("Arm");
    m->ProcessForAllNodes(&byName);
    // Two nodes are called "Arm". FindNodeRec stops at the one under the body, while the visitor
    // goes on through the tree and overwrites its result, ending with the root's second child.
    EXPECT_EQ(byName.m_pFound, &m->m_RootNode.m_pChildren[1]);
    MVRModelNodeFinderByIndex byIndex(1);
    m->ProcessForAllNodes(&byIndex);
    // Nodes are counted depth first with the root as 0, so 1 is the root's first child.
    EXPECT_EQ(byIndex.m_pFound, &body);

    // Reloading in place gives the same model again (the old tree and
    // arrays freed: the leak check sees to that).
    m->CleanUpAll();
    EXPECT_EQ(m->m_uiNumGeometries, 0u);
    // The load fills the existing object, so the model's own address stays valid. The references
    // taken above into its arrays and tree (s, body, arm, a) do not survive the clean-up and must
    // not be used from here on.
    MVRModel::LoadModel(m.get(), "models/rich.mvn");
    EXPECT_EQ(m->m_uiNumGeometries, 2u);
    EXPECT_EQ(m->m_RootNode.m_uiNumChildren, 2u);
}

TEST_F(ModelReaderTest, ZeroCountsGiveTheBuiltInTexturesAndAnEmptyTree) {
    std::unique_ptr<MVRModel> m = Load("zero.mvn", mw::WriteModel(mw::Model()));
    EXPECT_EQ(m->m_uiNumGeometries, 0u);
    // Both built-in slots are there even when the file lists no textures, so a material can name
    // slot 0 or 1 in any such file.
    ASSERT_EQ(m->m_uiNumTextures, 2u);
    EXPECT_EQ(m->m_ppTextures[0], MVRTextureManager::ms_Singleton->GetWhite());
    EXPECT_EQ(m->m_ppTextures[1], MVRTextureManager::ms_Singleton->GetDefaultNormal());
    // The file stores only a matrix and a child count for the root, so this name comes from the
    // reader.
    EXPECT_STREQ(m->m_RootNode.m_szName, "RootNode");
    EXPECT_EQ(m->m_RootNode.m_uiNumChildren, 0u);
}

TEST_F(ModelReaderTest, FileTexturesAreLookedUpBesideTheModel) {
    // The key is the model's path up to and including its last separator, of either kind, followed
    // by the texture's name. Separators are kept as written: "a/b\\c/chair.mvn" gives
    // "a/b\\c/wood.dds", and a path without a separator adds nothing.
    const struct {
        const char* pPath;
        const char* pKey;
    } cases[] = {{"models/chair.mvn", "models/wood.dds"},
                 {"models\\chair.mvn", "models\\wood.dds"},
                 {"chair.mvn", "wood.dds"},
                 {"a/b\\c/chair.mvn", "a/b\\c/wood.dds"}};
    mw::Model model = SmallModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pPath);
        std::unique_ptr<MVRModel> m = Load(c.pPath, mw::WriteModel(model));
        // Only file textures have keys. The built-in ones take the first two places of the texture
        // array, so key 0 belongs to texture 2.
        ASSERT_EQ(m->m_TextureKeys.size(), 1u);
        EXPECT_EQ(m->m_TextureKeys[0], c.pKey);
        // Missing: the texture manager's white texture.
        ASSERT_NE(m->m_ppTextures[2], nullptr);
        EXPECT_EQ(m->m_ppTextures[2], MVRTextureManager::ms_Singleton->Aquire(c.pKey));
        // Pairs with the Aquire made for the comparison above, which is the test's own and not the
        // model's.
        MVRTextureManager::ms_Singleton->Release(c.pKey);
    }
}

TEST_F(ModelReaderTest, TheExtensionTestIsCaseSensitiveAndShortPathsAreModelFiles) {
    const std::string bytes = mw::WriteModel(RichModel());
    // "STL" in capitals: a model file.
    std::unique_ptr<MVRModel> upper = Load("models/part.STL", bytes);
    EXPECT_EQ(upper->m_uiNumGeometries, 2u);
    EXPECT_EQ(upper->m_uiNumSkinnedGeometries, 1u);
    // These paths are shorter than a three-letter extension, so a test that looked at the last
    // three characters unchecked would reach before the start of the string.
    for (const char* pShort : {"a", "ab"}) {
        std::unique_ptr<MVRModel> m = Load(pShort, bytes);
        EXPECT_EQ(m->m_uiNumGeometries, 2u) << pShort;
    }
    // "stl" and "obj": imported, one geometry without indices.
    std::unique_ptr<MVRModel> stl = Load("models/part.stl", Zeros(84));
    ASSERT_EQ(stl->m_uiNumGeometries, 1u);
    EXPECT_STREQ(stl->m_RootNode.m_szName, "OBJ_RootNode");
    std::unique_ptr<MVRModel> obj = Load("models/part.obj", "v 0 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\n");
    ASSERT_EQ(obj->m_uiNumGeometries, 1u);
    // As in a model file's geometry without indices, the subset counts vertices: one face has
    // three corners.
    EXPECT_EQ(obj->m_pGeometries[0].m_pSubsets[0].m_uiIndexCount, 3u);
}

TEST_F(ModelReaderTest, NamesFillingTheirFieldAreTakenToTheFieldsEnd) {
    mw::Model model = SmallModel();
    const std::string strTexture(64, 't');
    model.effects = {"abcdefghijklmnop"};   // 16 characters, no NUL
    model.textures = {strTexture};
    model.rootChildren[0].name = std::string(64, 'n');
    std::unique_ptr<MVRModel> m = Load("models/names.mvn", mw::WriteModel(model));
    ASSERT_EQ(m->m_uiNumEffects, 1u);
    // Effect names are kept as strings, so all 16 characters survive. A reader looking for a NUL
    // would run on into the next section.
    EXPECT_EQ(m->m_EffectNames[0], "abcdefghijklmnop");
    ASSERT_EQ(m->m_TextureKeys.size(), 1u);
    EXPECT_EQ(m->m_TextureKeys[0], "models/" + strTexture);
    // The same 64-character name ends up in two forms. The key above keeps it whole, while the
    // fixed array gives up its last character for the closing NUL and holds 63.
    EXPECT_EQ(std::string(m->m_pTextureNames[2]), strTexture.substr(0, 63));
    EXPECT_EQ(std::string(m->m_RootNode.m_pChildren[0].m_szName), std::string(63, 'n'));
}

TEST_F(ModelReaderTest, AFileThatCannotBeOpenedGivesAnEmptyModelAndALogLine) {
    // The capture has to exist before the model, because the constructor itself loads and logs. A
    // failed load throws nothing: it shows only as an empty model and a log line.
    LogCapture log;
    MVRModel m("models/none.mvn");
    EXPECT_EQ(log.Count("Model models/none.mvn not loaded: the file cannot be opened"), 1u);
    EXPECT_TRUE(IsEmptyModel(m));
}

// A plain TEST, since the fixture would set up a device. No file is registered under these names
// either, yet the reason logged is the device, so for imported paths that is tested before the
// file is opened.
TEST(ModelWithoutDevice, ImportedPathsAreRefusedWithALogLine) {
    for (const char* pPath : {"models/a.obj", "models/a.stl"}) {
        LogCapture log;
        MVRModel m(pPath);
        EXPECT_TRUE(IsEmptyModel(m));
        EXPECT_EQ(log.Count(std::string("Model ") + pPath + " not loaded: no graphics device"), 1u);
    }
}

TEST_F(ModelReaderTest, EveryPrefixOfAFileIsRefusedWhole) {
    const std::string bytes = mw::WriteModel(RichModel());
    LogCapture log;
    // Runs from the empty file to one byte short of the whole, each cut ending in the middle of
    // some section or field. The ASSERT stops at the first prefix that leaves anything in the
    // model.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::unique_ptr<MVRModel> m = Load("models/cut.mvn", bytes.substr(0, n));
        ASSERT_TRUE(IsEmptyModel(*m)) << n << " bytes";
    }
    std::unique_ptr<MVRModel> whole = Load("models/cut.mvn", bytes);
    EXPECT_EQ(whole->m_uiNumGeometries, 2u);
    size_t uiRefusals = 0;
    for (const std::string& line : log.Lines())
        if (line.rfind("Model models/cut.mvn not loaded: ", 0) == 0) ++uiRefusals;
    // Lengths 0 to size - 1 make exactly size refusals. One more would mean that the whole file
    // was refused too, or that one prefix logged twice.
    EXPECT_EQ(uiRefusals, bytes.size());
}

TEST_F(ModelReaderTest, CountsOfAllOnesAreRefused) {
    mw::Offsets offsets;
    const std::string bytes = mw::WriteModel(RichModel(), &offsets);
    size_t uiCases = 0;
    for (const auto& entry : offsets) {
        // The vertex count is only tested against 0.
        if (entry.first.find(".vertexCount") != std::string::npos) continue;
        SCOPED_TRACE(entry.first);
        // A new copy each time, so that a single count is damaged and no other fault can cause the
        // refusal.
        std::string damaged = bytes;
        // All ones is the largest unsigned count and -1 if read as signed, which would slip under
        // a test that only checks an upper limit.
        std::memset(&damaged[entry.second], 0xFF, 4);
        LogCapture log;
        std::unique_ptr<MVRModel> m = Load("models/huge.mvn", damaged);
        EXPECT_TRUE(IsEmptyModel(*m));
        const std::vector<std::string> lines = ModelLines(log);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("Model models/huge.mvn not loaded: ", 0), 0u);
        ++uiCases;
    }
    // Without this the test would pass even if the writer recorded no offsets and the loop never
    // ran.
    EXPECT_GE(uiCases, 20u);
}

TEST_F(ModelReaderTest, EachIndexOutOfRangeRefusesTheFile) {
    // Each case damages one value, often by just enough. Subset: first 1 + 3 vertices = 4 of 3.
    // Palette: base 255 + 2 bones = 257 of 256. Animation: 15 values where 2 keys x 8 need 16. A
    // node reference of -1 means none, so -2 is tested as the nearest negative value that must be
    // refused.
    const struct {
        const char* pName;
        std::function<void(mw::Model&)> damage;
        const char* pReason;
    } cases[] = {
        {"subset past the indices", [](mw::Model& m) { m.geometries[0].subsets[0].count = 4; },
         "a subset reaches past its mesh"},
        {"subset past the vertices", [](mw::Model& m) { m.geometries[1].subsets[0].first = 1; },
         "a subset reaches past its mesh"},
        {"subset material", [](mw::Model& m) { m.geometries[0].subsets[0].material = 2; },
         "a subset names no material"},
        {"subset render mode 0", [](mw::Model& m) { m.geometries[0].subsets[0].renderMode = 0; },
         "a subset with an unknown render mode"},
        {"rasterizer state 3", [](mw::Model& m) { m.geometries[0].rasterizerState = 3; },
         "an unknown rasterizer state"},
        {"texture slot", [](mw::Model& m) { m.materials[0].specularTexture = 3; },
         "a material names no texture slot"},
        {"effect", [](mw::Model& m) { m.materials[0].effect = 1; }, "a material names no effect"},
        {"render node geometry", [](mw::Model& m) { m.renderNodes[0].geometries[1] = 2; },
         "a render node names no geometry"},
        {"skinned render node geometry", [](mw::Model& m) { m.skinnedRenderNodes[0].geometries[0] = 1; },
         "a skinned render node names no skinned geometry"},
        {"node render node", [](mw::Model& m) { m.rootChildren[1].renderNode = 1; },
         "a node names no render node"},
        {"node render node -2", [](mw::Model& m) { m.rootChildren[1].renderNode = -2; },
         "a node names no render node"},
        {"node light instance", [](mw::Model& m) { m.rootChildren[0].lightInstance = 1; },
         "a node names no light instance"},
        {"light definition", [](mw::Model& m) { m.lightInstances[0] = 1; }, "a light instance names no light"},
        {"node bone slot", [](mw::Model& m) { m.rootChildren[0].children[0].boneSlot = 2; },
         "a node names no bone slot"},
        {"bone slot of a bone", [](mw::Model& m) { m.skinnedGeometries[0].boneSlots[1] = 2; },
         "a bone names no bone slot"},
        {"bone slots past the palette", [](mw::Model& m) { m.boneSlots = 257; },
         "more bone slots than the 256 of the palette"},
        {"palette base + count", [](mw::Model& m) { m.skinnedGeometries[0].paletteBase = 255; },
         "a bone palette past its 256 slots"},
        {"blend index", [](mw::Model& m) { m.skinnedGeometries[0].paletteCount = 1; },
         "a blend index past the bone palette"},
        {"index value", [](mw::Model& m) { m.geometries[0].indices[2] = 3; }, "an index names no vertex"},
        {"index type 3", [](mw::Model& m) { m.geometries[0].indexType = 3; }, "indices other than 16-bit"},
        {"index type 0", [](mw::Model& m) { m.geometries[0].indexType = 0; }, "indices other than 16-bit"},
        {"values below 8 x keys", [](mw::Model& m) { m.animations[0].values.resize(15); },
         "an animation with fewer values than its keys"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        mw::Model model = RichModel();
        c.damage(model);
        LogCapture log;
        std::unique_ptr<MVRModel> m = Load("models/bad.mvn", mw::WriteModel(model));
        EXPECT_TRUE(IsEmptyModel(*m));
        // Comparing the whole list checks three things: that something was logged, that reading
        // stopped at the first fault, and that the intended check caught it rather than an earlier
        // one.
        EXPECT_EQ(ModelLines(log),
                  std::vector<std::string>{std::string("Model models/bad.mvn not loaded: ") + c.pReason});
    }
    // A blend index that is not a number names nothing either.
    mw::Model model = RichModel();
    const float fNaN = std::nanf("");
    // The vertices are raw bytes: 12 skips the three position floats and reaches the first blend
    // index. Every ordered comparison with NaN is false, so a check written as "refuse if index >=
    // count" would let it through, while "accept only if index < count" refuses it.
    std::memcpy(&model.skinnedGeometries[0].vertices[12], &fNaN, 4);
    LogCapture log;
    std::unique_ptr<MVRModel> m = Load("models/nan.mvn", mw::WriteModel(model));
    EXPECT_TRUE(IsEmptyModel(*m));
    EXPECT_TRUE(log.Contains("a blend index past the bone palette"));
}

// A geometry of 65,537 vertices (x = the vertex number) over the indices,
// written at the index type's width.
mw::Model WideModel(uint32_t uiIndexType, const std::vector<uint32_t>& indices) {
    mw::Model model;
    mw::Geometry g;
    g.shaderFlags = 0x10000;
    // The vertices are numbered 0 to 65,536. The last one exists but does not fit in 16 bits,
    // which separates an index that is too wide from one that names no vertex (65,537).
    g.vertexCount = 65537;
    g.vertices.resize(static_cast<size_t>(g.vertexCount) * 24);
    for (uint32_t i = 0; i < g.vertexCount; ++i) {
        const float x = static_cast<float>(i);
        std::memcpy(&g.vertices[static_cast<size_t>(i) * 24], &x, 4);
    }
    g.indexType = uiIndexType;
    g.indices = indices;
    g.subsets = {mw::Subset{0, static_cast<uint32_t>(indices.size()), 0, 1}};
    model.geometries = {g};
    model.materials = {mw::Material()};
    model.effects = {"supershader.fx"};
    return model;
}

// The indices a GPU mesh's CPU copy holds, at the mesh's own width.
std::vector<uint32_t> MeshIndices(MVRIndexedMesh& mesh) {
    // The cast is unchecked: this works only for meshes made by the GLES2 device.
    auto& buffer = *static_cast<MVRGLES2IndexBuffer*>(mesh.m_pIndexBuffer);
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < buffer.m_uiIndexCount; ++i) {
        uint32_t v = 0;
        // Copies two or four bytes into a zeroed value. On a little-endian machine a 16-bit index
        // lands in the low half, so ff ff gives 65,535 and both widths compare against the same
        // list.
        std::memcpy(&v, buffer.m_pShadowIndices + static_cast<size_t>(i) * buffer.IndexSize(), buffer.IndexSize());
        out.push_back(v);
    }
    return out;
}

// 32-bit indices are read at their width: kept where the device draws them,
// else made 16-bit when each is below 65,536 and refused otherwise; read in
// place from a buffer and through a plain stream (narrowed in the scratch
// block).
TEST_F(ModelReaderTest, ThirtyTwoBitIndicesAreKeptOrNarrowedOrRefused) {
    // 65,535 is the largest index that can be narrowed. The other values differ from each other,
    // so a narrowing within one block that overwrote indices it had yet to read would show.
    const std::vector<uint32_t> small = {0, 65535, 1, 2, 65535, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    // Cut to 16 bits, 65,536 would become 0 and quietly name the wrong vertex, so a 16-bit device
    // has to refuse it although the vertex exists.
    const std::vector<uint32_t> large = {0, 65536, 1};
    const struct {
        const char* pName;
        bool b32Device;
        uint32_t uiIndexType;
        std::vector<uint32_t> indices;
        const char* pRefusal;   // null: loaded with these indices
        uint32_t uiLoadedSize;  // bytes per index in the mesh
    } cases[] = {
        {"16-bit file", false, 2, small, nullptr, 2},
        {"32-bit file below 65,536", false, 1, small, nullptr, 2},
        {"32-bit file with 65,536", false, 1, large, "indices other than 16-bit", 0},
        {"32-bit device keeps 32 bits", true, 1, large, nullptr, 4},
        {"32-bit device, 16-bit file", true, 2, small, nullptr, 2},
        {"32-bit index naming no vertex", true, 1, {0, 65537, 1}, "an index names no vertex", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        // Set before the load, because the reader picks the index width while it reads.
        m_pDevice->m_b32BitIndicesSupported = c.b32Device;
        const std::string bytes = mw::WriteModel(WideModel(c.uiIndexType, c.indices));
        auto check = [&](MVRModel& m, LogCapture& log) {
            if (c.pRefusal) {
                EXPECT_TRUE(IsEmptyModel(m));
                EXPECT_TRUE(log.Contains(c.pRefusal));
                return;
            }
            EXPECT_TRUE(ModelLines(log).empty());
            // A failed ASSERT leaves only this lambda, so the remaining cases still run.
            ASSERT_EQ(m.m_uiNumGeometries, 1u);
            MVRIndexedMesh& mesh = *m.m_pGeometries[0].m_pMesh;
            EXPECT_EQ(static_cast<MVRGLES2IndexBuffer*>(mesh.m_pIndexBuffer)->IndexSize(), c.uiLoadedSize);
            EXPECT_EQ(MeshIndices(mesh), c.indices);
            EXPECT_EQ(m.m_pGeometries[0].m_pSubsets[0].m_uiIndexCount, c.indices.size());
        };
        {
            // The block ends the model and its log capture before the second way of reading
            // starts, so each load is judged by its own lines.
            LogCapture log;
            std::unique_ptr<MVRModel> m = Load("models/wide.mvn", bytes);
            check(*m, log);
        }
        MemoryFileSystem files;
        files.m_Reads = MemoryFileSystem::Reads::PlainStreams;
        files.m_Files["models/plain.mvn"] = bytes;
        MVRFileSystem::SetFileSystemInterface(&files);
        {
            LogCapture log;
            MVRModel m("models/plain.mvn");
            check(m, log);
        }
        // The file system is a local of this round, so it must be taken out before it is
        // destroyed, or the next load would use a dangling pointer.
        MVRFileSystem::SetFileSystemInterface(nullptr);
    }
    m_pDevice->m_b32BitIndicesSupported = false;
}

TEST_F(ModelReaderTest, NodeTreesMayBeThirtyOneLevelsDeep) {
    for (int iDepth : {31, 32}) {
        SCOPED_TRACE(iDepth);
        mw::Model model;
        mw::Node leaf;
        leaf.name = "leaf";
        // The root is level 1: iDepth - 1 levels of nodes below it.
        for (int i = 2; i < iDepth; ++i) {
            mw::Node parent;
            parent.name = "level";
            // The tree grows from the inside out: each round puts what exists so far under a new
            // parent, which then takes its place in the variable.
            parent.children = {leaf};
            leaf = parent;
        }
        // For 31 the loop adds 29 parents; with the leaf and the root that makes 31 levels. For 32
        // it adds one more and crosses the limit.
        model.rootChildren = {leaf};
        LogCapture log;
        std::unique_ptr<MVRModel> m = Load("models/deep.mvn", mw::WriteModel(model));
        if (iDepth == 31) {
            EXPECT_EQ(m->m_RootNode.m_uiNumChildren, 1u);
            EXPECT_NE(MVRModel::FindNodeRec("leaf", m->m_RootNode), nullptr);
            EXPECT_TRUE(ModelLines(log).empty());
        } else {
            EXPECT_TRUE(IsEmptyModel(*m));
            EXPECT_TRUE(log.Contains("a node tree deeper than 31 levels"));
        }
    }
}

// Blocks larger than the manager's scratch buffers, read through a plain
// stream (into an allocation of their own) and from a buffer (in place).
TEST_F(ModelReaderTest, BlocksLargerThanTheScratchBuffersAreReadWhole) {
    mw::Model model;
    mw::Geometry g;
    g.shaderFlags = 0x10000;
    // The division rounds down, so two extra vertices put the block more than one whole vertex
    // past the scratch buffer. The three extra indices below do the same for the index buffer.
    const uint32_t uiVertices = MVRModelManager::s_uiLoadingVertexBufferSize / 24 + 2;
    const uint32_t uiIndices = MVRModelManager::s_uiLoadingIndexBufferSize / 2 + 3;
    g.vertexCount = uiVertices;
    g.vertices.resize(static_cast<size_t>(uiVertices) * 24);
    for (uint32_t i = 0; i < uiVertices; ++i) {
        const float x = static_cast<float>(i);
        std::memcpy(&g.vertices[static_cast<size_t>(i) * 24], &x, 4);
    }
    g.indices.resize(uiIndices);
    // The remainder keeps each index below 65,536, so the cast loses nothing. Each must also be
    // below the vertex count, or the file would be refused.
    for (uint32_t i = 0; i < uiIndices; ++i) g.indices[i] = static_cast<uint16_t>(i % 60000);
    g.subsets = {mw::Subset{0, uiIndices, 0, 1}};
    model.geometries = {g};
    model.materials = {mw::Material()};
    model.effects = {"supershader.fx"};
    const std::string bytes = mw::WriteModel(model);

    auto check = [&](MVRModel& m) {
        ASSERT_EQ(m.m_uiNumGeometries, 1u);
        MVRIndexedMesh& mesh = *m.m_pGeometries[0].m_pMesh;
        EXPECT_EQ(mesh.GetIndexCount(), uiIndices);
        const auto& buffer = *static_cast<MVRGLES2VertexBuffer*>(mesh.GetVertexBuffer());
        ASSERT_EQ(buffer.m_uiVertexCount, uiVertices);
        float x;
        // The last vertex is the telling one: a read cut off at the scratch buffer's size would
        // lose the end of the block, while the counts above would still be right.
        std::memcpy(&x, buffer.m_pShadowData + static_cast<size_t>(uiVertices - 1) * 24, 4);
        EXPECT_EQ(x, static_cast<float>(uiVertices - 1));
    };
    {
        std::unique_ptr<MVRModel> m = Load("models/big.mvn", bytes);
        check(*m);
    }
    MemoryFileSystem files;
    files.m_Reads = MemoryFileSystem::Reads::PlainStreams;
    files.m_Files["models/plain.mvn"] = bytes;
    MVRFileSystem::SetFileSystemInterface(&files);
    {
        MVRModel m("models/plain.mvn");
        check(m);
    }
    MVRFileSystem::SetFileSystemInterface(nullptr);
    // The one stream opened was closed once, neither left open nor closed twice, even though the
    // blocks took the path through their own allocation.
    EXPECT_EQ(files.m_iClosed, 1);
}

}  // namespace
