// The main program: a scatter chart of a real data set, built and drawn the
// way the Java application does it, on a headless OpenGL ES context instead
// of an Android surface.
//
//  1. Creates its own EGL display, surface and context (Mesa's surfaceless
//     platform, an RGBA8888 pbuffer with a depth buffer) and makes it current.
//  2. Starts a Java VM in the process with the application's classes
//     (examples/java) and the binding's Java classes on its class path.
//     com.android.malvorn.MalvornJNILIB loads libmalvorn.so; its
//     RegisterAssetData answers the library's file requests with the package
//     files the build made.
//  3. Registers the natives of com.plexaro.quantoplot.demo.ChartHost: what
//     this host does in C++ for the chart (the clear colour, the PNG).
//  4. Runs com.plexaro.quantoplot.demo.WeatherChart.run, which reads the
//     1,461 days of Seattle weather (2012 to 2015) from "seattle-weather.csv"
//     of Debian's python3-vega-datasets, starts the engine (init with
//     "PLXCallbacks"), makes the chart world, a scatter series of the days
//     and the axis box around them through the chart natives, draws it with
//     step, checks that every axis title and label of the frame lies whole
//     inside it and that no label lies over a title (a text that does not
//     fails the program, with a line naming it), has the frame written to a
//     PNG file whose path it prints, then steps once with the selection pass
//     on and prints the pick of the data point nearest the camera (a pick
//     that does not give back that point fails the program), deletes its
//     objects and shuts the engine down.
//  5. EGL goes.
//
// Usage: mvr_main [output.png]   (default: mvr_scatter.png next to the program)

#include <jni.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/scene/PLXRenderingPipeline.h"
#include "graphics/gles2/MVRGLES2.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The folder of the running program.
std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return ".";
    std::string s(path.data(), static_cast<size_t>(n));
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? "." : s.substr(0, slash);
}

// --- the Java side ------------------------------------------------------------

// A VM of the process with the application's and the binding's classes on
// its class path.
JNIEnv* StartJava() {
    std::string strClassPath = std::string("-Djava.class.path=") + MVR_DEMO_JAVA_CLASSES + ":" + MVR_BINDING_JAVA_CLASSES;
    std::string strLibrary = std::string("-Dmvr.library=") + MVR_DEMO_LIBRARY_PATH;
    std::string strAssets = std::string("-Dmvr.assets=") + mvrtest::kPackageDir;
    JavaVMOption options[] = {{const_cast<char*>("-Xrs"), nullptr},
                              {const_cast<char*>(strClassPath.c_str()), nullptr},
                              {const_cast<char*>(strLibrary.c_str()), nullptr},
                              {const_cast<char*>(strAssets.c_str()), nullptr}};
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = 4;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* pVM = nullptr;
    void* pEnv = nullptr;
    if (JNI_CreateJavaVM(&pVM, &pEnv, &args) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(pEnv);
}

// A Java exception left by a call: printed and cleared; true when there was one.
bool JavaFailed(JNIEnv* pEnv, const char* pCall) {
    if (!pEnv->ExceptionCheck()) return false;
    std::fprintf(stderr, "mvr_main: %s raised a Java exception:\n", pCall);
    pEnv->ExceptionDescribe();
    pEnv->ExceptionClear();
    return true;
}

// --- PNG ---------------------------------------------------------------------

// The rows (bottom-up RGBA) written to a PNG file. Only plain values live
// across the setjmp.
bool WritePNGRows(const char* pPath, int width, int height, uint8_t* pixels) {
    FILE* pFile = std::fopen(pPath, "wb");
    if (!pFile) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(pFile);
        return false;
    }
    png_init_io(png, pFile);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The chart's pixels are opaque where drawn; the PNG shows them over an
    // opaque background whatever alpha the frame holds.
    const size_t uiBytes = static_cast<size_t>(width) * height * 4;
    for (size_t i = 3; i < uiBytes; i += 4) pixels[i] = 255;
    // GL rows run bottom-up, PNG rows top-down.
    for (int y = height - 1; y >= 0; --y) png_write_row(png, pixels + static_cast<size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(pFile) == 0;
}

// The frame drawn last, read back and written to a PNG file.
bool WritePNG(const std::string& strPath, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return WritePNGRows(strPath.c_str(), width, height, pixels.data());
}

// --- ChartHost's natives ---------------------------------------------------------

template <class T>
T* FromAddress(jlong l) {
    return reinterpret_cast<T*>(static_cast<intptr_t>(l));
}
void JNICALL SetClearColor(JNIEnv*, jclass, jlong lPipeline, jfloat r, jfloat g, jfloat b, jfloat a) {
    // The binding hands out the engine pipeline's address; the chart callbacks' one is a chart pipeline.
    if (auto* pPipeline = dynamic_cast<PLXRenderingPipeline*>(FromAddress<MVRRenderingPipeline>(lPipeline)))
        pPipeline->SetClearColor(r, g, b, a);
}

jboolean JNICALL WritePNGNative(JNIEnv* pEnv, jclass, jstring pPath, jint iWidth, jint iHeight) {
    if (pPath == nullptr || iWidth <= 0 || iHeight <= 0 || iWidth > 16384 || iHeight > 16384) return JNI_FALSE;
    const char* pUtf = pEnv->GetStringUTFChars(pPath, nullptr);
    if (pUtf == nullptr) return JNI_FALSE;
    const std::string strPath(pUtf);
    pEnv->ReleaseStringUTFChars(pPath, pUtf);
    return WritePNG(strPath, iWidth, iHeight) ? JNI_TRUE : JNI_FALSE;
}

bool RegisterChartHost(JNIEnv* pEnv) {
    const JNINativeMethod methods[] = {
        {const_cast<char*>("setClearColor"), const_cast<char*>("(JFFFF)V"), reinterpret_cast<void*>(SetClearColor)},
        {const_cast<char*>("writePNG"), const_cast<char*>("(Ljava/lang/String;II)Z"),
         reinterpret_cast<void*>(WritePNGNative)},
    };
    jclass pClass = pEnv->FindClass("com/plexaro/quantoplot/demo/ChartHost");
    if (pClass == nullptr) return false;
    const bool bOk = pEnv->RegisterNatives(pClass, methods, sizeof(methods) / sizeof(methods[0])) == JNI_OK;
    pEnv->DeleteLocalRef(pClass);
    return bOk;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string strOutput = argc > 1 ? argv[1] : ProgramFolder() + "/mvr_scatter.png";

    mvrtest::EGLTestContext surface;
    if (!surface.Create(kWidth, kHeight)) return 1;
    JNIEnv* pEnv = StartJava();
    if (!pEnv) {
        std::fprintf(stderr, "mvr_main: no Java VM\n");
        return 1;
    }
    int iResult = 1;
    if (!RegisterChartHost(pEnv)) {
        JavaFailed(pEnv, "registering ChartHost's natives");
        std::fprintf(stderr, "mvr_main: no class com.plexaro.quantoplot.demo.ChartHost under %s\n", MVR_DEMO_JAVA_CLASSES);
    } else if (jclass pChart = pEnv->FindClass("com/plexaro/quantoplot/demo/WeatherChart")) {
        jmethodID pRun = pEnv->GetStaticMethodID(pChart, "run", "(Ljava/lang/String;Ljava/lang/String;)I");
        jstring pData = pEnv->NewStringUTF(MVR_DEMO_DATA);
        jstring pOutput = pEnv->NewStringUTF(strOutput.c_str());
        if (pRun && pData && pOutput) iResult = pEnv->CallStaticIntMethod(pChart, pRun, pData, pOutput);
        if (JavaFailed(pEnv, "WeatherChart.run")) iResult = 1;
        pEnv->DeleteLocalRef(pOutput);
        pEnv->DeleteLocalRef(pData);
        pEnv->DeleteLocalRef(pChart);
    } else {
        JavaFailed(pEnv, "loading WeatherChart");
    }
    std::fflush(stdout);
    surface.Terminate();
    return iResult;
}
