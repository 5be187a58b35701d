// The render passes on Mesa's llvmpipe (headless EGL):
//   - a picking frame at 1080 x 1920: the selection pass drawing 1,000
//     quads with their ids, its back-buffer copy and one ReadPixel, against
//     a raw OpenGL ES program (selection.fx's) drawing the same quads with
//     the same uniforms and one full glReadPixels;
//   - a frame of the pipeline with forward-lighting and GUI passes over
//     1,000 lit entities, against RenderAllLightsPassesForward called alone
//     on the same world.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchRatio.h"
#include "engine/MVRCamera.h"
#include "engine/MVRLightingManager.h"
#include "engine/MVRRenderPass.h"
#include "engine/MVRSceneEntity.h"
#include "engine/MVRSceneWorld.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderEffect.h"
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

// Also the size of the picking grid, 25 columns by 40 rows. The picking checks rely on quad 512 at
// the centre, so the count can't go below 513.
constexpr int kEntities = 1000;

// The device on a headless context with the whole graphics start-up, the
// rasterizer state that culls nothing.
struct Graphics : mvrbench::Graphics {
    Graphics(int iWidth, int iHeight) : mvrbench::Graphics(iWidth, iHeight) {
        // The device has to be tested here because the base start-up can leave it null; the
        // benchmarks then report the error.
        if (Device()) Device()->SetRasterizerState(Device()->m_RasterizerStates[2]);
    }
};

// Supplies the override the base class asks for and ignores the world, since the passes are handed
// theirs directly when they're constructed.
class Pipeline : public MVRRenderingPipeline {
public:
    void SetWorld(MVRSceneWorldInterface*) override {}
};

// ---------------------------------------------------------------------------
// Picking

constexpr int kPickWidth = 1080;
constexpr int kPickHeight = 1920;

// Spreads the id over red, green and blue, low byte first, so an 8-bit target stores it exactly:
// 513 becomes 1/255, 2/255, 0. Ids must fit in 24 bits. The alpha is 0, so blending has to be off
// where the raw program draws it.
MVRVector4 IdColor(uint32_t uiID) {
    return MVRVector4(static_cast<float>(uiID & 0xFF) / 255.0f, static_cast<float>((uiID >> 8) & 0xFF) / 255.0f,
                      static_cast<float>((uiID >> 16) & 0xFF) / 255.0f, 0.0f);
}

// A 20 x 20 pixel quad of a 25 x 40 grid over the screen (one at the centre), drawn with its id
// as a pickable entity draws in the selection pass.
class IdQuad : public MVRSceneEntity {
public:
    // Ids start at 1, which leaves 0 to mean that nothing was hit.
    IdQuad(int i, MVRVertexDeclaration* pLayout) : m_Mesh(pLayout), m_uiID(static_cast<uint32_t>(i + 1)) {
        const float v[6][3] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
        m_Mesh.FillRaw(reinterpret_cast<unsigned char*>(const_cast<float*>(&v[0][0])), sizeof v);
        // Columns run from -12 to 12 and rows from -20 to 19, so quad 512 (column 12, row 20 of
        // the grid) lands on 0, 0. Steps of 21.6 and 48 are wider than the 20-unit quads, so none
        // overlap.
        SetPosition(MVRVector3(21.6f * static_cast<float>(i % 25 - 12), 48.0f * static_cast<float>(i / 25 - 20),
                               -10.0f));
    }
    void Update(float) override {}
    void Draw(eMVRRenderPassType) override {}
    // The quad's drawing is all here; Draw is empty. The world matrix has to be in place before
    // the refresh, so that the constants are this quad's and not the last one's, and the id must
    // be set before Render.
    void DrawRaw(eMVRRenderPassType) override {
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = m_Transform;
        g.RefreshCommonShaderConstants();
        g.m_Constants[MVR_GSC_SELECTION_INDEX].Set(IdColor(m_uiID));
        m_Mesh.Enable();
        m_Mesh.GetVertexBuffer()->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    }
    void DebugRender() override {}
    void UpdateVisibility(MVRCamera*, unsigned int) override {}

    MVRMesh m_Mesh;
    uint32_t m_uiID;
};

struct PickScene {
    // Needs the graphics start-up done, as the layout comes from the effect manager's singleton.
    PickScene() {
        MVRVertexDeclaration* pLayout = MVREffectManager::ms_Singleton->GetDeclaration(0);
        for (int i = 0; i < kEntities; ++i) quads.push_back(new IdQuad(i, pLayout));
        for (IdQuad* p : quads) world.AddEntity(p);
        MVRCamera& camera = *world.GetMainCamera();
        camera.SetProjectionMode(CAMERA_PROJECTIONMODE_ORTHOGONAL);
        // An orthographic view as large as the target makes one world unit one pixel.
        // ComputeMatrices comes last because it has to see these settings.
        camera.SetOrthoWidth(static_cast<float>(kPickWidth));
        camera.SetOrthoHeight(static_cast<float>(kPickHeight));
        camera.ComputeMatrices();
    }
    ~PickScene() {
        // The world is emptied before the quads are deleted, since it's destroyed after this body
        // and would otherwise still hold pointers to them.
        world.ClearEntities();
        for (IdQuad* p : quads) delete p;
    }
    std::vector<IdQuad*> quads;
    MVRSceneWorld world;
};

void BM_SelectionPassPickingFrame(benchmark::State& state) {
    Graphics graphics(kPickWidth, kPickHeight);
    MVRGraphicsSubSystem* pDevice = graphics.Device();
    if (!pDevice) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    {
        // The scene and the pass live in an inner block and are gone before graphics, whose device
        // they use, is torn down.
        PickScene scene;
        Pipeline pipeline;
        MVRSelectionPass pass(&pipeline, &scene.world);
        // Left empty: the quads reach the pass through the world it was given.
        std::vector<MVRSceneEntity*> none;
        unsigned int uiPicked = 0;
        for (auto _ : state) {
            pDevice->BeginScene();
            pass.SubmitRendering(none);
            pDevice->EndScene();
            // The pixel 540, 960 lies on the centre quad, whose id is 513. It's read after
            // EndScene, and a zero afterwards shows that nothing was drawn or copied.
            uiPicked = pass.ReadPixel(540, 960);
            glFinish();
        }
        benchmark::DoNotOptimize(uiPicked);
        if (uiPicked == 0) state.SkipWithError("nothing picked at the centre");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_SelectionPassPickingFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Draws from the scene's own vertex buffers with the program of the same effect, so the difference
// between the two benchmarks is the engine's work around the GL calls.
void BM_RawGLESPickingFrame(benchmark::State& state) {
    Graphics graphics(kPickWidth, kPickHeight);
    MVRGraphicsSubSystem* pDevice = graphics.Device();
    if (!pDevice) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    {
        PickScene scene;
        MVRShaderEffect effect;
        effect.Load("selection.fx", 0, nullptr, 0x11);
        if (effect.IsEmpty()) {
            state.SkipWithError("selection.fx is missing");
            return;
        }
        // The effect stays in scope through the loop because the program belongs to it. The
        // uniforms and the attribute are looked up once, outside the timing.
        const GLuint uiProgram = static_cast<MVRGLES2Effect*>(effect.m_pPointer)->m_uiProgram;
        const GLint iWorldViewProj = glGetUniformLocation(uiProgram, "matWorldViewProj");
        const GLint iIndex = glGetUniformLocation(uiProgram, "SelectionIndex");
        const GLint iPosition = glGetAttribLocation(uiProgram, "vPosition");
        const MVRCamera& camera = *scene.world.GetMainCamera();
        const MVRMatrix4 viewProj = camera.GetViewMatrix() * camera.GetProjectionMatrix();
        std::vector<GLuint> buffers;
        std::vector<MVRMatrix4> worldViewProjs;
        std::vector<MVRVector4> ids;
        for (IdQuad* p : scene.quads) {
            buffers.push_back(static_cast<MVRGLES2VertexBuffer*>(p->m_Mesh.GetVertexBuffer())->m_uiBufferName);
            // The products are ready before the loop, so the raw frame does no matrix work, while
            // IdQuad refreshes its constants at each draw.
            worldViewProjs.push_back(p->m_Transform * viewProj);
            ids.push_back(IdColor(p->m_uiID));
        }
        std::vector<uint8_t> pixels(static_cast<size_t>(kPickWidth) * kPickHeight * 4);
        // Blending would mix ids whose alpha is 0 with the background, and dithering could alter
        // their bytes; either would give a wrong id.
        glDisable(GL_BLEND);
        glDisable(GL_DITHER);
        uint32_t uiPicked = 0;
        for (auto _ : state) {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glUseProgram(uiProgram);
            glEnableVertexAttribArray(static_cast<GLuint>(iPosition));
            for (size_t i = 0; i < buffers.size(); ++i) {
                glUniformMatrix4fv(iWorldViewProj, 1, GL_TRUE, worldViewProjs[i].d);
                glUniform4fv(iIndex, 1, ids[i].v);
                glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
                // The pointer refers to the buffer bound at the time of the call, so it has to be
                // set again after each glBindBuffer. A vertex is three floats, 12 bytes.
                glVertexAttribPointer(static_cast<GLuint>(iPosition), 3, GL_FLOAT, GL_FALSE, 12, nullptr);
                glDrawArrays(GL_TRIANGLES, 0, 6);
            }
            glReadPixels(0, 0, kPickWidth, kPickHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            // glReadPixels returns the bottom row first, so row 960 from the top is row 1920 - 1 -
            // 960 = 959, and the pixel starts at byte (959 x 1080 + 540) x 4 = 4,145,040.
            const size_t uiAt = (static_cast<size_t>(kPickHeight - 1 - 960) * kPickWidth + 540) * 4;
            // The reverse of IdColor: bytes 1, 2, 0 give 1 + 2 x 256 = 513.
            uiPicked = pixels[uiAt] | (pixels[uiAt + 1] << 8) | (pixels[uiAt + 2] << 16);
            glFinish();
        }
        benchmark::DoNotOptimize(uiPicked);
        // Clears the binding made by direct calls before the scene and its buffers are destroyed.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (uiPicked == 0) state.SkipWithError("nothing picked at the centre");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_RawGLESPickingFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

MVR_BENCH_RATIO(BM_SelectionPassPickingFrame, BM_RawGLESPickingFrame, 1.2,
                "the pass also clears the back buffer again after its copy");

// ---------------------------------------------------------------------------
// A pipeline frame

constexpr int kFrameSize = 256;
struct LitScene : mvrbench::LitScene {
    LitScene() : mvrbench::LitScene(kEntities, 0) {}
};

void BM_PipelineForwardAndGuiFrame(benchmark::State& state) {
    Graphics graphics(kFrameSize, kFrameSize);
    MVRGraphicsSubSystem* pDevice = graphics.Device();
    if (!pDevice) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    {
        LitScene scene;
        Pipeline pipeline;
        // Turns presentation off, as the reference presents nothing; glFinish marks the end of the
        // frame in both.
        pipeline.m_bSwapBuffers = false;
        pipeline.AddRenderPass(MVR_RENDER_PASS_FORWARD_LIGHTING, new MVRForwardLightingPass(&pipeline, &scene.world));
        // This pass gets no world, so the entities are drawn by the lighting pass alone.
        pipeline.AddRenderPass(MVR_RENDER_PASS_GUI, new MVRGuiPass(&pipeline));
        std::vector<MVRSceneEntity*> none;
        for (auto _ : state) {
            // A fixed step gives each frame the same amount of time to advance. The update is
            // timed too and has no counterpart in the reference.
            pipeline.Update(0.033f);
            pipeline.SubmitPasses(none);
            glFinish();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_PipelineForwardAndGuiFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Builds the same scene at the same size but calls the lighting manager directly, so the
// pipeline's update, its pass handling and the GUI pass are what the comparison adds.
void BM_RenderAllLightsPassesForwardAlone(benchmark::State& state) {
    Graphics graphics(kFrameSize, kFrameSize);
    MVRGraphicsSubSystem* pDevice = graphics.Device();
    if (!pDevice) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    {
        LitScene scene;
        // Fetched after the graphics start-up and the scene, once the singleton can be expected to
        // exist.
        MVRLightingManager& lighting = *MVRLightingManager::ms_Singleton;
        for (auto _ : state) {
            lighting.RenderAllLightsPassesForward(MVR_RENDER_PASS_FORWARD_LIGHTING, &scene.world);
            glFinish();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_RenderAllLightsPassesForwardAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

MVR_BENCH_RATIO(BM_PipelineForwardAndGuiFrame, BM_RenderAllLightsPassesForwardAlone, 1.1, "");

}  // namespace

MVR_BENCHMARK_MAIN();
