#include "graphics/MVRFloatRange.h"

#include <algorithm>
#include <cfloat>

// x86-64 only: there float arithmetic is SSE by the ABI, so the lanes and the
// scalar code round alike (32-bit x86 may compute in x87 extended precision).
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MVR_FLOAT_RANGE_X86 1
#endif

namespace {

// Each lane keeps the first of equal values it meets, as the plain walk
// does; lanes then combine in order. For every value but zero, equal floats
// have equal bits, so only a zero can come out with another sign than the
// plain walk's: it is then the sign of the first zero in the array (of the
// first zero sum for the high; with a bias of +0 or more every zero sum is
// +0, but a bias of -0 keeps a -0 value).
MVRFloatRange Finish(const float* pValues, size_t uiCount, float fBias, float fLow, float fHigh) {
    if (fLow == 0.0f)
        for (size_t i = 0; i < uiCount; ++i)
            if (pValues[i] == 0.0f) {
                fLow = pValues[i];
                break;
            }
    if (fHigh == 0.0f)
        for (size_t i = 0; i < uiCount; ++i)
            if (pValues[i] + fBias == 0.0f) {
                fHigh = pValues[i] + fBias;
                break;
            }
    return MVRFloatRange{fLow, fHigh};
}

MVRFloatRange FindPortable(const float* pValues, size_t uiCount, float fBias) {
    constexpr size_t kLanes = 8;
    float aHigh[kLanes], aLow[kLanes];
    for (size_t k = 0; k < kLanes; ++k) {
        aHigh[k] = -FLT_MAX;
        aLow[k] = FLT_MAX;
    }
    size_t i = 0;
    for (; i + kLanes <= uiCount; i += kLanes)
        for (size_t k = 0; k < kLanes; ++k) {
            aHigh[k] = std::max(aHigh[k], pValues[i + k] + fBias);
            aLow[k] = std::min(aLow[k], pValues[i + k]);
        }
    float fHigh = -FLT_MAX, fLow = FLT_MAX;
    for (size_t k = 0; k < kLanes; ++k) {
        fHigh = std::max(fHigh, aHigh[k]);
        fLow = std::min(fLow, aLow[k]);
    }
    for (; i < uiCount; ++i) {
        fHigh = std::max(fHigh, pValues[i] + fBias);
        fLow = std::min(fLow, pValues[i]);
    }
    return Finish(pValues, uiCount, fBias, fLow, fHigh);
}

#ifdef MVR_FLOAT_RANGE_X86

// maxps (v, acc) is v > acc ? v : acc, and minps (v, acc) v < acc ? v : acc:
// the plain walk's std::max (acc, v) and std::min (acc, v), NaN v left out.
MVRFloatRange FindSSE2(const float* pValues, size_t uiCount, float fBias) {
    const __m128 vBias = _mm_set1_ps(fBias);
    __m128 h0 = _mm_set1_ps(-FLT_MAX), h1 = h0, h2 = h0, h3 = h0;
    __m128 l0 = _mm_set1_ps(FLT_MAX), l1 = l0, l2 = l0, l3 = l0;
    size_t i = 0;
    for (; i + 16 <= uiCount; i += 16) {
        const __m128 v0 = _mm_loadu_ps(pValues + i), v1 = _mm_loadu_ps(pValues + i + 4);
        const __m128 v2 = _mm_loadu_ps(pValues + i + 8), v3 = _mm_loadu_ps(pValues + i + 12);
        h0 = _mm_max_ps(_mm_add_ps(v0, vBias), h0);
        h1 = _mm_max_ps(_mm_add_ps(v1, vBias), h1);
        h2 = _mm_max_ps(_mm_add_ps(v2, vBias), h2);
        h3 = _mm_max_ps(_mm_add_ps(v3, vBias), h3);
        l0 = _mm_min_ps(v0, l0);
        l1 = _mm_min_ps(v1, l1);
        l2 = _mm_min_ps(v2, l2);
        l3 = _mm_min_ps(v3, l3);
    }
    alignas(16) float aHigh[16], aLow[16];
    _mm_store_ps(aHigh, h0);
    _mm_store_ps(aHigh + 4, h1);
    _mm_store_ps(aHigh + 8, h2);
    _mm_store_ps(aHigh + 12, h3);
    _mm_store_ps(aLow, l0);
    _mm_store_ps(aLow + 4, l1);
    _mm_store_ps(aLow + 8, l2);
    _mm_store_ps(aLow + 12, l3);
    float fHigh = -FLT_MAX, fLow = FLT_MAX;
    for (int k = 0; k < 16; ++k) {
        fHigh = std::max(fHigh, aHigh[k]);
        fLow = std::min(fLow, aLow[k]);
    }
    for (; i < uiCount; ++i) {
        fHigh = std::max(fHigh, pValues[i] + fBias);
        fLow = std::min(fLow, pValues[i]);
    }
    return Finish(pValues, uiCount, fBias, fLow, fHigh);
}

// The same in eight-wide lanes. Only AVX is asked of the compiler here, not
// FMA: no multiply-add could be fused (there is none), and no other target
// feature leaks into the rest of the library.
__attribute__((target("avx"))) MVRFloatRange FindAVX(const float* pValues, size_t uiCount, float fBias) {
    const __m256 vBias = _mm256_set1_ps(fBias);
    __m256 h0 = _mm256_set1_ps(-FLT_MAX), h1 = h0, h2 = h0, h3 = h0;
    __m256 l0 = _mm256_set1_ps(FLT_MAX), l1 = l0, l2 = l0, l3 = l0;
    size_t i = 0;
    for (; i + 32 <= uiCount; i += 32) {
        const __m256 v0 = _mm256_loadu_ps(pValues + i), v1 = _mm256_loadu_ps(pValues + i + 8);
        const __m256 v2 = _mm256_loadu_ps(pValues + i + 16), v3 = _mm256_loadu_ps(pValues + i + 24);
        h0 = _mm256_max_ps(_mm256_add_ps(v0, vBias), h0);
        h1 = _mm256_max_ps(_mm256_add_ps(v1, vBias), h1);
        h2 = _mm256_max_ps(_mm256_add_ps(v2, vBias), h2);
        h3 = _mm256_max_ps(_mm256_add_ps(v3, vBias), h3);
        l0 = _mm256_min_ps(v0, l0);
        l1 = _mm256_min_ps(v1, l1);
        l2 = _mm256_min_ps(v2, l2);
        l3 = _mm256_min_ps(v3, l3);
    }
    alignas(32) float aHigh[32], aLow[32];
    _mm256_store_ps(aHigh, h0);
    _mm256_store_ps(aHigh + 8, h1);
    _mm256_store_ps(aHigh + 16, h2);
    _mm256_store_ps(aHigh + 24, h3);
    _mm256_store_ps(aLow, l0);
    _mm256_store_ps(aLow + 8, l1);
    _mm256_store_ps(aLow + 16, l2);
    _mm256_store_ps(aLow + 24, l3);
    float fHigh = -FLT_MAX, fLow = FLT_MAX;
    for (int k = 0; k < 32; ++k) {
        fHigh = std::max(fHigh, aHigh[k]);
        fLow = std::min(fLow, aLow[k]);
    }
    for (; i < uiCount; ++i) {
        fHigh = std::max(fHigh, pValues[i] + fBias);
        fLow = std::min(fLow, pValues[i]);
    }
    return Finish(pValues, uiCount, fBias, fLow, fHigh);
}

bool ProcessorHasAVX() {
    static const bool s_bAVX = __builtin_cpu_supports("avx");
    return s_bAVX;
}

#endif

}  // namespace

bool MVRFloatRangeFormAvailable(eMVRFloatRangeForm form) {
    switch (form) {
        case MVR_FLOAT_RANGE_PORTABLE: return true;
#ifdef MVR_FLOAT_RANGE_X86
        case MVR_FLOAT_RANGE_SSE2: return true;
        case MVR_FLOAT_RANGE_AVX: return ProcessorHasAVX();
#endif
        default: return false;
    }
}

MVRFloatRange MVRFindFloatRangeAs(eMVRFloatRangeForm form, const float* pValues, size_t uiCount, float fBias) {
#ifdef MVR_FLOAT_RANGE_X86
    if (form == MVR_FLOAT_RANGE_AVX && ProcessorHasAVX()) return FindAVX(pValues, uiCount, fBias);
    if (form == MVR_FLOAT_RANGE_SSE2) return FindSSE2(pValues, uiCount, fBias);
#else
    (void)form;
#endif
    return FindPortable(pValues, uiCount, fBias);
}

MVRFloatRange MVRFindFloatRange(const float* pValues, size_t uiCount, float fBias) {
#ifdef MVR_FLOAT_RANGE_X86
    return ProcessorHasAVX() ? FindAVX(pValues, uiCount, fBias) : FindSSE2(pValues, uiCount, fBias);
#else
    return FindPortable(pValues, uiCount, fBias);
#endif
}
