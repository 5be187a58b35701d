#pragma once

// The range of an array of floats as the height maps need it: the lowest
// value, and the highest of value + bias, NaNs left out. The answer is the
// one of the plain walk in order
//     high = -FLT_MAX; low = FLT_MAX;
//     for each v: high = std::max(high, v + bias); low = std::min(low, v);
// bit for bit, signed zeros included (the plain walk keeps the first of
// equal values: a 0 low is the first zero met, with its sign).

#include <cstddef>

struct MVRFloatRange {
    float m_fLow;
    float m_fHigh;
};

// The fastest form this build has (SSE2 lanes on x86, else the portable one).
MVRFloatRange MVRFindFloatRange(const float* pValues, size_t uiCount, float fBias);
// Plain C++ in eight independent lanes, for targets without SSE2.
MVRFloatRange MVRFindFloatRangePortable(const float* pValues, size_t uiCount, float fBias);
