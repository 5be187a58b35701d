// The main program: a scatter chart of a real data set, drawn the way the
// Java application draws one, on a headless OpenGL ES context instead of an
// Android surface.
//
//  1. Creates its own EGL display, surface and context (Mesa's surfaceless
//     platform, an RGBA8888 pbuffer with a depth buffer) and makes it current.
//  2. Starts a Java VM in the process with the application's class
//     com.android.malvorn.MalvornJNILIB (examples/java), whose
//     RegisterAssetData answers with the package files the build made by
//     calling RegisterAsset, and calls the library's exported init (surface
//     size, "PLXCallbacks"), step and shutdown with its JNIEnv. The chart
//     callbacks mount "PLXAssets.android.pkg" and "MVRAssets.android.pkg",
//     which the file system asks Java for.
//  3. Makes a chart world (Init, SetActiveWorld) whose camera sees the whole
//     chart box, and a scatter series of the 1,461 days of Seattle weather
//     (2012 to 2015) from "seattle-weather.csv" of Debian's
//     python3-vega-datasets: x the day of the year, y the day's maximum
//     temperature, z the year, the colour the day's weather, circle sprites.
//  4. One step draws the chart; the frame is written to a PNG file whose
//     path is printed.
//  5. One more step with the selection pass on; the data point nearest the
//     camera is picked at its projected pixel, and the 64-bit id, the entity
//     id, the index and that row's date are printed. A pick that does not
//     give back that point's index fails the program.
//  6. The series and the world go, shutdown stops the engine; then EGL goes.
//
// Usage: mvr_main [output.png]   (default: mvr_scatter.png next to the program)

#include <jni.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "chart/scene/PLXRenderingPipeline.h"
#include "chart/scene/PLXSceneWorld.h"
#include "chart/scene/axis/PLXAxisCubeEntity.h"
#include "engine/MVRCamera.h"
#include "graphics/gles2/MVRGLES2.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

// The natives of com.android.malvorn.MalvornJNILIB, as the library exports them.
extern "C" {
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_init(JNIEnv*, jobject, jint, jint, jstring);
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_step(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_shutdown(JNIEnv*, jobject);
}

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kEntityId = 1;

// The folder of the running program.
std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return ".";
    std::string s(path.data(), static_cast<size_t>(n));
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? "." : s.substr(0, slash);
}

// --- the data set -------------------------------------------------------------

// One day of "seattle-weather.csv": date,precipitation,temp_max,temp_min,wind,weather.
struct Day {
    std::string strDate;   // yyyy/mm/dd
    int iYear, iDayOfYear;
    float fTempMax;
    std::string strWeather;
};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DayOfYear(int y, int m, int d) {
    static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return kBefore[m - 1] + d + (m > 2 && IsLeap(y) ? 1 : 0);
}

// The rows of the file; a line that is not a well-formed row is reported
// and skipped. At most kMaxRows rows are read.
std::vector<Day> ReadWeather(const std::string& strPath) {
    constexpr size_t kMaxRows = 100000;
    std::vector<Day> days;
    std::ifstream in(strPath);
    if (!in) {
        std::fprintf(stderr, "mvr_main: cannot read %s (setup.sh installs python3-vega-datasets)\n", strPath.c_str());
        return days;
    }
    std::string line;
    int iLine = 0;
    while (std::getline(in, line) && days.size() < kMaxRows) {
        ++iLine;
        if (iLine == 1) continue;   // the header
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, ',')) fields.push_back(field);
        int y = 0, m = 0, d = 0;
        char* pEnd = nullptr;
        bool bOk = fields.size() == 6 && std::sscanf(fields[0].c_str(), "%d/%d/%d", &y, &m, &d) == 3 && y >= 1900 &&
                   y <= 2100 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
        float fTemp = 0.0f;
        if (bOk) {
            fTemp = std::strtof(fields[2].c_str(), &pEnd);
            bOk = pEnd != fields[2].c_str() && *pEnd == '\0' && fTemp > -100.0f && fTemp < 100.0f;
        }
        if (!bOk) {
            std::fprintf(stderr, "mvr_main: %s line %d is not a weather row, skipped\n", strPath.c_str(), iLine);
            continue;
        }
        days.push_back(Day{fields[0], y, DayOfYear(y, m, d), fTemp, fields[5]});
    }
    return days;
}

// Colours (ARGB) of the five kinds of weather; anything else is grey.
int WeatherColour(const std::string& strWeather) {
    if (strWeather == "sun") return static_cast<int>(0xFFFFC21Au);
    if (strWeather == "rain") return static_cast<int>(0xFF2F6FE0u);
    if (strWeather == "drizzle") return static_cast<int>(0xFF40D0C8u);
    if (strWeather == "fog") return static_cast<int>(0xFFA0A0A8u);
    if (strWeather == "snow") return static_cast<int>(0xFFFFFFFFu);
    return static_cast<int>(0xFF606060u);
}

// --- the Java side ------------------------------------------------------------

// A VM of the process with the application's class on its class path.
JNIEnv* StartJava() {
    std::string strClassPath = std::string("-Djava.class.path=") + MVR_DEMO_JAVA_CLASSES;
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
    JNIEnv* pJava = static_cast<JNIEnv*>(pEnv);
    // Loading the class loads the library into the VM (its static block).
    jclass pClass = pJava->FindClass("com/android/malvorn/MalvornJNILIB");
    if (pClass == nullptr) {
        pJava->ExceptionClear();
        std::fprintf(stderr, "mvr_main: no class com.android.malvorn.MalvornJNILIB under %s\n", MVR_DEMO_JAVA_CLASSES);
        return nullptr;
    }
    pJava->DeleteLocalRef(pClass);
    return pJava;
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

bool WritePNG(const std::string& strPath, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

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
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The chart's pixels are opaque where drawn; the PNG shows them over an
    // opaque background whatever alpha the frame holds.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    // GL rows run bottom-up, PNG rows top-down.
    for (int y = height - 1; y >= 0; --y) png_write_row(png, pixels.data() + static_cast<size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(pFile) == 0;
}

// --- the chart ------------------------------------------------------------------

struct Chart {
    PLXSceneWorld* pWorld = nullptr;
    PLXPoint3DSceneEntity* pSeries = nullptr;
    PLXAxisCubeEntity* pAxes = nullptr;
    std::vector<float> x, y, z;
};

// One axis of the box: its length in world units, the title, majors at the
// given world positions with their labels, minors halfway between, a red
// band every other interval, a background on its walls.
void SetAxis(PLXAxisDescriptor& rAxis, float fLength, const wchar_t* pTitle, const std::vector<float>& majors,
             const std::vector<std::wstring>& labels) {
    rAxis.m_fRangeSize = fLength;
    rAxis.m_strTitle = pTitle;
    std::vector<float> minors;
    for (size_t i = 0; i + 1 < majors.size(); ++i) minors.push_back(0.5f * (majors[i] + majors[i + 1]));
    rAxis.SetMajors(majors);
    rAxis.SetMinors(minors);
    rAxis.SetMajorLabels(labels);
    rAxis.m_vBandColor = MVRColor4(0.30f, 0.10f, 0.10f, 1.0f);
    rAxis.m_bBackgroundEnabled = true;
    rAxis.m_vBackgroundColor = MVRColor4(0.13f, 0.14f, 0.19f, 1.0f);
    rAxis.m_MinorLineStyle.m_vStrokeColor = MVRColor4(0.35f, 0.35f, 0.4f, 1.0f);
    rAxis.m_TextStyle.m_fSize = 16.0f;
    rAxis.m_TextStyle.m_uiARGBColor = 0xFFF0F0F0u;
}

// The axis box over the chart box: months along x, temperatures every 10
// degrees along y, the years along z.
PLXAxisCubeEntity* MakeAxisBox(const MVRVector3& box, float fMin, float fTempRange, int iFirstYear, int iLastYear) {
    PLXAxisCubeEntity* pCube = new PLXAxisCubeEntity();
    PLXAxisCubeDescriptor& d = pCube->GetDescriptor();
    static const int kMonthStarts[6] = {1, 60, 121, 182, 244, 305};
    static const wchar_t* const kMonths[6] = {L"Jan", L"Mar", L"May", L"Jul", L"Sep", L"Nov"};
    std::vector<float> majors;
    std::vector<std::wstring> labels;
    for (int i = 0; i < 6; ++i) {
        majors.push_back(static_cast<float>(kMonthStarts[i] - 1) / 365.0f * box.x);
        labels.push_back(kMonths[i]);
    }
    SetAxis(d.m_xAxisDesc, box.x, L"Day of the year", majors, labels);
    majors.clear();
    labels.clear();
    for (int t = static_cast<int>(std::ceil(fMin / 10.0f)) * 10; t <= fMin + fTempRange; t += 10) {
        majors.push_back((static_cast<float>(t) - fMin) / fTempRange * box.y);
        labels.push_back(std::to_wstring(t));
    }
    SetAxis(d.m_yAxisDesc, box.y, L"Maximum temperature (C)", majors, labels);
    majors.clear();
    labels.clear();
    const float fYears = iLastYear > iFirstYear ? static_cast<float>(iLastYear - iFirstYear) : 1.0f;
    for (int y = iFirstYear; y <= iLastYear; ++y) {
        majors.push_back(static_cast<float>(y - iFirstYear) / fYears * box.z);
        labels.push_back(std::to_wstring(y));
    }
    SetAxis(d.m_zAxisDesc, box.z, L"Year", majors, labels);
    return pCube;
}

// The world (300 x 200 x 300 box), a camera looking at it from the front
// left and above, and the series of the days.
bool MakeChart(Chart& chart, const std::vector<Day>& days) {
    PLXCallbacks* pCallbacks = PLXCallbacks::GetCallBacks();
    if (pCallbacks == nullptr) {
        std::fprintf(stderr, "mvr_main: the engine did not start the chart callbacks\n");
        return false;
    }
    chart.pWorld = new PLXSceneWorld();
    chart.pWorld->Init();
    MVRCamera& camera = *chart.pWorld->GetMainCamera();
    camera.m_ProjectionMode = CAMERA_PROJECTIONMODE_PERSPECTIVE;
    camera.m_Loc = MVRVector3(-290.0f, 250.0f, -390.0f);
    camera.m_At = MVRVector3(0.0f, 70.0f, 0.0f);
    camera.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
    camera.m_fFovAngle = 3.14159265f / 3.2f;
    camera.m_fNearClip = 10.0f;
    camera.m_fFarClip = 4000.0f;
    pCallbacks->SetActiveWorld(chart.pWorld);
    if (pCallbacks->m_pRenderingPipeline) pCallbacks->m_pRenderingPipeline->SetClearColor(0.08f, 0.09f, 0.13f, 1.0f);

    const MVRVector3 box = chart.pWorld->GetWorldDimensions();
    float fMin = FLT_MAX, fMax = -FLT_MAX;
    int iFirstYear = days.front().iYear, iLastYear = days.front().iYear;
    for (const Day& d : days) {
        fMin = std::min(fMin, d.fTempMax);
        fMax = std::max(fMax, d.fTempMax);
        iFirstYear = std::min(iFirstYear, d.iYear);
        iLastYear = std::max(iLastYear, d.iYear);
    }
    const float fTempRange = fMax > fMin ? fMax - fMin : 1.0f;
    const float fYears = iLastYear > iFirstYear ? static_cast<float>(iLastYear - iFirstYear) : 1.0f;
    std::vector<int> colours;
    for (const Day& d : days) {
        chart.x.push_back(static_cast<float>(d.iDayOfYear - 1) / 365.0f * box.x);
        chart.y.push_back((d.fTempMax - fMin) / fTempRange * box.y);
        chart.z.push_back(static_cast<float>(d.iYear - iFirstYear) / fYears * box.z);
        colours.push_back(WeatherColour(d.strWeather));
    }

    chart.pSeries = new PLXPoint3DSceneEntity();
    chart.pSeries->SetEntityId(kEntityId);
    chart.pSeries->SetPointSize(9.0f);
    chart.pSeries->SetPointMarkerType(PLX_POINT_MARKER_TYPE_TEXTURED_SPRITE);
    chart.pSeries->SetPointMarkerTexture(PLXImmediateDraw::GetTemplateTexture(PLX_TEXTURE_CIRCLE));
    // The axis box first: its walls lie behind the data.
    chart.pAxes = MakeAxisBox(box, fMin, fTempRange, iFirstYear, iLastYear);
    chart.pWorld->AddEntity(chart.pAxes);
    chart.pWorld->AddEntity(chart.pSeries);
    chart.pSeries->UpdateMeshes(chart.x.data(), chart.y.data(), chart.z.data(), colours.data(), nullptr,
                                static_cast<int>(days.size()));
    return true;
}

void DeleteChart(Chart& chart) {
    if (chart.pWorld && chart.pSeries) chart.pWorld->RemoveEntity(chart.pSeries);
    if (chart.pWorld && chart.pAxes) chart.pWorld->RemoveEntity(chart.pAxes);
    delete chart.pSeries;
    chart.pSeries = nullptr;
    delete chart.pAxes;
    chart.pAxes = nullptr;
    delete chart.pWorld;
    chart.pWorld = nullptr;
}

// The point with the smallest depth from the camera, and its pixel (y from
// the bottom edge).
int NearestPoint(const Chart& chart, int& iX, int& iY) {
    const MVRVector3 box = chart.pWorld->GetWorldDimensions();
    const MVRVector3 scale = chart.pWorld->GetGlobalScale();
    const MVRCamera& camera = *chart.pWorld->GetMainCamera();
    int iBest = -1;
    float fBest = FLT_MAX;
    for (size_t i = 0; i < chart.x.size(); ++i) {
        const MVRVector3 p((chart.x[i] - box.x / 2) * scale.x, chart.y[i] * scale.y, (chart.z[i] - box.z / 2) * scale.z);
        int x = 0, y = 0;
        float fDepth = FLT_MAX;
        camera.TransformIntoScreenCoords(p, x, y, fDepth);
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
        if (fDepth < fBest) {
            fBest = fDepth;
            iBest = static_cast<int>(i);
            iX = x;
            iY = y;
        }
    }
    return iBest;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string strOutput = argc > 1 ? argv[1] : ProgramFolder() + "/mvr_scatter.png";

    const std::vector<Day> days = ReadWeather(MVR_DEMO_DATA);
    if (days.empty()) return 1;

    mvrtest::EGLTestContext surface;
    if (!surface.Create(kWidth, kHeight)) return 1;
    JNIEnv* pEnv = StartJava();
    if (!pEnv) {
        std::fprintf(stderr, "mvr_main: no Java VM\n");
        return 1;
    }

    jstring pCallbacks = pEnv->NewStringUTF("PLXCallbacks");
    Java_com_android_malvorn_MalvornJNILIB_init(pEnv, nullptr, kWidth, kHeight, pCallbacks);
    pEnv->DeleteLocalRef(pCallbacks);
    bool bOk = !JavaFailed(pEnv, "init");

    Chart chart;
    int iExpected = -1, iPickX = 0, iPickY = 0;
    long long llId = 0;
    PLXSelectionInfo info{};
    if (bOk) bOk = MakeChart(chart, days);
    if (bOk) {
        // The axis box sizes itself to its ranges in its first update: the
        // second frame shows it whole.
        Java_com_android_malvorn_MalvornJNILIB_step(pEnv, nullptr);
        Java_com_android_malvorn_MalvornJNILIB_step(pEnv, nullptr);
        bOk = !JavaFailed(pEnv, "step") && WritePNG(strOutput, kWidth, kHeight);
        if (!bOk) std::fprintf(stderr, "mvr_main: the chart could not be drawn or written to %s\n", strOutput.c_str());
    }
    if (bOk) {
        std::printf("%s\n", strOutput.c_str());
        // Picking: a frame with the selection pass on, then the pixel's id.
        PLXImmediateDraw::SetIsEnabledSelectionPass(true);
        Java_com_android_malvorn_MalvornJNILIB_step(pEnv, nullptr);
        bOk = !JavaFailed(pEnv, "step");
        iExpected = NearestPoint(chart, iPickX, iPickY);
        // The selection pass counts y from the top edge.
        llId = PLXImmediateDraw::GetSelectionID(iPickX, kHeight - 1 - iPickY);
        info = PLXImmediateDraw::GetSelectionInfo(iPickX, kHeight - 1 - iPickY);
    }
    const int iEntity = static_cast<int>(llId >> 32);
    const int iIndex = static_cast<int>(static_cast<uint32_t>(llId));
    if (bOk) {
        std::printf("pick at pixel (%d, %d): id 0x%016llx, entity %d, index %d", iPickX, iPickY,
                    static_cast<unsigned long long>(llId), iEntity, iIndex);
        if (iIndex >= 0 && static_cast<size_t>(iIndex) < days.size())
            std::printf(", %s (%s, %.1f C)", days[iIndex].strDate.c_str(), days[iIndex].strWeather.c_str(),
                        days[iIndex].fTempMax);
        std::printf("\n");
        if (iExpected < 0 || iIndex != iExpected || iEntity != kEntityId || info.m_pEntity != chart.pSeries ||
            info.m_uiSelectionIndex != static_cast<unsigned>(iExpected + 1)) {
            std::fprintf(stderr, "mvr_main: the pick gave entity %d index %d, the nearest point is index %d of entity %d\n",
                         iEntity, iIndex, iExpected, kEntityId);
            bOk = false;
        }
    }

    DeleteChart(chart);
    Java_com_android_malvorn_MalvornJNILIB_shutdown(pEnv, nullptr);
    JavaFailed(pEnv, "shutdown");
    surface.Terminate();
    return bOk ? 0 : 1;
}
