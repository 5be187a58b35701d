#pragma once

#include <cmath>

// Writes n Gaussian weights centred on the middle tap, normalised so that
// they sum to 1. n is odd and at least 3 where the filter calls it.
template <typename T>
void CalculateKernel(T* pKernel, unsigned n, T sigma) {
    static const float s_fPi = std::atan(1.0f) * 4.0f;
    const unsigned m = (n - 1) / 2;
    const T v = static_cast<T>(m) * sigma;
    T sum = 0;
    for (unsigned j = 0; j <= 2 * m; ++j) {
        const T d = static_cast<T>(static_cast<int>(j) - static_cast<int>(m));
        pKernel[j] = std::exp(-(d * d) / v) / (static_cast<T>(s_fPi) * v);
        sum += pKernel[j];
    }
    for (unsigned j = 0; j < n; ++j) pKernel[j] /= sum;
}

// Smooths a value over successive calls: each output is a Gaussian-weighted
// average of the new input (the centre tap) and the previous outputs. The
// window grows by two taps per call (1, 3, 5, ...) up to N; a newly used
// history slot still holds 0, so the output lags below a constant input for
// a while before it climbs back.
template <unsigned N, typename T>
class PLXNormalDistributionFilter {
    static_assert(N % 2 == 1 && N >= 3, "the window is odd");

public:
    PLXNormalDistributionFilter() : m_Sigma(1), m_Kernel(), m_History(), m_uiWindow(0) {}

    T Filter(T x) {
        if (m_uiWindow <= N - 1) {
            if (m_uiWindow == 0) {
                m_uiWindow = 1;
                m_Kernel[0] = 1;
                m_History[0] = x;
                return x;
            }
            m_uiWindow += 2;
            CalculateKernel<T>(m_Kernel, m_uiWindow, m_Sigma);
        }
        const unsigned m = (m_uiWindow - 1) / 2;
        T y = m_Kernel[m] * x;
        for (unsigned j = 0; j < m; ++j) y += m_History[j] * (m_Kernel[j] + m_Kernel[m + 1 + j]);
        for (unsigned j = m - 1; j >= 1 && j < m; --j) m_History[j] = m_History[j - 1];
        m_History[0] = y;
        return y;
    }

    unsigned GetWindow() const { return m_uiWindow; }

private:
    T m_Sigma;
    T m_Kernel[N];
    T m_History[(N - 1) / 2];
    unsigned m_uiWindow;
};
