#include "foundation/MVRTimer.h"

#include <chrono>

namespace {

int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double SecondsSince(int64_t iStart) { return static_cast<double>(SteadyNow() - iStart) / 1000000000.0; }

}  // namespace

void MVRTimer::Begin() {
    m_bRunning = true;
    m_iStart = SteadyNow();
}

void MVRTimer::End() {
    m_dElapsed = SecondsSince(m_iStart);
    m_bRunning = false;
}

double MVRTimer::GetElapsedTime() const { return m_bRunning ? SecondsSince(m_iStart) : m_dElapsed; }

void MVRIntervalCounter::Tick() {
    if (m_bFirstTick) {
        m_Timer.Begin();
        m_bFirstTick = false;
    }
    m_Timer.End();
    m_fAccumulatedTime += static_cast<float>(m_Timer.GetElapsedTime());
    ++m_iCount;
    if (m_fAccumulatedTime > m_fInterval) {
        // The time beyond the interval is dropped, not carried over.
        m_iLastCount = m_iCount;
        m_iCount = 0;
        m_fAccumulatedTime = 0.0f;
    }
    m_Timer.Begin();
}

void MVRProfilingTimer::Begin() { m_Timer.Begin(); }

void MVRProfilingTimer::End() {
    m_Timer.End();
    ++m_iCallCount;
    m_dTotal += m_Timer.GetElapsedTime();
}

void MVRProfilingTimer::Reset() {
    m_iLastCount = m_iCallCount;
    m_dLastTotal = m_dTotal;
    m_iCallCount = 0;
    m_dTotal = 0.0;
}

clock_t MVRTiming::GetTickCount() { return clock(); }

clock_t MVRTiming::GetTicksFrequency() { return 1000000; }

float MVRTiming::GetTickCountInSeconds() { return static_cast<float>(static_cast<float>(clock()) / 1000000.0); }

const char* MVRTiming::CurrentTimeString() {
    time_t now = time(nullptr);
    return asctime(localtime(&now));
}
