// The first demo: what an application does with the library on its GL
// thread, on a headless OpenGL ES context instead of an Android surface.
//
//  1. Creates its own EGL display, surface and context (Mesa's surfaceless
//     platform, an RGBA8888 pbuffer with a depth buffer) and makes it current.
//  2. Starts a Java VM in the process (the Java application's side) and
//     starts the engine through the MalvornJNILIB natives: init with the
//     surface size and the type name of the demo's callbacks class, whose
//     OnFileSystemInitialized hands the two asset packages the build made to
//     the file system as registered buffers (as the Java application does
//     through RegisterAsset) and mounts them in the chart's order (chart
//     assets first, then the engine's).
//  3. step draws one frame through the callbacks: a lit sphere (a GPU mesh
//     uploaded from a CPU sphere and lit by a directional light through the
//     base effect), the debug box around it and the debug axes, a red ring of
//     thick immediate lines and a line of text from MVRText::Printf.
//  4. Reads the framebuffer back, writes it to a PNG file and prints its path.
//  5. shutdown stops the engine; then EGL goes.
//
// Usage: mvr_main [output.png]   (default: mvr_scene.png next to the program)

#include <jni.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXSceneWorld.h"
#include "chart/scene/axis/PLXAxisCubeEntity.h"
#include "engine/MVRCamera.h"
#include "engine/MVREngineCallbacks.h"
#include "engine/MVRLightingManager.h"
#include "engine/MVRText.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRDebugDraw.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRImmediateDraw.h"
#include "graphics/MVRLightTypes.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "reflection/MVRRegistration.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

// The natives of com.android.malvorn.MalvornJNILIB, as the library exports them.
extern "C" {
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_init(JNIEnv*, jobject, jint, jint, jstring);
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_step(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_shutdown(JNIEnv*, jobject);
}

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The folder of the running program.
std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return ".";
    std::string s(path.data(), static_cast<size_t>(n));
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? "." : s.substr(0, slash);
}

// --- the scene ---------------------------------------------------------------

MVRGlobalShaderConstants& Globals() { return *MVRGlobalShaderConstants::ms_Singleton; }

void SetCamera() {
    MVRGlobalShaderConstants& g = Globals();
    g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top().SetPerspectiveProjection(
        0.5f, 50.0f, 45.0f * 3.14159265f / 180.0f, static_cast<float>(kWidth) / kHeight);
    g.m_MatrixStacks[MVR_MATRIX_MODE_VIEW].Top().SetLookAt(MVRVector3(4.0f, 2.7f, 4.4f), MVRVector3(0.0f, -0.1f, 0.0f),
                                                           MVRVector3(0.0f, 1.0f, 0.0f));
    g.SetMatrixMode(MVR_MATRIX_MODE_WORLD);
    g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = MVRMatrix4::Identity;
    MVRGraphicsSubSystem::ms_Singleton->RefreshCommonShaderConstants();
}

// A sphere of radius 1 with normals, lit by one directional light coming
// from the upper left, in front, through the lit variant of the base effect
// that the lighting key selects.
void DrawLitSphere(MVRGraphicsSubSystem& device) {
    MVREffectManager& effects = *MVREffectManager::ms_Singleton;
    MVRVertexDeclaration* pLayout = effects.GetDeclaration(MVR_SHADER_FLAG_NORMAL);
    MVRCPUMesh cpu(pLayout);
    cpu.CreateSphere(1.0f, 48, 48, 1.0f, 1.0f, 1.0f);
    MVRMesh sphere(pLayout);
    sphere.Fill(cpu);
    sphere.m_RenderMode = MVR_RENDER_MODE_TRIANGLE_STRIP;

    MVRVector3 direction(-1.0f, -1.0f, 0.35f);   // the way the light travels
    direction.Normalize();
    Globals().SetLight(0, MVRDirectionalLight{MVRVector4(direction.x, direction.y, direction.z, 0.0f),
                                              MVRColor4(1.0f, 0.95f, 0.9f, 1.0f)});
    MVRLightingManager& lighting = *MVRLightingManager::ms_Singleton;
    lighting.m_AmbientLightColorConstant.Set(MVRVector4(0.12f, 0.12f, 0.15f, 1.0f));
    lighting.m_uiLightingKey = 0x1;   // slot 0 holds a directional light
    Globals().SetMaterial(MVRMaterial{MVRVector4(0.95f, 0.55f, 0.2f, 1.0f), MVRVector4(0.4f, 0.4f, 0.4f, 1.0f),
                                      MVRVector2(32.0f, 0.5f)});

    MVREffect* pBase = effects.Aquire("supershader.fx");
    pBase->Activate(MVR_RENDER_PASS_FORWARD_LIGHTING, pLayout->m_uiShaderFlags);
    device.RefreshCommonShaderConstants();
    sphere.Render();
    effects.Release("supershader.fx");
    lighting.m_uiLightingKey = 0;
}

// A ring of thick red lines around the sphere's foot, in screen pixels.
void DrawRing() {
    MVRImmediateDraw::BeginLineStrips(4.0f);
    MVRImmediateDraw::LineColor3f(1.0f, 0.1f, 0.1f);
    const int kSegments = 96;
    for (int i = 0; i <= kSegments; ++i) {
        const float a = 2.0f * 3.14159265f * static_cast<float>(i) / kSegments;
        MVRImmediateDraw::LineVertex3f(1.7f * std::cos(a), -1.2f, 1.7f * std::sin(a));
    }
    MVRImmediateDraw::EndLines(kWidth, kHeight);
}

// A line of text in the upper left corner, in unscaled 2D mode, blended over
// the scene.
void DrawCaption(MVRGraphicsSubSystem& device) {
    device.SetBlendState(device.m_BlendStates[2], nullptr, -1);
    device.SetRasterizerState(device.m_RasterizerStates[2]);
    device.SetDepthStencilState(device.m_DepthStencilStates[6]);
    device.Begin2DMode(kWidth, kHeight, false);
    MVRText::Begin();
    MVRText::SetColor(MVRColor3(1.0f, 0.9f, 0.3f));
    MVRText::Printf(16.0f, static_cast<float>(kHeight - 48), "Malvorn %dx%d", kWidth, kHeight);
    MVRText::End();
    device.End2DMode();
    device.SetBlendState(device.m_BlendStates[0], nullptr, -1);
    device.SetRasterizerState(device.m_RasterizerStates[0]);
    device.SetDepthStencilState(device.m_DepthStencilStates[0]);
}

void DrawScene(MVRGraphicsSubSystem& device) {
    device.m_ClearColor = MVRColor4(0.08f, 0.09f, 0.13f, 1.0f);
    device.Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    SetCamera();
    DrawLitSphere(device);
    // Untextured debug and immediate drawing samples the white texture.
    Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(MVRTextureManager::ms_Singleton->GetWhite());
    MVRDebugDraw::RenderBox(2.4f, 2.4f, 2.4f);
    MVRDebugDraw::RenderAxis(2.0f);
    DrawRing();
    DrawCaption(device);
    glFinish();
}

// --- the application layer -------------------------------------------------

bool g_bPackagesMounted = false;

// The demo's callbacks: mounts the packages, draws the scene every frame.
class DemoCallbacks : public MVREngineCallbacks {
public:
    void OnFileSystemInitialized() override {
        // The packages the build made, handed over as buffers.
        g_bPackagesMounted = mvrtest::MountBuiltPackages();
        if (!g_bPackagesMounted)
            std::fprintf(stderr, "mvr_main: cannot read or mount the packages under %s\n", mvrtest::kPackageDir);
    }
    void OnInitEngine(MVREngine*) override {}
    void OnInitGraphics() override {}
    void OnShutdownEngine(MVREngine*) override {}
    void OnUpdate(float) override {}
    void OnDrawFrame() override {
        if (g_bPackagesMounted) DrawScene(*MVRGraphicsSubSystem::ms_Singleton);
    }
    void OnDrawInterface() override {}
    void OnTouchEvent(int, int, eMVRTouchEventType, int) override {}
    void OnTouchDelta(float, float, int) override {}
    void OnEvent(MVREvent&) override {}
};

// The Java side: a VM of the process, without the application's classes.
JNIEnv* StartJava() {
    JavaVMOption options[] = {{const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = 1;
    args.options = options;
    args.ignoreUnrecognized = JNI_TRUE;
    JavaVM* pVM = nullptr;
    void* pEnv = nullptr;
    if (JNI_CreateJavaVM(&pVM, &pEnv, &args) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(pEnv);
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
    // GL rows run bottom-up, PNG rows top-down.
    for (int y = height - 1; y >= 0; --y) png_write_row(png, pixels.data() + static_cast<size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(pFile) == 0;
}

// --- the chart ---------------------------------------------------------------

// The axis box of a chart: 0 to 10 on every axis in steps of 2, a background
// on the Y axis' walls, red bands, white gridlines and ticks, titles and
// labels in screen space, seen from the front, right and above.
PLXAxisCubeEntity* MakeAxisBox() {
    PLXAxisCubeEntity* pCube = new PLXAxisCubeEntity();
    PLXAxisCubeDescriptor& d = pCube->GetDescriptor();
    const wchar_t* titles[3] = {L"Sepal length", L"Petal length", L"Sepal width"};
    PLXAxisDescriptor* axes[3] = {&d.m_xAxisDesc, &d.m_yAxisDesc, &d.m_zAxisDesc};
    for (int a = 0; a < 3; ++a) {
        PLXAxisDescriptor& x = *axes[a];
        x.m_strTitle = titles[a];
        std::vector<float> majors, minors;
        std::vector<std::wstring> labels;
        for (int i = 1; i <= 5; ++i) {
            majors.push_back(50.0f * static_cast<float>(i) - 25.0f);
            labels.push_back(std::to_wstring(2 * i - 1));
        }
        for (int i = 1; i < 10; ++i) minors.push_back(25.0f * static_cast<float>(i));
        x.SetMajors(majors);
        x.SetMinors(minors);
        x.SetMajorLabels(labels);
        x.m_vBandColor = MVRColor4(0.55f, 0.12f, 0.12f, 1.0f);
        x.m_bBackgroundEnabled = true;
        x.m_vBackgroundColor = MVRColor4(0.16f, 0.18f, 0.24f, 1.0f);
        x.m_MinorLineStyle.m_vStrokeColor = MVRColor4(0.45f, 0.45f, 0.5f, 1.0f);
        x.m_TextStyle.m_fSize = 18.0f;
        x.m_TextStyle.m_uiARGBColor = 0xFFF0F0F0u;
    }
    return pCube;
}

// Starts the engine with the chart callbacks, as Java does for a chart view,
// draws one chart world with the axis box and writes it to strOutput.
bool DrawChart(JNIEnv* pEnv, const std::string& strOutput) {
    for (const char* pName : {"PLXAssets.android.pkg", "MVRAssets.android.pkg"})
        if (!mvrtest::RegisterFileAsBuffer(pName, mvrtest::BuiltPackagePath(pName))) return false;
    jstring pName = pEnv->NewStringUTF("PLXCallbacks");
    Java_com_android_malvorn_MalvornJNILIB_init(pEnv, nullptr, kWidth, kHeight, pName);
    pEnv->DeleteLocalRef(pName);
    PLXCallbacks* pCallbacks = PLXCallbacks::GetCallBacks();
    if (!pCallbacks || pEnv->ExceptionCheck()) return false;

    PLXSceneWorld* pWorld = new PLXSceneWorld();
    pWorld->Init();
    MVRCamera& camera = *pWorld->GetMainCamera();
    camera.m_Loc = MVRVector3(330.0f, 330.0f, -560.0f);
    camera.m_At = MVRVector3(0.0f, 110.0f, 0.0f);
    camera.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
    camera.SetAspectRatio(static_cast<float>(kWidth) / kHeight);
    PLXAxisCubeEntity* pCube = MakeAxisBox();
    pWorld->AddEntity(pCube);
    pCallbacks->SetActiveWorld(pWorld);
    Java_com_android_malvorn_MalvornJNILIB_step(pEnv, nullptr);
    Java_com_android_malvorn_MalvornJNILIB_step(pEnv, nullptr);
    glFinish();
    const bool bOk = !pEnv->ExceptionCheck() && WritePNG(strOutput, kWidth, kHeight);
    pEnv->ExceptionClear();
    pCallbacks->SetActiveWorld(nullptr);
    pWorld->ClearEntities();
    delete pCube;
    delete pWorld;
    Java_com_android_malvorn_MalvornJNILIB_shutdown(pEnv, nullptr);
    return bOk;
}

}  // namespace

// Made by the engine from its type name, as the chart's callbacks class is.
MVR_DEFINE_NO_MEMBERS(DemoCallbacks, DemoCallbacks)
MVR_REGISTER_CORE_CLASS(DemoCallbacks, MVR_INIT_ORDER_Unlisted)

int main(int argc, char** argv) {
    const std::string strOutput = argc > 1 ? argv[1] : ProgramFolder() + "/mvr_scene.png";

    mvrtest::EGLTestContext surface;
    if (!surface.Create(kWidth, kHeight)) return 1;
    JNIEnv* pEnv = StartJava();
    if (!pEnv) {
        std::fprintf(stderr, "mvr_main: no Java VM\n");
        return 1;
    }

    jstring pCallbacks = pEnv->NewStringUTF("DemoCallbacks");
    Java_com_android_malvorn_MalvornJNILIB_init(pEnv, nullptr, kWidth, kHeight, pCallbacks);
    pEnv->DeleteLocalRef(pCallbacks);
    Java_com_android_malvorn_MalvornJNILIB_step(pEnv, nullptr);
    bool bOk = g_bPackagesMounted && !pEnv->ExceptionCheck() && WritePNG(strOutput, kWidth, kHeight);
    pEnv->ExceptionClear();
    Java_com_android_malvorn_MalvornJNILIB_shutdown(pEnv, nullptr);
    const std::string strChart = ProgramFolder() + "/mvr_chart.png";
    const bool bChart = bOk && DrawChart(pEnv, strChart);
    surface.Terminate();

    if (!bOk) {
        std::fprintf(stderr, "mvr_main: the scene could not be drawn or written\n");
        return 1;
    }
    if (!bChart) {
        std::fprintf(stderr, "mvr_main: the chart could not be drawn or written\n");
        return 1;
    }
    std::printf("%s\n%s\n", strOutput.c_str(), strChart.c_str());
    return 0;
}
