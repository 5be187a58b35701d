// An engine world of lit quads for the benchmarks that draw a forward frame:
// 0.8 x 0.8 quads facing +Z with normals, one a cell of a 10 x 10 x 10
// block, each drawn as an engine entity draws (through "supershader.fx"),
// the world's camera looking at the block and one directional light.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/MVRCamera.h"
#include "engine/MVRLightingManager.h"
#include "engine/MVRSceneEntity.h"
#include "engine/MVRSceneWorld.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRVertexDeclaration.h"

namespace mvrbench {

const MVRVector4 kLitQuadDiffuse(0.8f, 0.6f, 0.4f, 1.0f);

// Quad i of the block; uiExtraFlags are added to the layout's shader flags
// when the quad activates its effect.
class LitQuad : public MVRSceneEntity {
public:
    LitQuad(int i, MVREffect* pEffect, MVRVertexDeclaration* pLayout, uint32_t uiExtraFlags)
        : m_pEffect(pEffect), m_pLayout(pLayout), m_uiExtraFlags(uiExtraFlags), m_Mesh(pLayout) {
        const float v[6][6] = {{-0.4f, -0.4f, 0, 0, 0, 1}, {0.4f, -0.4f, 0, 0, 0, 1}, {0.4f, 0.4f, 0, 0, 0, 1},
                               {-0.4f, -0.4f, 0, 0, 0, 1}, {0.4f, 0.4f, 0, 0, 0, 1},   {-0.4f, 0.4f, 0, 0, 0, 1}};
        m_Mesh.FillRaw(reinterpret_cast<unsigned char*>(const_cast<float*>(&v[0][0])), sizeof v);
        SetPosition(MVRVector3(static_cast<float>(i % 10) - 4.5f, static_cast<float>(i / 10 % 10) - 4.5f,
                               static_cast<float>(i / 100) - 4.5f));
    }
    void Update(float) override {}
    void Draw(eMVRRenderPassType pass) override {
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        m_pEffect->Activate(pass, m_pLayout->m_uiShaderFlags | m_uiExtraFlags);
        g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = m_Transform;
        g.RefreshCommonShaderConstants();
        g.SetMaterial(MVRMaterial{kLitQuadDiffuse, MVRVector4(0, 0, 0, 1), MVRVector2(1, 0)});
        m_Mesh.Enable();
        m_Mesh.GetVertexBuffer()->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    }
    void DrawRaw(eMVRRenderPassType) override {}
    void DebugRender() override {}
    void UpdateVisibility(MVRCamera*, unsigned int) override {}

    MVREffect* m_pEffect;
    MVRVertexDeclaration* m_pLayout;
    uint32_t m_uiExtraFlags;
    MVRMesh m_Mesh;
};

// iEntities quads in the world, the camera 25 units away looking at them
// (aspect 1, activated), one directional light.
struct LitScene {
    LitScene(int iEntities, uint32_t uiExtraFlags) {
        pLayout = MVREffectManager::ms_Singleton->GetDeclaration(MVR_SHADER_FLAG_NORMAL);
        pEffect = MVREffectManager::ms_Singleton->Aquire("supershader.fx");
        for (int i = 0; i < iEntities; ++i) entities.push_back(new LitQuad(i, pEffect, pLayout, uiExtraFlags));
        for (LitQuad* p : entities) world.AddEntity(p);
        world.m_CameraController.m_fDistance = 25.0f;
        world.Update(0.033f);
        world.GetMainCamera()->SetAspectRatio(1.0f);
        world.GetMainCamera()->Activate();
        MVRLightingManager::ms_Singleton->AddDirectionalLight(MVRVector3(0, -0.6f, -0.8f), MVRColor4(0.5f, 0.7f, 0.9f, 1));
    }
    ~LitScene() {
        world.ClearEntities();
        for (LitQuad* p : entities) delete p;
        MVREffectManager::ms_Singleton->Release("supershader.fx");
    }
    LitScene(const LitScene&) = delete;
    LitScene& operator=(const LitScene&) = delete;

    MVRVertexDeclaration* pLayout;
    MVREffect* pEffect;
    std::vector<LitQuad*> entities;
    MVRSceneWorld world;
};

}  // namespace mvrbench
