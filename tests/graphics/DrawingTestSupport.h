// What the mesh and drawing tests stand on: the graphics layer started as the
// engine starts it (the OpenGL ES device on a headless context, the packages
// the build made registered and mounted, PostConstruct), a camera with an
// orthogonal projection whose world units map onto pixels simply, and pixel
// helpers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GLES2TestSupport.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"
#include "support/EGLContext.h"
#include "support/GraphicsDevice.h"
#include "support/Packages.h"

namespace mvrtest {

// Vertex i of a GPU mesh's CPU copy, as the vertex record V.
template <class V>
V MeshVertex(MVRMesh& mesh, unsigned i) {
    V v;
    const auto& buffer = *static_cast<MVRGLES2VertexBuffer*>(mesh.GetVertexBuffer());
    std::memcpy(&v, buffer.m_pShadowData + buffer.m_uiStride * i, sizeof v);
    return v;
}

inline int Brightness(const Rgba& c) { return c.r + c.g + c.b; }

class DrawingTest : public ::testing::Test {
protected:
    // 32 pixels per world unit: x from -2 to 2, y from -1.5 to 1.5.
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 96;
    static constexpr float kPixelsPerUnit = 32.0f;

    void SetUp() override {
        ASSERT_TRUE(m_Context.Create(kWidth, kHeight));
        ASSERT_TRUE(MountBuiltPackages());
        m_pDevice = StartGraphicsDevice(m_Target, kWidth, kHeight);
        MVRGlobalShaderConstants::ms_Singleton->SetMatrixMode(MVR_MATRIX_MODE_WORLD);
        SetOrthogonalCamera(*m_pDevice, -2.0f, 2.0f, -1.5f, 1.5f);
        glClearDepthf(1.0f);
        ClearTo(0.0f, 0.0f, 0.25f);
    }

    void TearDown() override {
        StopGraphicsDevice(m_pDevice);
        MVRFileSystem::ShutdownFileSystem();
        m_Context.Destroy();
    }

    void ClearTo(float r, float g, float b) {
        m_pDevice->m_ClearColor = MVRColor4(r, g, b, 1.0f);
        m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    }

    // The pixel a world point (x, y) lands on.
    static Rgba WorldPixel(float x, float y) {
        return PixelAt(static_cast<int>(std::floor((x + 2.0f) * kPixelsPerUnit)),
                       static_cast<int>(std::floor((y + 1.5f) * kPixelsPerUnit)));
    }

    static MVRMatrixStack& Stack(eMVRMatrixMode mode) {
        return MVRGlobalShaderConstants::ms_Singleton->m_MatrixStacks[mode];
    }

    // The clear colour of SetUp.
    static constexpr Rgba kBackground{0, 0, 64, 255};

    EGLTestContext m_Context;
    MVRPrimaryTarget m_Target;
    MVRGraphicsSubSystem* m_pDevice = nullptr;
};

}  // namespace mvrtest
