// The scatter series' data update, against a reference in the same process:
// UpdateMeshes of 10,000, 100,000 and 1,000,000 points (36-byte vertices
// written once, one upload: the ES 3 path with instancing, and the ES 2 path
// with six vertices a sprite) against memcpy of count x 36 bytes.
// BM_UpdateMeshesCold<N> times the first UpdateMeshes of a new series (its
// buffers and selection ids made, not reused), the series made and deleted
// outside the timing.
// Ratios: BM_UpdateMeshes<N> / BM_MemcpyVertexBytes<N> (warm: the series'
// buffers already of the size) and BM_UpdateMeshesCold<N> beside it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRSelectionManager.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "BenchDevice.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace {

constexpr int kSize = 256;

// The graphics layer on the packages the build made, the toolkit, a
// selection manager and a chart world; bES2 makes the device report ES 2.
class ScatterBench {
public:
    explicit ScatterBench(bool bES2) : m_Toolkit(kSize, bES2) {
        if (!m_Toolkit.Device()) return;
        m_pManager.reset(new MVRSelectionManager());
        m_pWorld.reset(new PLXSceneWorld());
        m_pWorld->Init();
        m_pWorld->AddEntity(&m_Series);
    }
    ~ScatterBench() {
        if (m_pWorld) m_pWorld->ClearEntities();
        m_pWorld.reset();
        m_pManager.reset();
    }
    bool Ready() const { return m_Toolkit.Device() != nullptr; }
    PLXSceneWorld* World() const { return m_pWorld.get(); }

private:
    mvrbench::Toolkit m_Toolkit;  // made first, gone last

public:
    PLXPoint3DSceneEntity m_Series;

private:
    std::unique_ptr<MVRSelectionManager> m_pManager;
    std::unique_ptr<PLXSceneWorld> m_pWorld;
};

struct Data {
    explicit Data(int n) : x(n), y(n), z(n), sizes(n), colours(n) {
        for (int i = 0; i < n; ++i) {
            x[i] = static_cast<float>(i % 300);
            y[i] = static_cast<float>((i / 300) % 200);
            z[i] = static_cast<float>((i / 60000) % 300);
            sizes[i] = 1.0f + static_cast<float>(i % 3);
            colours[i] = static_cast<int>(0xFF000000u | static_cast<unsigned>(i * 2654435761u >> 8));
        }
    }
    std::vector<float> x, y, z, sizes;
    std::vector<int> colours;
};

template <int N, bool ES2>
void BM_UpdateMeshes(benchmark::State& state) {
    ScatterBench bench(ES2);
    if (!bench.Ready()) {
        state.SkipWithError("no device");
        return;
    }
    Data data(N);
    bench.m_Series.SetPointSize(8.0f);
    for (auto _ : state) {
        bench.m_Series.UpdateMeshes(data.x.data(), data.y.data(), data.z.data(), data.colours.data(),
                                    data.sizes.data(), N);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

template <int N, bool ES2>
void BM_UpdateMeshesCold(benchmark::State& state) {
    ScatterBench bench(ES2);
    if (!bench.Ready()) {
        state.SkipWithError("no device");
        return;
    }
    Data data(N);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<PLXPoint3DSceneEntity> pSeries(new PLXPoint3DSceneEntity());
        pSeries->SetPointSize(8.0f);
        bench.World()->AddEntity(pSeries.get());
        glFinish();
        state.ResumeTiming();
        pSeries->UpdateMeshes(data.x.data(), data.y.data(), data.z.data(), data.colours.data(), data.sizes.data(), N);
        glFinish();
        state.PauseTiming();
        bench.World()->RemoveEntity(pSeries.get());
        pSeries.reset();
        glFinish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

template <int N>
void BM_MemcpyVertexBytes(benchmark::State& state) {
    const size_t uiBytes = static_cast<size_t>(N) * 36;
    std::vector<unsigned char> source(uiBytes, 1), target(uiBytes, 0);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), uiBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

BENCHMARK_TEMPLATE(BM_UpdateMeshes, 10000, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_UpdateMeshes, 100000, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_UpdateMeshes, 1000000, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_UpdateMeshes, 1000000, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_UpdateMeshesCold, 1000000, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_MemcpyVertexBytes, 10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_MemcpyVertexBytes, 100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_MemcpyVertexBytes, 1000000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Template names hold commas, which the ratio macro cannot take.
const int s_aiRatios[] = {
    mvrbench::AddRatio("BM_UpdateMeshes<10000, false>", "BM_MemcpyVertexBytes<10000>", 0, "ES 3, instanced sprites"),
    mvrbench::AddRatio("BM_UpdateMeshes<100000, false>", "BM_MemcpyVertexBytes<100000>", 0,
                       "ES 3, instanced sprites"),
    mvrbench::AddRatio("BM_UpdateMeshes<1000000, false>", "BM_MemcpyVertexBytes<1000000>", 2.5,
                       "ES 3, instanced sprites"),
    mvrbench::AddRatio("BM_UpdateMeshesCold<1000000, false>", "BM_MemcpyVertexBytes<1000000>", 0,
                       "ES 3, the first update of a new series"),
    mvrbench::AddRatio("BM_UpdateMeshes<1000000, true>", "BM_MemcpyVertexBytes<1000000>", 0,
                       "ES 2: six 36-byte vertices a sprite"),
};

}  // namespace

MVR_BENCHMARK_MAIN()
