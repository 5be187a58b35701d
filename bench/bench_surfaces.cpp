// The surfaces' data updates, each against memcpy of the bytes they move:
//   - a same-size grid update at 256² and 1024² heights: the grid's mesh
//     cache kept (key compared) and its height-map cache refilled in place
//     (the R32F texture re-uploaded, the packed-float parameters rewritten),
//     glFinish, against memcpy of the w × h × 4 height bytes;
//   - a free-surface rebuild at 255² (65,025 vertices, one mesh with 16-bit
//     indices): triangles, smooth normals, the 48-byte vertices and their
//     upload, glFinish, against memcpy of its vertex and index bytes.
// Ratios: BM_GridUpdate<n> / BM_MemcpyHeights<n> (target 4), BM_FreeSurfaceFill255
// / BM_MemcpyFreeSurfaceBytes (target 8).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "chart/draw/PLXFreeSurfaceMesh.h"
#include "chart/draw/PLXGridMesh.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCachedResource.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRTexture.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "BenchDevice.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace {

constexpr int kSize = 256;

// A toolkit on a pbuffer of kSize (Mesa's ES 3.2).
struct Toolkit : mvrbench::Toolkit {
    Toolkit() : mvrbench::Toolkit(kSize) {}
};

// Fills row by row, sample (i, j) at index j * n + i. iFrame slides the sine along i, so two calls
// with the same n but another iFrame give fields of equal size and different content.
std::vector<float> Heights(int n, int iFrame) {
    std::vector<float> h(static_cast<size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) h[static_cast<size_t>(j) * n + i] = std::sin(0.01f * (i + iFrame)) * std::cos(0.02f * j);
    return h;
}

// Fills both caches once, then times updates that find objects of the right size already there.
// The timed part is thus a key comparison, a refill of the texture and the wait for OpenGL,
// without construction.
void GridUpdate(benchmark::State& state, int n) {
    Toolkit toolkit;
    if (!toolkit.Device()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    // A shift of 7 samples moves the sine by 0.01 * 7 = 0.07 radians. The two vectors also live at
    // different addresses, so the heights' parameters change between updates while the width and
    // height stay equal.
    std::vector<float> frames[2] = {Heights(n, 0), Heights(n, 7)};
    // The height-map parameters carry a pointer to this vector, so it has to outlive every call of
    // update.
    MVRVector4 vPacked(0, 0, 0, 0);
    // The mesh is built from one less than the heights a side: 256 heights pass 255 by 255. The y
    // of the world dimensions plays no part in building it.
    PLXCachedResource<PLXGridMesh, PLXGridMeshResourceParams> mesh([](PLXGridMeshResourceParams& k) {
        return new PLXGridMesh(k.m_iWidth - 1, k.m_iHeight - 1, k.m_vWorldDims.x, k.m_vWorldDims.z, nullptr);
    });
    PLXCachedResource<MVRTexture, PLXGridHeightmapTextureResourceParams> heights(
        [](PLXGridHeightmapTextureResourceParams& k) {
            return PLXImmediateDraw::CreateHeightmapTexture(static_cast<unsigned>(k.m_iWidth),
                                                            static_cast<unsigned>(k.m_iHeight), k.m_pHeights,
                                                            *k.m_pPackedFloatParams);
        });
    auto update = [&](std::vector<float>& h) {
        // Each call passes equal values, which is what lets the cache keep its mesh. A parameter
        // that varied here would bring mesh building into the timing.
        mesh.update(PLXGridMeshResourceParams{n, n, 1, MVRVector3(300, 200, 300), nullptr});
        heights.updateInPlace(PLXGridHeightmapTextureResourceParams{n, n, h.data(), &vPacked},
                              [](MVRTexture* pTexture, PLXGridHeightmapTextureResourceParams& k) {
                                  PLXImmediateDraw::UpdateHeightmapTexture(pTexture, k.m_pHeights,
                                                                           *k.m_pPackedFloatParams);
                              });
        // OpenGL may return before an upload is done; waiting here charges each update with its
        // own work.
        glFinish();
    };
    // Creates the mesh and the texture before the clock runs; the pointers taken next are what the
    // check after the loop compares with.
    update(frames[1]);
    PLXGridMesh* pMesh = mesh.get();
    MVRTexture* pTexture = heights.get();
    int k = 0;
    // The index flips before it is used, so the loop takes frames[1], frames[0], frames[1] and so
    // on.
    for (auto _ : state) update(frames[k ^= 1]);
    if (mesh.get() != pMesh || heights.get() != pTexture) state.SkipWithError("the update made new objects");
    // Four bytes a height: 4,194,304 bytes an iteration at n = 1024. The cast comes first so that
    // the whole product is computed in 64 bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n * n * 4);
}
void BM_GridUpdate256(benchmark::State& state) { GridUpdate(state, 256); }
void BM_GridUpdate1024(benchmark::State& state) { GridUpdate(state, 1024); }
BENCHMARK(BM_GridUpdate256)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GridUpdate1024)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Copies the same byte count as one grid update of that n: 262,144 bytes at 256.
void MemcpyHeights(benchmark::State& state, size_t n) {
    mvrbench::MemcpyWarmBlocks(state, n * n * 4);
}
void BM_MemcpyHeights256(benchmark::State& state) { MemcpyHeights(state, 256); }
void BM_MemcpyHeights1024(benchmark::State& state) { MemcpyHeights(state, 1024); }
BENCHMARK(BM_MemcpyHeights256)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MemcpyHeights1024)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 255 * 255 = 65,025 vertices, so the highest index, 65,024, still fits in 16 bits. Raising this
// breaks the one-mesh check below once a second mesh is needed.
constexpr int kFree = 255;
// 65,025 * 48 = 3,121,200 vertex bytes plus 254 * 254 quads * 6 indices * 2 bytes = 774,192 index
// bytes, 3,895,392 in all.
constexpr size_t kFreeBytes =
    static_cast<size_t>(kFree) * kFree * 48 + static_cast<size_t>(kFree - 1) * (kFree - 1) * 6 * 2;

void BM_FreeSurfaceFill255(benchmark::State& state) {
    Toolkit toolkit;
    if (!toolkit.Device()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    std::vector<float> x, y, z;
    for (int j = 0; j < kFree; ++j)
        for (int i = 0; i < kFree; ++i) {
            // A unit sphere: i runs once round, j from pole to pole. At i = j = 127, phi is pi and
            // theta pi / 2, giving about (-1, 0, 0). The first and last columns meet at a seam,
            // and the first and last rows shrink to the poles.
            const float phi = 6.2831853f * i / (kFree - 1), theta = 3.1415927f * j / (kFree - 1);
            x.push_back(std::cos(phi) * std::sin(theta));
            y.push_back(std::cos(theta));
            z.push_back(std::sin(phi) * std::sin(theta));
        }
    PLXFreeSurfaceMesh mesh(kFree, kFree, nullptr);
    // An untimed first fill, so the loop measures rebuilding an existing mesh.
    mesh.FillMesh(x.data(), y.data(), z.data());
    glFinish();
    for (auto _ : state) {
        mesh.FillMesh(x.data(), y.data(), z.data());
        glFinish();
    }
    // kFreeBytes counts each vertex once and two bytes an index, which describes the work only
    // while the surface stays in a single band.
    if (mesh.m_Bands.size() != 1u) state.SkipWithError("expected one 16-bit mesh");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFreeBytes));
}
BENCHMARK(BM_FreeSurfaceFill255)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MemcpyFreeSurfaceBytes(benchmark::State& state) {
    mvrbench::MemcpyWarmBlocks(state, kFreeBytes);
}
BENCHMARK(BM_MemcpyFreeSurfaceBytes)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// The target bounds the quotient of the two times: if the memcpy takes 50 microseconds, 4
// corresponds to an update of 200.
MVR_BENCH_RATIO(BM_GridUpdate256, BM_MemcpyHeights256, 4, "same-size grid update against memcpy of the heights");
MVR_BENCH_RATIO(BM_GridUpdate1024, BM_MemcpyHeights1024, 4, "same-size grid update against memcpy of the heights");
MVR_BENCH_RATIO(BM_FreeSurfaceFill255, BM_MemcpyFreeSurfaceBytes, 8, "rebuild against memcpy of vertex and index bytes");

MVR_BENCHMARK_MAIN();
