// The effect variants the library asks for: the lighting keys the table
// lists are the keys the lighting manager forms, every variant of both
// tables is in the packages the build made, and a model lit in a world
// outside the chart (the ambient light on) draws with every set of lights.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "PassTestSupport.h"
#include "chart/draw/PLXEffectVariants.h"
#include "engine/MVREffectVariants.h"
#include "engine/MVRLightingManager.h"
#include "engine/MVRModel.h"
#include "engine/MVRModelManager.h"
#include "engine/MVRRenderPass.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRShaderUtils.h"
#include "support/LogCapture.h"

namespace {

using mvrtest::Rgba;

class Pipeline : public MVRRenderingPipeline {
public:
    void SetWorld(MVRSceneWorldInterface*) override {}
};

// The unit cube, scaled to 30 pixels, 10 units in front of the camera.
class CubeEntity : public MVRSceneEntity {
public:
    explicit CubeEntity(MVRModel* pModel) : m_pModel(pModel) {}
    void Update(float) override {}
    void Draw(eMVRRenderPassType pass) override {
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        MVRMatrix4 world = MVRMatrix4::Identity;
        world.m[0][0] = world.m[1][1] = world.m[2][2] = 30.0f;
        world.m[3][2] = -10.0f;
        g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = world;
        g.RefreshCommonShaderConstants();
        m_pModel->RenderNode(m_pModel->m_pRenderNodes[0], 0, &g_DefaultModeInstanceCallback, pass);
        ++m_iDraws;
    }
    void DrawRaw(eMVRRenderPassType) override {}
    void DebugRender() override {}
    void UpdateVisibility(MVRCamera*, unsigned int) override {}

    MVRModel* m_pModel;
    int m_iDraws = 0;
};

class EffectVariants : public passtest::PassTest {
protected:
    static MVRLightingManager& FreshLightingManager() {
        delete MVRLightingManager::ms_Singleton;
        return *new MVRLightingManager();
    }
};

TEST(EffectVariantTable, TheLightingKeysAreThoseOfEveryContextOfOneToFourLights) {
    const std::vector<uint32_t> keys = MVRLightingKeys();
    EXPECT_EQ(keys.size(), 34u);   // kinds that never go down over 1 to 4 slots: 3 + 6 + 10 + 15
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    const std::set<uint32_t> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size());
    for (uint32_t k : {0x1u, 0x2u, 0x3u, 0x55u, 0xFFu, 0xE9u, 0x39u})
        EXPECT_TRUE(unique.count(k)) << std::hex << k;
    for (uint32_t k : {0x0u, 0x4u, 0x6u, 0x1Bu})   // no light; a gap; a spot after a point
        EXPECT_FALSE(unique.count(k)) << std::hex << k;
}

TEST_F(EffectVariants, EveryKeyTheLightingManagerFormsIsInTheTable) {
    const std::vector<uint32_t> table = MVRLightingKeys();
    const std::set<uint32_t> listed(table.begin(), table.end());
    std::set<uint32_t> formed;
    // Up to nine lights of each mix: contexts of four and a remainder.
    for (int d = 0; d <= 5; ++d)
        for (int s = 0; s <= 5; ++s)
            for (int p = 0; p <= 5; ++p) {
                if (d + s + p == 0 || d + s + p > 9) continue;
                MVRLightingManager& m = FreshLightingManager();
                for (int i = 0; i < d; ++i) m.AddDirectionalLight(MVRVector3(0, 0, -1), MVRColor4(1, 1, 1, 1));
                for (int i = 0; i < s; ++i)
                    m.AddSpotLight(MVRVector3(0, 0, 0), MVRVector3(0, 0, -1), MVRColor4(1, 1, 1, 1), 1.0f, false,
                                   nullptr);
                for (int i = 0; i < p; ++i) m.AddPointLight(MVRVector3(0, 0, -10), MVRColor4(1, 1, 1, 1), 1000.0f);
                m.GenerateLightingContexts();
                for (MVRForwardRenderingLightingContext& c : m.m_ForwardContexts) {
                    const uint32_t uiKey = m.FormulateLightingKey(c);
                    formed.insert(uiKey);
                    EXPECT_TRUE(listed.count(uiKey)) << d << " " << s << " " << p << ": key " << std::hex << uiKey;
                }
            }
    EXPECT_EQ(formed, listed) << "the table lists no key the manager never forms";
}

// The build checks the manifests against the tables; this checks that the
// packages hold the cache files they list.
TEST_F(EffectVariants, EveryVariantOfBothTablesIsInThePackages) {
    size_t uiChecked = 0;
    auto check = [&uiChecked](const std::string& strFile, uint32_t uiFlags) {
        std::string strSuffix;
        if (uiFlags != 0) strSuffix = std::string(".") + MVRShaderUtils::FormulateSuffix(uiFlags);
        std::string strName;
        MVRShaderUtils::FormulateShaderEffectName(strName, strFile.c_str(), strSuffix.c_str(),
                                                  MVR_RENDERER_TYPE_GLES2);
        EXPECT_TRUE(MVRFileSystem::FileExists(strName.c_str())) << strName;
        ++uiChecked;
    };
    for (const MVREffectVariant& v : MVREngineEffectVariants()) check(v.m_strFile, v.m_uiFlags);
    for (const PLXEffectVariant& v : PLXChartEffectVariants()) check(v.m_strFile, v.m_uiFlags);
    EXPECT_GT(uiChecked, 400u);
}

// A model in a world of the engine (not the chart) keeps the ambient light
// in its first lighting context: with every set of lights its variant is
// there and it draws. A light from behind leaves the ambient light alone on
// the face the camera sees.
TEST_F(EffectVariants, AModelInAnEngineWorldDrawsWithEverySetOfLights) {
    MVRModel* pCube = MVRModelManager::ms_Singleton->Aquire("models//UnitCube.dae.mvn");
    ASSERT_NE(pCube, nullptr);
    ASSERT_GT(pCube->m_uiNumRenderNodes, 0u);
    CubeEntity cube(pCube);
    m_World.AddEntity(&cube);
    Pipeline pipeline;
    pipeline.AddRenderPass(MVR_RENDER_PASS_FORWARD_LIGHTING, new MVRForwardLightingPass(&pipeline, &m_World));

    const MVRVector3 kFront(0, 0, -1), kBehind(0, 0, 1);
    const struct Case {
        const char* pName;
        int iFront, iBehind, iSpots, iPoints;
        bool bAmbientOnly;   // every light from behind: the ambient light alone shows
    } cases[] = {
        {"one directional light from behind", 0, 1, 0, 0, true},
        {"two directional lights from behind", 0, 2, 0, 0, true},
        {"one directional light from the front", 1, 0, 0, 0, false},
        {"a directional, a spot and a point light", 1, 0, 1, 1, false},
        {"two spot lights and two point lights", 0, 0, 2, 2, false},
        {"six directional lights: two contexts", 3, 3, 0, 0, false},
        {"a point light", 0, 0, 0, 1, false},
    };
    const Rgba kBackground{0, 0, 64, 255};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pName);
        MVRLightingManager& m = FreshLightingManager();
        m.m_AmbientColor = MVRColor4(0.5f, 0.5f, 0.5f, 1.0f);
        m.m_AmbientLightColorConstant.Set(MVRVector4(0.5f, 0.5f, 0.5f, 1.0f));
        for (int i = 0; i < k.iFront; ++i) m.AddDirectionalLight(kFront, MVRColor4(1, 1, 1, 1));
        for (int i = 0; i < k.iBehind; ++i) m.AddDirectionalLight(kBehind, MVRColor4(1, 1, 1, 1));
        for (int i = 0; i < k.iSpots; ++i)
            m.AddSpotLight(MVRVector3(0, 0, 10), kFront, MVRColor4(1, 1, 1, 1), 1.5f, false, nullptr);
        for (int i = 0; i < k.iPoints; ++i) m.AddPointLight(MVRVector3(0, 0, 20), MVRColor4(1, 1, 1, 1), 1000.0f);

        ClearTo(MVRColor4(0, 0, 0.25f, 1));
        mvrtest::LogCapture log;
        std::vector<MVRSceneEntity*> none;
        m_World.Update(0.033f);
        pipeline.Update(0.033f);
        pipeline.SubmitPasses(none);
        EXPECT_FALSE(log.Contains("Missing shader")) << log.Raw();
        EXPECT_GT(cube.m_iDraws, 0);
        cube.m_iDraws = 0;
        const Rgba centre = PixelFromTop(m_iWidth / 2, m_iHeight / 2);
        EXPECT_EQ(PixelFromTop(2, 2), kBackground);
        EXPECT_NE(centre, kBackground);
        if (k.bAmbientOnly) {
            EXPECT_TRUE(mvrtest::Near(centre, Rgba{128, 128, 128, 255}, 3)) << centre;
        } else {
            EXPECT_GT(centre.r, 140) << centre;
        }
        EXPECT_EQ(centre.r, centre.g) << centre;
        EXPECT_EQ(centre.g, centre.b) << centre;
    }
    m_World.RemoveEntity(&cube);
}

}  // namespace
