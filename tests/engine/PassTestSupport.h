// What the render-pass tests stand on: the graphics layer started on a
// headless context of a chosen size (the packages the build made mounted),
// a world whose main camera looks down -Z with an orthogonal view one world
// unit per pixel, and quads drawn through the engine's effects: the base
// effect in the forward and depth passes, the active effect (the selection
// pass's) with their id in "SelectionIndex" in the selection pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/MVRCamera.h"
#include "engine/MVRSceneEntity.h"
#include "engine/MVRSceneWorld.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/GLES2TestSupport.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRVertexDeclaration.h"
#include "support/EGLContext.h"
#include "support/GraphicsDevice.h"
#include "support/Packages.h"

namespace passtest {

using mvrtest::Rgba;

// The id's bytes (low byte first) over 255, as an entity writes them.
inline MVRVector4 SelectionIndexOf(uint32_t uiID) {
    return MVRVector4(static_cast<float>(uiID & 0xFF) / 255.0f, static_cast<float>((uiID >> 8) & 0xFF) / 255.0f,
                      static_cast<float>((uiID >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((uiID >> 24) & 0xFF) / 255.0f);
}

// The rectangle (x0, y0)-(x1, y1) in the plane z, in the colour given (the
// forward pass) and with the id given (the selection pass).
class QuadEntity : public MVRSceneEntity {
public:
    QuadEntity(float x0, float y0, float x1, float y1, float z, const MVRVector4& color, uint32_t uiID)
        : m_Color(color), m_uiID(uiID) {
        m_pLayout = MVREffectManager::ms_Singleton->GetDeclaration(0);
        m_pEffect = MVREffectManager::ms_Singleton->Aquire("supershader.fx");
        m_pMesh = new MVRMesh(m_pLayout);
        const float v[6][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y0, z}, {x1, y1, z}, {x0, y1, z}};
        m_pMesh->FillRaw(reinterpret_cast<unsigned char*>(const_cast<float*>(&v[0][0])), sizeof v);
    }
    ~QuadEntity() override {
        delete m_pMesh;
        MVREffectManager::ms_Singleton->Release("supershader.fx");
    }
    void Update(float) override {}
    void Draw(eMVRRenderPassType pass) override {
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = m_Transform;
        g.RefreshCommonShaderConstants();
        g.SetMaterial(MVRMaterial{m_Color, MVRVector4(0, 0, 0, 1), MVRVector2(1, 0)});
        m_pEffect->Activate(pass, m_pLayout->m_uiShaderFlags);
        Render();
        m_Passes.push_back(pass);
    }
    void DrawRaw(eMVRRenderPassType pass) override {
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = m_Transform;
        if (pass == MVR_RENDER_PASS_SELECTION) {
            // The pass has made its effect active.
            g.RefreshCommonShaderConstants();
            g.m_Constants[MVR_GSC_SELECTION_INDEX].Set(SelectionIndexOf(m_uiID));
            m_bDitherWhileDrawn = glIsEnabled(GL_DITHER) == GL_TRUE;
        } else {
            m_pEffect->Activate(pass, m_pLayout->m_uiShaderFlags);
            g.RefreshCommonShaderConstants();
        }
        Render();
        m_RawPasses.push_back(pass);
    }
    void DebugRender() override {}
    void UpdateVisibility(MVRCamera*, unsigned int) override {}

    void Render() {
        m_pMesh->Enable();
        m_pMesh->GetVertexBuffer()->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    }

    MVRVector4 m_Color;
    uint32_t m_uiID;
    MVRVertexDeclaration* m_pLayout;
    MVREffect* m_pEffect;
    MVRMesh* m_pMesh;
    std::vector<eMVRRenderPassType> m_Passes;
    std::vector<eMVRRenderPassType> m_RawPasses;
    bool m_bDitherWhileDrawn = true;
};

// The graphics layer on a context of the size a test asks for.
class PassTest : public ::testing::Test {
protected:
    void SetUp() override { Start(64, 48); }
    void TearDown() override { Stop(); }

    void Start(int iWidth, int iHeight) {
        m_iWidth = iWidth;
        m_iHeight = iHeight;
        ASSERT_TRUE(m_Context.Create(iWidth, iHeight));
        ASSERT_TRUE(mvrtest::MountBuiltPackages());
        m_pDevice = mvrtest::StartGraphicsDevice(m_Target, iWidth, iHeight);
        // Quads are seen from either side.
        m_pDevice->SetRasterizerState(m_pDevice->m_RasterizerStates[2]);
        glClearDepthf(1.0f);
        // The main camera: at the origin looking down -Z, one unit a pixel.
        MVRCamera& camera = *m_World.GetMainCamera();
        camera.SetProjectionMode(CAMERA_PROJECTIONMODE_ORTHOGONAL);
        camera.SetOrthoWidth(static_cast<float>(iWidth));
        camera.SetOrthoHeight(static_cast<float>(iHeight));
        camera.SetAspectRatio(static_cast<float>(iWidth) / static_cast<float>(iHeight));
    }

    void Stop() {
        m_World.ClearEntities();
        mvrtest::StopGraphicsDevice(m_pDevice);
        MVRFileSystem::ShutdownFileSystem();
        m_Context.Destroy();
    }

    void ClearTo(const MVRColor4& color) {
        m_pDevice->m_ClearColor = color;
        m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    }

    // Where a world point lands, in pixels from the left and from the top.
    void ScreenOf(float x, float y, float z, int& iX, int& iYFromTop) {
        MVRCamera& camera = *m_World.GetMainCamera();
        camera.ComputeMatrices();
        int iYFromBottom = 0;
        float fDepth = 0;
        camera.TransformIntoScreenCoords(MVRVector3(x, y, z), iX, iYFromBottom, fDepth);
        iYFromTop = m_iHeight - 1 - iYFromBottom;
    }
    static Rgba PixelFromTop(int iX, int iYFromTop, int iHeight) { return mvrtest::PixelAt(iX, iHeight - 1 - iYFromTop); }
    Rgba PixelFromTop(int iX, int iYFromTop) const { return PixelFromTop(iX, iYFromTop, m_iHeight); }

    int m_iWidth = 0;
    int m_iHeight = 0;
    mvrtest::EGLTestContext m_Context;
    MVRPrimaryTarget m_Target;
    MVRGraphicsSubSystem* m_pDevice = nullptr;
    MVRSceneWorld m_World;
};

}  // namespace passtest
