#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// A stopwatch on the monotonic steady clock, in seconds. A new timer is
// stopped and answers 0.
class MVRTimer {
public:
    MVRTimer() : m_iStart(0), m_dElapsed(0.0), m_bRunning(false) {}

    // Marks running and takes the start time.
    void Begin();
    // Stores the time since Begin as the elapsed time and stops.
    void End();
    // While running the time since Begin, stopped the stored elapsed time.
    double GetElapsedTime() const;
    // Begin and End at a time the caller read (nanoseconds of its clock):
    // for a caller that measures on a clock of its own.
    void BeginAt(int64_t iNow);
    void EndAt(int64_t iNow);

    // Nanoseconds of the steady clock (the time Begin and End read).
    static int64_t Now();

    int64_t m_iStart;   // nanoseconds of the steady clock
    double m_dElapsed;  // seconds
    bool m_bRunning;
};

// Counts events (frames) per interval: m_iLastCount is the number of ticks in
// the most recent period that exceeded the interval.
class MVRIntervalCounter {
public:
    explicit MVRIntervalCounter(float fInterval)
        : m_bFirstTick(true), m_iCount(0), m_fAccumulatedTime(0.0f), m_iLastCount(0), m_fInterval(fInterval) {}
    virtual ~MVRIntervalCounter() {}

    void Tick();
    // The same tick at a time the caller read (nanoseconds of its clock).
    void TickAt(int64_t iNow);

    MVRTimer m_Timer;
    bool m_bFirstTick;
    int m_iCount;
    float m_fAccumulatedTime;  // seconds
    int m_iLastCount;
    float m_fInterval;         // seconds
};

// A named accumulating timer of the profiler: Begin/End pairs add up until
// Reset moves the figures to m_iLastCount and m_dLastTotal.
class MVRProfilingTimer {
public:
    explicit MVRProfilingTimer(const std::string& strName)
        : m_iCallCount(0), m_dTotal(0.0), m_strName(strName), m_iLastCount(0), m_dLastTotal(0.0) {}

    void Begin();
    void End();
    void Reset();

    MVRTimer m_Timer;
    int m_iCallCount;
    double m_dTotal;  // seconds
    std::string m_strName;
    int m_iLastCount;
    double m_dLastTotal;  // seconds
};

// Thin wrappers over the C library's processor clock and calendar time.
class MVRTiming {
public:
    // Processor time used by the process, in microseconds (clock()).
    static clock_t GetTickCount();
    // Ticks per second of GetTickCount: 1000000.
    static clock_t GetTicksFrequency();
    static float GetTickCountInSeconds();
    // asctime of the local time now, such as "Sun Dec 20 06:11:00 2026\n":
    // the C library's static text, overwritten by the next call.
    static const char* CurrentTimeString();
};
