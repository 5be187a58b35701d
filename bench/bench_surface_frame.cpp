// A frame of a 1024 x 1024 grid surface at 1080 x 1920 on llvmpipe, against
// a reference in the same process:
//   - BM_GridSurfaceFrame: the engine started by the callbacks' type name, a
//     chart world holding a grid series of 1024 x 1024 heights (lit by the
//     chart's light, one colour: no palette, contours, wireframe, cell
//     colours or clip planes), seen from above by an orthographic camera so
//     that the surface covers 1000 x 1000 pixels; one step and glFinish;
//   - BM_RawLitSurface: a program written here, not the library's, drawing
//     the same surface from one plain vertex buffer (position and normal of
//     each of the 1024 x 1024 points, the normals from central differences)
//     with one indexed draw, lit by the same directional light and ambient,
//     over the same pixels: clear, one draw, glFinish.
// Ratio: BM_GridSurfaceFrame / BM_RawLitSurface (target 1.4).
#include <GLES2/gl2.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchChart.h"
#include "BenchDevice.h"
#include "BenchRatio.h"
#include "chart/draw/PLXGridMesh.h"
#include "chart/scene/PLXGridMeshEntity.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRCamera.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kPoints = 1024;      // heights a side
constexpr float kSide = 1000.0f;   // world units (and pixels) a side
constexpr float kRise = 100.0f;    // world units of the heights' range

float HeightAt(int i, int j) {
    return 0.5f + 0.5f * std::sin(0.013f * static_cast<float>(i)) * std::cos(0.021f * static_cast<float>(j));
}

std::vector<float> Heights() {
    std::vector<float> h(static_cast<size_t>(kPoints) * kPoints);
    for (int j = 0; j < kPoints; ++j)
        for (int i = 0; i < kPoints; ++i) h[static_cast<size_t>(j) * kPoints + i] = HeightAt(i, j);
    return h;
}

// Pixels of the target that are not the clear colour, as a check that both
// frames cover the same surface, and a 32-bit FNV-1a hash of the frame (a
// change of the library's surface program that must keep its pixels keeps
// the chart frame's hash).
void CountPixels(benchmark::State& state) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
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

void BM_GridSurfaceFrame(benchmark::State& state) {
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
        properties.m_bUseGradient = false;
        series.SetGridDrawingProperties(properties);
        pWorld->AddEntity(&series);
        std::vector<float> heights = Heights();
        series.UpdateMeshes(heights.data(), nullptr, nullptr, kPoints, kPoints, 1);
        chart.Step();
        glFinish();
        for (auto _ : state) {
            chart.Step();
            glFinish();
        }
        CountPixels(state);
        pWorld->RemoveEntity(&series);
    }
}
BENCHMARK(BM_GridSurfaceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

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

void BM_RawLitSurface(benchmark::State& state) {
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
    const float fStep = kSide / static_cast<float>(kPoints - 1);
    std::vector<float> vertices;
    vertices.reserve(static_cast<size_t>(kPoints) * kPoints * 6);
    for (int j = 0; j < kPoints; ++j)
        for (int i = 0; i < kPoints; ++i) {
            const float x = -0.5f * kSide + fStep * static_cast<float>(i);
            const float z = -0.5f * kSide + fStep * static_cast<float>(j);
            const int i0 = i > 0 ? i - 1 : i, i1 = i < kPoints - 1 ? i + 1 : i;
            const int j0 = j > 0 ? j - 1 : j, j1 = j < kPoints - 1 ? j + 1 : j;
            const float hx = (HeightAt(i1, j) - HeightAt(i0, j)) * kRise / (fStep * static_cast<float>(i1 - i0));
            const float hz = (HeightAt(i, j1) - HeightAt(i, j0)) * kRise / (fStep * static_cast<float>(j1 - j0));
            const float n[3] = {-hx, 1.0f, -hz};
            const float fLength = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            const float v[6] = {x, HeightAt(i, j) * kRise, z, n[0] / fLength, n[1] / fLength, n[2] / fLength};
            vertices.insert(vertices.end(), v, v + 6);
        }
    std::vector<uint32_t> indices;
    indices.reserve(static_cast<size_t>(kPoints - 1) * (kPoints - 1) * 6);
    for (uint32_t j = 0; j + 1 < kPoints; ++j)
        for (uint32_t i = 0; i + 1 < kPoints; ++i) {
            const uint32_t a = j * kPoints + i, b = a + 1, c = a + kPoints, d = c + 1;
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
    CountPixels(state);
    glDisableVertexAttribArray(static_cast<GLuint>(position));
    glDisableVertexAttribArray(static_cast<GLuint>(normal));
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
}
BENCHMARK(BM_RawLitSurface)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

MVR_BENCH_RATIO(BM_GridSurfaceFrame, BM_RawLitSurface, 1.4,
                "a 1024 x 1024 lit grid surface frame against one plain buffer's draw of it");
MVR_BENCHMARK_MAIN();
