// Forward lighting: lights and projectors, the contexts of a frame, the
// lighting key, the constants of a context, the states around a frame, and
// the pixels of a lit quad drawn once per context through the base effect.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/MVRCamera.h"
#include "engine/MVRLightingManager.h"
#include "engine/MVRSceneEntity.h"
#include "engine/MVRSceneWorld.h"
#include "graphics/DrawingTestSupport.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/MVRVertexDeclaration.h"

namespace {

using mvrtest::Rgba;

const float kPi = 3.14159265358979f;

// Reads a constant back as four floats. It copies sizeof v.v bytes whatever the constant's own
// size is, so use it just for constants that hold at least four floats.
MVRVector4 ConstantValue(const MVRShaderConstant& c) {
    MVRVector4 v;
    std::memcpy(v.v, c.GetRawData(), sizeof v.v);
    return v;
}

// What the lighting manager and the device looked like at each draw.
struct DrawRecord {
    // The values are copied at draw time because the manager changes them between contexts and
    // puts most of them back before the frame ends.
    uint32_t uiKey;
    uint32_t uiRemoved;
    bool bBlend;
    int iSrc, iDst;
    MVRVector4 ambient;
};

class RecordingWorld : public MVRSceneWorld {
public:
    // Takes the record before passing the call on, so it shows the state that the manager set up
    // and not what the entities leave behind. The base call keeps the real drawing working.
    void DrawEntities(eMVRRenderPassType pass, MVRCamera* pCamera) override {
        EXPECT_EQ(pCamera, GetMainCamera());
        const MVRLightingManager& m = *MVRLightingManager::ms_Singleton;
        // The two zeros are placeholders for the blend factors, which glGetIntegerv can only write
        // through a pointer.
        DrawRecord r{m.m_uiLightingKey, m.m_uiRemovedShaderFlags, glIsEnabled(GL_BLEND) == GL_TRUE, 0, 0,
                     ConstantValue(m.m_AmbientLightColorConstant)};
        glGetIntegerv(GL_BLEND_SRC_RGB, &r.iSrc);
        glGetIntegerv(GL_BLEND_DST_RGB, &r.iDst);
        m_Draws.push_back(r);
        MVRSceneWorld::DrawEntities(pass, pCamera);
    }
    std::vector<DrawRecord> m_Draws;
};

class Lighting : public mvrtest::DrawingTest {
protected:
    // Looks the singleton up on each call, because some tests destroy the manager and make
    // another. A reference kept across that would dangle.
    MVRLightingManager& Manager() { return *MVRLightingManager::ms_Singleton; }
    // The view of SetUp: x -2..2, y -1.5..1.5, z -10..10 around the origin.
    static constexpr float kInside = 0.0f;
    // The view ends at x = 2 and the lights placed here have radius 1, so they reach no nearer
    // than x = 99 and are culled.
    static constexpr float kOutside = 100.0f;
};

TEST_F(Lighting, LightsAndProjectors) {
    MVRLightingManager& m = Manager();
    EXPECT_TRUE(ConstantValue(m.m_AmbientLightColorConstant) == MVRVector4(0.05f, 0.05f, 0.05f, 1.0f));
    EXPECT_EQ(m.m_pDefaultProjectorTexture, MVRTextureManager::ms_Singleton->GetWhite());

    MVRDirectionalLight* pDirectional = m.AddDirectionalLight(MVRVector3(1, 2, 3), MVRColor4(0.1f, 0.2f, 0.3f, 0.4f));
    // Directions and positions are widened to four values with w = 0.
    EXPECT_TRUE(pDirectional->m_Direction == MVRVector4(1, 2, 3, 0));
    EXPECT_EQ(pDirectional->m_Color.b, 0.3f);
    MVRPointLight* pPoint = m.AddPointLight(MVRVector3(4, 5, 6), MVRColor4(1, 1, 1, 1), 4.0f);
    EXPECT_TRUE(pPoint->m_Position == MVRVector4(4, 5, 6, 0));
    // The inverse is stored, 1 / 4 = 0.25. A radius of 0 is accepted and becomes infinity, as the
    // next check shows.
    EXPECT_EQ(pPoint->m_InvRadius, 0.25f);
    EXPECT_TRUE(std::isinf(m.AddPointLight(MVRVector3(0, 0, 0), MVRColor4(1, 1, 1, 1), 0.0f)->m_InvRadius));

    MVRSpotLight* pPlain = m.AddSpotLight(MVRVector3(1, 0, 0), MVRVector3(0, -1, 0), MVRColor4(1, 1, 1, 0.5f),
                                          kPi / 2, false, nullptr);
    // For an angle of pi / 2, y is the cosine of half of it, cos(pi / 4) = 0.7071, and z is 1 / (y
    // - x) = 1 / (0.7071 - 1) = -3.4142.
    EXPECT_NEAR(pPlain->m_SpotAngles.x, 1.0f, 1e-6f);
    EXPECT_NEAR(pPlain->m_SpotAngles.y, 0.7071068f, 1e-6f);
    EXPECT_NEAR(pPlain->m_SpotAngles.z, -3.4142137f, 1e-5f);
    EXPECT_EQ(pPlain->m_SpotAngles.w, 0.0f);
    EXPECT_TRUE(pPlain->m_Direction == MVRVector4(0, -1, 0, 0));
    // A spot light with neither shadows nor a texture gets no projector, so it appears neither in
    // the context's list nor in the map.
    EXPECT_TRUE(m.m_MainLightingContext.m_Projectors.empty());
    EXPECT_TRUE(m.m_SpotLightProjectors.empty());

    MVRTexture texture;
    struct Case {
        bool bShadows;
        MVRTexture* pTexture;
        uint32_t uiFlags;
    };
    // The flags are bits: 1 for shadows, 2 for a texture, and 3 when the light has both.
    const Case cases[] = {{true, nullptr, 1}, {false, &texture, 2}, {true, &texture, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uiFlags);
        MVRSpotLight* pSpot = m.AddSpotLight(MVRVector3(7, 8, 9), MVRVector3(0, 0, -1), MVRColor4(1, 0, 0, 0.25f),
                                             0.8f, c.bShadows, c.pTexture);
        // Stops here if the entry is missing, because at on the next line would throw.
        ASSERT_EQ(m.m_SpotLightProjectors.count(pSpot), 1u);
        const MVRProjector* pProjector = m.m_SpotLightProjectors.at(pSpot);
        // New projectors go to the end of the list, so the last one belongs to the light just
        // added.
        EXPECT_EQ(m.m_MainLightingContext.m_Projectors.back(), pProjector);
        EXPECT_EQ(pProjector->m_uiFlags, c.uiFlags);
        EXPECT_EQ(pProjector->m_pTexture, c.pTexture);
        EXPECT_EQ(pProjector->m_ShaderData.m_fColorAlpha, 0.25f);
        const MVRCamera& cam = *pProjector->m_pCamera;
        EXPECT_TRUE(cam.GetLoc() == MVRVector3(7, 8, 9));
        // The clip planes and the square aspect ratio are the same for each projector. Only the
        // location and the field of view, which is the full spot angle, come from the light.
        EXPECT_EQ(cam.GetNearClip(), 2.0f);
        EXPECT_EQ(cam.GetFarClip(), 120.0f);
        EXPECT_EQ(cam.GetAspectRatio(), 1.0f);
        EXPECT_EQ(cam.GetFovAngle(), 0.8f);
        EXPECT_TRUE(cam.GetFwd() == MVRVector3(0, 0, -1));   // Init's orientation
    }
    // The plain spot and the three from the loop make four lights, but only those three have
    // projectors.
    EXPECT_EQ(m.m_MainLightingContext.GetSpotLightsCount(), 4u);
    EXPECT_EQ(m.m_MainLightingContext.GetProjectorsCount(), 3u);
}

TEST_F(Lighting, ContextsOfFourAndTheKey) {
    MVRLightingManager& m = Manager();
    MVRTexture texture;
    // One directional, one spot with a shadow-casting textured projector, a
    // visible point light and one outside the view.
    m.AddDirectionalLight(MVRVector3(0, 0, -1), MVRColor4(1, 1, 1, 1));
    MVRSpotLight* pSpot = m.AddSpotLight(MVRVector3(0, 1, 0), MVRVector3(0, -1, 0), MVRColor4(1, 1, 1, 1), 1.0f,
                                         true, &texture);
    // The hidden point light is added before the visible one, so finding pPoint at index 0 below
    // proves that the hidden one was culled and not merely placed later.
    m.AddPointLight(MVRVector3(kOutside, 0, 0), MVRColor4(1, 1, 1, 1), 1.0f);
    MVRPointLight* pPoint = m.AddPointLight(MVRVector3(kInside, 0, 0), MVRColor4(1, 1, 1, 1), 1.0f);
    m.GenerateLightingContexts();
    ASSERT_EQ(m.m_ForwardContexts.size(), 1u);
    MVRForwardRenderingLightingContext& c = m.m_ForwardContexts[0];
    EXPECT_EQ(c.GetDirectionalLightsCount(), 1u);
    EXPECT_EQ(c.GetSpotLightsCount(), 1u);
    EXPECT_EQ(c.GetPointLightsCount(), 1u);
    EXPECT_EQ(c.GetPointLight(0), pPoint);
    EXPECT_EQ(c.GetProjectorsCount(), 1u);
    EXPECT_EQ(c.GetProjector(0), m.m_SpotLightProjectors.at(pSpot));
    // Each slot takes two bits for its light type: 1 directional, 2 spot, 3 point. From bit 8 on,
    // each slot has two more bits for its projector's flags. The spot sits in slot 1, so its type
    // goes to bit 2 and its flags, 3 for shadows and texture, to bit 10: 1 + 8 + 3072 + 48 = 3129.
    EXPECT_EQ(m.FormulateLightingKey(c), 1u + (2u << 2) + (3u << 10) + (3u << 4));
    EXPECT_EQ(m.FormulateLightingKey(c), 3129u);
    // The main context, taken whole, fills four slots and ignores the rest.
    EXPECT_EQ(m.FormulateLightingKey(m.m_MainLightingContext), 1u + (2u << 2) + (3u << 10) + (3u << 4) + (3u << 6));
}

TEST_F(Lighting, ContextsAreCutEveryFourLights) {
    struct Case {
        int iDirectional;
        std::vector<bool> spotProjectors;   // one entry per spot light: has a projector
        int iVisiblePoints, iHiddenPoints;
        // Per context: directional, spot, point, projectors.
        std::vector<std::vector<unsigned>> contexts;
        std::vector<unsigned> keys;
    };
    // Lights fill the slots in the order directional, spot, point, and a new context starts after
    // four. Five directional lights give 0x55 (1 + 4 + 16 + 64) and then 0x1 for the one left
    // over. Three directional and one spot give 1 + 4 + 16 + 128 = 0x95, and a second spot starts
    // the next context in slot 0 with key 0x2.
    const Case cases[] = {
        {0, {}, 0, 0, {}, {}},
        {0, {}, 0, 3, {}, {}},   // only lights outside the view
        {5, {}, 0, 0, {{4, 0, 0, 0}, {1, 0, 0, 0}}, {0x55, 0x1}},
        {3, {false, false}, 0, 0, {{3, 1, 0, 0}, {0, 1, 0, 0}}, {0x95, 0x2}},
        // The second spot's projector rides with the second spot.
        {3, {false, true}, 0, 0, {{3, 1, 0, 0}, {0, 1, 0, 1}}, {0x95, 0x2 | (1u << 8)}},
        {1, {true}, 4, 2, {{1, 1, 2, 1}, {0, 0, 2, 0}}, {0x1 | (2u << 2) | (1u << 10) | (3u << 4) | (3u << 6), 0xF}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.iDirectional << " directional, " << k.spotProjectors.size()
                                          << " spot, " << k.iVisiblePoints << " points");
        // A manager of its own for each case.
        delete MVRLightingManager::ms_Singleton;
        // Nothing deletes this manager at the end of the round. The next round does so through
        // ms_Singleton, and the last one stays in place for the fixture.
        MVRLightingManager& m = *new MVRLightingManager();
        for (int i = 0; i < k.iDirectional; ++i) m.AddDirectionalLight(MVRVector3(0, 0, -1), MVRColor4(1, 1, 1, 1));
        for (bool bProjector : k.spotProjectors)
            m.AddSpotLight(MVRVector3(0, 0, 0), MVRVector3(0, 0, -1), MVRColor4(1, 1, 1, 1), 1.0f, bProjector, nullptr);
        // Hidden points are added first, so a cut that counted them would give different contexts
        // from the ones listed.
        for (int i = 0; i < k.iHiddenPoints; ++i) m.AddPointLight(MVRVector3(kOutside, 0, 0), MVRColor4(1, 1, 1, 1), 1);
        for (int i = 0; i < k.iVisiblePoints; ++i) m.AddPointLight(MVRVector3(kInside, 0, 0), MVRColor4(1, 1, 1, 1), 1);
        m.GenerateLightingContexts();
        // The loop indexes m_ForwardContexts by the expected count, so a wrong size must stop the
        // test before that.
        ASSERT_EQ(m.m_ForwardContexts.size(), k.contexts.size());
        for (size_t i = 0; i < k.contexts.size(); ++i) {
            SCOPED_TRACE(i);
            MVRForwardRenderingLightingContext& c = m.m_ForwardContexts[i];
            EXPECT_EQ((std::vector<unsigned>{c.GetDirectionalLightsCount(), c.GetSpotLightsCount(),
                                             c.GetPointLightsCount(), c.GetProjectorsCount()}),
                      k.contexts[i]);
            EXPECT_EQ(m.FormulateLightingKey(c), k.keys[i]);
            // Each projector must belong to a spot light of the same context. The lookup with at
            // throws for a spot without a projector, so a new case must not put such a spot into a
            // context that also holds a projector.
            for (unsigned p = 0; p < c.GetProjectorsCount(); ++p) {
                bool bOwn = false;
                for (unsigned s = 0; s < c.GetSpotLightsCount(); ++s)
                    bOwn = bOwn || m.m_SpotLightProjectors.at(c.GetSpotLight(s)) == c.GetProjector(p);
                EXPECT_TRUE(bOwn);
            }
        }
    }
}

TEST_F(Lighting, ConstantsOfAContextIncludingTheProjectorRecord) {
    MVRLightingManager& m = Manager();
    MVRTexture texture;
    MVRDirectionalLight* pDirectional = m.AddDirectionalLight(MVRVector3(0, 0, -1), MVRColor4(0.5f, 0.5f, 0.5f, 1));
    // This plain spot takes slot 1 and moves the textured one to slot 2. The light's slot (2) then
    // differs from its projector's place in the list (0), and a mix-up of the two would show.
    m.AddSpotLight(MVRVector3(0, 0, 0), MVRVector3(0, 0, -1), MVRColor4(1, 1, 1, 1), 1.0f, false, nullptr);
    MVRSpotLight* pSpot =
        m.AddSpotLight(MVRVector3(3, 4, 5), MVRVector3(0, 0, -1), MVRColor4(0.2f, 0.4f, 0.6f, 0.75f), 0.9f, false,
                       &texture);
    m.GenerateLightingContexts();
    ASSERT_EQ(m.m_ForwardContexts.size(), 1u);
    m.SetShaderConstants(m.m_ForwardContexts[0]);
    // Slot 0 is directional (1), slots 1 and 2 are spots (2 << 2 and 2 << 4), and the texture flag
    // 2 of slot 2 lands at bit 8 + 2 * 2 = 12.
    EXPECT_EQ(m.m_uiLightingKey, 1u | (2u << 2) | (2u << 4) | (2u << 12));

    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    // The light structures are compared byte for byte with the constants, so their member order
    // and size are part of what the shader receives.
    EXPECT_EQ(std::memcmp(g.m_Constants[MVR_GSC_LIGHT0].GetRawData(), pDirectional, sizeof *pDirectional), 0);
    EXPECT_EQ(std::memcmp(g.m_Constants[MVR_GSC_LIGHT2].GetRawData(), pSpot, sizeof *pSpot), 0);

    // Slot 2 holds the textured spot: "Projector2" is its camera's view x
    // projection, eight zeros and the colour's fourth value.
    const MVRCamera& cam = *m.m_SpotLightProjectors.at(pSpot)->m_pCamera;
    // Builds the projector's camera a second time from the light's values: its position, its angle
    // of 0.9, the planes 2 and 120 and the aspect ratio 1. The matrices are computed last, since
    // they depend on all of these.
    MVRCamera expectedCamera(MVRVector3(0, 0, 0), 0, 0, 0);
    expectedCamera.SetLoc(MVRVector3(3, 4, 5));
    expectedCamera.SetClipPlanes(2, 120);
    expectedCamera.SetAspectRatio(1);
    expectedCamera.SetFovAngle(0.9f);
    expectedCamera.ComputeMatrices();
    EXPECT_EQ(std::memcmp(cam.GetViewMatrix().d, expectedCamera.GetViewMatrix().d, 64), 0);
    const MVRMatrix4 viewProj = expectedCamera.GetViewMatrix() * expectedCamera.GetProjectionMatrix();
    // 100 bytes: the matrix takes 0 to 63, the eight zero floats 64 to 95 and the alpha 96 to 99.
    unsigned char expected[100];
    std::memcpy(expected, viewProj.d, 64);
    std::memset(expected + 64, 0, 32);
    const float fAlpha = 0.75f;
    std::memcpy(expected + 96, &fAlpha, 4);
    // The record is indexed by the light's slot, which is also the number in its name.
    EXPECT_EQ(std::memcmp(m.m_aProjectorConstants[2].GetRawData(), expected, 100), 0);
    EXPECT_EQ(std::string(m.m_aProjectorConstants[2].m_pEntry->m_acName), "Projector2");
    // The texture is found at index 0 although its light is in slot 2, so this array doesn't
    // follow the slots as the records do.
    EXPECT_EQ(m.m_aProjectorTextureConstants[0].m_pEntry->m_pTexture, &texture);
    // The texture constants carry no number in their name, unlike the records.
    EXPECT_EQ(std::string(m.m_aProjectorTextureConstants[3].m_pEntry->m_acName), "ProjectorTexture");
}

TEST_F(Lighting, AFrameDrawsOncePerContextAndRestoresTheStates) {
    MVRLightingManager& m = Manager();
    RecordingWorld world;
    // A value other than 0, so that restoring the caller's flags can be told apart from clearing
    // them.
    m.m_uiRemovedShaderFlags = 0x8;

    // No light: nothing drawn, blending off.
    m_pDevice->SetBlendState(m_pDevice->m_BlendStates[1], nullptr, -1);
    m.RenderAllLightsPassesForward(MVR_RENDER_PASS_FORWARD_LIGHTING, &world);
    EXPECT_TRUE(world.m_Draws.empty());
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // One light more than a context holds, which gives contexts of four and one and therefore two
    // draws.
    for (int i = 0; i < 5; ++i) m.AddDirectionalLight(MVRVector3(0, 0, -1), MVRColor4(0.1f, 0, 0, 1));
    m.RenderAllLightsPassesForward(MVR_RENDER_PASS_FORWARD_LIGHTING, &world);
    ASSERT_EQ(world.m_Draws.size(), 2u);
    const DrawRecord& first = world.m_Draws[0];
    EXPECT_EQ(first.uiKey, 0x55u);
    EXPECT_EQ(first.uiRemoved, 0x8u);
    EXPECT_FALSE(first.bBlend);
    EXPECT_TRUE(first.ambient == MVRVector4(0.05f, 0.05f, 0.05f, 1.0f));
    const DrawRecord& second = world.m_Draws[1];
    EXPECT_EQ(second.uiKey, 0x1u);
    // Later contexts add a flag to the caller's removed ones and don't replace them: 0x8 stays set
    // beside 0x1000000.
    EXPECT_EQ(second.uiRemoved, 0x8u | 0x1000000u);
    EXPECT_TRUE(second.bBlend);
    // With ONE and ONE the second draw is added to the first. Its ambient is black, as otherwise
    // the ambient light would be counted once per context.
    EXPECT_EQ(second.iSrc, GL_ONE);
    EXPECT_EQ(second.iDst, GL_ONE);
    EXPECT_TRUE(second.ambient == MVRVector4(0, 0, 0, 1));

    // From here on the state after the frame is checked: blending, ambient colour and removed
    // flags are back to their values for a first pass, while the lighting key is not reset.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(ConstantValue(m.m_AmbientLightColorConstant) == MVRVector4(0.05f, 0.05f, 0.05f, 1.0f));
    EXPECT_EQ(m.m_uiRemovedShaderFlags, 0x8u);
    EXPECT_EQ(m.m_uiLightingKey, 0x1u);   // the last context's
}

// ---------------------------------------------------------------------------
// Pixels

// A 4 x 4 quad in the z = 0 plane facing +Z, with normals, drawn through the
// base effect in the pass it is given.
class QuadEntity : public MVRSceneEntity {
public:
    // The effect is acquired by name and has to be released under the same name in the destructor.
    // The layout is looked up first because the mesh is built on it.
    explicit QuadEntity(const MVRVector4& diffuse) : m_Diffuse(diffuse) {
        m_pLayout = MVREffectManager::ms_Singleton->GetDeclaration(MVR_SHADER_FLAG_NORMAL);
        m_pEffect = MVREffectManager::ms_Singleton->Aquire("supershader.fx");
        m_pMesh = new MVRMesh(m_pLayout);
        // Six floats per vertex, position and then normal, which must match the layout requested
        // above. The two triangles share the diagonal from (-2, -2) to (2, 2) and run
        // counter-clockwise seen from +Z.
        const float v[6][6] = {{-2, -2, 0, 0, 0, 1}, {2, -2, 0, 0, 0, 1}, {2, 2, 0, 0, 0, 1},
                               {-2, -2, 0, 0, 0, 1}, {2, 2, 0, 0, 0, 1},  {-2, 2, 0, 0, 0, 1}};
        m_pMesh->FillRaw(reinterpret_cast<unsigned char*>(const_cast<float*>(&v[0][0])), sizeof v);
    }
    // The mesh belongs to this entity and is deleted. The effect is shared through its manager, so
    // it is only given back.
    ~QuadEntity() override {
        delete m_pMesh;
        MVREffectManager::ms_Singleton->Release("supershader.fx");
    }
    void Update(float) override {}
    // Runs once per lighting context, so m_iDraws counts the passes. The world matrix is written
    // before RefreshCommonShaderConstants, which would otherwise work with the previous one.
    void Draw(eMVRRenderPassType pass) override {
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = m_Transform;
        g.RefreshCommonShaderConstants();
        g.SetMaterial(MVRMaterial{m_Diffuse, MVRVector4(0, 0, 0, 1), MVRVector2(1, 0)});
        // The layout's flags tell the effect which inputs the vertices have, and the ambient flag
        // is added because the layout doesn't stand for lighting.
        m_pEffect->Activate(pass, m_pLayout->m_uiShaderFlags | MVR_SHADER_FLAG_AMBIENT);  // lit as models are
        ++m_iDraws;
        m_pMesh->Enable();
        m_pMesh->GetVertexBuffer()->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    }
    void DrawRaw(eMVRRenderPassType) override {}
    void DebugRender() override {}
    void UpdateVisibility(MVRCamera*, unsigned int) override {}

    MVRVector4 m_Diffuse;
    MVRVertexDeclaration* m_pLayout;
    MVREffect* m_pEffect;
    MVRMesh* m_pMesh;
    int m_iDraws = 0;
};

class LitQuad : public Lighting {
protected:
    // The world's camera 5 units in front of the quad, looking at it.
    Rgba DrawFrame(const MVRVector4& diffuse, int* pDraws = nullptr) {
        // Declared before the world and so destroyed after it: the world is given a pointer to the
        // quad, which must stay valid for as long as the world lives.
        QuadEntity quad(diffuse);
        MVRSceneWorld world;
        // Set before Update, so that the camera controller already has the distance when the world
        // is updated.
        world.m_CameraController.m_fDistance = 5.0f;
        world.AddEntity(&quad);
        world.Update(0.033f);
        // The cast avoids an integer division, which would drop the fraction of the ratio.
        world.GetMainCamera()->SetAspectRatio(static_cast<float>(kWidth) / kHeight);
        world.GetMainCamera()->Activate();
        m_pDevice->SetRasterizerState(m_pDevice->m_RasterizerStates[2]);   // both faces
        Manager().RenderAllLightsPassesForward(MVR_RENDER_PASS_FORWARD_LIGHTING, &world);
        // The count is copied out because the quad is gone once this function returns.
        if (pDraws) *pDraws = quad.m_iDraws;
        // Every variant the draws used was in the shader cache.
        for (const auto& rVariant : quad.m_pEffect->m_Variants) EXPECT_FALSE(rVariant.second->IsEmpty()) << rVariant.first;
        // The camera looks at the middle of the quad, so the centre pixel is covered whenever
        // anything is drawn.
        return mvrtest::PixelAt(kWidth / 2, kHeight / 2);
    }
    // Turns a colour value into the byte expected in the frame, rounding to nearest: 0.05 * 255 =
    // 12.75 gives 13. The value must lie in 0..1, as the cast to eight bits doesn't clamp.
    static uint8_t Byte(float f) { return static_cast<uint8_t>(std::lround(f * 255.0f)); }
};

TEST_F(LitQuad, WithoutLightsNothingIsDrawn) {
    // Starts at -1, so that the 0 below can only have been written by DrawFrame.
    int iDraws = -1;
    EXPECT_EQ(DrawFrame(MVRVector4(1, 1, 1, 1), &iDraws), kBackground);
    EXPECT_EQ(iDraws, 0);
}

TEST_F(LitQuad, OneDirectionalLightIsAmbientPlusColourTimesNDotL) {
    // N.L = 0.8 for a light travelling along (0, -0.6, -0.8).
    Manager().AddDirectionalLight(MVRVector3(0, -0.6f, -0.8f), MVRColor4(0.5f, 0.7f, 0.9f, 1));
    const MVRVector4 diffuse(0.8f, 0.6f, 0.4f, 1);
    const Rgba c = DrawFrame(diffuse);
    // Red is (0.05 + 0.5 * 0.8) * 0.8 = 0.36, byte 92. Green comes to 0.366, byte 93, and blue to
    // 0.308, byte 79. The ambient part is multiplied by the diffuse colour too.
    const Rgba expected{Byte((0.05f + 0.5f * 0.8f) * 0.8f), Byte((0.05f + 0.7f * 0.8f) * 0.6f),
                        Byte((0.05f + 0.9f * 0.8f) * 0.4f), 255};
    EXPECT_TRUE(mvrtest::Near(c, expected, 2)) << c << " vs " << expected;
    // Outside the quad the background stays.
    EXPECT_EQ(mvrtest::PixelAt(2, 2), kBackground);
}

TEST_F(LitQuad, AFifthLightIsAddedByASecondDraw) {
    // Four lights just fill one context; the fifth needs a second.
    for (int iLights : {4, 5}) {
        SCOPED_TRACE(iLights);
        // Starts the fixture afresh for each count. Without this the second round would hold 4 + 5
        // = 9 lights and draw three times.
        TearDown();
        SetUp();
        for (int i = 0; i < iLights; ++i) Manager().AddDirectionalLight(MVRVector3(0, 0, -1), MVRColor4(0.1f, 0, 0, 1));
        int iDraws = 0;
        const Rgba c = DrawFrame(MVRVector4(1, 1, 1, 1), &iDraws);
        EXPECT_EQ(iDraws, iLights == 5 ? 2 : 1);
        // Red: ambient 0.05 and 0.1 per light; green and blue: the ambient of
        // the first draw only (the second adds black ambient).
        const float fRed = 0.05f + 0.1f * static_cast<float>(iLights);
        // Four lights give a red of 0.45, byte 115, and five give 0.55, byte 140. Had the second
        // draw added ambient again, green and blue would be near 26 instead of 13, well outside
        // the tolerance of 2.
        EXPECT_TRUE(mvrtest::Near(c, Rgba{Byte(fRed), Byte(0.05f), Byte(0.05f), 255}, 2)) << c;
    }
}

}  // namespace
