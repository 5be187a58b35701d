/*
 * Checks the built-in shader constants: their places in the registry, their starting contents and
 * what each setter writes. The fixture's device brings up the registry and the constants object;
 * tests write through that object and read the floats back from the registry entry of the same
 * index. Once the fixture's effect is made active, its recorder also logs the index of each entry
 * refreshed, in order. Writes made before that reach the registry but not the log, so the place of
 * the Activate call decides what a test sees.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/GraphicsTestDoubles.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRLightTypes.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRShaderEffect.h"

namespace {

// Points straight into the entry's storage, so later writes show through it. The index must name
// an existing entry, since the result of GetEntry is dereferenced unchecked.
const float* Floats(int iEntry) {
    return reinterpret_cast<const float*>(MVRShaderConstantsManager::ms_Singleton->GetEntry(iEntry)->m_pValue);
}

// Compares only as many leading floats as the list holds and leaves the rest of the entry
// unchecked. The list must fit the entry: one of 64 bytes has room for 16 floats.
void ExpectFloats(int iEntry, const std::vector<float>& want) {
    const float* v = Floats(iEntry);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(v[i], want[i]) << "entry " << iEntry << " float " << i;
}

void ExpectMatrix(int iEntry, const MVRMatrix4& m) {
    const float* v = Floats(iEntry);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(v[i], m.d[i], 1e-5f) << "entry " << iEntry << " element " << i;
}

class GlobalShaderConstants : public ::testing::Test {
protected:
    // The device has to be created before the singleton is read, because the constants object
    // exists only while a device does.
    void SetUp() override {
        device = std::make_unique<mvrtest::TestDevice>();
        constants = MVRGlobalShaderConstants::ms_Singleton;
        ASSERT_NE(constants, nullptr);
        // The effect gets the recorder as its implementation, and the second pointer keeps the
        // recorder's own type so that tests can read m_Refreshed.
        effect.m_pPointer = recorded = new mvrtest::RecordedEffect();
    }
    void Activate() { device->m_pActiveEffect = &effect; }

    std::unique_ptr<mvrtest::TestDevice> device;
    MVRGlobalShaderConstants* constants = nullptr;
    MVRShaderEffect effect;
    mvrtest::RecordedEffect* recorded = nullptr;
};

TEST_F(GlobalShaderConstants, TheBoundNamesComeFirstInTheRegistry) {
    struct Row {
        const char* name;
        unsigned allocated;
    };
    // A row's position is the entry index that the other tests rely on; index 14, for example, is
    // TextureScale. The sizes are what the registry allocates, which can exceed the data: a matrix
    // fills 16 floats, or 64 bytes, of its 128.
    const Row rows[36] = {{"CameraPosition", 64},
                          {"matWorld", 128},
                          {"matView", 128},
                          {"matProj", 128},
                          {"matWorldView", 128},
                          {"matViewProj", 128},
                          {"matWorldViewProj", 128},
                          {"DiffuseTexture", 128},
                          {"NormalTexture", 128},
                          {"SpecularTexture", 128},
                          {"LightMapTexture", 128},
                          {"ShadowMap", 128},
                          {"DecalTexture", 128},
                          {"DuDvTexture", 128},
                          {"TextureScale", 128},
                          {"ProjectedTexture", 128},
                          {"EnvMapTexture", 128},
                          {"DepthTexture", 128},
                          {"BackBufferTexture", 128},
                          {"ParallaxBiasScale", 128},
                          {"ShadowBiasScale", 128},
                          {"RefractionParams", 128},
                          {"matBindSkinTransform", 128},
                          {"matSkinningTransforms", 1600},
                          {"SelectionIndex", 64},
                          {"Material.m_DiffuseColor", 128},
                          {"Material.m_SpecularColor", 128},
                          {"Material.m_SpecularPowerBumpiness", 128},
                          {"Light0", 128},
                          {"Light1", 128},
                          {"Light2", 128},
                          {"Light3", 128},
                          {"TexCoordsPosDeltaMap", 128},
                          {"TexCoordsSizeMultMap", 128},
                          {"ParticlesAtlasInfo", 64},
                          {"screenSize", 64}};
    MVRShaderConstantsManager* registry = MVRShaderConstantsManager::ms_Singleton;
    // This assertion stops the test on a wrong count, because the loop below dereferences all 36
    // entries.
    ASSERT_EQ(registry->GetEntryCount(), 36);
    for (int i = 0; i < 36; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(registry->GetEntry(i)->m_acName, rows[i].name);
        EXPECT_EQ(registry->GetEntry(i)->m_uiByteSize, rows[i].allocated);
        EXPECT_EQ(constants->m_Constants[i].m_iEntryIndex, i);
        // Each constant also keeps a direct pointer to its entry, which has to agree with its
        // index.
        EXPECT_EQ(constants->m_Constants[i].m_pEntry, registry->GetEntry(i));
    }
}

TEST_F(GlobalShaderConstants, InitialValues) {
    ExpectFloats(MVR_GSC_REFRACTION_PARAMS, {0.01f, 1, 1, 1});
    ExpectFloats(MVR_GSC_PARALLAX_BIAS_SCALE, {0.02f, 0.06f, 0, 0});
    ExpectFloats(MVR_GSC_SHADOW_BIAS_SCALE, {0.001f, 0.00148f, 0, 0});
    ExpectFloats(MVR_GSC_TEXCOORDS_POS_DELTA_MAP, {1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    ExpectFloats(MVR_GSC_TEXCOORDS_SIZE_MULT_MAP, {0, 1, -1, 1, 1, 1, 1, 1, 1, 0, 1, -1, 0, 0, -1, -1});
    ExpectFloats(MVR_GSC_PARTICLES_ATLAS_INFO, {1, 1, 1, 1});
    ExpectFloats(MVR_GSC_MATERIAL_DIFFUSE, {1, 1, 1, 1});
    ExpectFloats(MVR_GSC_MATERIAL_SPECULAR, {0.4f, 0.4f, 0.4f, 1});
    ExpectFloats(MVR_GSC_MATERIAL_SPECULAR_POWER_BUMPINESS, {64, 0.5f, 0, 0});
    ExpectFloats(MVR_GSC_SCREEN_SIZE, {1, 1, 1, 1});
    // Everything else starts as zeros.
    for (int i : {MVR_GSC_CAMERA_POSITION, MVR_GSC_MAT_WORLD, MVR_GSC_TEXTURE_SCALE, MVR_GSC_SELECTION_INDEX,
                  MVR_GSC_LIGHT0, MVR_GSC_LIGHT3, MVR_GSC_MAT_SKINNING_TRANSFORMS})
        ExpectFloats(i, std::vector<float>(16, 0.0f));

    EXPECT_EQ(constants->m_MatrixMode, MVR_MATRIX_MODE_WORLD);
    EXPECT_EQ(constants->m_pCurrentMatrixStack, &constants->m_MatrixStacks[0]);
    for (const MVRMatrixStack& s : constants->m_MatrixStacks) {
        // Index 0 is the bottom matrix, so a new stack already has a usable top, the identity,
        // before anything is pushed.
        EXPECT_EQ(s.m_iTop, 0);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(s.m_Matrices[0].d[i], MVRMatrix4::Identity.d[i]);
    }
}

TEST_F(GlobalShaderConstants, ConstructionWritesTheInitialValuesInItsOrder) {
    // A second construction over the same registry (same indexes) with an
    // active effect shows the order of the writes.
    Activate();
    // From here on the fixture's constants pointer is stale, so the rest of the test uses only the
    // registry and the recorder.
    delete MVRGlobalShaderConstants::ms_Singleton;
    new MVRGlobalShaderConstants();
    EXPECT_EQ(MVRShaderConstantsManager::ms_Singleton->GetEntryCount(), 36);
    // The numbers are positions in the table of names: 21 is RefractionParams, 35 is screenSize.
    // The atlas info (34) is written before the size map (33). Entries that start as zeros, such
    // as the lights, are not in the list because construction does not write them.
    const std::vector<int> want = {21, 19, 20, 32, 34, 33, 25, 26, 27, 35};
    EXPECT_EQ(recorded->m_Refreshed, want);
}

TEST_F(GlobalShaderConstants, RefreshDerivesTheMatricesAndWritesThemInOrder) {
    MVRMatrix4 w = MVRMatrix4::Identity;
    w.Scale(2.0f, 3.0f, 4.0f);
    MVRMatrix4 v = MVRMatrix4::Identity;
    v.Translate(0.0f, 0.0f, 5.0f);
    MVRMatrix4 p;
    p.SetPerspectiveProjection(1.0f, 100.0f, 1.0f, 1.5f);
    constants->m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = w;
    constants->m_MatrixStacks[MVR_MATRIX_MODE_VIEW].Top() = v;
    constants->m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top() = p;
    Activate();
    device->RefreshCommonShaderConstants();   // the device forwards

    // In names: world, world-view, view, view-projection, projection, world-view-projection.
    const std::vector<int> order = {1, 4, 2, 5, 3, 6};
    EXPECT_EQ(recorded->m_Refreshed, order);
    MVRMatrix4 vp, wv, wvp;
    // Multiply(a, b) stores the product in which a applies first to a row vector, so the order of
    // the arguments matters.
    vp.Multiply(v, p);
    wv.Multiply(w, v);
    wvp.Multiply(w, vp);
    ExpectMatrix(MVR_GSC_MAT_WORLD, w);
    ExpectMatrix(MVR_GSC_MAT_VIEW, v);
    ExpectMatrix(MVR_GSC_MAT_PROJ, p);
    ExpectMatrix(MVR_GSC_MAT_VIEW_PROJ, vp);
    ExpectMatrix(MVR_GSC_MAT_WORLD_VIEW, wv);
    ExpectMatrix(MVR_GSC_MAT_WORLD_VIEW_PROJ, wvp);
    // Row vectors: the world applies first, so (1, 0, 0) is scaled to
    // (2, 0, 0), moved to (2, 0, 5) and then projected.
    const MVRVector3 q = wvp.TransformPoint(MVRVector3(1.0f, 0.0f, 0.0f));
    const MVRVector3 expected = p.TransformPoint(MVRVector3(2.0f, 0.0f, 5.0f));
    EXPECT_NEAR(q.x, expected.x, 1e-5f);
    EXPECT_NEAR(q.z, expected.z, 1e-5f);
    // The constants object keeps its own copy of the combined matrix, which must match the one in
    // the registry.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(constants->m_WorldViewProjection.d[i], wvp.d[i], 1e-5f);
}

TEST_F(GlobalShaderConstants, IdentityWorldAndProjectionGiveTheViewMatrix) {
    MVRMatrix4 v = MVRMatrix4::Identity;
    v.Translate(0.0f, 0.0f, 5.0f);
    constants->m_MatrixStacks[MVR_MATRIX_MODE_VIEW].Top() = v;
    // No effect is active here, which shows that a refresh fills the registry entries even with
    // nothing to upload to.
    constants->RefreshCommonShaderConstants();
    ExpectMatrix(MVR_GSC_MAT_WORLD_VIEW_PROJ, v);
}

TEST_F(GlobalShaderConstants, MatrixModeSelectsTheStackAndPushPopRestoresTheTop) {
    constants->SetMatrixMode(MVR_MATRIX_MODE_PROJECTION);
    // The stacks are stored in the order world 0, view 1, projection 2.
    EXPECT_EQ(constants->m_pCurrentMatrixStack, &constants->m_MatrixStacks[2]);
    constants->SetMatrixMode(MVR_MATRIX_MODE_VIEW);
    EXPECT_EQ(constants->m_MatrixMode, MVR_MATRIX_MODE_VIEW);
    MVRMatrixStack& s = *constants->m_pCurrentMatrixStack;
    EXPECT_EQ(&s, &constants->m_MatrixStacks[1]);
    s.Top().Translate(1.0f, 2.0f, 3.0f);
    const MVRMatrix4 before = s.Top();
    // A push done by hand: the top is copied into the next slot before the index moves, so the new
    // top starts out equal to the old one. The slot above the top must exist, as nothing checks it
    // here.
    s.m_Matrices[s.m_iTop + 1] = s.Top();
    ++s.m_iTop;
    s.Top().Scale(5.0f, 5.0f, 5.0f);
    // A pop only lowers the index. The scaled matrix stays behind in the upper slot, and the one
    // below was never touched.
    --s.m_iTop;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.Top().d[i], before.d[i]);
}

TEST_F(GlobalShaderConstants, TextureScaleParticlesAndMaterial) {
    Activate();
    constants->SetTextureScale(2.0f, 4.0f);
    // The reciprocals come first, then the scales themselves: 1/2 = 0.5, 1/4 = 0.25, 2, 4.
    ExpectFloats(MVR_GSC_TEXTURE_SCALE, {0.5f, 0.25f, 2, 4});
    constants->SetParticlesInfo(MVRVector4(4, 2, 0.25f, 0.5f));
    ExpectFloats(MVR_GSC_PARTICLES_ATLAS_INFO, {4, 2, 0.25f, 0.5f});
    MVRMaterial m;
    m.m_vDiffuseColor = MVRVector4(0.1f, 0.2f, 0.3f, 0.4f);
    m.m_vSpecularColor = MVRVector4(0.24f, 0.2f, 0.22f, 1);
    m.m_vSpecularPowerBumpiness = MVRVector2(1024, 1);
    constants->SetMaterial(m);
    ExpectFloats(MVR_GSC_MATERIAL_DIFFUSE, {0.1f, 0.2f, 0.3f, 0.4f});
    ExpectFloats(MVR_GSC_MATERIAL_SPECULAR, {0.24f, 0.2f, 0.22f, 1});
    // The material holds two floats here but the constant is a vec4, so the last two are written
    // as 0.
    ExpectFloats(MVR_GSC_MATERIAL_SPECULAR_POWER_BUMPINESS, {1024, 1, 0, 0});
    // SetTextureScale and SetParticlesInfo refresh one entry each, while SetMaterial refreshes
    // three: diffuse, specular, then power and bumpiness.
    const std::vector<int> want = {14, 34, 25, 26, 27};
    EXPECT_EQ(recorded->m_Refreshed, want);
}

TEST_F(GlobalShaderConstants, SetLightWritesOnlyItsSlot) {
    MVRDirectionalLight d{MVRVector4(0, -1, 0, 0), MVRColor4(1, 0.5f, 0.25f, 1)};
    MVRPointLight pl{MVRVector4(1, 2, 3, 0), MVRColor4(0, 1, 0, 1), 4.0f, 0.25f};
    MVRSpotLight sl{MVRVector4(5, 6, 7, 0), MVRColor4(0, 0, 1, 1), MVRVector4(0, 0, 1, 0),
                    MVRVector4(1, 0.5f, -2, 0)};
    // These two lights are set before the effect is active, so the log below holds only the write
    // to slot 2.
    constants->SetLight(0, pl);
    constants->SetLight(3, sl);
    Activate();
    constants->SetLight(2, d);
    EXPECT_EQ(recorded->m_Refreshed, std::vector<int>{MVR_GSC_LIGHT2});
    // A directional light is two vec4s, or 8 floats. The two extra zeros check that nothing was
    // written past its end; the point light (10 floats) and the spot light (16) are checked the
    // same way.
    ExpectFloats(MVR_GSC_LIGHT2, {0, -1, 0, 0, 1, 0.5f, 0.25f, 1, 0, 0});
    ExpectFloats(MVR_GSC_LIGHT0, {1, 2, 3, 0, 0, 1, 0, 1, 4, 0.25f, 0, 0});
    // Slot 1 was never set, so it shows that writes to the slots around it did not spill over.
    ExpectFloats(MVR_GSC_LIGHT1, std::vector<float>(20, 0.0f));
    ExpectFloats(MVR_GSC_LIGHT3, {5, 6, 7, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0.5f, -2, 0, 0});

    // There are four slots; a light for another index is dropped.
    constants->SetLight(4, d);
    // The largest unsigned value would read as -1 in a signed comparison and pass a plain "less
    // than 4" test.
    constants->SetLight(0xFFFFFFFFu, sl);
    EXPECT_EQ(recorded->m_Refreshed.size(), 1u);
    // This entry, index 32, directly follows Light3 at 31, so it is where an unchecked slot 4
    // would land (28 + 4). It must still hold its initial values.
    ExpectFloats(MVR_GSC_TEXCOORDS_POS_DELTA_MAP, {1, 0, 1, 1});
}

// The inner scope destroys the device before the last two checks. Both singletons must be null
// afterwards, so that no later test picks up a pointer to a destroyed object.
TEST(GlobalShaderConstantsLifetime, TheDeviceOwnsRegistryAndConstants) {
    {
        mvrtest::TestDevice device;
        EXPECT_NE(MVRShaderConstantsManager::ms_Singleton, nullptr);
        EXPECT_NE(MVRGlobalShaderConstants::ms_Singleton, nullptr);
    }
    EXPECT_EQ(MVRShaderConstantsManager::ms_Singleton, nullptr);
    EXPECT_EQ(MVRGlobalShaderConstants::ms_Singleton, nullptr);
}

}  // namespace
