/*
 * Measures elapsed time on the steady clock and builds a tick counter and an accumulating profiler
 * timer on that stopwatch. Both feed on the elapsed time that ending a measurement stores. The
 * processor-time and calendar functions at the end are independent of it.
 */
#include "foundation/MVRTimer.h"

#include <chrono>

namespace {

double Seconds(int64_t iNanoseconds) { return static_cast<double>(iNanoseconds) / 1000000000.0; }

}  // namespace

int64_t MVRTimer::Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MVRTimer::Begin() { BeginAt(Now()); }

void MVRTimer::End() { EndAt(Now()); }

void MVRTimer::BeginAt(int64_t iNow) {
    m_bRunning = true;
    m_iStart = iNow;
}

void MVRTimer::EndAt(int64_t iNow) {
    // The start time is kept, so a second End without a new Begin measures from the same start.
    m_dElapsed = Seconds(iNow - m_iStart);
    m_bRunning = false;
}

// While running this reads the steady clock, so a caller that began at a time from another clock
// must call EndAt before asking.
double MVRTimer::GetElapsedTime() const { return m_bRunning ? Seconds(Now() - m_iStart) : m_dElapsed; }

void MVRIntervalCounter::Tick() { TickAt(MVRTimer::Now()); }

void MVRIntervalCounter::TickAt(int64_t iNow) {
    // The first tick has no predecessor; starting at iNow makes it count as a tick that adds 0
    // seconds.
    if (m_bFirstTick) {
        m_Timer.BeginAt(iNow);
        m_bFirstTick = false;
    }
    m_Timer.EndAt(iNow);
    m_fAccumulatedTime += static_cast<float>(m_Timer.GetElapsedTime());
    ++m_iCount;
    // The comparison is strict. With an interval of 1 s and ticks 0.25 s apart, the sum is 1.0 at
    // the fifth tick and 1.25 at the sixth, so the first count is 6; later periods give 5.
    if (m_fAccumulatedTime > m_fInterval) {
        // The time beyond the interval is dropped, not carried over.
        m_iLastCount = m_iCount;
        m_iCount = 0;
        m_fAccumulatedTime = 0.0f;
    }
    m_Timer.BeginAt(iNow);
}

void MVRProfilingTimer::Begin() { m_Timer.Begin(); }

void MVRProfilingTimer::End() {
    m_Timer.End();
    ++m_iCallCount;
    m_dTotal += m_Timer.GetElapsedTime();
}

void MVRProfilingTimer::Reset() {
    // The figures are saved before they are cleared; a second Reset without new calls therefore
    // leaves both last figures at 0.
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
