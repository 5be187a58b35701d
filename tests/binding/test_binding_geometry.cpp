// Java's own geometry: the Java program GeometryTest (tests/binding/geometry/)
// drives the natives of the engine meshes, the chart toolkit's immediate
// drawing and state stacks and the retained chart meshes itself, on the ES 3
// path and on the ES 2 capability override, with a shut-down and a new
// start in its order, and reports what failed. This program gives it the
// EGL target, the pixels and the few helpers the binding does not reach
// yet, and checks the log lines of the brackets Java misused.

#include "BindingJava.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "chart/ChartEngineTestSupport.h"
#include "chart/scene/PLXRenderingPipeline.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRTextureManager.h"

using namespace bindtest;

namespace {

// The parameterised test runs one static Java method under each capability set, then judges it by
// three strings: the exception raised, the failures returned and the captured log. Java reaches
// back through three registered helpers for pixels, the diffuse texture and the clear colour.
// Registration must precede the run, and the capability override must be in place before Java
// starts the engine.
JNIEnv* const s_pJvm = [] {
    ExtraClassPath() = ":" MVR_BINDING_GEOMETRY_CLASSES;
    return Env();
}();

// Written with slashes, the form FindClass expects.
const char* const kTestClass = "com/plexaro/quantoplot/test/GeometryTest";

// Has no bounds check, so Java must stay within the 160 by 120 target; GL leaves pixels outside
// the framebuffer undefined. The packing puts red in the top byte and alpha in the lowest, so
// opaque green is 0x00FF00FF.
jint JNICALL Pixel(JNIEnv*, jclass, jint x, jint y) {
    uint8_t px[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return static_cast<jint>((uint32_t(px[0]) << 24) | (uint32_t(px[1]) << 16) | (uint32_t(px[2]) << 8) | px[3]);
}

// Both singletons are tested because Java shuts the engine down and starts it again, and may call
// this while neither exists. In that case the call has no effect.
void JNICALL WhiteDiffuse(JNIEnv*, jclass) {
    if (MVRGlobalShaderConstants::ms_Singleton && MVRTextureManager::ms_Singleton)
        MVRGlobalShaderConstants::ms_Singleton->m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(
            MVRTextureManager::ms_Singleton->GetWhite());
}

// Sets the colour only if a pipeline exists, but turns dithering off in either case, so that flat
// colours read back without dither noise.
void JNICALL ClearColour(JNIEnv*, jclass, jfloat r, jfloat g, jfloat b) {
    PLXCallbacks* pCallbacks = PLXCallbacks::GetCallBacks();
    if (pCallbacks && pCallbacks->GetRenderingPipeline())
        static_cast<PLXRenderingPipeline*>(pCallbacks->GetRenderingPipeline())->SetClearColor(r, g, b, 1.0f);
    glDisable(GL_DITHER);
}

// A failed ASSERT leaves only this helper, not the test that called it, which is why the test
// looks the class up and checks it again.
void RegisterHelpers(JNIEnv* pEnv) {
    jclass pClass = pEnv->FindClass(kTestClass);
    ASSERT_NE(pClass, nullptr) << TakeException();
    const JNINativeMethod kMethods[] = {
        {const_cast<char*>("pixel"), const_cast<char*>("(II)I"), reinterpret_cast<void*>(Pixel)},
        {const_cast<char*>("whiteDiffuse"), const_cast<char*>("()V"), reinterpret_cast<void*>(WhiteDiffuse)},
        {const_cast<char*>("clearColour"), const_cast<char*>("(FFF)V"), reinterpret_cast<void*>(ClearColour)},
    };
    ASSERT_EQ(pEnv->RegisterNatives(pClass, kMethods, sizeof kMethods / sizeof kMethods[0]), 0) << TakeException();
    pEnv->DeleteLocalRef(pClass);
}

// The parameter picks the capability set, so the same Java program runs once per set on a fresh
// fixture.
class JavaGeometry : public JavaTestOn<charttest::ChartEngineTest>, public ::testing::WithParamInterface<mvrtest::Caps> {
protected:
    JavaGeometry() : JavaTestOn(160, 120) {}
};

TEST_P(JavaGeometry, DrawnPickedAndRefusedFromJava) {
    JNIEnv* pEnv = Env();
    RegisterHelpers(pEnv);
    jclass pClass = pEnv->FindClass(kTestClass);
    ASSERT_NE(pClass, nullptr);
    // The signature stands for two booleans in and a String out, in the order of the flags passed
    // below.
    jmethodID pRun = pEnv->GetStaticMethodID(pClass, "run", "(ZZ)Ljava/lang/String;");
    ASSERT_NE(pRun, nullptr) << TakeException();

    std::string strFailures, strRaised, strLog;
    {
        // Opened before the run so that it catches the lines logged by misused calls. The block
        // ends the capture before the expectations are checked.
        mvrtest::LogCapture log;
        MVRGLES2GraphicsSubSystem::SetProbeOverride(mvrtest::OverrideFor(GetParam()));
        // The two flags together tell the three cases apart: ES3 gives false and true, ES2 gives
        // true and false, ES2_VERTEX_TEX gives true and true.
        const bool bEs2 = GetParam() != mvrtest::Caps::ES3;
        const bool bVertexTextures = GetParam() != mvrtest::Caps::ES2;
        jstring pResult = static_cast<jstring>(pEnv->CallStaticObjectMethod(
            pClass, pRun, static_cast<jboolean>(bEs2), static_cast<jboolean>(bVertexTextures)));
        // Reset straight after the call, ahead of any check, so the override can't leak into
        // another test.
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        // Clears a pending exception before Utf8 makes further JNI calls. After a throw the result
        // is null and strFailures stays empty, so only strRaised shows the fault.
        strRaised = TakeException();
        if (pResult) {
            strFailures = Utf8(pResult);
            pEnv->DeleteLocalRef(pResult);
        }
        // Copied out while the capture still exists, because the checks below run after it is
        // gone.
        strLog = log.Raw();
    }
    // Setting this variable prints the whole log even when the test passes.
    if (std::getenv("MVR_SHOW_LOG")) std::fputs(strLog.c_str(), stdout);
    EXPECT_EQ(strRaised, "");
    EXPECT_EQ(strFailures, "");
    // Each misused bracket left its line.
    for (const char* pLine : {
             "end: no plain batch begun from Java is open; nothing is drawn or made",
             "vertex3f: no plain batch begun from Java is open; the vertex is dropped",
             "begin: the plain batch begun from Java had not ended; it is dropped",
             "popRasterizerState: no rasterizer state pushed from Java in this frame is on the stack; nothing is popped",
             "vertex3f: the plain batch begun from Java was left open while a frame ended or other drawing began "
             "again; it is dropped",
             "instancePositionSize: no instances batch begun from Java is open; the vertex is dropped",
             "endLines: no lines batch begun from Java is open; nothing is drawn or made",
             "endLit: no lit batch begun from Java is open; nothing is drawn or made",
             "endPoints: no points batch begun from Java is open; nothing is drawn or made",
             "createInstancesMesh: no instances batch begun from Java is open; nothing is drawn or made",
             "beginLines: the plain batch begun from Java had not ended; it is dropped",
             "init: the chart toolkit is already set up; nothing is done",
             "shutdown: the chart toolkit is shut down with the engine; nothing is done",
         })
        EXPECT_NE(strLog.find(pLine), std::string::npos) << pLine << "\n" << strLog;
    pEnv->DeleteLocalRef(pClass);
}

// The ES 2 override with vertex textures reads packed heights.
INSTANTIATE_TEST_SUITE_P(Paths, JavaGeometry,
                         ::testing::Values(mvrtest::Caps::ES3, mvrtest::Caps::ES2, mvrtest::Caps::ES2_VERTEX_TEX),
                         mvrtest::CapsParamName);

}  // namespace
