// Model instances: node animations sampled key by key (and never past the
// last key), world transforms of render nodes and bone slots, the three
// drawing flavours by pixels (opaque, raw, transparent over the background),
// the specular-texture variant, visibility, the states RenderDeferred leaves,
// a skinned two-bone model drawn turned by its animation, reloads in place,
// and the queries on null or foreign nodes.
#include "ModelFixtures.h"
#include "ModelTestSupport.h"

#include <cmath>

#include "engine/MVRLightingManager.h"
#include "engine/MVRModelInstance.h"
#include "graphics/MVRShaderEffect.h"

using namespace mvrtest;

namespace {

const Rgba kWhite{255, 255, 255, 255};

// A unit square in the z = 0 plane from (-0.5, -0.5) to (0.5, 0.5), clockwise
// seen from the camera, in one subset of the given material.
mw::Geometry Square(uint32_t uiMaterial) {
    mw::Geometry g;
    g.shaderFlags = 0x10000;
    g.vertexCount = 4;
    g.AddFloats({-0.5f, -0.5f, 0, 0, 0, -1});
    g.AddFloats({-0.5f, 0.5f, 0, 0, 0, -1});
    g.AddFloats({0.5f, 0.5f, 0, 0, 0, -1});
    g.AddFloats({0.5f, -0.5f, 0, 0, 0, -1});
    g.indices = {0, 1, 2, 0, 2, 3};
    g.subsets = {mw::Subset{0, 6, uiMaterial, 1}};
    g.box = mw::Box{{-0.5f, -0.5f, 0, 0.5f, 0.5f, 0}};
    return g;
}

// One square per material, each in its render node placed at x = -1, 0, 1.
mw::Model Squares(const std::vector<mw::Material>& materials) {
    mw::Model m;
    m.effects = {"supershader.fx"};
    m.materials = materials;
    for (uint32_t i = 0; i < materials.size(); ++i) {
        m.geometries.push_back(Square(i));
        mw::RenderNode r;
        r.geometries = {i};
        m.renderNodes.push_back(r);
        mw::Node n;
        n.name = "square" + std::to_string(i);
        n.renderNode = static_cast<int32_t>(i);
        n.local = mw::Translation(static_cast<float>(i) - 1.0f, 0, 0);
        m.rootChildren.push_back(n);
    }
    return m;
}

// A bar from x = 0 to 1, skinned wholly to bone 1, whose node turns by 90
// degrees about z over its animation's second.
mw::Model TwoBoneBar() {
    mw::Model m;
    m.effects = {"supershader.fx"};
    m.materials = {mw::Material()};
    mw::Geometry g;
    g.shaderFlags = 0x210000;
    g.vertexCount = 4;
    const float corners[4][2] = {{0, -0.1f}, {0, 0.1f}, {1, 0.1f}, {1, -0.1f}};
    for (const auto& c : corners) g.AddFloats({c[0], c[1], 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1});
    g.indices = {0, 1, 2, 0, 2, 3};
    g.subsets = {mw::Subset{0, 6, 0, 1}};
    g.rasterizerState = 1;
    g.paletteBase = 0;
    g.paletteCount = 2;
    g.boneMatrices = {mw::Identity(), mw::Identity()};
    g.boneSlots = {0, 1};
    m.skinnedGeometries = {g};
    mw::RenderNode r;
    r.geometries = {0};
    m.skinnedRenderNodes = {r};
    mw::Node bone0;
    bone0.name = "Bone0";
    bone0.type = 1;
    bone0.boneSlot = 0;
    mw::Node bone1;
    bone1.name = "Bone1";
    bone1.type = 1;
    bone1.boneSlot = 1;
    bone0.children = {bone1};
    m.rootChildren = {bone0};
    mw::Animation a;
    a.node = "Bone1";
    a.keyTimes = {0, 1};
    const float s = std::sqrt(0.5f);
    a.values = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, s, s};
    m.animations = {a};
    m.boneSlots = 2;
    return m;
}

class ModelInstanceTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Unlit, as the chart draws.
        MVRLightingManager::ms_Singleton->m_uiRemovedShaderFlags |= 0x1000000;
    }
    MVRModel* LoadModel(const std::string& strName, const mw::Model& model) {
        Register(strName, mw::WriteModel(model));
        return Models().Aquire(strName.c_str());
    }
    // The pixel at the centre of world (x, y).
    static Rgba At(float x, float y) { return WorldPixel(x, y); }
};

TEST_F(ModelInstanceTest, ATwoKeyTrackIsSampledKeyByKeyAndNeverPastItsLastKey) {
    mw::Model model = RichModel();
    model.animations[0].values = {0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3, 1, 0, 0, 0, 1};
    MVRModel* m = LoadModel("models/anim.mvn", model);
    MVRModelInstance instance(m);
    ASSERT_EQ(instance.m_NodeAnimations.size(), 1u);
    MVRModelNodeAnimation& a = *instance.m_NodeAnimations[0];
    // Bound to the first node named "Arm", also recorded in the model.
    EXPECT_EQ(a.m_pNode, &m->m_RootNode.m_pChildren[0].m_pChildren[0]);
    EXPECT_EQ(m->m_pAnimations[0].m_pNode, a.m_pNode);
    EXPECT_EQ(instance.m_NodeAnimationMap.at(a.m_pNode), &a);
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float x : expected) {
        instance.UpdateAnimations(0.25f);
        EXPECT_FLOAT_EQ(a.m_CurrentTransform.translation.x, x);
        EXPECT_FLOAT_EQ(a.m_CurrentTransform.translation.z, 3 * x);
        // The arm's world matrix (bone slot 1) is the animated local matrix
        // under the body (which stays at the origin).
        EXPECT_FLOAT_EQ(instance.m_pBoneSlotMatrices[1].m[3][1], 2 * x);
    }
    EXPECT_EQ(a.m_uiCurrentKey, 2u);
    // The update that restarts the track leaves the transform as it was.
    instance.UpdateAnimations(0.25f);
    EXPECT_EQ(a.m_uiCurrentKey, 0u);
    EXPECT_FLOAT_EQ(a.m_CurrentTransform.translation.x, 1.0f);
    instance.UpdateAnimations(0.25f);
    EXPECT_FLOAT_EQ(a.m_CurrentTransform.translation.x, 0.25f);
}

TEST_F(ModelInstanceTest, TracksThatDoNotPlayOrSampleMoveNothing) {
    const struct {
        const char* pName;
        void (*change)(mw::Model&);
    } cases[] = {
        {"not playing", [](mw::Model& m) { m.animations[0].playing = 0; }},
        {"4 values per key", [](mw::Model& m) { m.animations[0].valuesPerKey = 4; }},
        {"no node of that name", [](mw::Model& m) { m.animations[0].node = "Leg"; }},
        {"no animation", [](mw::Model& m) { m.animations.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        mw::Model model = RichModel();
        c.change(model);
        MVRModel* m = LoadModel(std::string("models/still_") + c.pName + ".mvn", model);
        MVRModelInstance instance(m);
        const MVRMatrix4 before = instance.m_pBoneSlotMatrices[1];
        for (int i = 0; i < 3; ++i) instance.UpdateAnimations(0.25f);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(instance.m_pBoneSlotMatrices[1].d[k], before.d[k]);
        // A node without an animation keeps its own local matrix (0, 1, 0);
        // one with a track takes the track's transform (here still none).
        const bool bAnimated = !model.animations.empty() && model.animations[0].node == "Arm";
        EXPECT_EQ(instance.m_pBoneSlotMatrices[1].m[3][1], bAnimated ? 0.0f : 1.0f);
        if (!instance.m_NodeAnimations.empty() && model.animations[0].playing == 1) {
            EXPECT_FLOAT_EQ(instance.m_NodeAnimations[0]->m_fTime, 0.75f);   // it still advances
        }
    }
}

TEST_F(ModelInstanceTest, OpaqueSubsetsDrawInRenderAndTransparentOnesOnlyInRenderDeferred) {
    mw::Material opaque;
    mw::Material glass;
    glass.opacity = 0.5f;
    glass.diffuse = {{1, 1, 1, 0.5f}};
    MVRModel* m = LoadModel("models/squares.mvn", Squares({opaque, glass}));
    MVRModelInstance instance(m);
    // Render node matrices follow the nodes.
    EXPECT_EQ(instance.m_pRenderNodeMatrices[0].m[3][0], -1.0f);
    EXPECT_EQ(instance.m_pRenderNodeMatrices[1].m[3][0], 0.0f);

    instance.Render(MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(At(-1, 0), kWhite);
    EXPECT_EQ(At(0, 0), kBackground);
    ClearTo(0.0f, 0.0f, 0.25f);
    instance.RenderRaw(MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(At(-1, 0), kWhite);
    EXPECT_EQ(At(0, 0), kBackground);
    ClearTo(0.0f, 0.0f, 0.25f);
    instance.RenderDeferred(MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(At(-1, 0), kBackground);
    // Half the white over the background (0, 0, 64); alpha blends the same way.
    EXPECT_TRUE(Near(At(0, 0), Rgba{128, 128, 160, 191}, 2)) << At(0, 0);

    // After RenderDeferred: blending off, depth writes on, back faces culled.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean bDepthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &bDepthWrite);
    EXPECT_TRUE(bDepthWrite);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint iCull = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &iCull);
    EXPECT_EQ(iCull, GL_BACK);

    // Render skips hidden render nodes; RenderRaw draws them all.
    ClearTo(0.0f, 0.0f, 0.25f);
    instance.m_VisibleRenderNodes[0] = 0;
    instance.Render(MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(At(-1, 0), kBackground);
    // Raw drawing sets no material: the colour is whatever the last one was
    // (the transparent one, alpha 0.5).
    instance.RenderRaw(MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(At(-1, 0), (Rgba{255, 255, 255, 128}));
    instance.UpdateVisbility(nullptr, 0);
    EXPECT_EQ(instance.m_VisibleRenderNodes[0], 1);
}

TEST_F(ModelInstanceTest, ASpecularTextureSlotAddsItsFlag) {
    mw::Model model = Squares({mw::Material()});
    model.textures = {"shine.dds"};
    model.materials[0].specularTexture = 2;
    MVRModel* m = LoadModel("models/shiny.mvn", model);
    MVRModelInstance instance(m);
    instance.Render(MVR_RENDER_PASS_FORWARD_LIGHTING);
    bool bSpecular = false;
    for (const auto& v : m->m_ppEffects[0]->m_Variants) bSpecular = bSpecular || (v.first & 0x4000000) != 0;
    EXPECT_TRUE(bSpecular);
}

TEST_F(ModelInstanceTest, TheUnitCubeCoversItsSquare) {
    MVRModelInstance instance(Models().Aquire("models//UnitCube.dae.mvn"));
    instance.Render(MVR_RENDER_PASS_FORWARD_LIGHTING);
    for (float x : {-0.45f, 0.0f, 0.45f})
        for (float y : {-0.45f, 0.0f, 0.45f}) EXPECT_EQ(At(x, y), kWhite) << x << ", " << y;
    for (float x : {-0.6f, 0.6f}) EXPECT_EQ(At(x, 0), kBackground);
    EXPECT_EQ(At(0, 0.6f), kBackground);
}

// A model file with 32-bit indices draws on the ES device (16-bit indices
// only) as its 16-bit twin does: both triangles of the square.
TEST_F(ModelInstanceTest, ASquareOfThirtyTwoBitIndicesIsDrawnWhole) {
    for (uint32_t uiIndexType : {2u, 1u}) {
        SCOPED_TRACE(uiIndexType);
        ClearTo(0.0f, 0.0f, 0.25f);
        mw::Model model = Squares({mw::Material()});
        model.geometries[0].indexType = uiIndexType;
        MVRModel* m = LoadModel("models/square" + std::to_string(uiIndexType) + ".mvn", model);
        ASSERT_EQ(m->m_uiNumGeometries, 1u);
        MVRModelInstance instance(m);
        instance.Render(MVR_RENDER_PASS_FORWARD_LIGHTING);
        for (float x : {-1.4f, -1.0f, -0.6f})
            for (float y : {-0.4f, 0.0f, 0.4f}) EXPECT_EQ(At(x, y), kWhite) << x << ", " << y;
        EXPECT_EQ(At(-1.7f, 0.0f), kBackground);
        EXPECT_EQ(At(-1.0f, 0.7f), kBackground);
    }
}

TEST_F(ModelInstanceTest, ASkinnedBarIsDrawnTurnedByItsBone) {
    MVRModel* m = LoadModel("models/bar.mvn", TwoBoneBar());
    MVRModelInstance instance(m);
    ASSERT_EQ(instance.m_PreSkinnedMeshes.size(), 1u);
    EXPECT_EQ(instance.m_PreSkinnedMeshes[0]->m_pVertexDeclaration->m_uiVertexStride, 24u);
    instance.Render(MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(At(0.7f, 0), kWhite);
    EXPECT_EQ(At(0, 0.7f), kBackground);
    EXPECT_EQ(At(0, -0.7f), kBackground);
    for (int i = 0; i < 4; ++i) instance.UpdateAnimations(0.25f);
    ClearTo(0.0f, 0.0f, 0.25f);
    instance.Render(MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(At(0.7f, 0), kBackground);
    EXPECT_NE(At(0, 0.7f) == kWhite, At(0, -0.7f) == kWhite);
}

TEST_F(ModelInstanceTest, AReloadInPlaceRebuildsTheInstance) {
    Register("models/grow.mvn", mw::WriteModel(Squares({mw::Material()})));
    MVRModel* m = Models().Aquire("models/grow.mvn");
    MVRModelInstance instance(m);
    ASSERT_EQ(instance.m_VisibleRenderNodes.size(), 1u);
    Register("models/grow.mvn", mw::WriteModel(Squares({mw::Material(), mw::Material(), mw::Material()})));
    Models().Refresh();
    ASSERT_EQ(m->m_uiNumRenderNodes, 3u);
    instance.Render(MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(instance.m_VisibleRenderNodes.size(), 3u);
    EXPECT_EQ(At(1, 0), kWhite);
}

TEST_F(ModelInstanceTest, QueriesOnNullOrForeignNodesGiveEmptyBoxesAndIdentity) {
    MVRModel* m = LoadModel("models/queries.mvn", Squares({mw::Material(), mw::Material()}));
    MVRModelInstance instance(m);
    MVRBBox box(MVRVector3(1, 1, 1), MVRVector3(2, 2, 2));
    instance.ComputeNodeAABB(box, nullptr);
    EXPECT_GT(box.min.x, box.max.x);
    MVRMatrix4 matrix;
    instance.ComputeNodeOBB(matrix, box, nullptr);
    EXPECT_GT(box.min.x, box.max.x);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(matrix.d[k], MVRMatrix4::Identity.d[k]);
    MVRModelNode stranger;
    stranger.m_LocalMatrix.m[3][0] = 5;
    instance.CalculateNodeWorldTransform(matrix, &stranger);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(matrix.d[k], MVRMatrix4::Identity.d[k]);
    // The root's box: both squares at their places.
    instance.ComputeNodeAABB(box, &m->m_RootNode);
    EXPECT_FLOAT_EQ(box.min.x, -1.5f);
    EXPECT_FLOAT_EQ(box.max.x, 0.5f);
    instance.ComputeNodeOBB(matrix, box, &m->m_RootNode.m_pChildren[1]);
    EXPECT_FLOAT_EQ(matrix.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(box.max.x, 0.5f);
    instance.CalculateNodeWorldTransform(matrix, &m->m_RootNode.m_pChildren[0]);
    EXPECT_FLOAT_EQ(matrix.m[3][0], -1.0f);
    EXPECT_EQ(instance.FindRenderNodeRec("square1", m->m_RootNode), &m->m_pRenderNodes[1]);
    EXPECT_EQ(instance.FindRenderNodeRec("RootNode", m->m_RootNode), nullptr);
}

}  // namespace
