// The scene layer on Mesa's llvmpipe (headless EGL):
//   - a frame of 1,000 lit entities drawn through the forward lighting
//     (RenderAllLightsPassesForward, glFinish), against a raw OpenGL ES
//     program drawing the same meshes with the same uniforms;
//   - 1,000,000 MVRCamera::TransformIntoScreenCoords, against glm::project
//     on the same points and matrices.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <glm/ext/matrix_projection.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/MVRCamera.h"
#include "engine/MVRLightingManager.h"
#include "engine/MVRSceneEntity.h"
#include "engine/MVRSceneWorld.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRVertexDeclaration.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2Effect.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"
#include "BenchDevice.h"
#include "BenchLitScene.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace {

// Side of the square target in pixels. The viewport handed to glm::project uses it too, so both
// projections map to the same pixel range; change it here and the two stay in step.
constexpr int kSize = 256;
constexpr int kEntities = 1000;

// The device on a headless context of kSize with the whole graphics start-up.
struct Graphics : mvrbench::Graphics {
    Graphics() : mvrbench::Graphics(kSize, kSize) {}
};

// The lit block with ambient light, both sides of every quad drawn.
struct LitScene : mvrbench::LitScene {
    explicit LitScene(MVRGraphicsSubSystem* pDevice) : mvrbench::LitScene(kEntities, MVR_SHADER_FLAG_AMBIENT) {
        // Set on the device, not per entity. The raw benchmark builds this same scene and never
        // touches culling itself, so it draws under this state as well.
        pDevice->SetRasterizerState(pDevice->m_RasterizerStates[2]);
    }
};

void BM_ForwardFrameOf1000LitEntities(benchmark::State& state) {
    Graphics graphics;
    MVRGraphicsSubSystem* pDevice = graphics.Device();
    if (!pDevice) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    {
        // Declared after graphics and in an inner block, so the scene and its meshes are destroyed
        // while the device still exists.
        LitScene scene(pDevice);
        MVRLightingManager& lighting = *MVRLightingManager::ms_Singleton;
        for (auto _ : state) {
            pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
            lighting.RenderAllLightsPassesForward(MVR_RENDER_PASS_FORWARD_LIGHTING, &scene.world);
            // Waits for the drawing to end. Without it an iteration would time little more than
            // the submission of the calls.
            glFinish();
        }
        // Looked up after the runs: if the variant turns out empty, the benchmark reports an error
        // in place of a time that would not stand for lit drawing.
        if (scene.pEffect->AquireShaderEffect(0x1010001)->IsEmpty()) state.SkipWithError("the lit variant is missing");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);
}
// Wall-clock time, because llvmpipe rasterizes on worker threads whose work the calling thread's
// CPU time would miss.
BENCHMARK(BM_ForwardFrameOf1000LitEntities)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame straight through OpenGL ES: the lit variant's program, the
// same vertex buffers, the light and ambient uniforms set once, and per
// entity what an entity sets: its world and world-view-projection matrices
// and its material colour.
void BM_RawGLESFrameOf1000LitQuads(benchmark::State& state) {
    Graphics graphics;
    MVRGraphicsSubSystem* pDevice = graphics.Device();
    if (!pDevice) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    {
        LitScene scene(pDevice);
        MVRShaderEffect* pVariant = scene.pEffect->AquireShaderEffect(0x1010001);
        if (pVariant->IsEmpty()) {
            state.SkipWithError("the lit variant is missing");
            return;
        }
        // The program still belongs to the effect: it is borrowed here and must not be deleted.
        const GLuint uiProgram = static_cast<MVRGLES2Effect*>(pVariant->m_pPointer)->m_uiProgram;
        glUseProgram(uiProgram);
        const GLint iWorldViewProj = glGetUniformLocation(uiProgram, "matWorldViewProj");
        const GLint iWorld = glGetUniformLocation(uiProgram, "matWorld");
        const GLint iDiffuse = glGetUniformLocation(uiProgram, "Material.m_DiffuseColor");
        const GLint iLight = glGetUniformLocation(uiProgram, "Light0");
        const GLint iAmbient = glGetUniformLocation(uiProgram, "AmbientLightColor");
        const GLint iPosition = glGetAttribLocation(uiProgram, "vPosition");
        const GLint iNormal = glGetAttribLocation(uiProgram, "vNormal");
        const MVRDirectionalLight& light = *MVRLightingManager::ms_Singleton->m_MainLightingContext.m_DirectionalLights[0];
        // Room for a 4 x 4 matrix, zeroed first so that the floats beyond the end of the light
        // stay 0. The light must not outgrow these 64 bytes, or the copy below would write past
        // the array.
        float afLight[16] = {};
        std::memcpy(afLight, &light, sizeof light);
        const MVRCamera& camera = *scene.world.GetMainCamera();
        // Row vectors meet the view matrix first, so it stands on the left; the world matrix goes
        // in front of both for the same reason further down.
        const MVRMatrix4 viewProj = camera.GetViewMatrix() * camera.GetProjectionMatrix();
        std::vector<GLuint> buffers;
        std::vector<MVRMatrix4> worlds, worldViewProjs;
        // Buffer names and matrix products are gathered before the timed loop, so a raw frame pays
        // for uploads and draws but not for matrix multiplication. The lists share one index:
        // entry i of each belongs to the same quad.
        for (mvrbench::LitQuad* p : scene.entities) {
            buffers.push_back(static_cast<MVRGLES2VertexBuffer*>(p->m_Mesh.GetVertexBuffer())->m_uiBufferName);
            worlds.push_back(p->m_Transform);
            worldViewProjs.push_back(p->m_Transform * viewProj);
        }
        glDisable(GL_BLEND);
        for (auto _ : state) {
            pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
            glUseProgram(uiProgram);
            // The light travels as a matrix, four floats to a row. GL_TRUE transposes on upload,
            // so afLight[4] lands in column 0, row 1. OpenGL ES accepts that flag from version 3
            // on; ES 2 demands GL_FALSE.
            glUniformMatrix4fv(iLight, 1, GL_TRUE, afLight);
            glUniform4f(iAmbient, 0.05f, 0.05f, 0.05f, 1.0f);
            glEnableVertexAttribArray(static_cast<GLuint>(iPosition));
            glEnableVertexAttribArray(static_cast<GLuint>(iNormal));
            for (size_t i = 0; i < buffers.size(); ++i) {
                glUniformMatrix4fv(iWorld, 1, GL_TRUE, worlds[i].d);
                glUniformMatrix4fv(iWorldViewProj, 1, GL_TRUE, worldViewProjs[i].d);
                glUniform4fv(iDiffuse, 1, mvrbench::kLitQuadDiffuse.v);
                // Must come before the two attribute pointers, since glVertexAttribPointer records
                // the buffer bound at the time of the call.
                glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
                // A vertex is 24 bytes: three position floats at offset 0, then three normal
                // floats at offset 12.
                glVertexAttribPointer(static_cast<GLuint>(iPosition), 3, GL_FLOAT, GL_FALSE, 24, nullptr);
                glVertexAttribPointer(static_cast<GLuint>(iNormal), 3, GL_FLOAT, GL_FALSE, 24,
                                      reinterpret_cast<const void*>(12));
                glDrawArrays(GL_TRIANGLES, 0, 6);
            }
            glFinish();
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_RawGLESFrameOf1000LitQuads)->Unit(benchmark::kMillisecond)->UseRealTime();
// Engine time over raw time, with 1.5 as the target: a raw frame of 10 ms would allow the engine
// 15 ms.
MVR_BENCH_RATIO(BM_ForwardFrameOf1000LitEntities, BM_RawGLESFrameOf1000LitQuads, 1.5, "");

// ---------------------------------------------------------------------------
// Screen projection

constexpr int kPoints = 1000000;

// The seed is fixed, so both projection benchmarks work on the same points and runs can be
// compared.
std::vector<MVRVector3> Points() {
    std::vector<MVRVector3> points;
    points.reserve(kPoints);
    uint32_t s = 12345;
    auto next = [&s]() {
        // A linear congruential step; the unsigned arithmetic wraps modulo 2^32 by definition.
        // From the seed 12345 the first state is 87628868.
        s = s * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly; divided by 2^24 they give [0, 1), then [-20, 20).
        // The first state gives 342300, about 0.0204, and so about -19.18.
        return static_cast<float>(s >> 8) / 16777216.0f * 40.0f - 20.0f;
    };
    // Taking 60 off puts z in [-80, -40). The whole cloud then lies on one side of the camera at z
    // = 3, at least 43 units away along z, which keeps the points clear of the camera's own
    // position.
    for (int i = 0; i < kPoints; ++i) points.emplace_back(next(), next(), next() - 60.0f);
    return points;
}

MVRCamera ProjectionCamera() {
    MVRCamera camera(MVRVector3(1, 2, 3), 0.2f, -0.1f, 0.05f);
    // The callers keep the camera const and read its matrices as they are, so they have to be
    // computed before it is returned.
    camera.ComputeMatrices();
    return camera;
}

void BM_TransformIntoScreenCoords1M(benchmark::State& state) {
    Graphics graphics;
    if (!graphics.Device()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    const std::vector<MVRVector3> points = Points();
    const MVRCamera camera = ProjectionCamera();
    for (auto _ : state) {
        int64_t iSum = 0;
        for (const MVRVector3& p : points) {
            int iX = 0, iY = 0;
            float fDepth = 0;
            camera.TransformIntoScreenCoords(p, iX, iY, fDepth);
            // Summing the coordinates keeps the results in use, so the compiler cannot drop the
            // projection. 64 bits leave room for points that fall far outside the target.
            iSum += iX + iY;
            benchmark::DoNotOptimize(fDepth);
        }
        benchmark::DoNotOptimize(iSum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPoints);
}
BENCHMARK(BM_TransformIntoScreenCoords1M)->Unit(benchmark::kMillisecond);

// The engine's matrices are row-major for row vectors: read as GLM's
// column-major matrices they are the same transforms for column vectors.
void BM_GlmProject1M(benchmark::State& state) {
    Graphics graphics;
    if (!graphics.Device()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    const std::vector<MVRVector3> points = Points();
    const MVRCamera camera = ProjectionCamera();
    // Only the reading order changes, no number moves: the translation in row 3 of the engine's
    // matrix, d[12] to d[14], becomes column 3 in GLM.
    const glm::mat4 view = glm::make_mat4(camera.GetViewMatrix().d);
    const glm::mat4 proj = glm::make_mat4(camera.GetProjectionMatrix().d);
    const glm::vec4 viewport(0.0f, 0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
    // Both give the same pixels.
    for (int i = 0; i < 1000; ++i) {
        int iX = 0, iY = 0;
        float fDepth = 0;
        camera.TransformIntoScreenCoords(points[static_cast<size_t>(i)], iX, iY, fDepth);
        const glm::vec3 q = glm::project(glm::vec3(points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y,
                                                   points[static_cast<size_t>(i)].z),
                                         view, proj, viewport);
        // The camera gives whole pixels and GLM fractions, so a difference of up to 1 passes:
        // 100.7 against 100 is accepted, 101.2 is not. The check covers the first 1,000 points and
        // runs outside the timed loop.
        if (std::fabs(q.x - static_cast<float>(iX)) > 1.0f || std::fabs(q.y - static_cast<float>(iY)) > 1.0f) {
            state.SkipWithError("glm::project and the camera disagree");
            return;
        }
    }
    for (auto _ : state) {
        int64_t iSum = 0;
        for (const MVRVector3& p : points) {
            const glm::vec3 q = glm::project(glm::vec3(p.x, p.y, p.z), view, proj, viewport);
            // Cut to int before adding, so this side also ends in whole pixel coordinates as the
            // camera's does.
            iSum += static_cast<int>(q.x) + static_cast<int>(q.y);
            benchmark::DoNotOptimize(q.z);
        }
        benchmark::DoNotOptimize(iSum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPoints);
}
BENCHMARK(BM_GlmProject1M)->Unit(benchmark::kMillisecond);
MVR_BENCH_RATIO(BM_TransformIntoScreenCoords1M, BM_GlmProject1M, 1.2, "");

}  // namespace

MVR_BENCHMARK_MAIN()
