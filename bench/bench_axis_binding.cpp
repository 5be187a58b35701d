// The axis box built from Java against the same box built in C++, on Mesa's
// llvmpipe (headless EGL) at 1080 x 1920, the engine started by the chart
// callbacks' type name:
//   BM_AxisBoxFrameJavaBuilt  a frame (update, draw, glFinish) of a box with
//                             50 labelled majors per axis that a Java
//                             method made through the binding's natives
//                             (AxisBoxBuilder.build: a cube descriptor
//                             filled through its vectors, setDescriptor);
//   BM_AxisBoxFrameCppBuilt   the reference: a frame of the same box made in
//                             C++ on the cube's own descriptor.
// Both boxes live in one engine and world, one of them in the world at a
// time; every iteration of either benchmark draws a frame of the other box
// and then the timed frame of its own.
// The binding adds nothing per frame: target 1.02. Both draw the same work,
// and a difference of 2 % must show through the load of a shared machine:
// llvmpipe rasterises on the calling thread (LP_NUM_THREADS=0, unless the
// environment sets it), each timed frame is measured in that thread's CPU
// time, and the ratio is read from 15 repetitions of each in random
// interleaving (flags the command line can override).
#include <GLES2/gl2.h>
#include <jni.h>

#include <time.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchChart.h"
#include "BenchJava.h"
#include "BenchRatio.h"
#include "binding/runtime/JavaBindingRuntime.h"
#include "chart/scene/axis/PLXAxisCubeEntity.h"
#include "support/JVM.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kMajors = 50;

// One engine and world holding both boxes; one of them is in the world at a
// time.
class Chart : public mvrbench::ChartEngine {
public:
    Chart() : mvrbench::ChartEngine(kWidth, kHeight) {
        if (!Ready()) return;
        MVRCamera& camera = Camera();
        camera.m_Loc = MVRVector3(330.0f, 330.0f, -700.0f);
        camera.m_At = MVRVector3(0.0f, 110.0f, 0.0f);
        camera.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
        camera.SetAspectRatio(static_cast<float>(kWidth) / kHeight);
        m_pJavaBuilt = BuildInJava();
        m_pCppBuilt = BuildInCpp();
        World()->ClearEntities();
        // Each box's first frame sizes it and builds its meshes and fonts.
        for (PLXAxisCubeEntity* p : {m_pJavaBuilt, m_pCppBuilt}) {
            if (!p) continue;
            Show(p);
            Frame();
        }
    }
    ~Chart() override {
        if (World()) World()->ClearEntities();
        delete m_pJavaBuilt;
        delete m_pCppBuilt;
    }
    bool Built() const { return Ready() && m_pJavaBuilt && m_pCppBuilt; }
    void Show(PLXAxisCubeEntity* p) {
        World()->ClearEntities();
        World()->AddEntity(p);
    }
    void Frame() {
        Step();
        glFinish();
    }
    PLXAxisCubeEntity* m_pJavaBuilt = nullptr;
    PLXAxisCubeEntity* m_pCppBuilt = nullptr;

private:
    // AxisBoxBuilder.build adds its cube to the world itself.
    PLXAxisCubeEntity* BuildInJava() {
        JNIEnv* pEnv = mvrbench::JavaEnv();
        jclass pClass = pEnv->FindClass("com/plexaro/quantoplot/bench/AxisBoxBuilder");
        if (!pClass) return pEnv->ExceptionClear(), nullptr;
        const jmethodID pBuild = pEnv->GetStaticMethodID(pClass, "build", "(JI)J");
        const jlong cube = pBuild ? pEnv->CallStaticLongMethod(pClass, pBuild, mvrbind::ToHandle(World()), kMajors) : 0;
        pEnv->DeleteLocalRef(pClass);
        if (pEnv->ExceptionCheck()) return pEnv->ExceptionClear(), nullptr;
        return mvrbind::FromHandle<PLXAxisCubeEntity>(cube);
    }
    PLXAxisCubeEntity* BuildInCpp() {
        PLXAxisCubeEntity* pCube = new PLXAxisCubeEntity();
        PLXAxisCubeDescriptor& d = pCube->GetDescriptor();
        for (PLXAxisDescriptor* a : {&d.m_xAxisDesc, &d.m_yAxisDesc, &d.m_zAxisDesc}) {
            for (int i = 0; i < kMajors; ++i) {
                a->m_afMajors.push_back(5.0f * static_cast<float>(i));
                a->m_astrMajorLabels.push_back(std::to_wstring(i * 5));
            }
        }
        return pCube;
    }
};

std::unique_ptr<Chart>& TheChart() {
    static std::unique_ptr<Chart> s_pChart;
    if (!s_pChart) s_pChart = std::make_unique<Chart>();
    return s_pChart;
}

// Each iteration draws a frame of the other box first (not timed), then the
// timed frame of its own, so that both benchmarks run the same alternation.
void Frames(benchmark::State& state, bool bJava) {
    Chart& chart = *TheChart();
    if (!chart.Built()) {
        state.SkipWithError("no OpenGL ES context, packages, chart callbacks or Java builder");
        return;
    }
    PLXAxisCubeEntity* pMine = bJava ? chart.m_pJavaBuilt : chart.m_pCppBuilt;
    PLXAxisCubeEntity* pOther = bJava ? chart.m_pCppBuilt : chart.m_pJavaBuilt;
    for (auto _ : state) {
        chart.Show(pOther);
        chart.Frame();
        chart.Show(pMine);
        const double fStart = mvrbench::ThreadSeconds();
        chart.Frame();
        state.SetIterationTime(mvrbench::ThreadSeconds() - fStart);
    }
}
void BM_AxisBoxFrameJavaBuilt(benchmark::State& state) { Frames(state, true); }
void BM_AxisBoxFrameCppBuilt(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_AxisBoxFrameJavaBuilt)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_AxisBoxFrameCppBuilt)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);

}  // namespace

MVR_BENCH_RATIO(BM_AxisBoxFrameJavaBuilt, BM_AxisBoxFrameCppBuilt, 1.02,
                "the box made through the binding draws as fast as the one made in C++");
int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "0", 0);   // before the first EGL context
    static char s_acInterleave[] = "--benchmark_enable_random_interleaving=true";
    static char s_acRepetitions[] = "--benchmark_repetitions=15";
    std::vector<char*> args(argv, argv + argc);
    // Before the command line's own flags, so that those win.
    args.insert(args.begin() + 1, {s_acInterleave, s_acRepetitions});
    const int iResult = mvrbench::Main(static_cast<int>(args.size()), args.data());
    TheChart().reset();
    return iResult;
}
