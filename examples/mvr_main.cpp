// The first demo: what an application does with the library on its GL
// thread, on a headless OpenGL ES context instead of an Android surface.
//
//  1. Creates its own EGL display, surface and context (Mesa's surfaceless
//     platform, an RGBA8888 pbuffer with a depth buffer) and makes it current.
//  2. Starts the file system and hands it the two asset packages the build
//     made as registered buffers, as the Java application does through
//     RegisterAsset, then mounts them in the chart's order (chart assets
//     first, then the engine's).
//  3. Starts the graphics layer as the Android engine does: the OpenGL ES
//     device, PostConstruct, then the primary target of the surface's size.
//  4. Draws a scene: a lit sphere (a GPU mesh uploaded from a CPU sphere and
//     lit by a directional light through the base effect), the debug box
//     around it and the debug axes, and a red ring of thick immediate lines.
//  5. Reads the framebuffer back, writes it to a PNG file and prints its path.
//  6. Shuts the graphics layer, the file system and EGL down.
//
// Usage: mvr_main [output.png]   (default: mvr_scene.png next to the program)

#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/MVRLightingManager.h"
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
#include "support/EGLContext.h"
#include "support/Packages.h"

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
    glFinish();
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

}  // namespace

int main(int argc, char** argv) {
    const std::string strOutput = argc > 1 ? argv[1] : ProgramFolder() + "/mvr_scene.png";

    mvrtest::EGLTestContext surface;
    if (!surface.Create(kWidth, kHeight)) return 1;

    // The packages the build made (build-tree/assets), handed over as buffers.
    MVRFileSystem::InitFileSystem();
    bool bOk = mvrtest::MountBuiltPackages();
    if (!bOk) std::fprintf(stderr, "mvr_main: cannot read or mount the packages under %s\n", mvrtest::kPackageDir);

    if (bOk) {
        MVRGraphicsSubSystem* pDevice = NewGraphicsSubSystemGLES2();
        pDevice->PostConstruct();
        MVRPrimaryTarget* pTarget = new MVRPrimaryTarget();
        pTarget->m_iWidth = kWidth;
        pTarget->m_iHeight = kHeight;
        pDevice->SetPrimaryTarget(pTarget);

        DrawScene(*pDevice);
        bOk = WritePNG(strOutput, kWidth, kHeight);

        // The Android engine's order: the primary target, PreDestruct, then
        // ShutDown (which runs PreDestruct again), then the device.
        pDevice->SetPrimaryTarget(nullptr);
        delete pTarget;
        pDevice->PreDestruct();
        pDevice->ShutDown();
        delete pDevice;
    }
    MVRFileSystem::ShutdownFileSystem();
    surface.Terminate();

    if (!bOk) {
        std::fprintf(stderr, "mvr_main: the scene could not be drawn or written\n");
        return 1;
    }
    std::printf("%s\n", strOutput.c_str());
    return 0;
}
