// The OpenGL ES backend on llvmpipe against raw GLES doing the same work in
// the same process: switching between two effects with the constant uploads
// of each draw, and one draw of 100,000 coloured triangles from a VBO. Real
// time (llvmpipe draws on threads of its own), one glFinish per batch; each
// raw reference first checks that its frame has the engine's pixels.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"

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
#include "graphics/gles2/MVRGLES2Effect.h"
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

    std::vector<uint8_t> ReadAll() const { return m_Context.ReadAll(); }

    MVRGraphicsSubSystem* m_pDevice = nullptr;

private:
    mvrtest::EGLTestContext m_Context;
    MVRPrimaryTarget m_Target;
};

constexpr int kSwitchesPerBatch = 1000;

// Two triangles' worth of state for the switching benchmarks.
struct Switching {
    MVRShaderEffect* apEffects[2] = {nullptr, nullptr};
    std::unique_ptr<MVRPlatformVertexBuffer> vb;

    bool Start(Scene& scene, benchmark::State& state) {
        if (!scene.Start(state)) return false;
        apEffects[0] = scene.Variant(0x20000);
        apEffects[1] = scene.Variant(0x60000);
        if (apEffects[0]->IsEmpty() || apEffects[1]->IsEmpty()) {
            state.SkipWithError("the cooked variants are missing");
            return false;
        }
        vb = scene.Buffer({{-0.1f, -0.1f, 0.5f, 0xFFFF0000u}, {0.1f, -0.1f, 0.5f, 0xFFFF0000u},
                           {0.0f, 0.1f, 0.5f, 0xFFFF0000u}});
        return true;
    }
};

float WorldX(int i) { return static_cast<float>(i & 7) * 0.01f; }

// A batch (one frame) of draws through the engine: each activates one of the
// two effects (every bound constant uploaded where it changed), refreshes the
// matrices and a material colour and draws one small triangle.
void EngineSwitchBatch(Scene& scene, Switching& s, MVRShaderConstant& diffuse) {
    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    scene.m_pDevice->BeginScene();
    scene.m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    for (int i = 0; i < kSwitchesPerBatch; ++i) {
        s.apEffects[i & 1]->Activate();
        g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top().m[3][0] = WorldX(i);
        scene.m_pDevice->RefreshCommonShaderConstants();
        diffuse.Set(MVRVector4(1.0f, static_cast<float>(i & 1), 1.0f, 1.0f));
        s.vb->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    }
    scene.m_pDevice->EndScene();
}

void BM_EffectActivationAndConstantRefresh(benchmark::State& state) {
    Scene scene;
    Switching s;
    if (!s.Start(scene, state)) return;
    MVRShaderConstant diffuse("Material.m_DiffuseColor", 16);
    for (auto _ : state) {
        EngineSwitchBatch(scene, s, diffuse);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kSwitchesPerBatch);
}
BENCHMARK(BM_EffectActivationAndConstantRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same draws with plain GL: the two programs in turn, per draw the
// matrices that changed uploaded (computed and transposed as the engine
// does), the colour each program keeps uploaded once, and the draw.
struct RawSwitching {
    GLuint auiProgram[2] = {0, 0};
    GLint aiWorldViewProj[2] = {-1, -1}, aiWorld[2] = {-1, -1}, aiWorldView[2] = {-1, -1};

    void Prepare(const Switching& s) {
        for (int k = 0; k < 2; ++k) {
            auiProgram[k] = static_cast<MVRGLES2Effect*>(s.apEffects[k]->m_pPointer)->m_uiProgram;
            aiWorldViewProj[k] = glGetUniformLocation(auiProgram[k], "matWorldViewProj");
            aiWorld[k] = glGetUniformLocation(auiProgram[k], "matWorld");
            aiWorldView[k] = glGetUniformLocation(auiProgram[k], "matWorldView");
        }
    }

    static void Upload(GLint iLocation, const MVRMatrix4& m) {
        if (iLocation < 0) return;
        MVRMatrix4 t = m;
        t.Transpose();
        glUniformMatrix4fv(iLocation, 1, GL_FALSE, &t.m[0][0]);
    }

    void Batch(Scene& scene, const Switching& s) const {
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        scene.m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        s.vb->SetAsSource();
        MVRMatrix4 world = g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top();
        for (int i = 0; i < kSwitchesPerBatch; ++i) {
            const int k = i & 1;
            glUseProgram(auiProgram[k]);
            world.m[3][0] = WorldX(i);
            MVRMatrix4 wvp, wv;
            wvp.Multiply(world, g.m_ViewProjection);
            Upload(aiWorldViewProj[k], wvp);
            Upload(aiWorld[k], world);
            if (aiWorldView[k] >= 0) {
                wv.Multiply(world, g.m_View);
                Upload(aiWorldView[k], wv);
            }
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    }
};

void BM_RawGLESEffectSwitchAndUniforms(benchmark::State& state) {
    Scene scene;
    Switching s;
    if (!s.Start(scene, state)) return;
    MVRShaderConstant diffuse("Material.m_DiffuseColor", 16);
    // The engine's batch twice: the programs hold every constant (the colour
    // each keeps included), and the frame to compare with.
    EngineSwitchBatch(scene, s, diffuse);
    EngineSwitchBatch(scene, s, diffuse);
    const std::vector<uint8_t> engine = scene.ReadAll();
    RawSwitching raw;
    raw.Prepare(s);
    raw.Batch(scene, s);
    if (scene.ReadAll() != engine) {
        state.SkipWithError("the raw frame differs from the engine's");
        return;
    }
    for (auto _ : state) {
        raw.Batch(scene, s);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kSwitchesPerBatch);
}
BENCHMARK(BM_RawGLESEffectSwitchAndUniforms)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kTriangles = 100000;

std::vector<Vertex> ManyTriangles() {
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
    return vertices;
}

// 100,000 coloured triangles from one VBO, drawn with one call; one frame
// (clear, draw, glFinish) an iteration.
void BM_Draw100kColouredTrianglesFromVBO(benchmark::State& state) {
    Scene scene;
    if (!scene.Start(state)) return;
    MVRShaderEffect* pEffect = scene.Variant(0x20000);
    if (pEffect->IsEmpty()) {
        state.SkipWithError("the cooked variant is missing");
        return;
    }
    auto vb = scene.Buffer(ManyTriangles());
    pEffect->Activate();
    scene.m_pDevice->RefreshCommonShaderConstants();
    for (auto _ : state) {
        scene.m_pDevice->BeginScene();
        scene.m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        vb->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
        scene.m_pDevice->EndScene();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_Draw100kColouredTrianglesFromVBO)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same draw with the attributes set once and a bare glDrawArrays.
void BM_RawDraw100kColouredTriangles(benchmark::State& state) {
    Scene scene;
    if (!scene.Start(state)) return;
    MVRShaderEffect* pEffect = scene.Variant(0x20000);
    if (pEffect->IsEmpty()) {
        state.SkipWithError("the cooked variant is missing");
        return;
    }
    auto vb = scene.Buffer(ManyTriangles());
    pEffect->Activate();
    scene.m_pDevice->RefreshCommonShaderConstants();
    scene.m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    vb->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    const std::vector<uint8_t> engine = scene.ReadAll();
    scene.m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    glDrawArrays(GL_TRIANGLES, 0, kTriangles * 3);
    if (scene.ReadAll() != engine) {
        state.SkipWithError("the raw frame differs from the engine's");
        return;
    }
    for (auto _ : state) {
        scene.m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        glDrawArrays(GL_TRIANGLES, 0, kTriangles * 3);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_RawDraw100kColouredTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

MVR_BENCH_RATIO(BM_EffectActivationAndConstantRefresh, BM_RawGLESEffectSwitchAndUniforms, 0,
                "1,000 effect switches with their uploads and draws a batch");
MVR_BENCH_RATIO(BM_Draw100kColouredTrianglesFromVBO, BM_RawDraw100kColouredTriangles, 0, "one large draw");

}  // namespace

MVR_BENCHMARK_MAIN();
