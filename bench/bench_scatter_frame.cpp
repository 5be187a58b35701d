// A frame of a scatter chart of 1,000,000 8-pixel sprites on llvmpipe,
// against a reference in the same process:
//   - BM_ScatterFrameES3: the engine started as Java starts it ("PLXCallbacks"
//     through the MalvornJNILIB natives), one step and glFinish; the series
//     draws one instanced draw of the corner quad over its 36-byte records;
//   - BM_ScatterFrameES2: the same on the ES 2 override (six vertices a sprite
//     in one triangle-list draw);
//   - BM_RawInstancedSprites: the toolkit's instanced points program driven
//     by plain GL calls over the same records, the same quad, texture and
//     uniforms: clear, one instanced draw, glFinish.
// Ratios: BM_ScatterFrameES3 / BM_RawInstancedSprites (target 1.5) and
// BM_ScatterFrameES2 / BM_RawInstancedSprites.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchChart.h"
#include "BenchRatio.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRCamera.h"
#include "engine/MVREngine.h"
#include "graphics/MVRShaderCache.h"
#include "graphics/MVRShaderUtils.h"
#include "graphics/MVRTexture.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "graphics/gles2/MVRGLES2StateCache.h"
#include "graphics/gles2/MVRGLES2Texture.h"
#include "BenchDevice.h"
#include "support/EGLContext.h"
#include "support/JVM.h"
#include "support/LogCapture.h"
#include "support/Packages.h"

extern "C" {
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_init(JNIEnv*, jobject, jint, jint, jstring);
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_step(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_shutdown(JNIEnv*, jobject);
}

namespace {

constexpr int kPoints = 1000000;
constexpr int kSize = 512;

// The engine on a kSize x kSize target with a chart world and one series of
// kPoints sprites of 8 pixels spread through the chart box.
class ScatterFrame {
public:
    explicit ScatterFrame(bool bES2) {
        if (!m_Context.Create(kSize, kSize)) return;
        static bool s_bRegistered = false;
        if (!s_bRegistered) {
            if (!mvrtest::RegisterBuiltPackages()) return;
            s_bRegistered = true;
        }
        m_pEnv = mvrtest::JVMEnv();
        MVRGLES2ProbeOverride es2;
        es2.iMajorVersion = 0;
        es2.pExtensions = "";
        es2.iMaxVertexTextureUnits = 0;
        {
            mvrtest::LogCapture quiet;
            MVRGLES2GraphicsSubSystem::SetProbeOverride(bES2 ? &es2 : nullptr);
            jstring pName = m_pEnv->NewStringUTF("PLXCallbacks");
            Java_com_android_malvorn_MalvornJNILIB_init(m_pEnv, nullptr, kSize, kSize, pName);
            m_pEnv->DeleteLocalRef(pName);
            MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        }
        PLXCallbacks* pCallbacks = PLXCallbacks::GetCallBacks();
        if (pCallbacks == nullptr) return;
        m_pWorld = new PLXSceneWorld();
        m_pWorld->Init();
        MVRCamera& camera = *m_pWorld->GetMainCamera();
        camera.m_ProjectionMode = CAMERA_PROJECTIONMODE_PERSPECTIVE;
        camera.m_Loc = MVRVector3(0.0f, 100.0f, -520.0f);
        camera.m_At = MVRVector3(0.0f, 100.0f, 0.0f);
        camera.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
        camera.m_fNearClip = 10.0f;
        camera.m_fFarClip = 4000.0f;
        pCallbacks->SetActiveWorld(m_pWorld);

        mvrbench::PointCloud points =
            mvrbench::RandomPoints(kPoints, MVRVector3(0.0f, 0.0f, 0.0f), MVRVector3(300.0f, 200.0f, 300.0f));
        m_pSeries = new PLXPoint3DSceneEntity();
        m_pSeries->SetPointSize(8.0f);
        m_pWorld->AddEntity(m_pSeries);
        m_pSeries->UpdateMeshes(points.x.data(), points.y.data(), points.z.data(), points.colours.data(), nullptr, kPoints);
        m_bReady = true;
    }
    ~ScatterFrame() {
        if (m_pWorld && m_pSeries) m_pWorld->RemoveEntity(m_pSeries);
        delete m_pSeries;
        delete m_pWorld;
        if (m_pEnv) {
            mvrtest::LogCapture quiet;
            Java_com_android_malvorn_MalvornJNILIB_shutdown(m_pEnv, nullptr);
        }
        m_Context.Destroy();
    }
    bool Ready() const { return m_bReady; }
    void Step() {
        Java_com_android_malvorn_MalvornJNILIB_step(m_pEnv, nullptr);
        glFinish();
    }

    PLXSceneWorld* m_pWorld = nullptr;
    PLXPoint3DSceneEntity* m_pSeries = nullptr;

private:
    mvrtest::EGLTestContext m_Context;
    JNIEnv* m_pEnv = nullptr;
    bool m_bReady = false;
};

// Pixels of the target that are not the clear colour, as a check that both
// frames draw the same sprites.
double DrawnPixels() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const uint8_t first[4] = {pixels[0], pixels[1], pixels[2], pixels[3]};
    double n = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) n += std::memcmp(&pixels[i], first, 4) != 0;
    return n;
}

void Frame(benchmark::State& state, bool bES2) {
    ScatterFrame chart(bES2);
    if (!chart.Ready()) {
        state.SkipWithError("the chart could not be started");
        return;
    }
    chart.Step();
    for (auto _ : state) chart.Step();
    state.counters["drawn_pixels"] = DrawnPixels();
    state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_ScatterFrameES3(benchmark::State& state) { Frame(state, false); }
void BM_ScatterFrameES2(benchmark::State& state) { Frame(state, true); }
BENCHMARK(BM_ScatterFrameES3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScatterFrameES2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The series' records and the camera of one engine frame, drawn by the
// toolkit's instanced points program through plain GL calls.
void BM_RawInstancedSprites(benchmark::State& state) {
    ScatterFrame chart(false);
    if (!chart.Ready()) {
        state.SkipWithError("the chart could not be started");
        return;
    }
    chart.Step();   // the camera's matrices
    const GLuint program = mvrbench::RawProgramFromCache("cache/shaders/plx_points.fx.10000000.gles2.shader");
    if (program == 0) {
        state.SkipWithError("no instanced points program");
        return;
    }
    MVRMatrix4 viewProj;
    chart.m_pWorld->GetMainCamera()->ComputeViewProjMatrix(viewProj);
    // GLSL multiplies the row vector by the matrix as the engine has it: the
    // upload is its transpose read column by column.
    float transposed[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) transposed[c * 4 + r] = viewProj.m[r][c];
    glUniformMatrix4fv(glGetUniformLocation(program, "matWorldViewProj"), 1, GL_FALSE, transposed);
    glUniform4f(glGetUniformLocation(program, "screenSize"), kSize, kSize, 1.0f / kSize, 1.0f / kSize);
    glUniform4f(glGetUniformLocation(program, "Material.m_DiffuseColor"), 1, 1, 1, 1);
    glUniform1i(glGetUniformLocation(program, "DiffuseTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    const auto* pWhite =
        static_cast<const MVRGLES2Texture*>(PLXImmediateDraw::GetTemplateTexture(PLX_TEXTURE_WHITE)->m_pPointer);
    glBindTexture(GL_TEXTURE_2D, pWhite->m_uiTextureName);

    const sIMVertex* pRecords = chart.m_pSeries->GetVertices();
    const float corners[16] = {3, 3, 3, 3, 2, 2, 2, 2, 0, 0, 0, 0, 1, 1, 1, 1};
    const unsigned short indices[4] = {0, 1, 2, 3};
    GLuint buffers[3];
    glGenBuffers(3, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kPoints) * sizeof(sIMVertex), pRecords, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, kSize, kSize);
    auto frame = [&]() {
        glClearColor(0, 0, 0, 0);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        const GLsizei stride = sizeof(sIMVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
        glVertexAttribDivisor(0, 1);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
        glVertexAttribDivisor(3, 1);
        glEnableVertexAttribArray(11);
        glVertexAttribPointer(11, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(24));
        glVertexAttribDivisor(11, 1);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(0));
        glVertexAttribDivisor(4, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        glDrawElementsInstanced(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, nullptr, kPoints);
        glFinish();
    };
    frame();
    for (auto _ : state) frame();
    state.counters["drawn_pixels"] = DrawnPixels();
    // Leave the state as the engine's cache expects it.
    for (GLuint location : {0u, 3u, 4u, 11u}) {
        glVertexAttribDivisor(location, 0);
        glDisableVertexAttribArray(location);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(3, buffers);
    glUseProgram(0);
    glDeleteProgram(program);
    MVRGLES2StateCache::Invalidate();
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_RawInstancedSprites)->Unit(benchmark::kMillisecond)->UseRealTime();

MVR_BENCH_RATIO(BM_ScatterFrameES3, BM_RawInstancedSprites, 1.5, "one instanced draw of the corner quad");
MVR_BENCH_RATIO(BM_ScatterFrameES2, BM_RawInstancedSprites, 0, "ES 2: six vertices a sprite");

}  // namespace

MVR_BENCHMARK_MAIN()
