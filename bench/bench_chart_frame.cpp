// The chart inside the engine on Mesa's llvmpipe (headless EGL) at
// 1080 x 1920, the engine started by the callbacks' type name as Java starts
// it (without a JVM: the engine is made directly and stepped as the step
// entry steps it):
//   BM_EmptyChartFrame     an empty chart world's frame (update and draw, one
//                          glFinish) against BM_RawClear, one glClear of
//                          colour and depth and a glFinish;
//   BM_ScatterChartFrame   a frame of a chart world holding a scatter series
//                          of 1,000,000 4-pixel sprites (the product's size),
//                          selection pass off;
//   BM_PickingFrame        the same frame with the selection pass enabled,
//                          then one GetSelectionID of a drawn point, against
//                          BM_ScatterChartFrame (what picking adds to a frame)
//                          and against BM_RawReadPixels, one glReadPixels of
//                          the whole target (what the selection pass's copy
//                          costs).
#include <GLES2/gl2.h>

#include <vector>

#include "BenchChart.h"
#include "BenchRatio.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "chart/scene/PLXRenderingPipeline.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVREngineAndroid.h"
#include "engine/MVRRenderPass.h"
#include "engine/MVRSelectionManager.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

constexpr int kPoints = 1000000;
constexpr int kEntityId = 1;

// A scatter series of kPoints sprites of 4 pixels spread through a box of
// 1000 x 1800 x 300 units in front of the camera.
class Series {
public:
    explicit Series(PLXSceneWorld* pWorld) : m_pWorld(pWorld) {
        mvrbench::PointCloud points =
            mvrbench::RandomPoints(kPoints, MVRVector3(40.0f, 60.0f, 100.0f), MVRVector3(1000.0f, 1800.0f, 300.0f));
        m_Series.SetEntityId(kEntityId);
        m_Series.SetPointSize(4.0f);
        m_pWorld->AddEntity(&m_Series);
        m_Series.UpdateMeshes(points.x.data(), points.y.data(), points.z.data(), points.colours.data(), nullptr, kPoints);
    }
    ~Series() { m_pWorld->RemoveEntity(&m_Series); }
    Series(const Series&) = delete;
    Series& operator=(const Series&) = delete;

private:
    PLXSceneWorld* m_pWorld;
    PLXPoint3DSceneEntity m_Series;
};

// A pixel (y from the top edge) whose selection id is not background, from
// the selection pass's copy of the last picking frame; false when none is.
bool FindPickedPixel(int& iX, int& iY) {
    MVRSelectionPass* pPass = PLXImmediateDraw::GetSelectionPass();
    if (!pPass) return false;
    for (int y = kHeight / 2; y < kHeight - 1; ++y)
        for (int x = kWidth / 2; x < kWidth - 1; ++x)
            if (pPass->ReadPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) != 0) {
                iX = x;
                iY = y;
                return true;
            }
    return false;
}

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

void BM_ScatterChartFrame(benchmark::State& state) {
    Chart chart;
    if (!chart.Ready()) {
        state.SkipWithError("no OpenGL ES context, packages or chart callbacks");
        return;
    }
    {
        Series series(chart.World());
        chart.Step();   // the first frame uploads nothing more, but compiles what it draws
        glFinish();
        for (auto _ : state) {
            chart.Step();
            glFinish();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ScatterChartFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PickingFrame(benchmark::State& state) {
    Chart chart;
    if (!chart.Ready()) {
        state.SkipWithError("no OpenGL ES context, packages or chart callbacks");
        return;
    }
    {
        Series series(chart.World());
        PLXImmediateDraw::SetIsEnabledSelectionPass(true);
        chart.Step();
        glFinish();
        int iX = 0, iY = 0;
        if (!FindPickedPixel(iX, iY)) {
            state.SkipWithError("the picking frame drew no point");
            return;
        }
        long long id = 0;
        for (auto _ : state) {
            chart.Step();
            id = PLXImmediateDraw::GetSelectionID(iX, iY);
            glFinish();
        }
        int iHigh = 0, iLow = 0;
        PLXImmediateDraw::SplitSelectionId(id, iHigh, iLow);
        if (iHigh != kEntityId || iLow < 0 || iLow >= kPoints) state.SkipWithError("the pick missed the series");
        PLXImmediateDraw::SetIsEnabledSelectionPass(false);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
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
MVR_BENCH_RATIO(BM_PickingFrame, BM_ScatterChartFrame, 0,
                "a picking frame of 1,000,000 points and a pick against the same frame without picking");
MVR_BENCH_RATIO(BM_PickingFrame, BM_RawReadPixels, 0, "the same picking frame against one read-back");
MVR_BENCHMARK_MAIN();
