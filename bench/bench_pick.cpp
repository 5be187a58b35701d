// A pick from Java against the same pick in C++, on one selection frame of a
// scatter chart of 1,000,000 8-pixel sprites on a 1080 x 1920 target (the
// engine started as Java starts it, "PLXCallbacks"):
//   - BM_PickInCppBatch: 10,000 calls of PLXImmediateDraw::GetSelectionInfo
//     at 64 pixels of data points, each record's index read;
//   - BM_PickFromJava: the same 10,000 picks from a Java loop:
//     getSelectionInfo (one crossing, a 16-byte record copied for Java, no
//     copy of the selection image); the records are read and freed outside
//     the timed part;
//   - BM_PickReadAndFreeFromJava: the same with the index read and the
//     record freed in the timed part (three crossings a pick).
// Both read the same selection frame, drawn once before the runs, and are
// timed in the calling thread's CPU time (a pick runs on it alone). Ratio:
// BM_PickFromJava / BM_PickInCppBatch (target 1.05). BM_SelectionFrame (the
// frame itself) shows what a pick costs next to the frame it reads.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchChart.h"
#include "BenchJava.h"
#include "BenchRatio.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRCamera.h"
#include "graphics/gles2/MVRGLES2.h"
#include "support/EGLContext.h"
#include "support/LogCapture.h"
#include "support/Packages.h"

extern "C" {
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_init(JNIEnv*, jobject, jint, jint, jstring);
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_step(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_shutdown(JNIEnv*, jobject);
}

namespace {

constexpr int kPoints = 1000000;
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kPixels = 64;

// The chart, its selection frame and the pixels (y from the top) of kPixels
// of its points; made once for all the benchmarks of the program.
class PickChart {
public:
    PickChart() {
        if (!m_Context.Create(kWidth, kHeight) || !mvrtest::RegisterBuiltPackages()) return;
        m_pEnv = mvrbench::JavaEnv();
        {
            mvrtest::LogCapture quiet;
            jstring pName = m_pEnv->NewStringUTF("PLXCallbacks");
            Java_com_android_malvorn_MalvornJNILIB_init(m_pEnv, nullptr, kWidth, kHeight, pName);
            m_pEnv->DeleteLocalRef(pName);
        }
        PLXCallbacks* pCallbacks = PLXCallbacks::GetCallBacks();
        if (pCallbacks == nullptr) return;
        m_pWorld = new PLXSceneWorld();
        m_pWorld->Init();
        MVRCamera& camera = *m_pWorld->GetMainCamera();
        camera.m_ProjectionMode = CAMERA_PROJECTIONMODE_PERSPECTIVE;
        camera.m_Loc = MVRVector3(0.0f, 100.0f, -700.0f);
        camera.m_At = MVRVector3(0.0f, 100.0f, 0.0f);
        camera.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
        pCallbacks->SetActiveWorld(m_pWorld);

        mvrbench::PointCloud points =
            mvrbench::RandomPoints(kPoints, MVRVector3(0.0f, 0.0f, 0.0f), MVRVector3(300.0f, 200.0f, 300.0f));
        m_pSeries = new PLXPoint3DSceneEntity();
        m_pSeries->SetEntityId(1);
        m_pSeries->SetPointSize(8.0f);
        m_pWorld->AddEntity(m_pSeries);
        m_pSeries->UpdateMeshes(points.x.data(), points.y.data(), points.z.data(), points.colours.data(), nullptr, kPoints);

        PLXImmediateDraw::SetIsEnabledSelectionPass(true);
        SelectionFrame();
        // The pixels of the last points drawn (nearest the end of the list,
        // so on top where points overlap).
        const MVRVector3 scale = m_pWorld->GetGlobalScale();
        for (int i = kPoints - 1; i >= 0 && static_cast<int>(m_Xs.size()) < kPixels; i -= 997) {
            int iX = -1, iY = -1;
            float fDepth = 0.0f;
            camera.TransformIntoScreenCoords(
                MVRVector3((points.x[i] - 150.0f) * scale.x, points.y[i] * scale.y, (points.z[i] - 150.0f) * scale.z), iX, iY, fDepth);
            if (iX < 0 || iY < 0 || iX >= kWidth || iY >= kHeight) continue;
            m_Xs.push_back(iX);
            m_Ys.push_back(kHeight - 1 - iY);
        }
        m_bReady = m_Xs.size() == kPixels;
    }
    ~PickChart() {
        if (m_pWorld && m_pSeries) m_pWorld->RemoveEntity(m_pSeries);
        delete m_pSeries;
        delete m_pWorld;
        if (m_pEnv) {
            mvrtest::LogCapture quiet;
            Java_com_android_malvorn_MalvornJNILIB_shutdown(m_pEnv, nullptr);
        }
        m_Context.Destroy();
    }
    void SelectionFrame() {
        Java_com_android_malvorn_MalvornJNILIB_step(m_pEnv, nullptr);
        glFinish();
    }
    bool Ready() const { return m_bReady; }

    JNIEnv* m_pEnv = nullptr;
    PLXSceneWorld* m_pWorld = nullptr;
    PLXPoint3DSceneEntity* m_pSeries = nullptr;
    std::vector<int> m_Xs, m_Ys;

private:
    mvrtest::EGLTestContext m_Context;
    bool m_bReady = false;
};

PickChart& Chart() {
    static PickChart* s_pChart = new PickChart();   // shut down by the process's end
    return *s_pChart;
}

constexpr int kBatch = 10000;

// The Java loop over the chart's pixels: picks of kBatch records, then (when
// bReadInTime, timed too) their indexes read and the records freed.
void PicksFromJava(benchmark::State& state, bool bReadInTime) {
    PickChart& chart = Chart();
    if (!chart.Ready()) {
        state.SkipWithError("the chart could not be started");
        return;
    }
    JNIEnv* pEnv = chart.m_pEnv;
    jclass pLoop = pEnv->FindClass("com/plexaro/quantoplot/bench/PickLoop");
    jmethodID pPicks = pLoop ? pEnv->GetStaticMethodID(pLoop, "picks", "([I[I[J)V") : nullptr;
    jmethodID pRead = pLoop ? pEnv->GetStaticMethodID(pLoop, "readAndFree", "([J)J") : nullptr;
    if (!pPicks || !pRead) {
        pEnv->ExceptionClear();
        state.SkipWithError("no PickLoop");
        return;
    }
    const jsize n = static_cast<jsize>(chart.m_Xs.size());
    jintArray xs = pEnv->NewIntArray(n), ys = pEnv->NewIntArray(n);
    jlongArray records = pEnv->NewLongArray(kBatch);
    pEnv->SetIntArrayRegion(xs, 0, n, chart.m_Xs.data());
    pEnv->SetIntArrayRegion(ys, 0, n, chart.m_Ys.data());
    long long llSum = 0;
    for (int i = 0; i < 3; ++i) {   // the loops compiled before the runs
        pEnv->CallStaticVoidMethod(pLoop, pPicks, xs, ys, records);
        llSum += pEnv->CallStaticLongMethod(pLoop, pRead, records);
    }
    for (auto _ : state) {
        const double fStart = mvrbench::ThreadSeconds();
        pEnv->CallStaticVoidMethod(pLoop, pPicks, xs, ys, records);
        const double fPicked = mvrbench::ThreadSeconds();
        llSum += pEnv->CallStaticLongMethod(pLoop, pRead, records);
        state.SetIterationTime((bReadInTime ? mvrbench::ThreadSeconds() : fPicked) - fStart);
    }
    benchmark::DoNotOptimize(llSum);
    if (pEnv->ExceptionCheck()) {
        pEnv->ExceptionClear();
        state.SkipWithError("a pick raised a Java exception");
    }
    pEnv->DeleteLocalRef(records);
    pEnv->DeleteLocalRef(ys);
    pEnv->DeleteLocalRef(xs);
    pEnv->DeleteLocalRef(pLoop);
}

void BM_PickFromJava(benchmark::State& state) { PicksFromJava(state, false); }
void BM_PickReadAndFreeFromJava(benchmark::State& state) { PicksFromJava(state, true); }

void BM_PickInCppBatch(benchmark::State& state) {
    PickChart& chart = Chart();
    if (!chart.Ready()) {
        state.SkipWithError("the chart could not be started");
        return;
    }
    for (auto _ : state) {
        const double fStart = mvrbench::ThreadSeconds();
        long long llSum = 0;
        for (int n = 0; n < kBatch; ++n) {
            const size_t k = static_cast<size_t>(n) % chart.m_Xs.size();
            llSum += PLXImmediateDraw::GetSelectionInfo(chart.m_Xs[k], chart.m_Ys[k]).m_uiSelectionIndex;
        }
        benchmark::DoNotOptimize(llSum);
        state.SetIterationTime(mvrbench::ThreadSeconds() - fStart);
    }
}

void BM_SelectionFrame(benchmark::State& state) {
    PickChart& chart = Chart();
    if (!chart.Ready()) {
        state.SkipWithError("the chart could not be started");
        return;
    }
    for (auto _ : state) chart.SelectionFrame();
}

}  // namespace

BENCHMARK(BM_PickInCppBatch)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_PickFromJava)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_PickReadAndFreeFromJava)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_SelectionFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

MVR_BENCH_RATIO(BM_PickFromJava, BM_PickInCppBatch, 1.05,
                "10,000 getSelectionInfo from Java against the same 10,000 picks in C++, on one selection frame of 1M "
                "points at 1080 x 1920");
MVR_BENCH_RATIO(BM_PickReadAndFreeFromJava, BM_PickInCppBatch, 0,
                "the same with each record's index read and the record freed from Java (three crossings a pick)");
MVR_BENCHMARK_MAIN();
