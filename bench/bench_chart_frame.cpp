// The chart inside the engine on Mesa's llvmpipe (headless EGL) at
// 1080 x 1920, the engine started by the callbacks' type name as Java starts
// it (without a JVM: the engine is made directly and stepped as the step
// entry steps it):
//   BM_EmptyChartFrame     an empty chart world's frame (update and draw, one
//                          glFinish) against BM_RawClear, one glClear of
//                          colour and depth and a glFinish;
//   BM_PickingFrame        a frame with the selection pass enabled over a
//                          small series, then one GetSelectionID, against
//                          BM_RawReadPixels, one glReadPixels of the whole
//                          target (what the selection pass's copy costs).
#include <GLES2/gl2.h>

#include <vector>

#include "BenchChart.h"
#include "BenchRatio.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXRenderingPipeline.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVREngineAndroid.h"
#include "engine/MVRSelectionManager.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

// Ten quads with their selection ids.
class Series : public PLXSceneEntity {
public:
    Series() {
        SetEntityId(1);
        if (MVRSelectionManager* p = MVRSelectionManager::ms_Singleton) m_pSelectionHelper = p->RegisterHelper(this, 10);
    }
    void Render() override { Quads(false); }
    void RenderRaw() override { Quads(true); }
    void Quads(bool bSelection) {
        PLXImmediateDraw::PushRasterizerState(MVRGraphicsSubSystem::ms_Singleton->m_RasterizerStates[2]);
        for (int i = 0; i < 10; ++i) {
            const float x = 100.0f * i;
            PLXImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
            if (bSelection && m_pSelectionHelper)
                PLXImmediateDraw::SelectionColor(m_pSelectionHelper->EncodeSelectionID(i));
            PLXImmediateDraw::Color4f(0, 1, 0, 1);
            PLXImmediateDraw::Vertex3f(x, 0, 100);
            PLXImmediateDraw::Vertex3f(x + 50, 0, 100);
            PLXImmediateDraw::Vertex3f(x, 50, 100);
            PLXImmediateDraw::Vertex3f(x + 50, 50, 100);
            bSelection ? PLXImmediateDraw::End(PLXImmediateDraw::GetSelectionShader()) : PLXImmediateDraw::End();
        }
        PLXImmediateDraw::PopRasterizerState();
    }
};

// The engine on a 1080 x 1920 pbuffer with a chart world (one unit a pixel).
class Chart : public mvrbench::ChartEngine {
public:
    Chart() : mvrbench::ChartEngine(kWidth, kHeight) {
        if (!Ready()) return;
        MVRCamera& camera = Camera();
        camera.m_ProjectionMode = CAMERA_PROJECTIONMODE_ORTHOGONAL;
        camera.m_fOrthoWidth = kWidth;
        camera.m_fOrthoHeight = kHeight;
        camera.m_Loc = MVRVector3(kWidth / 2.0f, kHeight / 2.0f, 0);
        camera.m_At = MVRVector3(kWidth / 2.0f, kHeight / 2.0f, 1);
        camera.m_Up = MVRVector3(0, 1, 0);
    }
};

void BM_EmptyChartFrame(benchmark::State& state) {
    Chart chart;
    if (!chart.Ready()) {
        state.SkipWithError("no OpenGL ES context, packages or chart callbacks");
        return;
    }
    for (auto _ : state) {
        chart.Step();
        glFinish();
    }
}
BENCHMARK(BM_EmptyChartFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawClear(benchmark::State& state) {
    mvrtest::EGLTestContext context;
    if (!context.Create(kWidth, kHeight)) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    glClearColor(0, 0, 0, 0);
    glClearDepthf(1.0f);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
    }
    context.Destroy();
}
BENCHMARK(BM_RawClear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PickingFrame(benchmark::State& state) {
    Chart chart;
    if (!chart.Ready()) {
        state.SkipWithError("no OpenGL ES context, packages or chart callbacks");
        return;
    }
    {
        Series series;
        chart.World()->AddEntity(&series);
        PLXImmediateDraw::SetIsEnabledSelectionPass(true);
        long long id = 0;
        for (auto _ : state) {
            chart.Step();
            id = PLXImmediateDraw::GetSelectionID(325, kHeight - 1 - 25);
            glFinish();
        }
        if (id != ((1LL << 32) | 3)) state.SkipWithError("the pick missed the series");
        chart.World()->RemoveEntity(&series);
    }
}
BENCHMARK(BM_PickingFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawReadPixels(benchmark::State& state) {
    mvrtest::EGLTestContext context;
    if (!context.Create(kWidth, kHeight)) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (auto _ : state) {
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glFinish();
        benchmark::DoNotOptimize(pixels.data());
    }
    context.Destroy();
}
BENCHMARK(BM_RawReadPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

MVR_BENCH_RATIO(BM_EmptyChartFrame, BM_RawClear, 1.5, "an empty chart frame against one clear");
MVR_BENCH_RATIO(BM_PickingFrame, BM_RawReadPixels, 1.5, "a picking frame and a pick against one read-back");
MVR_BENCHMARK_MAIN();
