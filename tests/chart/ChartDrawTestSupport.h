// What the chart toolkit tests stand on: the graphics layer started as the
// engine starts it (the OpenGL ES device on a headless context, the packages
// the build made registered and mounted, PostConstruct) for one capability
// set, an orthogonal camera of 32 pixels per world unit, the screen-size
// constant, and the toolkit initialised (unless a test asks otherwise).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../graphics/GLES2TestSupport.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/gles2/MVRGLES2Effect.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"
#include "support/EGLContext.h"
#include "support/GraphicsDevice.h"
#include "support/Packages.h"

namespace mvrtest {

// The devices the toolkit is tested on.
enum class Caps {
    ES3,            // Mesa's ES 3.2: instancing, float textures, derivatives, vertex textures
    ES2,            // an ES 2 device: none of them
    ES2_VERTEX_TEX, // an ES 2 device with vertex textures (packed height maps, no derivatives)
    ES3_NO_VERTEX_TEX,
};

inline const char* CapsName(Caps caps) {
    switch (caps) {
        case Caps::ES3: return "ES3";
        case Caps::ES2: return "ES2";
        case Caps::ES2_VERTEX_TEX: return "ES2VertexTextures";
        case Caps::ES3_NO_VERTEX_TEX: return "ES3NoVertexTextures";
    }
    return "?";
}

inline std::string CapsParamName(const ::testing::TestParamInfo<Caps>& info) { return CapsName(info.param); }

// The override that makes the device report the capability set (null: the driver's own).
inline const MVRGLES2ProbeOverride* OverrideFor(Caps caps) {
    static MVRGLES2ProbeOverride es2, es2vt, es3novt;
    es2.iMajorVersion = 0;
    es2.pExtensions = "";
    es2.iMaxVertexTextureUnits = 0;
    es2vt.iMajorVersion = 0;
    es2vt.pExtensions = "";
    es2vt.iMaxVertexTextureUnits = -1;
    es3novt.iMajorVersion = 3;
    es3novt.iMinorVersion = 2;
    es3novt.iMaxVertexTextureUnits = 0;
    switch (caps) {
        case Caps::ES3: return nullptr;
        case Caps::ES2: return &es2;
        case Caps::ES2_VERTEX_TEX: return &es2vt;
        case Caps::ES3_NO_VERTEX_TEX: return &es3novt;
    }
    return nullptr;
}

// The GLSL vertex program an effect runs ("" for an empty effect).
inline std::string VertexProgram(const MVRShaderEffect* pEffect) {
    if (pEffect == nullptr || pEffect->m_pPointer == nullptr) return "";
    const MVRPreCompiledShader& s = pEffect->m_pPointer->m_PreCompiledShader;
    const uint8_t* p = s.GetProgram(MVR_SHADER_PROGRAM_SLOT_VERTEX);
    return p ? std::string(reinterpret_cast<const char*>(p)) : "";
}

inline bool HasDefine(const MVRShaderEffect* pEffect, const std::string& strMacro) {
    return VertexProgram(pEffect).find("#define " + strMacro + "\n") != std::string::npos;
}

// Vertex i of a GPU mesh's CPU copy, as the record V.
template <class V>
V MeshVertexOf(MVRMesh& mesh, unsigned i) {
    V v;
    const auto& buffer = *static_cast<MVRGLES2VertexBuffer*>(mesh.GetVertexBuffer());
    std::memcpy(&v, buffer.m_pShadowData + static_cast<size_t>(buffer.m_uiStride) * i, sizeof v);
    return v;
}

class ChartDrawTest : public ::testing::Test {
protected:
    // 32 pixels per world unit: x from -2 to 2, y from -1.5 to 1.5.
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 96;
    static constexpr float kPixelsPerUnit = 32.0f;
    static constexpr Rgba kBackground{0, 0, 64, 255};

    // Call from SetUp of the test class.
    void StartGraphics(Caps caps, bool bWithPrimaryTarget = true) {
        ASSERT_TRUE(m_Context.Create(kWidth, kHeight));
        ASSERT_TRUE(MountBuiltPackages());
        m_pDevice = StartGraphicsDevice(m_Target, kWidth, kHeight, OverrideFor(caps), bWithPrimaryTarget);
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        g.SetMatrixMode(MVR_MATRIX_MODE_WORLD);
        SetOrthogonalCamera(*m_pDevice, -2.0f, 2.0f, -1.5f, 1.5f);
        g.m_Constants[MVR_GSC_SCREEN_SIZE].Set(MVRVector4(static_cast<float>(kWidth), static_cast<float>(kHeight),
                                                          1.0f / kWidth, 1.0f / kHeight));
        glDisable(GL_DITHER);
        glClearDepthf(1.0f);
        ClearTo(0.0f, 0.0f, 0.25f);
    }

    void StopGraphics() {
        StopGraphicsDevice(m_pDevice);
        MVRFileSystem::ShutdownFileSystem();
        m_Context.Destroy();
    }

    // The graphics layer and the toolkit as the chart callbacks leave them.
    void StartToolkit(Caps caps) {
        StartGraphics(caps);
        PLXImmediateDraw::Init(256);
        // Plain colours: white material, white texture, full ambient light.
        PLXImmediateDraw::SetDefaultMaterial();
        Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(MVRTextureManager::ms_Singleton->GetWhite());
        PLXImmediateDraw::SetLitAmbientColorConstant(MVRVector3(1.0f, 1.0f, 1.0f));
    }

    void StopToolkit() {
        PLXImmediateDraw::Shutdown();
        StopGraphics();
    }

    void ClearTo(float r, float g, float b) {
        m_pDevice->m_ClearColor = MVRColor4(r, g, b, 1.0f);
        m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    }

    static MVRGlobalShaderConstants& Globals() { return *MVRGlobalShaderConstants::ms_Singleton; }

    // The pixel a world point (x, y) lands on.
    static Rgba WorldPixel(float x, float y) {
        return PixelAt(static_cast<int>(std::floor((x + 2.0f) * kPixelsPerUnit)),
                       static_cast<int>(std::floor((y + 1.5f) * kPixelsPerUnit)));
    }
    // World coordinates of the centre of pixel (px, py), and of its lower-left corner.
    static float PixelCentreX(int px) { return (px + 0.5f) / kPixelsPerUnit - 2.0f; }
    static float PixelCentreY(int py) { return (py + 0.5f) / kPixelsPerUnit - 1.5f; }
    static float PixelCornerX(int px) { return px / kPixelsPerUnit - 2.0f; }
    static float PixelCornerY(int py) { return py / kPixelsPerUnit - 1.5f; }

    // Pixels in the whole target that are not the background.
    static int DrawnPixels() {
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int iCount = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const Rgba c{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
            if (c != kBackground) ++iCount;
        }
        return iCount;
    }

    EGLTestContext m_Context;
    MVRPrimaryTarget m_Target;
    MVRGraphicsSubSystem* m_pDevice = nullptr;
};

// A toolkit test run once per capability set.
class ChartToolkitTest : public ChartDrawTest, public ::testing::WithParamInterface<Caps> {
protected:
    void SetUp() override { StartToolkit(GetParam()); }
    void TearDown() override { StopToolkit(); }
    bool Instancing() const { return m_pDevice->m_bInstancingSupported; }
};

}  // namespace mvrtest
