// The Java binding: a 1M-float array pinned the way every float[] argument
// of a native is (the runtime's critical-array path) and summed, against the
// same sum over a plain array; 100,000 vector-add natives called from a Java
// loop, against the same add done in Java (reported per call); a director
// upcall (the C++ virtual Update reaching a Java override) against calling
// that upcall's static callback directly with the same arguments, for an
// entity Java owns (held weakly) and for one the library owns; the
// scatter series' update of 1,000,000 points through its native from Java
// arrays against UpdateMeshes on plain arrays of the same values; the same
// for a 1024 x 1024 grid surface and a waterfall of 200 x 1,000 heights; a
// 1024 x 1024 RGBA texture made through MVRTexture_create__SWIG_1 from a
// direct buffer against the same texture made in C++ from the same bytes.

#include <benchmark/benchmark.h>
#include <jni.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchJava.h"
#include "BenchRatio.h"
#include "binding/chart/SwigDirectors.h"
#include "binding/runtime/JavaBindingRuntime.h"
#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXGridMeshEntity.h"
#include "chart/scene/PLXWaterfallSceneEntity.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "chart/scene/PLXSceneWorld.h"
#include "support/EGLContext.h"
#include "support/LogCapture.h"
#include "support/Packages.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRTexture.h"
#include "graphics/gles2/MVRGLES2.h"
#include "support/JVM.h"

extern "C" {
// These two JNI entry points are declared by hand so that C++ can call them as ordinary functions.
// Their names and parameter lists must match the definitions exactly: with C linkage, a wrong
// parameter type would still link.
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_init(JNIEnv*, jobject, jint, jint, jstring);
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_shutdown(JNIEnv*, jobject);
}

namespace {

// 2^20 = 1,048,576 elements. Both sum benchmarks and the Java array's length use this one
// constant, so the two sides stay comparable.
constexpr int kFloats = 1 << 20;
constexpr int kCalls = 100000;

JNIEnv* Env() { return mvrbench::JavaEnv(); }

// Kept out of line so that both sum benchmarks run the same compiled loop. Inlined, each copy
// could be optimised differently, and the ratio would no longer show just the cost of pinning.
__attribute__((noinline)) float Sum(const float* p, int n) {
    float s = 0.0f;
    for (int i = 0; i < n; ++i) s += p[i];
    return s;
}

struct Floats {
    std::vector<float> plain;
    jfloatArray java = nullptr;
    Floats() : plain(kFloats) {
        // The values cycle through 0, 0.25 … 1.5, all exact in binary. The 149,796 full cycles of
        // 5.25 plus a tail of 1.5 give 786,430.5, and each partial sum fits a float without
        // rounding.
        for (int i = 0; i < kFloats; ++i) plain[i] = static_cast<float>(i % 7) * 0.25f;
        JNIEnv* pEnv = Env();
        jfloatArray local = pEnv->NewFloatArray(kFloats);
        pEnv->SetFloatArrayRegion(local, 0, kFloats, plain.data());
        // A local reference belongs to the current native frame and thread, while this object is
        // static. The global reference keeps the array alive across benchmarks, and the local one
        // is then dropped so that it does not linger.
        java = static_cast<jfloatArray>(pEnv->NewGlobalRef(local));
        pEnv->DeleteLocalRef(local);
    }
};

Floats& Data() {
    static Floats s_Data;
    return s_Data;
}

void BM_SumPlainArray1M(benchmark::State& state) {
    const std::vector<float>& v = Data().plain;
    for (auto _ : state) benchmark::DoNotOptimize(Sum(v.data(), kFloats));
    state.SetItemsProcessed(state.iterations() * kFloats);
}

void BM_SumPinnedJavaArray1M(benchmark::State& state) {
    JNIEnv* pEnv = Env();
    jfloatArray java = Data().java;
    for (auto _ : state) {
        // The pin set is built, filled, pinned and released inside the timed loop, so each
        // iteration pays the whole cost a native pays per call. Get(0) below refers to the array
        // added first.
        mvrbind::PinSet pins(pEnv);
        if (!pins.Add(java, kFloats) || !pins.Pin()) {
            state.SkipWithError("could not pin");
            break;
        }
        float fSum = 0.0f;
        // The sum is stored in a local and handed to DoNotOptimize only after the pins are
        // released. The guarded body does nothing but arithmetic, as JNI forbids other JNI calls
        // while a critical array is held.
        mvrbind::Guarded(pEnv, mvrbind::GuardKind::Plain, &pins,
                         [&] { fSum = Sum(static_cast<float*>(pins.Get(0)), kFloats); });
        pins.Release();
        benchmark::DoNotOptimize(fSum);
    }
    state.SetItemsProcessed(state.iterations() * kFloats);
}

jclass LoopClass() {
    // The lambda runs once, on first use, and the result is cached as a global reference. That
    // also keeps the class loaded, which the method IDs taken from it depend on. A missing class
    // prints its Java exception and aborts, since no caller tests for null.
    static jclass s_pClass = [] {
        JNIEnv* pEnv = Env();
        jclass pLocal = pEnv->FindClass("com/plexaro/quantoplot/bench/BindingLoop");
        if (!pLocal) {
            pEnv->ExceptionDescribe();
            std::abort();
        }
        jclass pGlobal = static_cast<jclass>(pEnv->NewGlobalRef(pLocal));
        pEnv->DeleteLocalRef(pLocal);
        return pGlobal;
    }();
    return s_pClass;
}

void BM_JavaVectorAdd100k(benchmark::State& state) {
    JNIEnv* pEnv = Env();
    jmethodID pMethod = pEnv->GetStaticMethodID(LoopClass(), "javaAdds", "(I)F");
    for (auto _ : state) {
        // One call into Java covers all 100,000 adds, so the cost of entering Java is spread over
        // them. Using the returned float keeps the call's result live.
        benchmark::DoNotOptimize(pEnv->CallStaticFloatMethod(LoopClass(), pMethod, kCalls));
        if (pEnv->ExceptionCheck()) {
            state.SkipWithError("Java raised");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_NativeVectorAdd100kFromJava(benchmark::State& state) {
    JNIEnv* pEnv = Env();
    MVRVector3 s(0, 0, 0), a(1, 2, 3), b(4, 5, 6);
    // Going through uintptr_t makes a 32-bit address widen without sign extension. The handles
    // point at vectors on this stack frame, which is valid because the Java loop returns before
    // the frame ends.
    const auto h = [](MVRVector3& v) { return static_cast<jlong>(reinterpret_cast<uintptr_t>(&v)); };
    jmethodID pMethod = pEnv->GetStaticMethodID(LoopClass(), "nativeAdds", "(JJJI)V");
    for (auto _ : state) {
        pEnv->CallStaticVoidMethod(LoopClass(), pMethod, h(s), h(a), h(b), kCalls);
        // A pending Java exception must stop the loop, because calling further Java methods while
        // one is pending is not allowed by JNI.
        if (pEnv->ExceptionCheck()) {
            pEnv->ExceptionDescribe();
            state.SkipWithError("the native raised");
            break;
        }
    }
    benchmark::DoNotOptimize(s.x);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// One Java entity (a director), made once. A Java-owned entity (as every
// entity Java makes with new and keeps) is held weakly by its director; a
// library-owned one (after swigReleaseOwnership) strongly.
struct JavaEntity {
    jobject object = nullptr;
    SwigDirector_PLXSceneEntity* pDirector = nullptr;
    explicit JavaEntity(bool bLibraryOwned) {
        JNIEnv* pEnv = Env();
        jclass pClass = pEnv->FindClass("com/plexaro/quantoplot/bench/BenchEntity");
        if (!pClass) {
            pEnv->ExceptionDescribe();
            std::abort();
        }
        jobject local = pEnv->NewObject(pClass, pEnv->GetMethodID(pClass, "<init>", "()V"));
        // The global reference matters most for the Java-owned case: its director holds the object
        // only weakly, so without this reference the collector could take the entity while the
        // benchmarks still call it.
        object = pEnv->NewGlobalRef(local);
        const jlong l = pEnv->GetLongField(local, pEnv->GetFieldID(pClass, "swigCPtr", "J"));
        // The handle holds a base-class pointer, so it is first read back as PLXSceneEntity and
        // then cast down. dynamic_cast yields null if the object is not a director, which the
        // check at the end catches.
        pDirector = dynamic_cast<SwigDirector_PLXSceneEntity*>(mvrbind::FromHandle<PLXSceneEntity>(l));
        if (bLibraryOwned) pEnv->CallVoidMethod(local, pEnv->GetMethodID(pClass, "swigReleaseOwnership", "()V"));
        pEnv->DeleteLocalRef(local);
        pEnv->DeleteLocalRef(pClass);
        // Ownership must be the opposite of weakness. For a Java-owned entity the flag is false
        // and swig_is_weak must be true; after the release the flag is true and it must be false.
        // Equal values mean the benchmark would measure the wrong case, so it aborts.
        if (!pDirector || pEnv->ExceptionCheck() || pDirector->swig_is_weak() == bLibraryOwned) std::abort();
    }
};

// Each value of the template flag has its own static, so there is one weakly held and one strongly
// held entity. The direct callback and the upcall with the same flag share one, and so compare
// calls on the same Java object.
template <bool bLibraryOwned>
JavaEntity& Entity() {
    static JavaEntity s_Entity(bLibraryOwned);
    return s_Entity;
}

// The reference: the upcall's static callback called directly, with the
// same object and argument.
template <bool bLibraryOwned>
void CallbackDirect(benchmark::State& state) {
    JNIEnv* pEnv = Env();
    jobject object = Entity<bLibraryOwned>().object;
    // The method ID is looked up before the loop, so only the call itself is timed. Index 10 has
    // to remain the entry for the Update callback: if the director table is reordered, this must
    // change with it.
    jmethodID pMethod = Swig::director_method_ids[10];
    for (auto _ : state) {
        pEnv->CallStaticVoidMethod(Swig::jclass_Plexaro3DNativeJNI, pMethod, object, 0.001);
        if (pEnv->ExceptionCheck()) {
            state.SkipWithError("Java raised");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

template <bool bLibraryOwned>
void DirectorUpcall(benchmark::State& state) {
    JNIEnv* pEnv = Env();
    PLXSceneEntity* pEntity = Entity<bLibraryOwned>().pDirector;
    for (auto _ : state) {
        // The call goes through a base-class pointer, so it takes the virtual dispatch into the
        // director as library code would, and then the path up to Java.
        pEntity->Update(0.001f);
        if (pEnv->ExceptionCheck()) {
            state.SkipWithError("the upcall raised");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Plain functions around the templates give each case a name without angle brackets, which the
// registrations and ratio lines at the end can use.
void BM_CallbackDirect(benchmark::State& state) { CallbackDirect<false>(state); }
void BM_DirectorUpcall(benchmark::State& state) { DirectorUpcall<false>(state); }
void BM_CallbackDirectLibraryOwned(benchmark::State& state) { CallbackDirect<true>(state); }
void BM_DirectorUpcallLibraryOwned(benchmark::State& state) { DirectorUpcall<true>(state); }

// The engine started the way Java starts it and a world, shared by the
// series benchmarks below (made once, shut down after them).
struct BenchEngine {
    // A failed start leaves pWorld or natives null instead of throwing. The fixtures below test
    // both and report themselves not ready, so their benchmarks are skipped.
    mvrtest::EGLTestContext context;
    PLXSceneWorld* pWorld = nullptr;
    jclass natives = nullptr;

    BenchEngine() {
        // The order matters: the context comes first because the engine needs OpenGL ES, then the
        // packages, then init with the callbacks' type name. Only after init can GetCallBacks
        // return the object that takes the world.
        if (!context.Create(64, 64)) return;
        if (!mvrtest::RegisterBuiltPackages()) return;
        JNIEnv* pEnv = Env();
        {
            // The inner scope limits the log capture to the engine's start, so messages from the
            // later steps are not captured by it.
            mvrtest::LogCapture quiet;
            jstring pName = pEnv->NewStringUTF("PLXCallbacks");
            Java_com_android_malvorn_MalvornJNILIB_init(pEnv, nullptr, 64, 64, pName);
            pEnv->DeleteLocalRef(pName);
        }
        PLXCallbacks* pCallbacks = PLXCallbacks::GetCallBacks();
        if (!pCallbacks) return;
        jclass pLocal = pEnv->FindClass("com/plexaro/quantoplot/interop/Plexaro3DNativeJNI");
        if (!pLocal) return;
        natives = static_cast<jclass>(pEnv->NewGlobalRef(pLocal));
        pEnv->DeleteLocalRef(pLocal);
        pWorld = new PLXSceneWorld();
        pWorld->Init();
        pCallbacks->SetActiveWorld(pWorld);
    }
    // Teardown runs in reverse: the world goes while the engine still runs, and the engine shuts
    // down while the context still exists. Deleting a null world after a failed start does
    // nothing.
    ~BenchEngine() {
        delete pWorld;
        mvrtest::LogCapture quiet;
        Java_com_android_malvorn_MalvornJNILIB_shutdown(Env(), nullptr);
        context.Destroy();
    }
};

BenchEngine& Engine() {
    static BenchEngine s_Engine;
    return s_Engine;
}

// Copies the vector into a new Java array and returns a global reference, so the result outlives
// the call. Later changes to the vector do not reach the Java array.
jfloatArray GlobalFloats(const std::vector<float>& v) {
    JNIEnv* pEnv = Env();
    jfloatArray local = pEnv->NewFloatArray(static_cast<jsize>(v.size()));
    pEnv->SetFloatArrayRegion(local, 0, static_cast<jsize>(v.size()), v.data());
    auto global = static_cast<jfloatArray>(pEnv->NewGlobalRef(local));
    pEnv->DeleteLocalRef(local);
    return global;
}

// One scatter series in the world, and 1,000,000 points as plain and as
// Java arrays.
struct ScatterUpdate {
    static constexpr int kPoints = 1000000;
    PLXSceneWorld* pWorld = nullptr;
    PLXPoint3DSceneEntity* pSeries = nullptr;
    std::vector<float> x, y, z, sizes;
    std::vector<int> colours;
    jfloatArray jx = nullptr, jy = nullptr, jz = nullptr, jsizes = nullptr;
    jintArray jcolours = nullptr;
    jclass natives = nullptr;
    jmethodID update = nullptr;
    bool bReady = false;

    ScatterUpdate() : x(kPoints), y(kPoints), z(kPoints), sizes(kPoints, 1.0f), colours(kPoints) {
        pWorld = Engine().pWorld;
        natives = Engine().natives;
        if (!pWorld || !natives) return;
        JNIEnv* pEnv = Env();
        pSeries = new PLXPoint3DSceneEntity();
        pWorld->AddEntity(pSeries);
        unsigned seed = 12345u;
        // A linear congruential generator that relies on unsigned wrap-around. The top 24 bits
        // divided by 2^24 give a float in [0, 1) without rounding. From seed 12345 the next seed
        // is 87,628,868, shifted to 342,300, which gives about 0.0204 and so x[0] of about 6.12.
        // The fixed seed makes every run use the same points.
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.0f;
        };
        for (int i = 0; i < kPoints; ++i) {
            x[i] = 300.0f * next();
            y[i] = 200.0f * next();
            z[i] = 300.0f * next();
            // The colour reuses the low 24 bits of the seed left by the z draw, with the top byte
            // forced to 0xFF, so it costs no extra draw.
            colours[i] = static_cast<int>(0xFF000000u | (seed & 0xFFFFFFu));
        }
        jx = GlobalFloats(x);
        jy = GlobalFloats(y);
        jz = GlobalFloats(z);
        jsizes = GlobalFloats(sizes);
        jintArray local = pEnv->NewIntArray(kPoints);
        pEnv->SetIntArrayRegion(local, 0, kPoints, colours.data());
        jcolours = static_cast<jintArray>(pEnv->NewGlobalRef(local));
        pEnv->DeleteLocalRef(local);
        // The signature puts the int array of colours before the float array of sizes, and the
        // call must pass them in that order. A signature that does not match gives a null ID and
        // leaves bReady false.
        update = pEnv->GetStaticMethodID(natives, "PLXPoint3DSceneEntity_updateMeshes",
                                         "(JLcom/plexaro/quantoplot/interop/PLXPoint3DSceneEntity;[F[F[F[I[FI)V");
        bReady = update != nullptr;
    }
    // The world holds a pointer to the series, so it is removed before being deleted here.
    ~ScatterUpdate() {
        if (pWorld && pSeries) pWorld->RemoveEntity(pSeries);
        delete pSeries;
    }
};

ScatterUpdate& Scatter() {
    // Engine() is first called inside this constructor, so the engine finishes construction
    // earlier and, as statics are destroyed in reverse, is destroyed later. The series can
    // therefore still reach its world in the destructor. The grid, waterfall and texture fixtures
    // rely on the same order.
    static ScatterUpdate s_Scatter;
    return s_Scatter;
}

void BM_UpdateMeshesPlain1M(benchmark::State& state) {
    ScatterUpdate& s = Scatter();
    if (!s.bReady) {
        state.SkipWithError("no engine");
        return;
    }
    for (auto _ : state)
        s.pSeries->UpdateMeshes(s.x.data(), s.y.data(), s.z.data(), s.colours.data(), s.sizes.data(),
                                ScatterUpdate::kPoints);
    state.SetItemsProcessed(state.iterations() * ScatterUpdate::kPoints);
}

void BM_UpdateMeshesFromJava1M(benchmark::State& state) {
    ScatterUpdate& s = Scatter();
    if (!s.bReady) {
        state.SkipWithError("no engine");
        return;
    }
    JNIEnv* pEnv = Env();
    const jlong series = mvrbind::ToHandle(s.pSeries);
    for (auto _ : state) {
        // The null argument fills the slot SWIG adds for the Java proxy, which is there to keep
        // the proxy reachable during the call. The series itself is identified by the handle.
        pEnv->CallStaticVoidMethod(s.natives, s.update, series, nullptr, s.jx, s.jy, s.jz, s.jcolours, s.jsizes,
                                   ScatterUpdate::kPoints);
        if (pEnv->ExceptionCheck()) {
            pEnv->ExceptionDescribe();
            state.SkipWithError("the native raised");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * ScatterUpdate::kPoints);
}

// A 1024 x 1024 RGBA texture made from the same bytes, in the engine the
// scatter benchmarks started: through MVRTexture_create__SWIG_1 from Java
// with a direct buffer over the bytes, and through MVRTexture::Create in C++.
struct TextureUpload {
    static constexpr int kSide = 1024;
    std::vector<uint8_t> bytes;
    jobject buffer = nullptr;
    // Each path has its own texture, so a timed create replaces what the same path made before and
    // not the other path's result.
    MVRTexture cpp, java;
    jmethodID create = nullptr;
    bool bReady = false;

    TextureUpload() : bytes(static_cast<size_t>(kSide) * kSide * 4) {
        ScatterUpdate& s = Scatter();
        if (!s.bReady) return;
        // A row is 1024 x 4 = 4,096 bytes, so i >> 12 is the row number. The byte at 4,096 is
        // 126,976 + 1, which is 1 modulo 256, where row 0 starts with 0: neighbouring rows differ.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31u + (i >> 12));
        JNIEnv* pEnv = Env();
        // The buffer wraps the vector's memory without copying, so the vector must not be resized
        // and must outlive the buffer. The destructor drops the reference before the member vector
        // is freed.
        jobject local = pEnv->NewDirectByteBuffer(bytes.data(), static_cast<jlong>(bytes.size()));
        if (!local) return;
        buffer = pEnv->NewGlobalRef(local);
        pEnv->DeleteLocalRef(local);
        create = pEnv->GetStaticMethodID(s.natives, "MVRTexture_create__SWIG_1",
                                         "(JLcom/plexaro/quantoplot/interop/MVRTexture;IIIILjava/nio/Buffer;Z)V");
        bReady = create != nullptr;
    }
    ~TextureUpload() {
        if (buffer) Env()->DeleteGlobalRef(buffer);
    }
};

TextureUpload& Upload() {
    static TextureUpload s_Upload;
    return s_Upload;
}

void BM_TextureCreateInCpp1024(benchmark::State& state) {
    TextureUpload& t = Upload();
    if (!t.bReady) {
        state.SkipWithError("no engine");
        return;
    }
    for (auto _ : state) {
        t.cpp.Create(TextureUpload::kSide, TextureUpload::kSide, 1, MVR_TEXTURE_FORMAT_RGBA8, t.bytes.data(), false);
        // Waits for OpenGL to finish, so the time includes work the driver would otherwise defer.
        // The Java version does the same to stay comparable.
        glFinish();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(t.bytes.size()));
}

void BM_TextureCreateFromJava1024(benchmark::State& state) {
    TextureUpload& t = Upload();
    if (!t.bReady) {
        state.SkipWithError("no engine");
        return;
    }
    JNIEnv* pEnv = Env();
    const jlong texture = mvrbind::ToHandle(&t.java);
    for (auto _ : state) {
        pEnv->CallStaticVoidMethod(Scatter().natives, t.create, texture, nullptr, TextureUpload::kSide,
                                   TextureUpload::kSide, 1, static_cast<jint>(MVR_TEXTURE_FORMAT_RGBA8), t.buffer,
                                   JNI_FALSE);
        if (pEnv->ExceptionCheck()) {
            pEnv->ExceptionDescribe();
            state.SkipWithError("the native raised");
            break;
        }
        glFinish();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(t.bytes.size()));
}

// The Java loops of series updates (bench/java SeriesLoop).
jclass SeriesLoopClass() {
    static jclass s_pClass = [] {
        JNIEnv* pEnv = Env();
        jclass pLocal = pEnv->FindClass("com/plexaro/quantoplot/bench/SeriesLoop");
        if (!pLocal) {
            pEnv->ExceptionDescribe();
            std::abort();
        }
        jclass pGlobal = static_cast<jclass>(pEnv->NewGlobalRef(pLocal));
        pEnv->DeleteLocalRef(pLocal);
        return pGlobal;
    }();
    return s_pClass;
}

// Updates per timed iteration: from Java a loop of them in Java (as an
// application makes them), from C++ the same number of direct calls.
constexpr int kUpdatesPerIteration = 10;

// A grid surface series of 1024 x 1024 heights (its mesh, height map and
// selection range made by a first update, refilled in place by each timed
// one), updated from C++ and from Java with the same heights.
struct GridUpdate {
    static constexpr int kSide = 1024;
    PLXGridMeshEntity* pSeries = nullptr;
    std::vector<float> heights;
    jfloatArray jheights = nullptr;
    jmethodID update = nullptr;
    bool bReady = false;

    GridUpdate() : heights(static_cast<size_t>(kSide) * kSide) {
        PLXSceneWorld* pWorld = Engine().pWorld;
        if (!pWorld || !Engine().natives) return;
        // Heights are stored row by row: j = 2, i = 5 lands at index 2,053. As products of a sine
        // and a cosine they stay within -1 and 1.
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i)
                heights[static_cast<size_t>(j) * kSide + i] = std::sin(i * 0.01f) * std::cos(j * 0.01f);
        jheights = GlobalFloats(heights);
        pSeries = new PLXGridMeshEntity();
        pWorld->AddEntity(pSeries);
        mvrtest::LogCapture quiet;
        pSeries->UpdateMeshes(heights.data(), nullptr, nullptr, kSide, kSide, 1);
        update = Env()->GetStaticMethodID(SeriesLoopClass(), "gridUpdates", "(J[FIII)V");
        // A missing mesh after the first update means the timed updates would not be refilling an
        // existing one, so the fixture is then not ready.
        bReady = update != nullptr && pSeries->GetGridMesh() != nullptr;
    }
    ~GridUpdate() {
        if (Engine().pWorld && pSeries) Engine().pWorld->RemoveEntity(pSeries);
        delete pSeries;
    }
};

GridUpdate& Grid() {
    static GridUpdate s_Grid;
    return s_Grid;
}

void BM_GridUpdatePlain1024(benchmark::State& state) {
    GridUpdate& g = Grid();
    if (!g.bReady) {
        state.SkipWithError("no engine");
        return;
    }
    for (auto _ : state) {
        const double fStart = mvrbench::ThreadSeconds();
        // The time is read outside the inner loop and covers all ten updates. It is passed on
        // through SetIterationTime, which counts only because the registration asks for manual
        // time.
        for (int n = 0; n < kUpdatesPerIteration; ++n)
            g.pSeries->UpdateMeshes(g.heights.data(), nullptr, nullptr, GridUpdate::kSide, GridUpdate::kSide, 1);
        state.SetIterationTime(mvrbench::ThreadSeconds() - fStart);
    }
    state.SetItemsProcessed(state.iterations() * kUpdatesPerIteration * GridUpdate::kSide * GridUpdate::kSide);
}

void BM_GridUpdateFromJava1024(benchmark::State& state) {
    GridUpdate& g = Grid();
    if (!g.bReady) {
        state.SkipWithError("no engine");
        return;
    }
    JNIEnv* pEnv = Env();
    const jlong series = mvrbind::ToHandle(g.pSeries);
    for (auto _ : state) {
        const double fStart = mvrbench::ThreadSeconds();
        pEnv->CallStaticVoidMethod(SeriesLoopClass(), g.update, series, g.jheights, GridUpdate::kSide, GridUpdate::kSide,
                                   kUpdatesPerIteration);
        // The time is recorded before the exception check, so the check stays out of the
        // measurement.
        state.SetIterationTime(mvrbench::ThreadSeconds() - fStart);
        if (pEnv->ExceptionCheck()) {
            pEnv->ExceptionDescribe();
            state.SkipWithError("the native raised");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kUpdatesPerIteration * GridUpdate::kSide * GridUpdate::kSide);
}

// A waterfall of 200 slices x 1,000 heights (filled by slice, with strokes),
// rebuilt by each update, from C++ and from Java with the same arrays.
struct WaterfallUpdate {
    static constexpr int kPoints = 1000;
    static constexpr int kSlices = 200;
    PLXWaterfallSceneEntity* pSeries = nullptr;
    std::vector<float> x, heights;
    jfloatArray jx = nullptr, jheights = nullptr;
    jmethodID update = nullptr;
    bool bReady = false;

    WaterfallUpdate() : x(kPoints), heights(static_cast<size_t>(kPoints) * kSlices) {
        PLXSceneWorld* pWorld = Engine().pWorld;
        if (!pWorld || !Engine().natives) return;
        // Spreads x evenly from -150 at i = 0 to 150 at i = 999. The product with 300.0f comes
        // first, so the division is in floating point; i = 500 gives about 0.15.
        for (int i = 0; i < kPoints; ++i) x[i] = -150.0f + 300.0f * i / (kPoints - 1);
        // Each slice is a sine between 10 and 90, shifted by 0.1 radian from the one before. Slice
        // 3, point 20 is at index 3,020 and holds 50 + 40 sin(0.7), about 75.8.
        for (int k = 0; k < kSlices; ++k)
            for (int i = 0; i < kPoints; ++i)
                heights[static_cast<size_t>(k) * kPoints + i] = 50.0f + 40.0f * std::sin(i * 0.02f + k * 0.1f);
        jx = GlobalFloats(x);
        jheights = GlobalFloats(heights);
        pSeries = new PLXWaterfallSceneEntity();
        pSeries->SetPaletteMode(PLX_WATERFALL_PALETTE_BY_SLICE);
        pWorld->AddEntity(pSeries);
        update = Env()->GetStaticMethodID(SeriesLoopClass(), "waterfallUpdates", "(J[F[FIII)V");
        bReady = update != nullptr;
    }
    ~WaterfallUpdate() {
        if (Engine().pWorld && pSeries) Engine().pWorld->RemoveEntity(pSeries);
        delete pSeries;
    }
};

WaterfallUpdate& Waterfall() {
    static WaterfallUpdate s_Waterfall;
    return s_Waterfall;
}

void BM_WaterfallUpdatePlain200x1000(benchmark::State& state) {
    WaterfallUpdate& w = Waterfall();
    if (!w.bReady) {
        state.SkipWithError("no engine");
        return;
    }
    for (auto _ : state) {
        const double fStart = mvrbench::ThreadSeconds();
        // The last three arguments are not in the signature of waterfallUpdates, so the Java loop
        // supplies its own. Both sides must use the same values for the ratio to compare equal
        // work.
        for (int n = 0; n < kUpdatesPerIteration; ++n)
            w.pSeries->UpdateMeshes(w.x.data(), w.heights.data(), WaterfallUpdate::kPoints, WaterfallUpdate::kSlices,
                                    -100.0f, 100.0f, 2.0f);
        state.SetIterationTime(mvrbench::ThreadSeconds() - fStart);
    }
    state.SetItemsProcessed(state.iterations() * kUpdatesPerIteration * WaterfallUpdate::kPoints * WaterfallUpdate::kSlices);
}

void BM_WaterfallUpdateFromJava200x1000(benchmark::State& state) {
    WaterfallUpdate& w = Waterfall();
    if (!w.bReady) {
        state.SkipWithError("no engine");
        return;
    }
    JNIEnv* pEnv = Env();
    const jlong series = mvrbind::ToHandle(w.pSeries);
    for (auto _ : state) {
        const double fStart = mvrbench::ThreadSeconds();
        pEnv->CallStaticVoidMethod(SeriesLoopClass(), w.update, series, w.jx, w.jheights, WaterfallUpdate::kPoints,
                                   WaterfallUpdate::kSlices, kUpdatesPerIteration);
        state.SetIterationTime(mvrbench::ThreadSeconds() - fStart);
        if (pEnv->ExceptionCheck()) {
            pEnv->ExceptionDescribe();
            state.SkipWithError("the native raised");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kUpdatesPerIteration * WaterfallUpdate::kPoints * WaterfallUpdate::kSlices);
}

}  // namespace

BENCHMARK(BM_UpdateMeshesPlain1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextureCreateInCpp1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextureCreateFromJava1024)->Unit(benchmark::kMillisecond)->UseRealTime();
// UseManualTime makes the report use the times set by the loop; without it they would be ignored.
// The Java and C++ versions share the same settings, so their figures can be divided.
BENCHMARK(BM_GridUpdatePlain1024)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_GridUpdateFromJava1024)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_WaterfallUpdatePlain200x1000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_WaterfallUpdateFromJava200x1000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
BENCHMARK(BM_UpdateMeshesFromJava1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CallbackDirect);
BENCHMARK(BM_DirectorUpcall);
BENCHMARK(BM_CallbackDirectLibraryOwned);
BENCHMARK(BM_DirectorUpcallLibraryOwned);
BENCHMARK(BM_SumPlainArray1M);
BENCHMARK(BM_SumPinnedJavaArray1M);
BENCHMARK(BM_JavaVectorAdd100k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeVectorAdd100kFromJava)->Unit(benchmark::kMicrosecond);

// In each pair the path through the binding comes first and its reference second, by the names
// registered above. Renaming a benchmark means changing its ratio line too.
MVR_BENCH_RATIO(BM_UpdateMeshesFromJava1M, BM_UpdateMeshesPlain1M, 1.1,
                "a scatter update from Java arrays against one from plain arrays");
MVR_BENCH_RATIO(BM_TextureCreateFromJava1024, BM_TextureCreateInCpp1024, 1.05,
                "a 1024 x 1024 RGBA texture from a Java direct buffer against the same made in C++");
MVR_BENCH_RATIO(BM_GridUpdateFromJava1024, BM_GridUpdatePlain1024, 1.05,
                "a 1024 x 1024 grid surface update from a Java float[] against the same update in C++");
MVR_BENCH_RATIO(BM_WaterfallUpdateFromJava200x1000, BM_WaterfallUpdatePlain200x1000, 1.05,
                "a waterfall update of 200 slices x 1,000 heights from Java arrays against the same in C++");
MVR_BENCH_RATIO(BM_DirectorUpcall, BM_CallbackDirect, 1.5,
                "a director upcall to a Java-owned entity against its callback called directly");
MVR_BENCH_RATIO(BM_DirectorUpcallLibraryOwned, BM_CallbackDirectLibraryOwned, 1.5,
                "the same for an entity the library owns (held strongly)");
MVR_BENCH_RATIO(BM_SumPinnedJavaArray1M, BM_SumPlainArray1M, 0, "a pinned Java array summed against a plain one");
MVR_BENCH_RATIO(BM_NativeVectorAdd100kFromJava, BM_JavaVectorAdd100k, 0,
                "vector-add natives from a Java loop against the add in Java");
MVR_BENCHMARK_MAIN();
