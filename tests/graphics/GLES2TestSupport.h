// What the OpenGL ES backend tests stand on: a headless context with the
// device made on it (and a primary target of the context's size), small GLSL
// programs built into backend effects, and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/MVRPrimaryTarget.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2Effect.h"
#include "graphics/gles2/MVRGLES2GraphicsFactory.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "support/EGLContext.h"

namespace mvrtest {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// Each channel within tol of the expected value.
inline ::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected, int tol = 2) {
    const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b, actual.a - expected.a};
    for (int v : d)
        if (v < -tol || v > tol) return ::testing::AssertionFailure() << actual << " is not near " << expected;
    return ::testing::AssertionSuccess();
}

// The pixel at (x, y) of the bound framebuffer, origin bottom-left.
inline Rgba PixelAt(int x, int y) {
    uint8_t px[4] = {};
    EGLTestContext::ReadPixel(x, y, px);
    return Rgba{px[0], px[1], px[2], px[3]};
}

// A backend effect built from GLSL sources (as a shader cache file carries them).
inline std::unique_ptr<MVRGLES2Effect> MakeEffect(const std::string& strVertex, const std::string& strFragment,
                                                  bool* pInitialised = nullptr) {
    std::unique_ptr<MVRGLES2Effect> effect(new MVRGLES2Effect());
    if (!strVertex.empty())
        effect->m_PreCompiledShader.SetProgram(MVR_SHADER_PROGRAM_SLOT_VERTEX, strVertex.c_str(),
                                               static_cast<uint32_t>(strVertex.size() + 1));
    if (!strFragment.empty())
        effect->m_PreCompiledShader.SetProgram(MVR_SHADER_PROGRAM_SLOT_FRAGMENT, strFragment.c_str(),
                                               static_cast<uint32_t>(strFragment.size() + 1));
    const bool bOk = effect->Init();
    if (pInitialised) *pInitialised = bOk;
    return effect;
}

// Positions in clip space, colour from the vertex (4 normalised bytes).
constexpr const char* kColorVS =
    "#version 100\n"
    "attribute vec4 vPosition;\n"
    "attribute vec4 vColor;\n"
    "varying vec4 c;\n"
    "void main() { c = vColor; gl_Position = vec4(vPosition.xyz, 1.0); gl_PointSize = 4.0; }\n";
constexpr const char* kColorFS =
    "#version 100\n"
    "precision mediump float;\n"
    "varying vec4 c;\n"
    "void main() { gl_FragColor = c; }\n";

// A device on a fresh context, with a primary target of the context's size.
// Set m_Override (before SetUp runs the constructor) to probe other values.
class GLES2DeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        ASSERT_TRUE(m_Context.Create(kWidth, kHeight));
        CreateDevice(nullptr);
    }

    void TearDown() override {
        DestroyDevice();
        m_Context.Destroy();
    }

    void CreateDevice(const MVRGLES2ProbeOverride* pOverride) {
        MVRGLES2GraphicsSubSystem::SetProbeOverride(pOverride);
        m_pDevice = static_cast<MVRGLES2GraphicsSubSystem*>(NewGraphicsSubSystemGLES2());
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        m_Target.m_iWidth = kWidth;
        m_Target.m_iHeight = kHeight;
        m_pDevice->SetPrimaryTarget(&m_Target);
    }

    void DestroyDevice() {
        if (!m_pDevice) return;
        m_pDevice->ShutDownGraphics();
        delete m_pDevice;
        m_pDevice = nullptr;
    }

    MVRGLES2GraphicsFactory* Factory() const {
        return static_cast<MVRGLES2GraphicsFactory*>(MVRGraphicsFactory::ms_Singleton);
    }

    void ClearTo(float r, float g, float b, float a) {
        m_pDevice->m_ClearColor = MVRColor4(r, g, b, a);
        m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    }

    EGLTestContext m_Context;
    MVRPrimaryTarget m_Target;
    MVRGLES2GraphicsSubSystem* m_pDevice = nullptr;
};

}  // namespace mvrtest
