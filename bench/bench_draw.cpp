// GPU uploads and debug drawing on Mesa's llvmpipe (headless EGL):
//   - uploading a 1000 × 1000 CPU grid (6,000,000 vertices of 24 bytes,
//     144 MB) into a GPU mesh, against writing the same bytes with memcpy;
//   - a frame of 1,000 debug boxes, finished with glFinish.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/MVRFileSystem.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRDebugDraw.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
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

private:
    mvrtest::EGLTestContext m_Context;
    MVRPrimaryTarget m_Target;
    MVRGraphicsSubSystem* m_pDevice = nullptr;
    bool m_bStarted = false;
};

// One upload of the grid: the buffer is grown once (first iteration), then
// every Fill replaces the GL buffer with the 144 MB and refreshes the CPU
// copy, as a mesh rebuilt from new data does.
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
    std::unique_ptr<uint8_t[]> src(new uint8_t[kBytes]), dst(new uint8_t[kBytes]);
    std::memset(src.get(), 1, kBytes);
    std::memset(dst.get(), 0, kBytes);
    for (auto _ : state) {
        std::memcpy(dst.get(), src.get(), kBytes);
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_MemcpyGridBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 debug boxes in a 10 × 10 × 10 block seen in perspective, one frame
// each iteration (clear, draw, glFinish).
void BM_FrameOf1000DebugBoxes(benchmark::State& state) {
    Graphics graphics(true);
    MVRGraphicsSubSystem* pDevice = graphics.Device();
    if (!pDevice) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top().SetPerspectiveProjection(0.5f, 100.0f, 1.0f, 1.0f);
    g.m_MatrixStacks[MVR_MATRIX_MODE_VIEW].Top().SetLookAt(MVRVector3(15.0f, 12.0f, -20.0f),
                                                           MVRVector3(0.0f, 0.0f, 0.0f), MVRVector3(0, 1, 0));
    g.SetMatrixMode(MVR_MATRIX_MODE_WORLD);
    for (auto _ : state) {
        pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        for (int i = 0; i < 1000; ++i) {
            const float x = static_cast<float>(i % 10) - 4.5f, y = static_cast<float>(i / 10 % 10) - 4.5f,
                        z = static_cast<float>(i / 100) - 4.5f;
            MVRDebugDraw::RenderAABB(MVRVector3(x - 0.4f, y - 0.4f, z - 0.4f), MVRVector3(x + 0.4f, y + 0.4f, z + 0.4f));
        }
        glFinish();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_FrameOf1000DebugBoxes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
