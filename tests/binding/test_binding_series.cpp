// Every remaining chart type drawn from Java: the Java programs of
// tests/binding/series start the engine through MalvornJNILIB, build their
// chart through Plexaro3DNativeJNI alone, step, check the pixels of the
// pbuffer and their picks, shut the engine down and start it again, and
// write each frame as a PNG file in the build tree. They run in the test
// JVM (-Xcheck:jni: any JNI warning fails the test) on the ES 3 path and on
// the ES 2 capability overrides.
//
// The test host lends the programs what the binding does not reach yet
// (class com.plexaro.quantoplot.test.series.Host, natives registered here):
// the toolkit's template meshes, the pixels of the frame and the PNG writer.

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BindingJava.h"
#include "binding/runtime/JavaBindingRuntime.h"
#include "chart/ChartEngineTestSupport.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRCamera.h"

using namespace bindtest;

namespace {

JNIEnv* const s_pJvm = [] {
    ExtraClassPath() = ":" MVR_BINDING_SERIES_CLASSES;
    return Env();
}();

constexpr int kW = 320;
constexpr int kH = 256;
const char* const kHost = "com/plexaro/quantoplot/test/series/Host";
const char* const kCharts = "com/plexaro/quantoplot/test/series/Charts";

// --- the host's natives ------------------------------------------------------

// The frame read back, rows from the top, each pixel r | g << 8 | b << 16 | a << 24.
jintArray JNICALL HostFrame(JNIEnv* pEnv, jclass) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<jint> out(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4];
            out[static_cast<size_t>(y) * kW + x] =
                static_cast<jint>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
        }
    jintArray a = pEnv->NewIntArray(kW * kH);
    if (a) pEnv->SetIntArrayRegion(a, 0, kW * kH, out.data());
    return a;
}

void JNICALL HostDisableDither(JNIEnv*, jclass) { glDisable(GL_DITHER); }

jlong JNICALL HostTemplateMesh(JNIEnv*, jclass, jint which) {
    return mvrbind::ToHandle(PLXImmediateDraw::GetTemplateMesh(static_cast<ePLXMesh>(which)));
}

bool WritePng(const std::string& strPath) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(pFile);
        return false;
    }
    png_init_io(png, pFile);
    png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = kH - 1; y >= 0; --y) png_write_row(png, pixels.data() + static_cast<size_t>(y) * kW * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(pFile) == 0;
}

// The frame as MVR_BINDING_SERIES_FRAMES/<name>.png.
jboolean JNICALL HostSavePng(JNIEnv* pEnv, jclass, jstring name) {
    const char* p = pEnv->GetStringUTFChars(name, nullptr);
    if (!p) return JNI_FALSE;
    const std::string strPath = std::string(MVR_BINDING_SERIES_FRAMES) + "/" + p + ".png";
    pEnv->ReleaseStringUTFChars(name, p);
    return WritePng(strPath) ? JNI_TRUE : JNI_FALSE;
}

void RegisterHost() {
    static bool s_bDone = false;
    if (s_bDone) return;
    JNIEnv* pEnv = Env();
    jclass pHost = pEnv->FindClass(kHost);
    ASSERT_NE(pHost, nullptr) << TakeException();
    const JNINativeMethod methods[] = {
        {const_cast<char*>("frame"), const_cast<char*>("()[I"), reinterpret_cast<void*>(HostFrame)},
        {const_cast<char*>("disableDither"), const_cast<char*>("()V"), reinterpret_cast<void*>(HostDisableDither)},
        {const_cast<char*>("templateMesh"), const_cast<char*>("(I)J"), reinterpret_cast<void*>(HostTemplateMesh)},
        {const_cast<char*>("savePng"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(HostSavePng)},
    };
    ASSERT_EQ(pEnv->RegisterNatives(pHost, methods, sizeof methods / sizeof methods[0]), JNI_OK) << TakeException();
    pEnv->DeleteLocalRef(pHost);
    s_bDone = true;
}

// --- the test ----------------------------------------------------------------

struct Device {
    const char* pName;
    mvrtest::Caps caps;
};

struct Case {
    const char* pChart;
    Device device;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.pChart) + "_" + info.param.device.pName;
}

// The pbuffer and the packages the programs start their engine on, and the
// host's natives; a program that leaves its engine running fails.
class SeriesTarget : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        charttest::RegisterPackagesOnce();
        ASSERT_TRUE(m_Context.Create(kW, kH));
        mvrtest::PinDriverLibraries();
        RegisterHost();
    }
    void TearDown() override {
        if (MVREngine::ms_Singleton) {
            ADD_FAILURE() << "the Java program left the engine running";
            enginetest::JavaEngine java;
            mvrtest::LogCapture quiet;
            java.Shutdown();
        }
        m_Context.Destroy();
    }

    mvrtest::EGLTestContext m_Context;
};

class JavaSeries : public JavaTestOn<SeriesTarget> {
protected:

    // Charts.run(chart, device): its report ("" when the program's checks
    // all held), or the Java exception it ended with.
    std::string Run(const Case& c) {
        JNIEnv* pEnv = Env();
        jclass pCharts = pEnv->FindClass(kCharts);
        if (!pCharts) return "no Charts class: " + TakeException();
        jmethodID pRun = pEnv->GetStaticMethodID(pCharts, "run", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
        if (!pRun) return "no Charts.run: " + TakeException();
        jstring pChart = pEnv->NewStringUTF(c.pChart), pDevice = pEnv->NewStringUTF(c.device.pName);
        jstring pReport = nullptr;
        {
            mvrtest::LogCapture quiet;
            // Both starts of the program's order see the same device.
            MVRGLES2GraphicsSubSystem::SetProbeOverride(mvrtest::OverrideFor(c.device.caps));
            pReport = static_cast<jstring>(pEnv->CallStaticObjectMethod(pCharts, pRun, pChart, pDevice));
            MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        }
        const std::string strRaised = TakeException();
        const std::string strReport = strRaised.empty() ? Utf8(pReport) : "the program threw " + strRaised;
        if (pReport) pEnv->DeleteLocalRef(pReport);
        pEnv->DeleteLocalRef(pChart);
        pEnv->DeleteLocalRef(pDevice);
        pEnv->DeleteLocalRef(pCharts);
        return strReport;
    }
};

TEST_P(JavaSeries, DrawnPickedRestartedAndSaved) {
    // The frame an earlier run wrote is gone first: the file is this run's.
    const std::string strPng = std::string(MVR_BINDING_SERIES_FRAMES) + "/" + GetParam().pChart + "_" +
                               GetParam().device.pName + ".png";
    std::remove(strPng.c_str());
    EXPECT_EQ(Run(GetParam()), "");
    FILE* pFile = std::fopen(strPng.c_str(), "rb");
    EXPECT_NE(pFile, nullptr) << strPng;
    if (pFile) std::fclose(pFile);
}

const Device kES3 = {"ES3", mvrtest::Caps::ES3};
const Device kES2VT = {"ES2VertexTextures", mvrtest::Caps::ES2_VERTEX_TEX};
const Device kES2 = {"ES2", mvrtest::Caps::ES2};

// The surfaces and the waterfall read their heights from vertex textures:
// they have no path on an ES 2 device without them.
INSTANTIATE_TEST_SUITE_P(Charts, JavaSeries,
                         ::testing::Values(Case{"grid", kES3}, Case{"grid", kES2VT}, Case{"free", kES3},
                                           Case{"free", kES2VT}, Case{"waterfall", kES3},
                                           Case{"waterfall", kES2VT}, Case{"points", kES3},
                                           Case{"points", kES2VT}, Case{"points", kES2}, Case{"pie", kES3},
                                           Case{"pie", kES2VT}, Case{"pie", kES2}, Case{"model", kES3},
                                           Case{"model", kES2VT}, Case{"model", kES2}, Case{"overlays", kES3},
                                           Case{"overlays", kES2VT}, Case{"overlays", kES2}),
                         CaseName);

}  // namespace
