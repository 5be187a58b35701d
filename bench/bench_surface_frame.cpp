// Frames of an n x n grid surface (n = 256, 512, 1024, 2048 heights a side)
// at 1080 x 1920 on llvmpipe, each against a reference of the same n in the
// same process:
//   - BM_DefaultFill/n: the engine started by the callbacks' type name, a
//     chart world holding a grid series with the drawing properties a chart
//     starts with (filled, coloured by its palette along the heights: a
//     three-stop gradient texture bound as Java binds one), lit by the
//     chart's light, seen from above by an orthographic camera so that the
//     surface covers 1000 x 1000 pixels; one step and glFinish;
//   - BM_PlainFill/n: the same with the palette off (one colour: no palette,
//     contours, wireframe, cell colours or clip planes);
//   - BM_RawLitSurface/n: a program written here, not the library's, drawing
//     the same surface from one plain vertex buffer (position and normal of
//     each of the n x n points, the normals from central differences) with
//     one indexed draw, lit by the same directional light and ambient, over
//     the same pixels: clear, one draw, glFinish.
// Ratios: each fill / BM_RawLitSurface of the same n (target 1.4 for the
// default fill at 1024), from the real time; the CPU column is the process's
// (llvmpipe's threads included), which other builds on a shared machine
// stretch less.
//
// llvmpipe allocates and frees a large block for every draw; with glibc's
// default thresholds each free hands it back to the kernel and the next draw
// faults it in again, page by page, which on this host costs more than the
// drawing itself. main raises the trim, top-pad and mmap thresholds before
// any context starts, so that the blocks stay mapped for both sides alike:
// the ratios compare the programs, not the host's allocator.
//
// With MVR_SURFACE_FRAMES set to a folder, each benchmark writes the frame it
// read last there (<name>.rgba, raw RGBA rows from the bottom), so that two
// builds' frames can be compared byte by byte.
#include <GLES2/gl2.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchChart.h"
#include "BenchDevice.h"
#include "BenchRatio.h"
#include "chart/draw/PLXGridMesh.h"
#include "chart/scene/PLXGridMeshEntity.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRCamera.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr float kSide = 1000.0f;   // world units (and pixels) a side
constexpr float kRise = 100.0f;    // world units of the heights' range

constexpr int kSizes[] = {256, 512, 1024, 2048};   // heights a side

// The same hills at every size (in units of the 1024 grid).
float HeightAt(int i, int j, int n) {
    const float k = 1023.0f / static_cast<float>(n - 1);
    return 0.5f + 0.5f * std::sin(0.013f * k * static_cast<float>(i)) * std::cos(0.021f * k * static_cast<float>(j));
}

std::vector<float> Heights(int n) {
    std::vector<float> h(static_cast<size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) h[static_cast<size_t>(j) * n + i] = HeightAt(i, j, n);
    return h;
}

// Pixels of the target that are not the clear colour, as a check that both
// frames cover the same surface, and a 32-bit FNV-1a hash of the frame (a
// change of the library's surface program that must keep its pixels keeps
// the chart frame's hash); the frame goes to MVR_SURFACE_FRAMES when set.
void CountPixels(benchmark::State& state, const std::string& strName) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (const char* pFolder = std::getenv("MVR_SURFACE_FRAMES")) {
        if (FILE* pFile = std::fopen((std::string(pFolder) + "/" + strName + ".rgba").c_str(), "wb")) {
            std::fwrite(pixels.data(), 1, pixels.size(), pFile);
            std::fclose(pFile);
        }
    }
    const uint8_t first[4] = {pixels[0], pixels[1], pixels[2], pixels[3]};
    double n = 0;
    uint32_t uiHash = 2166136261u;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        n += std::memcmp(&pixels[i], first, 4) != 0;
        for (size_t k = 0; k < 4; ++k) uiHash = (uiHash ^ pixels[i + k]) * 16777619u;
    }
    state.counters["drawn_pixels"] = n;
    state.counters["frame_hash"] = static_cast<double>(uiHash);
}

// A chart frame of an n x n grid series, with its palette or without.
void GridSurfaceFrame(benchmark::State& state, int n, bool bPalette) {
    mvrbench::ChartEngine chart(kWidth, kHeight);
    if (!chart.Ready()) {
        state.SkipWithError("no OpenGL ES context, packages or chart callbacks");
        return;
    }
    PLXSceneWorld* pWorld = chart.World();
    pWorld->SetWorldDimensions(MVRVector3(kSide, kRise, kSide));
    MVRCamera& camera = chart.Camera();
    camera.m_ProjectionMode = CAMERA_PROJECTIONMODE_ORTHOGONAL;
    camera.m_fOrthoWidth = kWidth;
    camera.m_fOrthoHeight = kHeight;
    camera.m_Loc = MVRVector3(0.0f, 1000.0f, 0.0f);
    camera.m_At = MVRVector3(0.0f, 0.0f, 0.0f);
    camera.m_Up = MVRVector3(0.0f, 0.0f, 1.0f);
    camera.m_fNearClip = 1.0f;
    camera.m_fFarClip = 2000.0f;
    {
        PLXGridMeshEntity series;
        const PLXAxisRange xz{0.0f, 1.0f, 1.0f}, y{0.0f, 1.0f, 1.0f};
        series.SetMeshRange(xz, y, xz);
        series.SetVisibleRange(xz, y, xz);
        series.SetHeightmapScaleOffset(kRise, 0.0);
        PLXGridDrawingProperties properties;
        properties.m_bUseGradient = bPalette;
        series.SetGridDrawingProperties(properties);
        // The palette a chart binds: a gradient texture of three stops.
        std::vector<MVRGradientStop> stops(3);
        stops[0].m_vColor = MVRVector4(0.1f, 0.2f, 0.9f, 1.0f);
        stops[0].m_fOffset = 0.0f;
        stops[1].m_vColor = MVRVector4(0.2f, 0.8f, 0.3f, 1.0f);
        stops[1].m_fOffset = 0.5f;
        stops[2].m_vColor = MVRVector4(0.9f, 0.3f, 0.1f, 1.0f);
        stops[2].m_fOffset = 1.0f;
        std::unique_ptr<MVRTexture> palette(PLXImmediateDraw::CreateGradientTexture(256, stops));
        series.SetTexture(palette.get());
        pWorld->AddEntity(&series);
        std::vector<float> heights = Heights(n);
        series.UpdateMeshes(heights.data(), nullptr, nullptr, n, n, 1);
        chart.Step();
        glFinish();
        for (auto _ : state) {
            chart.Step();
            glFinish();
        }
        CountPixels(state, std::string(bPalette ? "BM_DefaultFill_" : "BM_PlainFill_") + std::to_string(n));
        pWorld->RemoveEntity(&series);
    }
}

void BM_DefaultFill(benchmark::State& state, int n) { GridSurfaceFrame(state, n, true); }
void BM_PlainFill(benchmark::State& state, int n) { GridSurfaceFrame(state, n, false); }

// Position in clip space from the world's (x, height, z), as the orthographic
// camera above the surface maps it: one unit a pixel, z up the screen,
// depth from the height.
const char* const kRawVertex = R"(#version 100
attribute vec4 vPosition;
attribute vec3 vNormal;
uniform vec4 screenScale;   // 2 / width, 2 / height, depth scale, depth offset
varying vec3 vWorldNormal;
void main()
{
    vWorldNormal = vNormal;
    gl_Position = vec4(vPosition.x * screenScale.x, vPosition.z * screenScale.y,
                       vPosition.y * screenScale.z + screenScale.w, 1.0);
}
)";

// The chart's lighting of a one-colour surface: white times
// mix(1, ambient + the directional light, the lighting amount), both faces lit.
const char* const kRawFragment = R"(#version 100
precision highp float;
uniform vec4 lightDirection;   // xyz, w: the lighting amount
uniform vec4 ambient;
varying vec3 vWorldNormal;
void main()
{
    vec3 normal = normalize(vWorldNormal);
    if (!gl_FrontFacing) normal = -normal;
    vec3 lit = ambient.rgb + vec3(max(dot(normal, -normalize(lightDirection.xyz)), 0.0));
    gl_FragColor = vec4(mix(vec3(1.0), lit, lightDirection.w), 1.0);
}
)";

void BM_RawLitSurface(benchmark::State& state, int n) {
    mvrbench::Graphics graphics(kWidth, kHeight);
    if (!graphics.Device()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    const GLuint program = mvrbench::LinkRawProgram(kRawVertex, kRawFragment);
    if (program == 0) {
        state.SkipWithError("the raw program does not link");
        return;
    }
    // Position (x, height, z) and normal of every point, one buffer.
    const float fStep = kSide / static_cast<float>(n - 1);
    std::vector<float> vertices;
    vertices.reserve(static_cast<size_t>(n) * n * 6);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float x = -0.5f * kSide + fStep * static_cast<float>(i);
            const float z = -0.5f * kSide + fStep * static_cast<float>(j);
            const int i0 = i > 0 ? i - 1 : i, i1 = i < n - 1 ? i + 1 : i;
            const int j0 = j > 0 ? j - 1 : j, j1 = j < n - 1 ? j + 1 : j;
            const float hx = (HeightAt(i1, j, n) - HeightAt(i0, j, n)) * kRise / (fStep * static_cast<float>(i1 - i0));
            const float hz = (HeightAt(i, j1, n) - HeightAt(i, j0, n)) * kRise / (fStep * static_cast<float>(j1 - j0));
            const float normal[3] = {-hx, 1.0f, -hz};
            const float fLength =
                std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
            const float v[6] = {x, HeightAt(i, j, n) * kRise, z, normal[0] / fLength, normal[1] / fLength,
                                normal[2] / fLength};
            vertices.insert(vertices.end(), v, v + 6);
        }
    std::vector<uint32_t> indices;
    indices.reserve(static_cast<size_t>(n - 1) * (n - 1) * 6);
    const uint32_t un = static_cast<uint32_t>(n);
    for (uint32_t j = 0; j + 1 < un; ++j)
        for (uint32_t i = 0; i + 1 < un; ++i) {
            const uint32_t a = j * un + i, b = a + 1, c = a + un, d = c + 1;
            const uint32_t quad[6] = {a, b, c, b, d, c};
            indices.insert(indices.end(), quad, quad + 6);
        }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glUseProgram(program);
    const GLint position = glGetAttribLocation(program, "vPosition"), normal = glGetAttribLocation(program, "vNormal");
    glEnableVertexAttribArray(static_cast<GLuint>(position));
    glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(static_cast<GLuint>(normal));
    glVertexAttribPointer(static_cast<GLuint>(normal), 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    glUniform4f(glGetUniformLocation(program, "screenScale"), 2.0f / kWidth, 2.0f / kHeight, -0.001f, 0.0f);
    glUniform4f(glGetUniformLocation(program, "lightDirection"), 1.0f, 0.0f, 0.0f, 0.8f);
    glUniform4f(glGetUniformLocation(program, "ambient"), 0.05f, 0.05f, 0.05f, 1.0f);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    const GLsizei count = static_cast<GLsizei>(indices.size());
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        glFinish();
    }
    CountPixels(state, "BM_RawLitSurface_" + std::to_string(n));
    glDisableVertexAttribArray(static_cast<GLuint>(position));
    glDisableVertexAttribArray(static_cast<GLuint>(normal));
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
}

// Per size: the raw reference, then the two fills, each read against it.
void RegisterFrames() {
    for (int n : kSizes) {
        const std::string strSize = std::to_string(n);
        const std::string strRaw = "BM_RawLitSurface/" + strSize;
        const std::string strDefault = "BM_DefaultFill/" + strSize, strPlain = "BM_PlainFill/" + strSize;
        for (const auto& frame : {std::make_pair(strRaw, BM_RawLitSurface), std::make_pair(strDefault, BM_DefaultFill),
                                  std::make_pair(strPlain, BM_PlainFill)})
            benchmark::RegisterBenchmark(frame.first.c_str(), frame.second, n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MeasureProcessCPUTime();
        const double target = n == 1024 ? 1.4 : 0.0;
        mvrbench::AddRatio(strDefault.c_str(), strRaw.c_str(), target,
                           "the default (palette) fill a chart draws against one plain buffer's draw of it");
        mvrbench::AddRatio(strPlain.c_str(), strRaw.c_str(), 0.0, "the one-colour fill against the same");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Before any context starts: keep llvmpipe's per-draw blocks mapped (see
    // the head of this file), for the library's frames and the raw ones alike.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    RegisterFrames();
    return mvrbench::Main(argc, argv);
}
