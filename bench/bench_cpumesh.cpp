// Building a 1000 × 1000 CPU grid (6,000,000 vertices of 24 bytes, 144 MB)
// against writing the same bytes with memcpy into fresh memory (as the
// mesh's block is fresh) and into memory already mapped.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <cstring>
#include <memory>

#include "graphics/MVRCPUMesh.h"

namespace {

constexpr int kCells = 1000;
constexpr size_t kVertices = static_cast<size_t>(kCells) * kCells * 6;

MVRVertexDeclaration PositionNormal() {
    MVRVertexDeclaration d;
    d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_POSITION, 0);
    d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_NORMAL, 0);
    return d;
}

// The grid as the engine builds it: one growth to the capacity the doubling
// from 16 vertices reaches, the vertices written in place.
void BM_CPUGrid1000x1000(benchmark::State& state) {
    MVRVertexDeclaration decl = PositionNormal();
    for (auto _ : state) {
        MVRCPUMesh mesh(&decl);
        mesh.CreateGrid(100.0f, 100.0f, kCells, kCells);
        benchmark::DoNotOptimize(mesh.m_pVertexData);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kVertices * decl.m_uiVertexStride);
}
BENCHMARK(BM_CPUGrid1000x1000)->Unit(benchmark::kMillisecond);

// The same 144 MB copied into a block allocated (and so first touched) per
// iteration, as the mesh's final block is.
void BM_MemcpyGridBytesFreshBlock(benchmark::State& state) {
    const size_t bytes = kVertices * 24;
    std::unique_ptr<uint8_t[]> src(new uint8_t[bytes]);
    std::memset(src.get(), 1, bytes);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> dst(new uint8_t[bytes]);
        std::memcpy(dst.get(), src.get(), bytes);
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_MemcpyGridBytesFreshBlock)->Unit(benchmark::kMillisecond);

// The same bytes copied into a block that is already mapped: the bare copy.
void BM_MemcpyGridBytesWarmBlock(benchmark::State& state) {
    mvrbench::MemcpyWarmBlocks(state, kVertices * 24);
}
BENCHMARK(BM_MemcpyGridBytesWarmBlock)->Unit(benchmark::kMillisecond);

MVR_BENCH_RATIO(BM_CPUGrid1000x1000, BM_MemcpyGridBytesFreshBlock, 1.2, "both write 144 MB of fresh memory");
MVR_BENCH_RATIO(BM_CPUGrid1000x1000, BM_MemcpyGridBytesWarmBlock, 0, "the bare copy, no page faults");

}  // namespace

MVR_BENCHMARK_MAIN();
