#pragma once

// The range of an array of floats as the height maps need it: the lowest
// value, and the highest of value + bias, NaNs left out. The answer is the
// one of the plain walk in order
//     high = -FLT_MAX; low = FLT_MAX;
//     for each v: high = std::max(high, v + bias); low = std::min(low, v);
// bit for bit, signed zeros included (the plain walk keeps the first of
// equal values: a zero low is the first zero met, with its sign).

#include <cstddef>

struct MVRFloatRange {
    float m_fLow;
    float m_fHigh;
};

// The fastest form this build and processor have.
MVRFloatRange MVRFindFloatRange(const float* pValues, size_t uiCount, float fBias);

// Each form, for tests: plain C++ in eight independent lanes (every target),
// SSE2 lanes (x86-64 builds) and AVX lanes (x86-64 builds on processors with
// AVX).
enum eMVRFloatRangeForm { MVR_FLOAT_RANGE_PORTABLE, MVR_FLOAT_RANGE_SSE2, MVR_FLOAT_RANGE_AVX };
bool MVRFloatRangeFormAvailable(eMVRFloatRangeForm form);
// A form that is not available answers as the portable one.
MVRFloatRange MVRFindFloatRangeAs(eMVRFloatRangeForm form, const float* pValues, size_t uiCount, float fBias);
