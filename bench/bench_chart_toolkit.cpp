// The chart toolkit's batches, each against a reference in the same process:
//   - 1,000,000 PointVertex3fv (216 bytes a point: six 36-byte vertices on a
//     device without point sprites) against memcpy of those bytes;
//   - EndLines of 100,000 thick segments (upload and draw, glFinish) on the
//     ES 3 path (one instanced draw) and on the ES 2 path (four corners and
//     six indices a segment), against a raw GLES program (the toolkit's own
//     instanced lines program) uploading and drawing the same instanced quads.
// Ratios: BM_PointVertex3fv / BM_MemcpyPointBytes, BM_EndLines* / BM_RawInstancedLines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderCache.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRShaderUtils.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "BenchDevice.h"
#include "BenchRatio.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace {

constexpr int kPoints = 1000000;
constexpr size_t kPointBytes = static_cast<size_t>(kPoints) * 216;
constexpr int kSegments = 100000;
constexpr int kSize = 256;

// A toolkit on a pbuffer of kSize with the unit camera; bES2 makes the
// device report an ES 2 context.
struct Toolkit : mvrbench::Toolkit {
    explicit Toolkit(bool bES2) : mvrbench::Toolkit(kSize, bES2) {
        if (Device()) SetUnitCamera();
    }
};

// Segment i: a short segment somewhere in the view.
void Segment(int i, float* p0, float* p1) {
    const float x = static_cast<float>(i % 316) / 158.0f - 1.0f, y = static_cast<float>(i / 316) / 158.0f - 1.0f;
    p0[0] = x;
    p0[1] = y;
    p0[2] = 0;
    p1[0] = x + 0.02f;
    p1[1] = y + 0.01f;
    p1[2] = 0;
}

void BM_PointVertex3fv(benchmark::State& state) {
    Toolkit toolkit(false);
    if (!toolkit.Device()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    std::vector<float> positions(static_cast<size_t>(kPoints) * 3);
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<float>(i % 1000) * 0.001f;
    // The first batch grows the allocation; the measured ones reuse it.
    PLXImmediateDraw::BeginPoints(8);
    for (int i = 0; i < kPoints; ++i) PLXImmediateDraw::PointVertex3fv(&positions[static_cast<size_t>(i) * 3]);
    for (auto _ : state) {
        PLXImmediateDraw::BeginPoints(8);
        for (int i = 0; i < kPoints; ++i) PLXImmediateDraw::PointVertex3fv(&positions[static_cast<size_t>(i) * 3]);
        benchmark::DoNotOptimize(PLXImmediateDraw::g_pDrawMesh->m_pCPUMesh->m_pVertexData);
        benchmark::ClobberMemory();
    }
    if (PLXImmediateDraw::g_pDrawMesh->m_pCPUMesh->m_uiVertexCount != 6u * kPoints)
        state.SkipWithError("unexpected vertex count");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPointBytes));
}
BENCHMARK(BM_PointVertex3fv)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyPointBytes(benchmark::State& state) {
    mvrbench::MemcpyWarmBlocks(state, kPointBytes);
}
BENCHMARK(BM_MemcpyPointBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// EndLines of a batch built once: every call uploads and draws it.
void EndLines(benchmark::State& state, bool bES2) {
    Toolkit toolkit(bES2);
    if (!toolkit.Device()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    PLXImmediateDraw::BeginLines(3, false);
    PLXImmediateDraw::LineColor3f(1, 1, 1);
    for (int i = 0; i < kSegments; ++i) {
        float p0[3], p1[3];
        Segment(i, p0, p1);
        PLXImmediateDraw::LineVertex3fv(p0);
        PLXImmediateDraw::LineVertex3fv(p1);
    }
    PLXImmediateDraw::EndLines();
    glFinish();
    for (auto _ : state) {
        toolkit.Device()->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        PLXImmediateDraw::EndLines();
        glFinish();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSegments);
}
void BM_EndLinesES3Instanced(benchmark::State& state) { EndLines(state, false); }
void BM_EndLinesES2Corners(benchmark::State& state) { EndLines(state, true); }
BENCHMARK(BM_EndLinesES3Instanced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EndLinesES2Corners)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same records and the same program driven by plain GL calls: upload the
// records, one instanced draw of the four-corner strip, glFinish.
void BM_RawInstancedLines(benchmark::State& state) {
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

    std::vector<sIMLineVertex> records(kSegments);
    for (int i = 0; i < kSegments; ++i) {
        sIMLineVertex& r = records[static_cast<size_t>(i)];
        std::memset(&r, 0, sizeof r);
        Segment(i, r.m_ThisEnd, r.m_OtherEnd);
        r.m_Params[0] = 3;
        r.m_Params[2] = 3;
        r.m_uiColor = r.m_uiOtherColor = 0xFFFFFFFFu;
    }
    GLuint buffers[3];   // corners, records, indices
    mvrbench::MakeLineQuadBuffers(buffers[0], buffers[2]);
    glGenBuffers(1, &buffers[1]);
    auto frame = [&]() {
        toolkit.Device()->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(records.size() * sizeof(sIMLineVertex)), records.data(),
                     GL_DYNAMIC_DRAW);
        mvrbench::BindInstancedLineAttributes(buffers[1], buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        glDrawElementsInstanced(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, nullptr, kSegments);
        glFinish();
    };
    frame();
    for (auto _ : state) frame();
    mvrbench::ResetInstancedLineAttributes();
    glDeleteBuffers(3, buffers);
    glUseProgram(0);
    glDeleteProgram(program);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSegments);
}
BENCHMARK(BM_RawInstancedLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
