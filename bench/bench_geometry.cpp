// Java drawing its own geometry through the binding, against the same work
// done in C++ in the same engine:
// - one plain batch of 100,000 vertices (begin, the vertices, end and the
//   draw finished) built from a Java loop of vertex3f natives, and of
//   vertex3fv natives with a float[], against the batch built with the
//   toolkit's Vertex3f and Vertex3fv in C++ (the difference over 100,000 is
//   the cost of one native call);
// - the same 100,000 vertices as one points batch handed over in one
//   pointVertices native from a vertex array, against PointVertices in C++;
// - a lines mesh's SetData of 100,000 points from Java float[] and int[]
//   arrays through PLXLinesMesh_setData, against SetData on plain arrays (and
//   on the same Java arrays pinned in C++, which tells the arrays' place in
//   memory from the native's own cost).

#include <benchmark/benchmark.h>
#include <jni.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "BenchJava.h"
#include "BenchRatio.h"
#include "binding/runtime/JavaBindingRuntime.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXLinesMesh.h"
#include "chart/draw/PLXVertexTypes.h"
#include "chart/scene/PLXCallbacks.h"
#include "graphics/gles2/MVRGLES2.h"
#include "support/EGLContext.h"
#include "support/JVM.h"
#include "support/LogCapture.h"
#include "support/Packages.h"

extern "C" {
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_init(JNIEnv*, jobject, jint, jint, jstring);
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_shutdown(JNIEnv*, jobject);
}

namespace {

constexpr int kVertices = 100000;

// Runs one timed batch per iteration; false stops the benchmark.
template <class F>
void Timed(benchmark::State& state, F&& batch) {
    for (auto _ : state) {
        const double fStart = mvrbench::ThreadSeconds();
        const bool bOk = batch();
        glFinish();
        state.SetIterationTime(mvrbench::ThreadSeconds() - fStart);
        if (!bOk) break;
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

float X(int n) { return static_cast<float>(n & 63); }
float Y(int n) { return static_cast<float>((n >> 6) & 63); }

// The engine started the way Java starts it, the Java loop class, a vertex
// array, a lines mesh and the lines' points as plain and as Java arrays.
struct Geometry {
    mvrtest::EGLTestContext context;
    jclass loop = nullptr;
    jmethodID vertex3f = nullptr, vertex3fv = nullptr, pointVertices = nullptr, setData = nullptr;
    sIMVertex* pArray = nullptr;   // made by new_sIMVertex_array, so the binding knows its length
    PLXLinesMesh* pLines = nullptr;
    std::vector<float> x, y, z;
    std::vector<int> colours;
    jfloatArray jx = nullptr, jy = nullptr, jz = nullptr;
    jintArray jcolours = nullptr;
    bool bReady = false;

    Geometry() : x(kVertices), y(kVertices), z(kVertices, 100.0f), colours(kVertices) {
        if (!context.Create(64, 64)) return;
        if (!mvrtest::RegisterBuiltPackages()) return;
        JNIEnv* pEnv = mvrbench::JavaEnv();
        {
            mvrtest::LogCapture quiet;
            jstring pName = pEnv->NewStringUTF("PLXCallbacks");
            Java_com_android_malvorn_MalvornJNILIB_init(pEnv, nullptr, 64, 64, pName);
            pEnv->DeleteLocalRef(pName);
        }
        if (!PLXCallbacks::GetCallBacks()) return;
        jclass pLocal = pEnv->FindClass("com/plexaro/quantoplot/bench/GeometryLoop");
        if (!pLocal) {
            pEnv->ExceptionDescribe();
            return;
        }
        loop = static_cast<jclass>(pEnv->NewGlobalRef(pLocal));
        pEnv->DeleteLocalRef(pLocal);
        vertex3f = pEnv->GetStaticMethodID(loop, "batchVertex3f", "(I)V");
        vertex3fv = pEnv->GetStaticMethodID(loop, "batchVertex3fv", "(I)V");
        pointVertices = pEnv->GetStaticMethodID(loop, "batchPoints", "(JI)V");
        setData = pEnv->GetStaticMethodID(loop, "linesSetData", "(J[F[F[F[II)V");
        // The vertex array as Java makes it, through its native.
        jclass pNatives = pEnv->FindClass("com/plexaro/quantoplot/interop/Plexaro3DNativeJNI");
        jmethodID pNew = pNatives ? pEnv->GetStaticMethodID(pNatives, "new_sIMVertex_array", "(I)J") : nullptr;
        if (!pNew) return;
        pArray = mvrbind::FromHandle<sIMVertex>(pEnv->CallStaticLongMethod(pNatives, pNew, kVertices));
        pEnv->DeleteLocalRef(pNatives);
        if (!pArray) return;
        for (int n = 0; n < kVertices; ++n) {
            sIMVertex& v = pArray[n];
            v.m_Position[0] = X(n);
            v.m_Position[1] = Y(n);
            v.m_Position[2] = 100.0f;
            v.m_Position[3] = 1.0f;
            v.m_uiColor = 0xFF00FF00u;
        }
        for (int n = 0; n < kVertices; ++n) {
            x[n] = static_cast<float>(n % 300);
            y[n] = static_cast<float>((n * 7) % 200);
            colours[n] = static_cast<int>(0xFF000000u | static_cast<unsigned>(n * 2654435761u >> 8));
        }
        auto floats = [&](const std::vector<float>& v) {
            jfloatArray l = pEnv->NewFloatArray(kVertices);
            pEnv->SetFloatArrayRegion(l, 0, kVertices, v.data());
            auto g = static_cast<jfloatArray>(pEnv->NewGlobalRef(l));
            pEnv->DeleteLocalRef(l);
            return g;
        };
        jx = floats(x);
        jy = floats(y);
        jz = floats(z);
        jintArray l = pEnv->NewIntArray(kVertices);
        pEnv->SetIntArrayRegion(l, 0, kVertices, colours.data());
        jcolours = static_cast<jintArray>(pEnv->NewGlobalRef(l));
        pEnv->DeleteLocalRef(l);
        pLines = new PLXLinesMesh(2.0f, true, false);
        pLines->Freeze();
        bReady = vertex3f && vertex3fv && pointVertices && setData;
    }
    ~Geometry() {
        delete pLines;
        mvrtest::LogCapture quiet;
        Java_com_android_malvorn_MalvornJNILIB_shutdown(mvrbench::JavaEnv(), nullptr);
        context.Destroy();
    }
};

Geometry& G() {
    static Geometry s_G;
    return s_G;
}

bool Ready(benchmark::State& state) {
    if (G().bReady) return true;
    state.SkipWithError("no engine");
    return false;
}

bool CallLoop(benchmark::State& state, jmethodID pMethod, jlong lArg = 0) {
    JNIEnv* pEnv = mvrbench::JavaEnv();
    if (lArg != 0)
        pEnv->CallStaticVoidMethod(G().loop, pMethod, lArg, kVertices);
    else
        pEnv->CallStaticVoidMethod(G().loop, pMethod, kVertices);
    if (!pEnv->ExceptionCheck()) return true;
    pEnv->ExceptionDescribe();
    state.SkipWithError("Java raised");
    return false;
}

// --- one plain batch of 100,000 vertices ---------------------------------------

void BM_PlainBatch100kCpp(benchmark::State& state) {
    if (!Ready(state)) return;
    Timed(state, [] {
        PLXImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
        for (int n = 0; n < kVertices; ++n) PLXImmediateDraw::Vertex3f(X(n), Y(n), 100.0f);
        PLXImmediateDraw::End();
        return true;
    });
}

void BM_PlainBatch100kVertex3fFromJava(benchmark::State& state) {
    if (!Ready(state)) return;
    Timed(state, [&state] { return CallLoop(state, G().vertex3f); });
}

void BM_PlainBatch100kFvCpp(benchmark::State& state) {
    if (!Ready(state)) return;
    Timed(state, [] {
        float v[3];
        PLXImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
        for (int n = 0; n < kVertices; ++n) {
            v[0] = X(n);
            v[1] = Y(n);
            v[2] = 100.0f;
            PLXImmediateDraw::Vertex3fv(v);
        }
        PLXImmediateDraw::End();
        return true;
    });
}

void BM_PlainBatch100kVertex3fvFromJava(benchmark::State& state) {
    if (!Ready(state)) return;
    Timed(state, [&state] { return CallLoop(state, G().vertex3fv); });
}

// --- the same vertices as one array ----------------------------------------------

void BM_PointsBatch100kCpp(benchmark::State& state) {
    if (!Ready(state)) return;
    Timed(state, [] {
        PLXImmediateDraw::BeginPoints(0.0f);
        PLXImmediateDraw::PointVertices(G().pArray, kVertices);
        PLXImmediateDraw::EndPoints();
        return true;
    });
}

void BM_PointsBatch100kFromJava(benchmark::State& state) {
    if (!Ready(state)) return;
    Timed(state, [&state] { return CallLoop(state, G().pointVertices, mvrbind::ToHandle(G().pArray)); });
}

// --- a lines mesh's data -------------------------------------------------------------

void BM_LinesSetData100kCpp(benchmark::State& state) {
    if (!Ready(state)) return;
    Geometry& g = G();
    Timed(state, [&g] {
        g.pLines->SetData(1, g.x.data(), g.y.data(), g.z.data(), g.colours.data(), kVertices, false);
        return true;
    });
}

// The same C++ call on the Java arrays' own elements (pinned here): what the
// arrays' place in memory costs, apart from the native.
void BM_LinesSetData100kCppOnJavaArrays(benchmark::State& state) {
    if (!Ready(state)) return;
    Geometry& g = G();
    JNIEnv* pEnv = mvrbench::JavaEnv();
    Timed(state, [&] {
        auto* px = static_cast<float*>(pEnv->GetPrimitiveArrayCritical(g.jx, nullptr));
        auto* py = static_cast<float*>(pEnv->GetPrimitiveArrayCritical(g.jy, nullptr));
        auto* pz = static_cast<float*>(pEnv->GetPrimitiveArrayCritical(g.jz, nullptr));
        auto* pc = static_cast<int*>(pEnv->GetPrimitiveArrayCritical(g.jcolours, nullptr));
        const bool bOk = px && py && pz && pc;
        if (bOk) g.pLines->SetData(1, px, py, pz, pc, kVertices, false);
        if (pc) pEnv->ReleasePrimitiveArrayCritical(g.jcolours, pc, 0);
        if (pz) pEnv->ReleasePrimitiveArrayCritical(g.jz, pz, 0);
        if (py) pEnv->ReleasePrimitiveArrayCritical(g.jy, py, 0);
        if (px) pEnv->ReleasePrimitiveArrayCritical(g.jx, px, 0);
        return bOk;
    });
}

void BM_LinesSetData100kFromJava(benchmark::State& state) {
    if (!Ready(state)) return;
    Geometry& g = G();
    JNIEnv* pEnv = mvrbench::JavaEnv();
    const jlong lines = mvrbind::ToHandle(g.pLines);
    Timed(state, [&] {
        pEnv->CallStaticVoidMethod(g.loop, g.setData, lines, g.jx, g.jy, g.jz, g.jcolours, kVertices);
        if (!pEnv->ExceptionCheck()) return true;
        pEnv->ExceptionDescribe();
        state.SkipWithError("Java raised");
        return false;
    });
}

// Run in random interleaving (see main), each timed in the thread's CPU time.
BENCHMARK(BM_PlainBatch100kCpp)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_PlainBatch100kVertex3fFromJava)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_PlainBatch100kFvCpp)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_PlainBatch100kVertex3fvFromJava)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_PointsBatch100kCpp)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_PointsBatch100kFromJava)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_LinesSetData100kCpp)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_LinesSetData100kCppOnJavaArrays)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_LinesSetData100kFromJava)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);

MVR_BENCH_RATIO(BM_PlainBatch100kVertex3fFromJava, BM_PlainBatch100kCpp, 0,
                "100,000 vertex3f natives in one batch (one JNI crossing each)");
MVR_BENCH_RATIO(BM_PlainBatch100kVertex3fvFromJava, BM_PlainBatch100kFvCpp, 1.2,
                "100,000 vertex3fv natives (float[] pinned each) in one batch");
MVR_BENCH_RATIO(BM_PointsBatch100kFromJava, BM_PointsBatch100kCpp, 1.2,
                "the batch's 100,000 vertices from a vertex array in one native");
MVR_BENCH_RATIO(BM_LinesSetData100kFromJava, BM_LinesSetData100kCpp, 1.05,
                "PLXLinesMesh_setData of 100,000 points from Java arrays");
MVR_BENCH_RATIO(BM_LinesSetData100kFromJava, BM_LinesSetData100kCppOnJavaArrays, 0,
                "the native against SetData on the same Java arrays pinned in C++");

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "0", 0);   // before the first EGL context
    static char s_acInterleave[] = "--benchmark_enable_random_interleaving=true";
    static char s_acRepetitions[] = "--benchmark_repetitions=9";
    std::vector<char*> args(argv, argv + argc);
    // Before the command line's own flags, so that those win.
    args.insert(args.begin() + 1, {s_acInterleave, s_acRepetitions});
    return mvrbench::Main(static_cast<int>(args.size()), args.data());
}
