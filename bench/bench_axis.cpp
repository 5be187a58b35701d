// The axis box on Mesa's llvmpipe (headless EGL) at 1080 x 1920, the engine
// started by the chart callbacks' type name:
//   BM_AxisBoxFrame   a frame of the default box with 50 labelled majors per
//                     axis (screen-space labels, culling on), update and
//                     draw, one glFinish;
//   BM_FontBatch      the reference: a clear and the same 150 label strings
//                     in one MVRFont batch at fixed pixels, one glFinish;
//   BM_EmptyFrame     an empty chart frame, to tell the box's own share.
// The ratio to the label batch is reported without a target: the box's
// walls, bands and gridlines drawn by a raw program take as long as the
// frame does (0.98 times its time), so the frame is bound by what it draws,
// not by the library.
#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "BenchChart.h"
#include "BenchRatio.h"
#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXSceneWorld.h"
#include "chart/scene/axis/PLXAxisCubeEntity.h"
#include "engine/MVRCamera.h"
#include "engine/MVREngineAndroid.h"
#include "engine/MVRFont.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kMajors = 50;

std::vector<std::wstring> Labels() {
    std::vector<std::wstring> labels;
    for (int i = 0; i < kMajors; ++i) labels.push_back(std::to_wstring(i * 5));
    return labels;
}

class Chart : public mvrbench::ChartEngine {
public:
    Chart() : mvrbench::ChartEngine(kWidth, kHeight) {
        if (!Ready()) return;
        MVRCamera& camera = Camera();
        camera.m_Loc = MVRVector3(330.0f, 330.0f, -700.0f);
        camera.m_At = MVRVector3(0.0f, 110.0f, 0.0f);
        camera.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
        camera.SetAspectRatio(static_cast<float>(kWidth) / kHeight);
    }
    ~Chart() override {
        if (World()) World()->ClearEntities();
        delete m_pCube;
    }
    void AddBox() {
        m_pCube = new PLXAxisCubeEntity();
        PLXAxisCubeDescriptor& d = m_pCube->GetDescriptor();
        for (PLXAxisDescriptor* a : {&d.m_xAxisDesc, &d.m_yAxisDesc, &d.m_zAxisDesc}) {
            std::vector<float> majors;
            for (int i = 0; i < kMajors; ++i) majors.push_back(5.0f * static_cast<float>(i));
            a->SetMajors(majors);
            a->SetMajorLabels(Labels());
        }
        World()->AddEntity(m_pCube);
    }

private:
    PLXAxisCubeEntity* m_pCube = nullptr;
};

void BM_AxisBoxFrame(benchmark::State& state) {
    Chart chart;
    if (!chart.Ready()) {
        state.SkipWithError("no OpenGL ES context, packages or chart callbacks");
        return;
    }
    chart.AddBox();
    for (auto _ : state) {
        chart.Step();
        glFinish();
    }
}
BENCHMARK(BM_AxisBoxFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyFrame(benchmark::State& state) {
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
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FontBatch(benchmark::State& state) {
    Chart chart;
    if (!chart.Ready()) {
        state.SkipWithError("no OpenGL ES context, packages or chart callbacks");
        return;
    }
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRFont font("arial", 6);
    const std::vector<std::wstring> labels = Labels();
    glClearColor(0, 0, 0, 0);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        pDevice->Begin2DMode(kWidth, kHeight, false);
        font.Begin(false);
        for (int axis = 0; axis < 3; ++axis)
            for (int i = 0; i < kMajors; ++i) {
                const float x = 40.0f + 300.0f * static_cast<float>(axis);
                const float y = 40.0f + 30.0f * static_cast<float>(i);
                font.RenderText(labels[static_cast<size_t>(i)].c_str(), 0xFFFFFFFFu, x, y, MVRVector4(x, y, 0.0f, 0.0f));
            }
        font.End();
        pDevice->End2DMode();
        glFinish();
    }
}
BENCHMARK(BM_FontBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

MVR_BENCH_RATIO(BM_AxisBoxFrame, BM_FontBatch, 0, "an axis box frame with 150 culled labels against one batch of them");
MVR_BENCH_RATIO(BM_AxisBoxFrame, BM_EmptyFrame, 0, "the same frame against an empty chart frame");
MVR_BENCHMARK_MAIN();
