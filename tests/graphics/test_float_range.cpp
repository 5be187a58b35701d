// The height maps' value range in vector lanes against the plain walk in
// order (high = max (high, v + bias) from -FLT_MAX, low = min (low, v) from
// FLT_MAX), bit for bit: arrays drawn from a table of edge values (signed
// zeros, NaN, infinities, the largest and smallest floats, denormals, powers
// of two) at every length up to past two vector blocks of every form
// (portable, SSE2, AVX where the processor has it), zeros placed so that a
// later lane meets the first zero of the array.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "graphics/MVRFloatRange.h"

namespace {

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

MVRFloatRange PlainWalk(const std::vector<float>& values, float fBias) {
    float fHigh = -FLT_MAX, fLow = FLT_MAX;
    for (float v : values) {
        fHigh = std::max(fHigh, v + fBias);
        fLow = std::min(fLow, v);
    }
    return MVRFloatRange{fLow, fHigh};
}

const float kEdges[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, 0.5f, -0.25f, 1024.0f, -65536.0f, 3.0f,
                        std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                        FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN, std::numeric_limits<float>::denorm_min(),
                        -std::numeric_limits<float>::denorm_min(), 1.53787e-05f, -1.53787e-05f, 0x1p-126f,
                        0x1p127f, -0x1p100f};
const float kBiases[] = {0.0f, 1.53787e-05f, -0.0f, 1.0f, 0x1p104f};

void ExpectSame(const std::vector<float>& values, float fBias, const char* pWhat) {
    const MVRFloatRange want = PlainWalk(values, fBias);
    std::vector<MVRFloatRange> got = {MVRFindFloatRange(values.data(), values.size(), fBias)};
    for (eMVRFloatRangeForm form : {MVR_FLOAT_RANGE_PORTABLE, MVR_FLOAT_RANGE_SSE2, MVR_FLOAT_RANGE_AVX})
        if (MVRFloatRangeFormAvailable(form))
            got.push_back(MVRFindFloatRangeAs(form, values.data(), values.size(), fBias));
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(Bits(got[k].m_fLow), Bits(want.m_fLow)) << pWhat << " form " << k << " n " << values.size()
                                                          << " bias " << fBias;
        EXPECT_EQ(Bits(got[k].m_fHigh), Bits(want.m_fHigh)) << pWhat << " form " << k << " n " << values.size()
                                                            << " bias " << fBias;
    }
}

TEST(FloatRange, EveryFormOfThisBuildIsThere) {
    EXPECT_TRUE(MVRFloatRangeFormAvailable(MVR_FLOAT_RANGE_PORTABLE));
#if defined(__x86_64__)
    EXPECT_TRUE(MVRFloatRangeFormAvailable(MVR_FLOAT_RANGE_SSE2));
#endif
}

TEST(FloatRange, LanesGiveThePlainWalksBitsOverEdgeValues) {
    std::mt19937 random(12345);
    const size_t uiEdges = sizeof(kEdges) / sizeof(kEdges[0]);
    std::uniform_int_distribution<size_t> pick(0, uiEdges - 1);
    for (float fBias : kBiases)
        for (size_t n = 0; n <= 100; ++n)
            for (int trial = 0; trial < 40; ++trial) {
                std::vector<float> values(n);
                for (float& v : values) v = kEdges[pick(random)];
                ExpectSame(values, fBias, "drawn");
            }
    // Every edge value alone and as the whole array's only kind.
    for (float fBias : kBiases)
        for (float e : kEdges) {
            ExpectSame(std::vector<float>{e}, fBias, "one");
            ExpectSame(std::vector<float>(37, e), fBias, "all");
        }
}

TEST(FloatRange, TheFirstZeroGivesTheSignWhereverTheLanesMeetIt) {
    // The array's first zero sits in a later lane than the first zero lane
    // 0 meets, at each position of a 32-value block and past it; the other
    // sign follows, the rest is larger.
    for (float fFirst : {0.0f, -0.0f})
        for (size_t at = 0; at < 70; ++at)
            for (size_t other = 0; other < 70; ++other) {
                if (other == at) continue;
                std::vector<float> values(70, 5.0f);
                values[at] = fFirst;
                values[other] = -fFirst;
                for (float fBias : kBiases) ExpectSame(values, fBias, "zeros");
            }
    // A zero high from a sum: v = -bias.
    std::vector<float> values(33, -2.0f);
    values[20] = -1.0f;
    values[3] = -1.0f;
    ExpectSame(values, 1.0f, "zero sum");
}

TEST(FloatRange, NoValuesOrOnlyNaNsKeepTheStartingBounds) {
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> nans(21, fNaN);
    for (const std::vector<float>* p : {&nans, static_cast<const std::vector<float>*>(nullptr)}) {
        const MVRFloatRange r = p ? MVRFindFloatRange(p->data(), p->size(), 0.0f) : MVRFindFloatRange(nullptr, 0, 0.0f);
        EXPECT_EQ(r.m_fLow, FLT_MAX);
        EXPECT_EQ(r.m_fHigh, -FLT_MAX);
    }
}

}  // namespace
