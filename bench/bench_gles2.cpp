// The OpenGL ES backend on llvmpipe, as regression baselines: switching
// between two effects with the constant uploads of a draw, and one draw of
// 100,000 coloured triangles from a VBO. Every iteration ends with glFinish,
// so the driver's work is in the time.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/MVRLightingManager.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRShaderUtils.h"
#include "graphics/MVRVertexDeclaration.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 256;

struct Vertex {
    float x, y, z;
    uint32_t colour;
};

// A device on a headless context with the cooked effects mounted.
class Scene {
public:
    bool Start(benchmark::State& state) {
        if (!m_Context.Create(kWidth, kHeight)) {
            state.SkipWithError("no OpenGL ES context");
            return false;
        }
        m_pDevice = NewGraphicsSubSystemGLES2();
        m_Target.m_iWidth = kWidth;
        m_Target.m_iHeight = kHeight;
        m_pDevice->SetPrimaryTarget(&m_Target);
        if (!mvrtest::MountBuiltPackages()) {
            state.SkipWithError("the built packages cannot be mounted");
            return false;
        }
        MVRShaderUtils::InitShaderUtils();
        new MVRLightingManager();
        new MVREffectManager();
        m_pDevice->CreateStates();
        m_pDevice->SetRasterizerState(m_pDevice->m_RasterizerStates[2]);
        return true;
    }

    ~Scene() {
        if (!m_pDevice) return;
        m_pDevice->m_pActiveEffect = nullptr;
        m_pDevice->DestroyStates();
        delete MVREffectManager::ms_Singleton;
        delete MVRLightingManager::ms_Singleton;
        MVRFileSystem::ShutdownFileSystem();
        m_pDevice->ShutDownGraphics();
        delete m_pDevice;
    }

    MVRShaderEffect* Variant(uint32_t uiFlags) {
        return MVREffectManager::ms_Singleton->Aquire("supershader.fx")->AquireShaderEffect(uiFlags);
    }

    // A vertex buffer in a GL buffer, laid out for vertex colours (0x20000).
    std::unique_ptr<MVRPlatformVertexBuffer> Buffer(const std::vector<Vertex>& vertices) {
        MVRVertexDeclaration* pLayout = MVREffectManager::ms_Singleton->GetDeclaration(0x20000);
        std::unique_ptr<MVRPlatformVertexBuffer> vb(MVRGraphicsFactory::ms_Singleton->CreateVertexBuffer(
            pLayout->m_pPlatformDeclaration, static_cast<int>(pLayout->m_uiVertexStride)));
        vb->Reserve(static_cast<int>(vertices.size()));
        vb->m_uiVertexCount = static_cast<uint32_t>(vertices.size());
        vb->CreateOnVRAM(const_cast<Vertex*>(vertices.data()), static_cast<int>(vertices.size() * sizeof(Vertex)));
        return vb;
    }

    MVRGraphicsSubSystem* m_pDevice = nullptr;

private:
    mvrtest::EGLTestContext m_Context;
    MVRPrimaryTarget m_Target;
};

// Two effects drawn in turn: each draw activates one (every bound constant
// uploaded), refreshes the matrices and a material colour, and draws one
// small triangle.
void BM_EffectActivationAndConstantRefresh(benchmark::State& state) {
    Scene scene;
    if (!scene.Start(state)) return;
    MVRShaderEffect* apEffects[2] = {scene.Variant(0x20000), scene.Variant(0x60000)};
    if (apEffects[0]->IsEmpty() || apEffects[1]->IsEmpty()) {
        state.SkipWithError("the cooked variants are missing");
        return;
    }
    auto vb = scene.Buffer({{-0.1f, -0.1f, 0.5f, 0xFFFF0000u}, {0.1f, -0.1f, 0.5f, 0xFFFF0000u},
                            {0.0f, 0.1f, 0.5f, 0xFFFF0000u}});
    MVRShaderConstant diffuse("Material.m_DiffuseColor", 16);
    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    int i = 0;
    for (auto _ : state) {
        apEffects[i & 1]->Activate();
        g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top().m[3][0] = static_cast<float>(i & 7) * 0.01f;
        scene.m_pDevice->RefreshCommonShaderConstants();
        diffuse.Set(MVRVector4(1.0f, static_cast<float>(i & 1), 1.0f, 1.0f));
        vb->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
        glFinish();
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EffectActivationAndConstantRefresh)->Unit(benchmark::kMicrosecond);

// 100,000 coloured triangles from one VBO, drawn with one call.
void BM_Draw100kColouredTrianglesFromVBO(benchmark::State& state) {
    Scene scene;
    if (!scene.Start(state)) return;
    MVRShaderEffect* pEffect = scene.Variant(0x20000);
    if (pEffect->IsEmpty()) {
        state.SkipWithError("the cooked variant is missing");
        return;
    }
    constexpr int kTriangles = 100000;
    std::vector<Vertex> vertices;
    vertices.reserve(kTriangles * 3);
    for (int t = 0; t < kTriangles; ++t) {
        const float x = static_cast<float>(t % 317) / 317.0f * 1.8f - 0.9f;
        const float y = static_cast<float>((t / 317) % 311) / 311.0f * 1.8f - 0.9f;
        const uint32_t colour = 0xFF000000u | (static_cast<uint32_t>(t) * 2654435761u >> 8);
        vertices.push_back({x, y, 0.5f, colour});
        vertices.push_back({x + 0.02f, y, 0.5f, colour});
        vertices.push_back({x, y + 0.02f, 0.5f, colour});
    }
    auto vb = scene.Buffer(vertices);
    pEffect->Activate();
    scene.m_pDevice->RefreshCommonShaderConstants();
    for (auto _ : state) {
        scene.m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        vb->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_Draw100kColouredTrianglesFromVBO)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
