// The chart's life as an Android application leads it, run by a Java program
// (lifecycle/RestartChart.java) in the test JVM under -Xcheck:jni, on the ES 3
// path and on the ES 2 override: objects made before the engine ever ran,
// the engine started, a frame, a shut-down with every kind of series native
// called while no engine runs, a new start, frames and picks without a new
// data update, another data update, and deletion after the last shut-down.
// Then the thread rule: natives from a second Java thread are refused, while
// natives called back from a director upcall on a native thread pass.

#include <thread>

#include "BindingJava.h"

#include "binding/runtime/JavaBindingRuntime.h"
#include "binding/chart/SwigDirectors.h"
#include "chart/ChartEngineTestSupport.h"
#include "engine/MVRCamera.h"
#include "engine/MVREngineThread.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/gles2/MVRGLES2Effect.h"

using namespace bindtest;
using mvrtest::PixelAt;

namespace {

JNIEnv* const s_pJvm = [] {
    ExtraClassPath() = ":" MVR_BINDING_DIRECTOR_CLASSES;
    return Env();
}();

constexpr int kW = 160;
constexpr int kH = 120;
const char* const kRestart = "com/plexaro/quantoplot/test/RestartChart";
const char* const kNesting = "com/plexaro/quantoplot/test/NestingEntity";

using charttest::kPaths;
using charttest::PathCase;

class JavaLifecycle : public JavaTestOn<charttest::ChartEngineTest>, public ::testing::WithParamInterface<PathCase> {
protected:
    JavaLifecycle() : JavaTestOn(kW, kH) {}
    void SetUp() override {
        JavaTestOn::SetUp();
        JNIEnv* pEnv = Env();
        m_pClass = pEnv->FindClass(kRestart);
        ASSERT_NE(m_pClass, nullptr);
        m_pChart = pEnv->NewObject(m_pClass, pEnv->GetMethodID(m_pClass, "<init>", "(II)V"), kW, kH);
        ASSERT_NE(m_pChart, nullptr);
    }
    // Runs a phase of the Java program ("()Ljava/lang/String;" or with a
    // boolean / float argument); its report, or the exception it let out.
    std::string Phase(const char* pName, const char* pSignature = "()Ljava/lang/String;", jvalue* pArgs = nullptr) {
        mvrtest::LogCapture quiet;
        JNIEnv* pEnv = Env();
        jmethodID id = pEnv->GetMethodID(m_pClass, pName, pSignature);
        if (!id) return "no method " + std::string(pName) + ": " + TakeException();
        jstring s = static_cast<jstring>(pEnv->CallObjectMethodA(m_pChart, id, pArgs));
        if (pEnv->ExceptionCheck()) return "raised: " + TakeException();
        std::string r = Utf8(s);
        pEnv->DeleteLocalRef(s);
        return r;
    }
    // A phase that starts the engine, with the path's capability override.
    std::string Starting(const char* pName) {
        MVRGLES2GraphicsSubSystem::SetProbeOverride(GetParam().pOverride());
        const std::string r = Phase(pName);
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        glDisable(GL_DITHER);
        return r;
    }
    std::string Step(bool bSelection) {
        jvalue v;
        v.z = bSelection ? JNI_TRUE : JNI_FALSE;
        return Phase("frame", "(Z)Ljava/lang/String;", &v);
    }
    std::string Update(float fDx) {
        jvalue v;
        v.f = fDx;
        return Phase("update", "(F)Ljava/lang/String;", &v);
    }
    jlong Field(const char* pName) {
        return Env()->GetLongField(m_pChart, Env()->GetFieldID(m_pClass, pName, "J"));
    }
    jlong Pick(int x, int y) {
        const jlong l = Env()->CallLongMethod(m_pChart, Env()->GetMethodID(m_pClass, "pick", "(II)J"), x, y);
        EXPECT_EQ(TakeException(), "");
        return l;
    }
    PLXSceneWorld* World() { return mvrbind::FromHandle<PLXSceneWorld>(Field("world")); }
    void PlaceCamera() {
        MVRCamera* pCamera = World()->GetMainCamera();
        pCamera->m_ProjectionMode = CAMERA_PROJECTIONMODE_PERSPECTIVE;
        pCamera->m_Loc = MVRVector3(0.0f, 100.0f, -600.0f);
        pCamera->m_At = MVRVector3(0.0f, 100.0f, 0.0f);
        pCamera->m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
        pCamera->m_fFovAngle = 3.14159265f / 3.0f;
        pCamera->m_fFarClip = 4000.0f;
    }
    void Project(float x, float y, float z, int& iX, int& iY) {
        const MVRVector3 scale = World()->GetGlobalScale();
        float fDepth = 0.0f;
        World()->GetMainCamera()->TransformIntoScreenCoords(
            MVRVector3((x - 150.0f) * scale.x, y * scale.y, (z - 150.0f) * scale.z), iX, iY, fDepth);
    }
    // The three points in their colours at their pixels, the yellow line
    // somewhere, and a pick of each point giving its id (entity 7, index i).
    void ExpectChart(float fDx, const char* pWhen) {
        SCOPED_TRACE(pWhen);
        ASSERT_EQ(Step(false), "");
        const float x[3] = {150, 50, 250}, y[3] = {100, 40, 170}, z[3] = {150, 100, 200};
        const mvrtest::Rgba expected[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
        int px[3], py[3];
        for (int i = 0; i < 3; ++i) {
            Project(x[i] + fDx, y[i], z[i], px[i], py[i]);
            EXPECT_EQ(PixelAt(px[i], py[i]), expected[i]) << "point " << i;
        }
        const std::vector<uint8_t> frame = Frame();
        int iYellow = 0;
        for (size_t i = 0; i < frame.size(); i += 4)
            if (frame[i] == 255 && frame[i + 1] == 255 && frame[i + 2] == 0) ++iYellow;
        EXPECT_GT(iYellow, 20) << "the line";
        ASSERT_EQ(Step(true), "");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Pick(px[i], kH - 1 - py[i]), (7LL << 32) | i) << "pick " << i;
        ASSERT_EQ(Step(false), "");
    }

    jclass m_pClass = nullptr;
    jobject m_pChart = nullptr;
};

TEST_P(JavaLifecycle, ChartKeptAcrossAShutDownDrawsAndPicksAgainAfterTheNextInit) {
    ASSERT_EQ(Phase("beforeInit"), "");
    EXPECT_EQ(MVREngine::ms_Singleton, nullptr);
    ASSERT_EQ(Starting("start"), "");
    PlaceCamera();
    ExpectChart(0.0f, "first session");

    EXPECT_EQ(Phase("shutDown"), "");
    EXPECT_EQ(MVREngine::ms_Singleton, nullptr);
    EXPECT_EQ(MVRSelectionManager::ms_Singleton, nullptr);

    // Everything is back on the next frame: the GPU meshes made again from
    // the kept data, the selection ids registered again.
    ASSERT_EQ(Starting("restart"), "");
    ExpectChart(0.0f, "second session, no new data");
    ASSERT_EQ(Update(20.0f), "");
    ExpectChart(20.0f, "second session, new data");

    // A third session, shut down and started from the other thread rule's
    // point of view: the objects keep working.
    EXPECT_EQ(Phase("shutDown"), "");
    ASSERT_EQ(Starting("restart"), "");
    ExpectChart(20.0f, "third session");
    EXPECT_EQ(Phase("finish"), "");
    EXPECT_EQ(MVREngine::ms_Singleton, nullptr);
}

// What an Android application meets: the GL context itself goes with the
// shut-down, and the new engine runs in a new context, whose object names
// start again. Nothing of the gone context is deleted in the new one (where
// its names may belong to the new session's own buffers and textures).
TEST_P(JavaLifecycle, ChartKeptAcrossALostContextDrawsAndPicksInTheNewOne) {
    ASSERT_EQ(Phase("beforeInit"), "");
    ASSERT_EQ(Starting("start"), "");
    PlaceCamera();
    ExpectChart(0.0f, "first context");
    EXPECT_EQ(Phase("shutDown"), "");
    m_Context.Destroy();
    ASSERT_TRUE(m_Context.Create(kW, kH));
    ASSERT_EQ(Starting("restart"), "");
    ExpectChart(0.0f, "new context, no new data");
    ASSERT_EQ(Update(-20.0f), "");
    ExpectChart(-20.0f, "new context, new data");
    EXPECT_EQ(Phase("finish"), "");
}

TEST_P(JavaLifecycle, NativesFromAnotherJavaThreadAreRefusedAndChangeNothing) {
    ASSERT_EQ(Phase("beforeInit"), "");
    ASSERT_EQ(Starting("start"), "");
    PlaceCamera();
    ExpectChart(0.0f, "before the other thread");
    EXPECT_EQ(Phase("fromAnotherThread"), "");
    ExpectChart(0.0f, "after the other thread");
    EXPECT_EQ(Phase("finish"), "");
}

INSTANTIATE_TEST_SUITE_P(Paths, JavaLifecycle, ::testing::ValuesIn(kPaths), charttest::PathName);

// The graphics resources and the axis box across the engine's life
// (lifecycle/ResourceContexts.java): records, an axis cube, a plane
// calculator and empty handles made before the first init, a font, a
// texture, a shader constant and the engine's texture manager made while it
// runs; a second Java thread refused; after the shut-down the engine's
// natives refused and the records working; a new init; deletion of
// everything Java owns after the last shut-down.
class JavaResourceContexts : public JavaTestOn<charttest::ChartEngineTest>,
                             public ::testing::WithParamInterface<PathCase> {
protected:
    JavaResourceContexts() : JavaTestOn(kW, kH) {}
    void SetUp() override {
        JavaTestOn::SetUp();
        JNIEnv* pEnv = Env();
        m_pClass = pEnv->FindClass("com/plexaro/quantoplot/test/ResourceContexts");
        ASSERT_NE(m_pClass, nullptr);
        m_pProgram = pEnv->NewObject(m_pClass, pEnv->GetMethodID(m_pClass, "<init>", "(II)V"), kW, kH);
        ASSERT_NE(m_pProgram, nullptr);
    }
    // A phase of the Java program: its report, or the exception it let out.
    // The phases that start the engine do it with the path's override.
    std::string Phase(const char* pName, bool bStarts = false) {
        mvrtest::LogCapture quiet;
        JNIEnv* pEnv = Env();
        jmethodID id = pEnv->GetMethodID(m_pClass, pName, "()Ljava/lang/String;");
        if (!id) return "no method " + std::string(pName) + ": " + TakeException();
        if (bStarts) MVRGLES2GraphicsSubSystem::SetProbeOverride(GetParam().pOverride());
        jstring s = static_cast<jstring>(pEnv->CallObjectMethod(m_pProgram, id));
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        if (pEnv->ExceptionCheck()) return "raised: " + TakeException();
        std::string r = Utf8(s);
        pEnv->DeleteLocalRef(s);
        return r;
    }

    jclass m_pClass = nullptr;
    jobject m_pProgram = nullptr;
};

TEST_P(JavaResourceContexts, EngineNativesNeedTheEngineOnItsThreadRecordsWorkWithoutIt) {
    EXPECT_EQ(Phase("beforeInit"), "");
    ASSERT_EQ(Phase("start", true), "");
    ASSERT_NE(MVREngine::ms_Singleton, nullptr);
    EXPECT_EQ(Phase("fromAnotherThread"), "");
    EXPECT_EQ(Phase("shutDown"), "");
    EXPECT_EQ(MVREngine::ms_Singleton, nullptr);
    EXPECT_EQ(Phase("restart", true), "");
    EXPECT_EQ(Phase("finish"), "");
    EXPECT_EQ(MVREngine::ms_Singleton, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Paths, JavaResourceContexts, ::testing::ValuesIn(kPaths), charttest::PathName);

// A director upcall the library makes on a native thread of its own runs
// inside the engine's work: the override's call back into the library (its
// super.update, a native) passes there, while the same native called by
// that thread outside an upcall is refused.
class UpcallThread : public JavaTestOn<charttest::ChartEngineTest> {
protected:
    UpcallThread() : JavaTestOn(kW, kH) {}
};

TEST_F(UpcallThread, NativesCalledBackFromAnUpcallOnANativeThreadPass) {
    ASSERT_NE(Start(), nullptr);
    JNIEnv* pEnv = Env();
    jclass pNesting = pEnv->FindClass(kNesting);
    ASSERT_NE(pNesting, nullptr);
    const auto make = [&] { return pEnv->NewObject(pNesting, pEnv->GetMethodID(pNesting, "<init>", "()V")); };
    const auto address = [&](jobject p) {
        jclass c = pEnv->GetObjectClass(p);
        const jlong l = pEnv->GetLongField(p, pEnv->GetFieldID(c, "swigCPtr", "J"));
        pEnv->DeleteLocalRef(c);
        return l;
    };
    const auto updates = [&](jobject p) { return pEnv->GetIntField(p, pEnv->GetFieldID(pNesting, "updates", "I")); };
    jobject pParent = make();
    jobject pChild = make();
    V("PLXSceneEntity_addChildEntityInternal", {address(pParent), pParent, address(pChild), pChild});
    auto* pDirector = mvrbind::FromHandle<PLXSceneEntity>(address(pParent));
    JavaVM* pVM = nullptr;
    pEnv->GetJavaVM(&pVM);

    // The parent's override calls super.update (a native) on the worker; the
    // library's update reaches the child's override through its director.
    std::thread worker([&] { pDirector->Update(1.0f); });
    worker.join();
    EXPECT_EQ(updates(pParent), 1);
    EXPECT_EQ(updates(pChild), 1);
    EXPECT_EQ(TakeException(), "");

    // The same thread attached by hand, outside any upcall: refused.
    std::string strRefused;
    const jlong lParent = address(pParent);
    jobject pGlobalParent = pEnv->NewGlobalRef(pParent);
    jclass pJni = static_cast<jclass>(pEnv->NewGlobalRef(NativeClass()));
    std::thread outsider([&] {
        JNIEnv* pWorker = nullptr;
        ASSERT_EQ(pVM->AttachCurrentThread(reinterpret_cast<void**>(&pWorker), nullptr), JNI_OK);
        EXPECT_FALSE(MVREngineThread::InUpcall());
        jmethodID id = pWorker->GetStaticMethodID(pJni, "PLXSceneEntity_update",
                                                  "(JLcom/plexaro/quantoplot/interop/PLXSceneEntity;F)V");
        pWorker->CallStaticVoidMethod(pJni, id, lParent, pGlobalParent, 1.0f);
        if (jthrowable t = pWorker->ExceptionOccurred()) {
            pWorker->ExceptionClear();
            jclass c = pWorker->GetObjectClass(t);
            jclass cc = pWorker->FindClass("java/lang/Class");
            jstring n = static_cast<jstring>(
                pWorker->CallObjectMethod(c, pWorker->GetMethodID(cc, "getName", "()Ljava/lang/String;")));
            EXPECT_FALSE(pWorker->ExceptionCheck());
            const char* p = pWorker->GetStringUTFChars(n, nullptr);
            strRefused = p;
            pWorker->ReleaseStringUTFChars(n, p);
            pWorker->DeleteLocalRef(n);
            pWorker->DeleteLocalRef(cc);
            pWorker->DeleteLocalRef(c);
            pWorker->DeleteLocalRef(t);
        }
        pVM->DetachCurrentThread();
    });
    outsider.join();
    EXPECT_EQ(strRefused, "java.lang.IllegalStateException");
    EXPECT_EQ(updates(pParent), 1) << "nothing ran";
    EXPECT_EQ(updates(pChild), 1);
    pEnv->DeleteGlobalRef(pGlobalParent);
    pEnv->DeleteGlobalRef(pJni);

    V("PLXSceneEntity_removeChildEntityInternal", {address(pParent), pParent, address(pChild), pChild});
    V("delete_PLXSceneEntity", {address(pChild)});
    V("delete_PLXSceneEntity", {address(pParent)});
    Stop();
}

// An effect Java loaded keeps its handle across a lost context; deleting it
// in the next context must leave that context's program of the same name
// alone (the names of a new context start again).
class EffectAcrossContexts : public JavaTestOn<charttest::ChartEngineTest> {
protected:
    EffectAcrossContexts() : JavaTestOn(kW, kH) {}
};

TEST_F(EffectAcrossContexts, DeletingAnEffectOfTheGoneContextDeletesNothingOfTheNewOne) {
    ASSERT_NE(Start(), nullptr);
    const jlong effect = J("new_MVRShaderEffect__SWIG_3", {Env()->NewStringUTF("supershader.fx")});
    ASSERT_NE(effect, 0);
    auto* pPlatform = dynamic_cast<MVRGLES2Effect*>(mvrbind::FromHandle<MVRShaderEffect>(effect)->m_pPointer);
    ASSERT_NE(pPlatform, nullptr);
    const GLuint uiProgram = pPlatform->m_uiProgram;
    ASSERT_NE(uiProgram, 0u);
    Stop();
    m_Context.Destroy();
    ASSERT_TRUE(m_Context.Create(kW, kH));
    ASSERT_NE(Start(), nullptr);
    // A program of the new context under the old program's name.
    std::vector<GLuint> made;
    while (!glIsProgram(uiProgram) && made.size() < 4096) made.push_back(glCreateProgram());
    ASSERT_TRUE(glIsProgram(uiProgram));
    V("delete_MVRShaderEffect", {effect});
    EXPECT_EQ(TakeException(), "");
    EXPECT_TRUE(glIsProgram(uiProgram)) << "the new context's program is kept";
    for (GLuint u : made) glDeleteProgram(u);
    Stop();
}

}  // namespace
