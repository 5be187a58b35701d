// The engine's hot math paths side by side with the same operations of GLM:
// the 4×4 product, the inverse, vector normalisation and the transform of a
// million points. Every benchmark works through an array so that the work
// cannot be hoisted out of the loop; items per second are reported.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include <cstring>
#include <vector>

#include "foundation/MVRMath.h"

namespace {

// Times each engine math operation and its GLM counterpart over equal inputs, so that a pair
// differs only in the library doing the work. Inputs come from a fixed integer hash, so they are
// the same in every run and for both libraries, and they are built before the timed loop starts.
// Each pass reads one array and writes another, leaving the inputs unchanged for the next pass.
// The ratio lines at the end pair the benchmarks by function name.
constexpr int kMatrices = 1024;
constexpr int kVectors = 4096;
// With 12-byte glm::vec3 elements this is 12 MB read and 12 MB written a pass, so memory traffic
// is part of the measured time.
constexpr int kPoints = 1000000;

// Deterministic values in [−2, 2) that keep every matrix well conditioned.
float Value(unsigned n) {
    // Unsigned arithmetic wraps on overflow by definition; a signed type here would be undefined
    // behaviour.
    n = n * 1103515245u + 12345u;
    // Takes bits 8 to 23, giving 0 to 65535, then scales to 0 to just under 4 and shifts down by
    // 2. For n = 0 the hash is 12345, 12345 >> 8 is 48, and the result is 48 / 16384 - 2, about
    // -1.997.
    return static_cast<float>((n >> 8) & 0xFFFF) / 16384.0f - 2.0f;
}

MVRMatrix4 EngineMatrix(unsigned seed) {
    MVRMatrix4 m;
    // Each seed owns 16 consecutive hash inputs, so different seeds never share one: seed 7 uses
    // 112 to 127. The factor brings the elements into [-0.5, 0.5).
    for (unsigned k = 0; k < 16; ++k) m.d[k] = Value(seed * 16 + k) * 0.25f;
    // Must follow the fill, which would overwrite it. The diagonal ends in [2.5, 3.5) while the
    // other three elements of a row add up to at most 1.5 in magnitude, so the matrix is strictly
    // diagonally dominant and therefore invertible.
    for (int k = 0; k < 4; ++k) m.m[k][k] += 3.0f;
    return m;
}

// GLM stores columns and multiplies column vectors: the transpose of the
// engine's row-major layout for row vectors is the very same 16 floats.
glm::mat4 GlmMatrix(unsigned seed) {
    const MVRMatrix4 e = EngineMatrix(seed);
    glm::mat4 g;
    // Overwrites all 16 floats of g, which needs no initial value. Copying without a transpose is
    // what keeps both libraries on the same numbers.
    std::memcpy(&g[0][0], e.d, sizeof e.d);
    return g;
}

// Makes kMatrices matrices from the seeds offset to offset + kMatrices - 1.
template <class M, class Make>
std::vector<M> Matrices(Make make, unsigned offset) {
    std::vector<M> v;
    v.reserve(kMatrices);
    for (int k = 0; k < kMatrices; ++k) v.push_back(make(static_cast<unsigned>(k) + offset));
    return v;
}

// 4×4 product.

void BM_MatrixProduct_MVR(benchmark::State& state) {
    const auto a = Matrices<MVRMatrix4>(EngineMatrix, 0);
    // Seeds 1024 to 2047, so no right-hand factor repeats a left-hand one.
    const auto b = Matrices<MVRMatrix4>(EngineMatrix, kMatrices);
    std::vector<MVRMatrix4> out(kMatrices);
    for (auto _ : state) {
        for (int k = 0; k < kMatrices; ++k) out[k].Multiply(a[k], b[k]);
        // Nothing reads the results, so the compiler could drop the stores; exposing the pointer
        // and then clobbering memory forces them to be written in every pass.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatrixProduct_MVR);

void BM_MatrixProduct_GLM(benchmark::State& state) {
    const auto a = Matrices<glm::mat4>(GlmMatrix, 0);
    const auto b = Matrices<glm::mat4>(GlmMatrix, kMatrices);
    std::vector<glm::mat4> out(kMatrices);
    for (auto _ : state) {
        // b·a in GLM's column convention is a·b in the engine's.
        for (int k = 0; k < kMatrices; ++k) out[k] = b[k] * a[k];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatrixProduct_GLM);

// Inverse: the cofactor inverse with its threshold, the general inverse, and
// GLM's.

void BM_MatrixInverse_MVR_ComputeInverse(benchmark::State& state) {
    const auto a = Matrices<MVRMatrix4>(EngineMatrix, 0);
    std::vector<MVRMatrix4> out(kMatrices);
    for (auto _ : state) {
        for (int k = 0; k < kMatrices; ++k) out[k].ComputeInverse(a[k]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatrixInverse_MVR_ComputeInverse);

void BM_MatrixInverse_MVR_Invert(benchmark::State& state) {
    const auto a = Matrices<MVRMatrix4>(EngineMatrix, 0);
    std::vector<MVRMatrix4> out(kMatrices);
    for (auto _ : state) {
        for (int k = 0; k < kMatrices; ++k) MVRMatrix4Invert(a[k], out[k]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatrixInverse_MVR_Invert);

void BM_MatrixInverse_GLM(benchmark::State& state) {
    const auto a = Matrices<glm::mat4>(GlmMatrix, 0);
    std::vector<glm::mat4> out(kMatrices);
    for (auto _ : state) {
        // glm::inverse divides by the determinant without testing it for zero, so it relies on the
        // invertible inputs.
        for (int k = 0; k < kMatrices; ++k) out[k] = glm::inverse(a[k]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatrixInverse_GLM);

// Normalising three-vectors.

void BM_Normalize_MVR(benchmark::State& state) {
    std::vector<MVRVector3> in(kVectors), out(kVectors);
    // The added 2.5 puts x in [0.5, 4.5), so no vector is shorter than 0.5 and a zero length
    // cannot occur.
    for (int k = 0; k < kVectors; ++k) in[k] = MVRVector3(Value(3 * k) + 2.5f, Value(3 * k + 1), Value(3 * k + 2));
    for (auto _ : state) {
        for (int k = 0; k < kVectors; ++k) {
            // Normalize works in place, so the copy keeps the input intact; otherwise later passes
            // would normalise vectors that already have unit length.
            out[k] = in[k];
            out[k].Normalize();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_Normalize_MVR);

void BM_Normalize_GLM(benchmark::State& state) {
    std::vector<glm::vec3> in(kVectors), out(kVectors);
    for (int k = 0; k < kVectors; ++k) in[k] = glm::vec3(Value(3 * k) + 2.5f, Value(3 * k + 1), Value(3 * k + 2));
    for (auto _ : state) {
        for (int k = 0; k < kVectors; ++k) out[k] = glm::normalize(in[k]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_Normalize_GLM);

// Transforming a million points (with translation, no division).

void BM_TransformPoints_MVR(benchmark::State& state) {
    std::vector<MVRVector3> in(kPoints), out(kPoints);
    for (int k = 0; k < kPoints; ++k) in[k] = MVRVector3(Value(3 * k), Value(3 * k + 1), Value(3 * k + 2));
    const MVRMatrix4 m = EngineMatrix(7);
    for (auto _ : state) {
        for (int k = 0; k < kPoints; ++k) out[k] = m.TransformPoint(in[k]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TransformPoints_MVR)->Unit(benchmark::kMillisecond);

void BM_TransformPoints_GLM(benchmark::State& state) {
    std::vector<glm::vec3> in(kPoints), out(kPoints);
    for (int k = 0; k < kPoints; ++k) in[k] = glm::vec3(Value(3 * k), Value(3 * k + 1), Value(3 * k + 2));
    const glm::mat4 m = GlmMatrix(7);
    for (auto _ : state) {
        // The w of 1 makes the translation column count, and the conversion to vec3 drops the
        // resulting w without dividing by it. That matters because this matrix is not affine, so
        // its w is generally not 1.
        for (int k = 0; k < kPoints; ++k) out[k] = glm::vec3(m * glm::vec4(in[k], 1.0f));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TransformPoints_GLM)->Unit(benchmark::kMillisecond);

}  // namespace

MVR_BENCH_RATIO(BM_MatrixProduct_MVR, BM_MatrixProduct_GLM, 0, nullptr);
// Both engine inverses are measured against the same GLM run.
MVR_BENCH_RATIO(BM_MatrixInverse_MVR_ComputeInverse, BM_MatrixInverse_GLM, 0, nullptr);
MVR_BENCH_RATIO(BM_MatrixInverse_MVR_Invert, BM_MatrixInverse_GLM, 0, nullptr);
MVR_BENCH_RATIO(BM_Normalize_MVR, BM_Normalize_GLM, 0, nullptr);
MVR_BENCH_RATIO(BM_TransformPoints_MVR, BM_TransformPoints_GLM, 0, nullptr);

MVR_BENCHMARK_MAIN();
