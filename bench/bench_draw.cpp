// GPU uploads and debug drawing on Mesa's llvmpipe (headless EGL), each
// against a reference in the same process, in real time (llvmpipe works on
// threads of its own) with one glFinish per batch:
//   - uploading a 1000 × 1000 CPU grid (6,000,000 vertices of 24 bytes,
//     144 MB) into a GPU mesh again, against the two copies the upload makes
//     at the least (the GL store and the CPU copy) and against one memcpy;
//   - a frame of 1,000 debug boxes, against a raw GLES loop drawing the same
//     boxes with the same program (one matrix upload and one draw a box).
#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/MVRFileSystem.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRDebugDraw.h"
#include "graphics/MVRDrawingStack.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2Effect.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace {

constexpr int kCells = 1000;
constexpr size_t kVertices = static_cast<size_t>(kCells) * kCells * 6;
constexpr size_t kBytes = kVertices * 24;

MVRVertexDeclaration PositionNormal() {
    MVRVertexDeclaration d;
    d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_POSITION, 0);
    d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_NORMAL, 0);
    return d;
}

// The device on a headless context; with bStarted, the whole graphics
// start-up on the packages the build made.
class Graphics {
public:
    explicit Graphics(bool bStarted) {
        if (!m_Context.Create(256, 256)) return;
        if (bStarted && !mvrtest::MountBuiltPackages()) return;
        m_pDevice = NewGraphicsSubSystemGLES2();
        m_bStarted = bStarted;
        if (bStarted) m_pDevice->PostConstruct();
        m_Target.m_iWidth = m_Target.m_iHeight = 256;
        m_pDevice->SetPrimaryTarget(&m_Target);
    }
    ~Graphics() {
        if (m_pDevice) {
            if (m_bStarted) m_pDevice->PreDestruct();
            m_pDevice->ShutDown();
            m_pDevice->SetPrimaryTarget(nullptr);
            delete m_pDevice;
        }
        if (m_bStarted) MVRFileSystem::ShutdownFileSystem();
        m_Context.Destroy();
    }
    MVRGraphicsSubSystem* Device() const { return m_pDevice; }
    std::vector<uint8_t> ReadAll() const { return m_Context.ReadAll(); }

private:
    mvrtest::EGLTestContext m_Context;
    MVRPrimaryTarget m_Target;
    MVRGraphicsSubSystem* m_pDevice = nullptr;
    bool m_bStarted = false;
};

// One upload of the grid: the buffer is grown once (first iteration), then
// every Fill uploads the 144 MB into the mesh's GL buffer again and refreshes
// the CPU copy, as a mesh rebuilt from new data does.
void BM_UploadCPUGrid1000x1000(benchmark::State& state) {
    Graphics graphics(false);
    if (!graphics.Device()) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    MVRVertexDeclaration decl = PositionNormal();
    decl.m_pPlatformDeclaration = MVRGraphicsFactory::ms_Singleton->CreateDeclaration(decl.m_Elements, nullptr);
    {
        MVRCPUMesh cpu(&decl);
        cpu.CreateGrid(100.0f, 100.0f, kCells, kCells);
        MVRMesh mesh(&decl);
        mesh.Fill(cpu);
        glFinish();
        for (auto _ : state) {
            mesh.Fill(cpu);
            glFinish();
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
    }
    delete decl.m_pPlatformDeclaration;
}
BENCHMARK(BM_UploadCPUGrid1000x1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 144 MB written with memcpy into a block already mapped.
void BM_MemcpyGridBytes(benchmark::State& state) {
    mvrbench::MemcpyWarmBlocks(state, kBytes);
}
BENCHMARK(BM_MemcpyGridBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two copies an upload makes at the least: into the GL store and into
// the CPU copy, both already mapped.
void BM_TwoMemcpysGridBytes(benchmark::State& state) {
    std::unique_ptr<uint8_t[]> src(new uint8_t[kBytes]), gl(new uint8_t[kBytes]), shadow(new uint8_t[kBytes]);
    std::memset(src.get(), 1, kBytes);
    std::memset(gl.get(), 0, kBytes);
    std::memset(shadow.get(), 0, kBytes);
    for (auto _ : state) {
        std::memcpy(gl.get(), src.get(), kBytes);
        std::memcpy(shadow.get(), src.get(), kBytes);
        benchmark::DoNotOptimize(gl.get());
        benchmark::DoNotOptimize(shadow.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_TwoMemcpysGridBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 boxes in a 10 × 10 × 10 block seen in perspective.
constexpr int kBoxes = 1000;

void BoxCorners(int i, MVRVector3& vMin, MVRVector3& vMax) {
    const float x = static_cast<float>(i % 10) - 4.5f, y = static_cast<float>(i / 10 % 10) - 4.5f,
                z = static_cast<float>(i / 100) - 4.5f;
    vMin = MVRVector3(x - 0.4f, y - 0.4f, z - 0.4f);
    vMax = MVRVector3(x + 0.4f, y + 0.4f, z + 0.4f);
}

void SetUpCamera() {
    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top().SetPerspectiveProjection(0.5f, 100.0f, 1.0f, 1.0f);
    g.m_MatrixStacks[MVR_MATRIX_MODE_VIEW].Top().SetLookAt(MVRVector3(15.0f, 12.0f, -20.0f),
                                                           MVRVector3(0.0f, 0.0f, 0.0f), MVRVector3(0, 1, 0));
    g.SetMatrixMode(MVR_MATRIX_MODE_WORLD);
    g.RefreshCommonShaderConstants();
}

// One engine frame: the scene begun and ended as the rendering pipeline
// does, the boxes drawn with the debug drawing.
void EngineFrame(MVRGraphicsSubSystem* pDevice) {
    pDevice->BeginScene();
    pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    for (int i = 0; i < kBoxes; ++i) {
        MVRVector3 vMin, vMax;
        BoxCorners(i, vMin, vMax);
        MVRDebugDraw::RenderAABB(vMin, vMax);
    }
    pDevice->EndScene();
}

// The same frame with plain GL: the debug effect's program and the unit
// box's buffer, set up once; per box the world-view-projection matrix is
// computed as the engine computes it, transposed, uploaded, and the box drawn.
struct RawBoxes {
    GLuint uiProgram = 0;
    GLint iMatrix = -1;
    const MVRGLES2VertexBuffer* pBuffer = nullptr;

    bool Prepare(MVRGraphicsSubSystem* pDevice) {
        if (!pDevice->m_pDefaultEffect || pDevice->m_pDefaultEffect->IsEmpty() || !g_pUnitAABB) return false;
        uiProgram = static_cast<MVRGLES2Effect*>(pDevice->m_pDefaultEffect->m_pPointer)->m_uiProgram;
        iMatrix = glGetUniformLocation(uiProgram, "matWorldViewProj");
        pBuffer = static_cast<const MVRGLES2VertexBuffer*>(g_pUnitAABB->GetVertexBuffer());
        return iMatrix >= 0 && pBuffer->m_uiBufferName != 0;
    }

    void Frame(MVRGraphicsSubSystem* pDevice) const {
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        glUseProgram(uiProgram);
        glBindBuffer(GL_ARRAY_BUFFER, pBuffer->m_uiBufferName);
        for (const MVRGLES2VertexAttribute& a : pBuffer->m_Attributes) {
            glEnableVertexAttribArray(static_cast<GLuint>(a.m_iLocation));
            glVertexAttribPointer(static_cast<GLuint>(a.m_iLocation), a.m_iComponents, a.m_uiType,
                                  a.m_bNormalised ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(pBuffer->m_uiStride),
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(a.m_iOffset)));
        }
        const MVRMatrix4 base = g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top();
        for (int i = 0; i < kBoxes; ++i) {
            MVRVector3 vMin, vMax;
            BoxCorners(i, vMin, vMax);
            MVRMatrix4 world = base;
            mvr_drawing::TranslateLocal(world, vMin.x, vMin.y, vMin.z);
            world.Scale(vMax.x - vMin.x, vMax.y - vMin.y, vMax.z - vMin.z);
            MVRMatrix4 wvp;
            wvp.Multiply(world, g.m_ViewProjection);
            wvp.Transpose();
            glUniformMatrix4fv(iMatrix, 1, GL_FALSE, &wvp.m[0][0]);
            glDrawArrays(GL_LINE_STRIP, 0, 16);
        }
    }
};

// One frame of 1,000 debug boxes each iteration (one glFinish a frame).
void BM_FrameOf1000DebugBoxes(benchmark::State& state) {
    Graphics graphics(true);
    MVRGraphicsSubSystem* pDevice = graphics.Device();
    if (!pDevice) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    SetUpCamera();
    for (auto _ : state) {
        EngineFrame(pDevice);
        glFinish();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBoxes);
}
BENCHMARK(BM_FrameOf1000DebugBoxes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the raw loop, after checking that its frame has the very
// pixels of the engine's.
void BM_RawGLES1000BoxDraws(benchmark::State& state) {
    Graphics graphics(true);
    MVRGraphicsSubSystem* pDevice = graphics.Device();
    if (!pDevice) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    SetUpCamera();
    EngineFrame(pDevice);
    const std::vector<uint8_t> engine = graphics.ReadAll();
    RawBoxes raw;
    if (!raw.Prepare(pDevice)) {
        state.SkipWithError("the debug effect or the unit box is missing");
        return;
    }
    raw.Frame(pDevice);
    if (graphics.ReadAll() != engine) {
        state.SkipWithError("the raw frame differs from the engine's");
        return;
    }
    for (auto _ : state) {
        raw.Frame(pDevice);
        glFinish();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBoxes);
}
BENCHMARK(BM_RawGLES1000BoxDraws)->Unit(benchmark::kMillisecond)->UseRealTime();

MVR_BENCH_RATIO(BM_UploadCPUGrid1000x1000, BM_MemcpyGridBytes, 2.2, "the upload against one memcpy");
MVR_BENCH_RATIO(BM_UploadCPUGrid1000x1000, BM_TwoMemcpysGridBytes, 0,
                "against the two copies an upload makes at the least");
MVR_BENCH_RATIO(BM_FrameOf1000DebugBoxes, BM_RawGLES1000BoxDraws, 1.15, "pixels checked equal");

}  // namespace

MVR_BENCHMARK_MAIN();
