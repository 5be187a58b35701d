// The retained lines mesh, each against a reference in the same process:
//   - SetData of 100,000 points with the count unchanged (the GPU mesh
//     refilled in place and uploaded into its GL buffer) on the ES 3 path
//     (one 56-byte record a segment, written once, into the mesh's own CPU
//     copy) and on the ES 2 path (the records in scratch records, then four
//     corners a segment, the indices kept), against memcpy of the same
//     record bytes (100,000 x 56);
//   - a frame of 100,000 instanced segments (clear, Draw, glFinish) against
//     a raw GLES program (the toolkit's instanced lines program) drawing the
//     same quads from one buffer uploaded once.
// Ratios: BM_LinesSetData* / BM_MemcpyLineRecords, BM_LinesDrawInstanced / BM_RawInstancedQuads.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXLinesMesh.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderCache.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRShaderUtils.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "BenchDevice.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace {

constexpr int kPoints = 100000;
constexpr size_t kRecordBytes = static_cast<size_t>(kPoints) * sizeof(sIMLineVertex);
constexpr int kSize = 256;

// A toolkit on a pbuffer of kSize with the unit camera; bES2 makes the
// device report an ES 2 context.
struct Toolkit : mvrbench::Toolkit {
    explicit Toolkit(bool bES2) : mvrbench::Toolkit(kSize, bES2) {
        if (Device()) SetUnitCamera();
    }
};

// Points on a zigzag across the view.
struct Points {
    std::vector<double> x, y, z;
    std::vector<int> colours;
    Points() : x(kPoints), y(kPoints), z(kPoints, 0.0), colours(kPoints, static_cast<int>(0xFFFFFFFFu)) {
        for (int i = 0; i < kPoints; ++i) {
            x[static_cast<size_t>(i)] = static_cast<double>(i % 316) / 158.0 - 1.0;
            y[static_cast<size_t>(i)] = static_cast<double>(i / 316) / 158.0 - 1.0 + (i % 2) * 0.01;
        }
    }
};

void SetData(benchmark::State& state, bool bES2) {
    Toolkit toolkit(bES2);
    if (!toolkit.Device()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    Points points;
    PLXLinesMesh mesh(3.0f, true, false);
    mesh.SetData(1, points.x.data(), points.y.data(), points.z.data(), points.colours.data(), kPoints, false);
    for (auto _ : state) {
        mesh.SetData(1, points.x.data(), points.y.data(), points.z.data(), points.colours.data(), kPoints, false);
        benchmark::DoNotOptimize(mesh.m_pMesh);
    }
    if (mesh.m_iSegmentCount != kPoints - 1) state.SkipWithError("unexpected segment count");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kRecordBytes));
}
void BM_LinesSetDataES3(benchmark::State& state) { SetData(state, false); }
void BM_LinesSetDataES2(benchmark::State& state) { SetData(state, true); }
BENCHMARK(BM_LinesSetDataES3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LinesSetDataES2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyLineRecords(benchmark::State& state) {
    mvrbench::MemcpyWarmBlocks(state, kRecordBytes);
}
BENCHMARK(BM_MemcpyLineRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LinesDrawInstanced(benchmark::State& state) {
    Toolkit toolkit(false);
    if (!toolkit.Device()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    Points points;
    PLXLinesMesh mesh(3.0f, true, false);
    mesh.SetData(1, points.x.data(), points.y.data(), points.z.data(), points.colours.data(), kPoints, false);
    PLXImmediateDraw::BeginScene();
    mesh.Draw();
    glFinish();
    for (auto _ : state) {
        toolkit.Device()->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        mesh.Draw();
        glFinish();
    }
    PLXImmediateDraw::EndScene();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kPoints - 1));
}
BENCHMARK(BM_LinesDrawInstanced)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same segment records in one buffer, uploaded once, and the same
// program driven by plain GL calls: one instanced draw of the four-corner
// strip, glFinish.
void BM_RawInstancedQuads(benchmark::State& state) {
    Toolkit toolkit(false);
    if (!toolkit.Device()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    const GLuint program = mvrbench::RawInstancedLinesProgram(kSize);
    if (program == 0) {
        state.SkipWithError("no instanced lines program");
        return;
    }

    Points points;
    std::vector<sIMLineVertex> records(kPoints - 1);
    for (int i = 0; i + 1 < kPoints; ++i) {
        sIMLineVertex& r = records[static_cast<size_t>(i)];
        std::memset(&r, 0, sizeof r);
        r.m_ThisEnd[0] = static_cast<float>(points.x[static_cast<size_t>(i)]);
        r.m_ThisEnd[1] = static_cast<float>(points.y[static_cast<size_t>(i)]);
        r.m_OtherEnd[0] = static_cast<float>(points.x[static_cast<size_t>(i) + 1]);
        r.m_OtherEnd[1] = static_cast<float>(points.y[static_cast<size_t>(i) + 1]);
        r.m_Params[0] = -3;
        r.m_Params[2] = 3;
        r.m_uiColor = r.m_uiOtherColor = 0xFFFFFFFFu;
    }
    GLuint buffers[3];   // corners, records, indices
    mvrbench::MakeLineQuadBuffers(buffers[0], buffers[2]);
    glGenBuffers(1, &buffers[1]);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(records.size() * sizeof(sIMLineVertex)), records.data(),
                 GL_STATIC_DRAW);
    const GLsizei iInstances = static_cast<GLsizei>(records.size());
    // Every quad drawn, as the lines mesh draws them (its rasterizer state
    // culls nothing).
    glDisable(GL_CULL_FACE);
    auto frame = [&]() {
        toolkit.Device()->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        mvrbench::BindInstancedLineAttributes(buffers[1], buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        glDrawElementsInstanced(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, nullptr, iInstances);
        glFinish();
    };
    frame();
    for (auto _ : state) frame();
    mvrbench::ResetInstancedLineAttributes();
    glDeleteBuffers(3, buffers);
    glUseProgram(0);
    glDeleteProgram(program);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * iInstances);
}
BENCHMARK(BM_RawInstancedQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

MVR_BENCH_RATIO(BM_LinesSetDataES3, BM_MemcpyLineRecords, 3.0, "SetData of 100,000 points, count unchanged, ES 3 path");
MVR_BENCH_RATIO(BM_LinesSetDataES2, BM_MemcpyLineRecords, 0, "the same on the ES 2 path (four corners a segment)");
MVR_BENCH_RATIO(BM_LinesDrawInstanced, BM_RawInstancedQuads, 1.5, "a frame of 100,000 instanced segments");
MVR_BENCHMARK_MAIN();
