// The Java program of tests/binding/endtoend (CameraPickProgram) run in the
// test JVM under -Xcheck:jni on the headless pbuffer, on the ES 3 path and
// on the ES 2 capability override: it starts and stops the engine itself
// (twice), places the camera, projects its data points and finds them in
// their colours, reads picks as selection records, drives a selection pass
// of its own, pushes device states made from descriptors it fills and
// blends a half-transparent material. This file is its host: the natives of
// com.plexaro.quantoplot.test.E2EHost (pixels, clear colour, the toolkit's
// state stacks, the device's culling, freeing an image copy).

#include "BindingJava.h"

#include "chart/ChartEngineTestSupport.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRTGAImage.h"

using namespace bindtest;

namespace {

// Each test hands a probe override to RunProgram, which calls one static Java method and gets its
// failures back as text, empty on success. While that method runs, Java calls back into the native
// functions here, which read or change GL and toolkit state directly. Engine objects cross the
// boundary as addresses in a jlong, turned back into pointers by From. The natives have to be
// registered before the program runs, so SetUp does that once the base fixture is up.
JNIEnv* const s_pJvm = [] {
    // Set before Env() is called, since a JVM takes its class path when it is created.
    ExtraClassPath() = ":" MVR_BINDING_ENDTOEND_CLASSES;
    return Env();
}();

// One size for the render target, the arguments of the Java run method and the bounds in Pixel, so
// the three stay in step.
constexpr int kW = 160;
constexpr int kH = 120;

// The cast checks nothing: the caller must pass the address of a live object of exactly type T.
template <class T>
T* From(jlong l) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(l));
}
template <class T>
jlong To(T* p) {
    return static_cast<jlong>(reinterpret_cast<uintptr_t>(p));
}

// Dithering is on by default in GL ES and could shift a colour by a step, which would upset
// comparisons of read pixels. Needs a current context.
void JNICALL AfterInit(JNIEnv*, jclass) { glDisable(GL_DITHER); }

// Does nothing while no callbacks are installed. Alpha is always 1.
void JNICALL SetClearColor(JNIEnv*, jclass, jfloat r, jfloat g, jfloat b) {
    if (PLXCallbacks* pCallbacks = PLXCallbacks::GetCallBacks())
        static_cast<PLXRenderingPipeline*>(pCallbacks->GetRenderingPipeline())->SetClearColor(r, g, b, 1.0f);
}

// Packs red into the top byte and alpha into the lowest: bytes 1, 2, 3, 4 give 0x01020304, and
// opaque red gives 0xFF0000FF, a negative number in Java. Row 0 is the bottom one, as in
// glReadPixels. A point outside the target gives 0, the same value as transparent black.
jint JNICALL Pixel(JNIEnv*, jclass, jint x, jint y) {
    if (x < 0 || y < 0 || x >= kW || y >= kH) return 0;
    uint8_t p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return static_cast<jint>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

// The three push natives dereference the handle at once, so 0 is not a valid argument.
void JNICALL PushBlend(JNIEnv*, jclass, jlong l) { PLXImmediateDraw::PushBlendState(*From<MVRBlendState>(l)); }
void JNICALL PushDepth(JNIEnv*, jclass, jlong l) {
    PLXImmediateDraw::PushDepthStencilState(*From<MVRDepthStencilState>(l));
}
void JNICALL PushRasterizer(JNIEnv*, jclass, jlong l) {
    PLXImmediateDraw::PushRasterizerState(*From<MVRRasterizerState>(l));
}
void JNICALL PopBlend(JNIEnv*, jclass) { PLXImmediateDraw::PopBlendState(); }
void JNICALL PopDepth(JNIEnv*, jclass) { PLXImmediateDraw::PopDepthStencilState(); }
void JNICALL PopRasterizer(JNIEnv*, jclass) { PLXImmediateDraw::PopRasterizerState(); }

// Asks GL itself, not the toolkit's stack, so it shows what really reached the device: 0 for
// culling off, 1 for front, 2 for back, 3 for front and back together.
jint JNICALL CullFace(JNIEnv*, jclass) {
    if (!glIsEnabled(GL_CULL_FACE)) return 0;
    GLint iMode = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &iMode);
    return iMode == GL_FRONT ? 1 : iMode == GL_BACK ? 2 : 3;
}

// Ends the life of the image, so Java must not use the handle again. A handle of 0 does nothing.
void JNICALL DeleteImage(JNIEnv*, jclass, jlong l) { delete From<MVRImage>(l); }

bool RegisterHost() {
    // The static makes registration run once per process, however many tests call it; a failure is
    // remembered too and is not retried.
    static const bool s_bRegistered = [] {
        JNIEnv* pEnv = Env();
        const JNINativeMethod methods[] = {
            {const_cast<char*>("afterInit"), const_cast<char*>("()V"), reinterpret_cast<void*>(AfterInit)},
            {const_cast<char*>("setClearColor"), const_cast<char*>("(FFF)V"), reinterpret_cast<void*>(SetClearColor)},
            {const_cast<char*>("pixel"), const_cast<char*>("(II)I"), reinterpret_cast<void*>(Pixel)},
            {const_cast<char*>("pushBlendState"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(PushBlend)},
            {const_cast<char*>("pushDepthStencilState"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(PushDepth)},
            {const_cast<char*>("pushRasterizerState"), const_cast<char*>("(J)V"),
             reinterpret_cast<void*>(PushRasterizer)},
            {const_cast<char*>("popBlendState"), const_cast<char*>("()V"), reinterpret_cast<void*>(PopBlend)},
            {const_cast<char*>("popDepthStencilState"), const_cast<char*>("()V"), reinterpret_cast<void*>(PopDepth)},
            {const_cast<char*>("popRasterizerState"), const_cast<char*>("()V"), reinterpret_cast<void*>(PopRasterizer)},
            {const_cast<char*>("cullFace"), const_cast<char*>("()I"), reinterpret_cast<void*>(CullFace)},
            {const_cast<char*>("deleteImage"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(DeleteImage)},
        };
        jclass pClass = pEnv->FindClass("com/plexaro/quantoplot/test/E2EHost");
        if (!pClass) return false;
        const bool bOk = pEnv->RegisterNatives(pClass, methods, sizeof methods / sizeof methods[0]) == JNI_OK;
        pEnv->DeleteLocalRef(pClass);
        return bOk;
    }();
    return s_bRegistered;
}

class JavaEndToEnd : public JavaTestOn<charttest::ChartEngineTest> {
protected:
    JavaEndToEnd() : JavaTestOn(kW, kH) {}
    void SetUp() override {
        JavaTestOn::SetUp();
        ASSERT_TRUE(RegisterHost());
    }
    void TearDown() override {
        // Repeats the reset in RunProgram, so that no override outlives the test and reaches the
        // next one.
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        JavaTestOn::TearDown();
    }
    // The program's failures ("" when all held), or the exception it threw.
    std::string RunProgram(const MVRGLES2ProbeOverride* pOverride) {
        JNIEnv* pEnv = Env();
        jclass pProgram = pEnv->FindClass("com/plexaro/quantoplot/test/CameraPickProgram");
        if (!pProgram) return "no CameraPickProgram: " + TakeException();
        jmethodID pRun = pEnv->GetStaticMethodID(pProgram, "run", "(II)Ljava/lang/String;");
        // Has to come before the call, because the program starts the engine itself. With nullptr
        // nothing is overridden.
        MVRGLES2GraphicsSubSystem::SetProbeOverride(pOverride);
        std::string strResult;
        {
            mvrtest::LogCapture quiet;
            jstring pResult = static_cast<jstring>(pEnv->CallStaticObjectMethod(pProgram, pRun, kW, kH));
            // Taken before Utf8 touches the result, since most JNI calls are not allowed while an
            // exception is pending.
            const std::string strThrown = TakeException();
            strResult = strThrown.empty() ? Utf8(pResult) : "the program threw " + strThrown;
            if (pResult) pEnv->DeleteLocalRef(pResult);
            // The log is added only to a failure; a passing run must return exactly the empty
            // string the tests compare with.
            if (!strResult.empty())
                for (const std::string& strLine : quiet.Lines()) strResult += "\n  log: " + strLine;
        }
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        pEnv->DeleteLocalRef(pProgram);
        return strResult;
    }
};

TEST_F(JavaEndToEnd, CameraPicksStatesAndMaterialFromJavaOnTheEs3Path) {
    EXPECT_EQ(RunProgram(nullptr), "");
    EXPECT_EQ(MVREngine::ms_Singleton, nullptr) << "the program shuts the engine down";
}

TEST_F(JavaEndToEnd, CameraPicksStatesAndMaterialFromJavaOnTheEs2Override) {
    EXPECT_EQ(RunProgram(charttest::Es2Override()), "");
    EXPECT_EQ(MVREngine::ms_Singleton, nullptr) << "the program shuts the engine down";
}

}  // namespace
