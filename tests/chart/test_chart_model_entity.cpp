// The chart model entity in the engine as Java starts it: bounds from two
// transformed corners and when they are recomputed, the kind from the
// colour's alpha, models loaded from memory and reused by name, refusals of
// bad buffers, and pixels on the ES 3 device and the ES 2 override (a unit
// cube tinted red, an override texture, nothing in the depth or selection
// pass).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ChartEngineTestSupport.h"
#include "chart/scene/PLXModelSceneEntity.h"
#include "engine/MVRModelInstance.h"
#include "engine/MVRModelManager.h"
#include "foundation/MVRFileStream.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRLightTypes.h"
#include "graphics/MVRRenderPassType.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRObjectType.h"
#include "support/LogCapture.h"
#include "tools/modelwriter/MVRModelWriter.h"

using namespace charttest;
using mvrtest::PixelAt;
using D = PLXImmediateDraw;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
const char* const kCube = "models//UnitCube.dae.mvn";

std::vector<unsigned char> FileBytes(const char* pName) {
    std::vector<unsigned char> bytes;
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pName, "rb");
    if (pStream == nullptr) return bytes;
    bytes.resize(pStream->GetSize());
    if (!bytes.empty()) pStream->Read(bytes.data(), 1, static_cast<unsigned>(bytes.size()));
    pStream->Close();
    delete pStream;
    return bytes;
}

// An uncompressed 2 × 2 true-colour TGA of one colour (B, G, R, A bytes).
std::vector<unsigned char> SolidTga(unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> t(18, 0);
    t[2] = 2;
    t[12] = 2;
    t[14] = 2;
    t[16] = 32;
    t[17] = 8;
    for (int i = 0; i < 4; ++i) {
        t.push_back(b);
        t.push_back(g);
        t.push_back(r);
        t.push_back(255);
    }
    return t;
}

namespace mw = mvrmodelwriter;

// A textured unit square in the z = 0 plane facing the camera (position,
// normal, texture coordinate), one subset of an opaque material whose
// diffuse texture is the white slot.
std::string TexturedSquareFile() {
    mw::Geometry g;
    g.shaderFlags = 0x50000;
    g.vertexCount = 4;
    g.AddFloats({-0.5f, -0.5f, 0, 0, 0, -1, 0, 0});
    g.AddFloats({-0.5f, 0.5f, 0, 0, 0, -1, 0, 1});
    g.AddFloats({0.5f, 0.5f, 0, 0, 0, -1, 1, 1});
    g.AddFloats({0.5f, -0.5f, 0, 0, 0, -1, 1, 0});
    g.indices = {0, 1, 2, 0, 2, 3};
    g.subsets = {mw::Subset{0, 6, 0, 1}};
    g.box = mw::Box{{-0.5f, -0.5f, 0, 0.5f, 0.5f, 0}};
    mw::Model m;
    m.effects = {"supershader.fx"};
    m.materials = {mw::Material()};
    m.geometries = {g};
    mw::RenderNode r;
    r.geometries = {0};
    m.renderNodes = {r};
    mw::Node n;
    n.name = "square";
    n.renderNode = 0;
    m.rootChildren = {n};
    m.box = mw::Box{{-0.5f, -0.5f, 0, 0.5f, 0.5f, 0}};
    return mw::WriteModel(m);
}

void ExpectBox(const MVRBBox& box, MVRVector3 min, MVRVector3 max) {
    EXPECT_NEAR(box.min.x, min.x, 1e-5f);
    EXPECT_NEAR(box.min.y, min.y, 1e-5f);
    EXPECT_NEAR(box.min.z, min.z, 1e-5f);
    EXPECT_NEAR(box.max.x, max.x, 1e-5f);
    EXPECT_NEAR(box.max.y, max.y, 1e-5f);
    EXPECT_NEAR(box.max.z, max.z, 1e-5f);
}

class ModelEntity : public ChartEngineTest, public ::testing::WithParamInterface<bool> {
protected:
    ModelEntity() : ChartEngineTest(kW, kH) {}
    void SetUp() override {
        ChartEngineTest::SetUp();
        m_pCallbacks = Start(GetParam() ? Es2Override() : nullptr);
        ASSERT_NE(m_pCallbacks, nullptr);
        // The main light travels with the camera's view, onto the faces it sees.
        ASSERT_NE(m_pCallbacks->GetMainLight(), nullptr);
        m_pCallbacks->GetMainLight()->m_Direction = MVRVector4(0.0f, 0.0f, 1.0f, 0.0f);
        MakeWorld(m_pCallbacks);
    }
    void TearDown() override {
        for (PLXModelSceneEntity* p : m_Models) {
            if (m_pWorld) m_pWorld->RemoveEntity(p);
            delete p;
        }
        m_Models.clear();
        ChartEngineTest::TearDown();
    }
    PLXModelSceneEntity* AddModel(const char* pName) {
        auto* p = new PLXModelSceneEntity(pName);
        m_pWorld->AddEntity(p);
        m_Models.push_back(p);
        return p;
    }
    // A cube of 40 pixels centred on the pixel (80, 60), in front of the camera.
    PLXModelSceneEntity* AddCube() {
        PLXModelSceneEntity* p = AddModel(kCube);
        p->SetScale(MVRVector3(40, 40, 40));
        p->SetPosition(MVRVector3(80, 60, 100));
        return p;
    }

    PLXCallbacks* m_pCallbacks = nullptr;
    std::vector<PLXModelSceneEntity*> m_Models;
};

TEST_P(ModelEntity, BoundsFollowTheTransformOfTwoCorners) {
    PLXModelSceneEntity empty;
    empty.ReloadModel();
    ExpectBox(*empty.GetBounds(), MVRVector3(0, 0, 0), MVRVector3(0, 0, 0));
    EXPECT_EQ(empty.GetModelInstance(), nullptr);
    // Without a model a move puts the zero box at the moved origin.
    empty.SetPosition(MVRVector3(3, 4, 5));
    ExpectBox(*empty.GetBounds(), MVRVector3(3, 4, 5), MVRVector3(3, 4, 5));

    PLXModelSceneEntity cube(kCube);
    ASSERT_NE(cube.GetModelInstance(), nullptr);
    EXPECT_EQ(cube.GetModelInstance()->m_pCallback, static_cast<MVRModelInstanceCallback*>(&cube));
    ExpectBox(*cube.GetBounds(), MVRVector3(-0.5f, -0.5f, -0.5f), MVRVector3(0.5f, 0.5f, 0.5f));
    cube.SetPosition(MVRVector3(10, 0, 0));
    ExpectBox(*cube.GetBounds(), MVRVector3(9.5f, -0.5f, -0.5f), MVRVector3(10.5f, 0.5f, 0.5f));
    // ResetTransformation alone leaves the box as it was.
    cube.ResetTransformation();
    ExpectBox(*cube.GetBounds(), MVRVector3(9.5f, -0.5f, -0.5f), MVRVector3(10.5f, 0.5f, 0.5f));
    cube.InvalidateBounds();
    ExpectBox(*cube.GetBounds(), MVRVector3(-0.5f, -0.5f, -0.5f), MVRVector3(0.5f, 0.5f, 0.5f));
    // Turned 45 degrees about y both corners land on z = 0.
    cube.SetPosition(MVRVector3(0, 0, 0));
    cube.SetRotation(MVRVector3(0, 1, 0), 3.14159265f / 4.0f);
    const MVRBBox& box = *cube.GetBounds();
    EXPECT_NEAR(box.min.z, 0.0f, 1e-5f);
    EXPECT_NEAR(box.max.z, 0.0f, 1e-5f);
    EXPECT_NEAR(box.max.x - box.min.x, std::sqrt(2.0f), 1e-5f);
}

TEST_P(ModelEntity, KindNamesAndRegistration) {
    PLXModelSceneEntity e;
    EXPECT_EQ(e.GetKind(), 0);
    e.SetDiffuseColor(MVRColor4(1, 1, 1, 0.5f));
    EXPECT_EQ(e.GetKind(), 1);
    e.SetDiffuseColor(MVRColor4(1, 1, 1, 1));
    EXPECT_EQ(e.GetKind(), 0);
    e.LoadModel(nullptr);
    EXPECT_EQ(e.GetModelName(), "");
    EXPECT_EQ(e.GetObjectType(), PLXModelSceneEntity::StaticClass());
    EXPECT_EQ(MVRDatabaseSystem::GetDataType("PLXModelSceneEntity"), static_cast<MVRDataType*>(PLXModelSceneEntity::StaticClass()));
}

TEST_P(ModelEntity, AModelFromMemoryIsReusedByNameAndBadBuffersAreRefused) {
    std::vector<unsigned char> bytes = FileBytes(kCube);
    ASSERT_FALSE(bytes.empty());
    PLXModelSceneEntity first;
    first.LoadModel("memory/cube.mvn", bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_NE(first.GetModelInstance(), nullptr);
    MVRModel* pModel = first.GetModelInstance()->m_pModel;
    ExpectBox(*first.GetBounds(), MVRVector3(-0.5f, -0.5f, -0.5f), MVRVector3(0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(MVRFileSystem::FileExists("memory/cube.mvn"));   // registered only during the call

    // The same name again: the held model, the bytes (garbage here) unread.
    std::vector<unsigned char> garbage(bytes.size(), 0xEE);
    PLXModelSceneEntity second;
    second.LoadModel("memory/cube.mvn", garbage.data(), static_cast<int>(garbage.size()));
    ASSERT_NE(second.GetModelInstance(), nullptr);
    EXPECT_EQ(second.GetModelInstance()->m_pModel, pModel);

    MVRModelInstance* pInstance = first.GetModelInstance();
    MVRTexture* pTexture = first.GetTexture();
    for (int iCase = 0; iCase < 4; ++iCase) {
        SCOPED_TRACE(iCase);
        mvrtest::LogCapture log;
        switch (iCase) {
            case 0: first.LoadModel("other.mvn", bytes.data(), -1); break;
            case 1: first.LoadModel("other.mvn", nullptr, 10); break;
            case 2: first.LoadTexture("t.tga", bytes.data(), -5); break;
            default: first.LoadTexture("t.tga", nullptr, 4); break;
        }
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(first.GetModelName(), "memory/cube.mvn");
        EXPECT_EQ(first.GetModelInstance(), pInstance);
        EXPECT_EQ(first.GetTexture(), pTexture);
    }
    // A null name is the empty name: no model, the zero box.
    first.LoadModel(nullptr, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(first.GetModelName(), "");
    EXPECT_EQ(first.GetModelInstance(), nullptr);
    ExpectBox(*first.GetBounds(), MVRVector3(0, 0, 0), MVRVector3(0, 0, 0));
}

bool IsRed(const Rgba& p) { return p.r > p.g + 60 && p.r > p.b + 60; }
bool IsGreen(const Rgba& p) { return p.g > p.r + 60 && p.g > p.b + 60; }

TEST_P(ModelEntity, ATintedCubeDrawsItsColourAndAnOverrideTextureReplacesTheDiffuse) {
    PLXModelSceneEntity* pCube = AddCube();
    pCube->SetDiffuseColor(MVRColor4(1, 0, 0, 1));
    ASSERT_EQ(Step(), "");
    const Rgba background = PixelAt(1, 1);
    EXPECT_TRUE(IsRed(PixelAt(80, 60))) << PixelAt(80, 60);
    EXPECT_EQ(PixelAt(80 + 30, 60), background);

    // A textured square: a green override texture under a white tint draws
    // green in place of the model's own (white) diffuse texture.
    m_pWorld->RemoveEntity(pCube);
    std::string file = TexturedSquareFile();
    auto* pSquare = new PLXModelSceneEntity();
    m_Models.push_back(pSquare);
    pSquare->LoadModel("memory/square.mvn", reinterpret_cast<unsigned char*>(&file[0]), static_cast<int>(file.size()));
    ASSERT_NE(pSquare->GetModelInstance(), nullptr);
    pSquare->SetScale(MVRVector3(40, 40, 40));
    pSquare->SetPosition(MVRVector3(80, 60, 100));
    m_pWorld->AddEntity(pSquare);
    ASSERT_EQ(Step(), "");
    const Rgba plain = PixelAt(80, 60);
    EXPECT_EQ(plain, (Rgba{255, 255, 255, 255}));
    std::vector<unsigned char> tga = SolidTga(0, 255, 0);
    pSquare->LoadTexture("memory/green.tga", tga.data(), static_cast<int>(tga.size()));
    ASSERT_NE(pSquare->GetTexture(), nullptr);
    EXPECT_NE(pSquare->GetTexture(), MVRTextureManager::ms_Singleton->GetWhite());
    ASSERT_EQ(Step(), "");
    EXPECT_TRUE(IsGreen(PixelAt(80, 60))) << PixelAt(80, 60);
    // The override and the tint multiply: green under red is black.
    pSquare->SetDiffuseColor(MVRColor4(1, 0, 0, 1));
    ASSERT_EQ(Step(), "");
    EXPECT_EQ(PixelAt(80, 60), (Rgba{0, 0, 0, 255}));
    pSquare->SetTexture(nullptr);
    ASSERT_EQ(Step(), "");
    EXPECT_TRUE(IsRed(PixelAt(80, 60))) << PixelAt(80, 60);
}

// A model kept across a shut-down: its model went with the model manager,
// so nothing reads it while no engine runs (an update, a draw, its bounds);
// the first update after the next start acquires it again, and it draws.
TEST_P(ModelEntity, AModelKeptAcrossAShutDownIsAcquiredAgainAtTheNextUpdate) {
    PLXModelSceneEntity* pCube = AddCube();
    pCube->SetDiffuseColor(MVRColor4(1, 0, 0, 1));
    ASSERT_EQ(Step(), "");
    ASSERT_TRUE(IsRed(PixelAt(80, 60))) << PixelAt(80, 60);
    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Shutdown(), "");
    }
    ASSERT_EQ(MVRModelManager::ms_Singleton, nullptr);
    EXPECT_EQ(pCube->GetModelInstance(), nullptr);
    pCube->Update(0.033f);
    pCube->UpdateVisibility(nullptr, 0);
    pCube->SetPosition(MVRVector3(80, 60, 100));
    ExpectBox(*pCube->GetBounds(), MVRVector3(80, 60, 100), MVRVector3(80, 60, 100));

    m_pCallbacks = Start(GetParam() ? Es2Override() : nullptr);
    ASSERT_NE(m_pCallbacks, nullptr);
    m_pCallbacks->GetMainLight()->m_Direction = MVRVector4(0.0f, 0.0f, 1.0f, 0.0f);
    m_pCallbacks->SetActiveWorld(m_pWorld);
    ASSERT_EQ(Step(), "");
    ASSERT_NE(pCube->GetModelInstance(), nullptr);
    EXPECT_TRUE(IsRed(PixelAt(80, 60))) << PixelAt(80, 60);
    ExpectBox(*pCube->GetBounds(), MVRVector3(60, 40, 80), MVRVector3(100, 80, 120));
}

TEST_P(ModelEntity, ModelsAreNeitherPickedNorInTheDepthPass) {
    PLXModelSceneEntity* pCube = AddCube();
    D::SetIsEnabledSelectionPass(true);
    ASSERT_EQ(Step(), "");
    EXPECT_EQ(D::GetSelectionID(80, kH - 1 - 60), 0);
    EXPECT_EQ(D::GetSelectionInfo(80, kH - 1 - 60).m_pEntity, nullptr);

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pCube->DrawRaw(MVR_RENDER_PASS_DEPTH);
    pCube->DrawRaw(MVR_RENDER_PASS_SELECTION);
    glFinish();
    EXPECT_EQ(PixelAt(80, 60), (Rgba{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Devices, ModelEntity, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES2" : "ES3"; });

}  // namespace
