// Stopwatch, interval counter, profiling timer and the C-library clocks.
// Bounds are one-sided (a sleep lasts at least its time) or generous, so a
// loaded machine cannot fail them.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <thread>

#include "foundation/MVRTimer.h"

namespace {

void SleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

TEST(Timer, NewTimerAnswersZero) {
    MVRTimer t;
    EXPECT_FALSE(t.m_bRunning);
    EXPECT_EQ(t.GetElapsedTime(), 0.0);
}

TEST(Timer, MeasuresInSecondsAndKeepsTheValueOnceStopped) {
    MVRTimer t;
    t.Begin();
    EXPECT_TRUE(t.m_bRunning);
    SleepSeconds(0.05);
    const double running = t.GetElapsedTime();
    EXPECT_GE(running, 0.05);
    EXPECT_LT(running, 30.0);  // seconds, not milli- or nanoseconds
    t.End();
    EXPECT_FALSE(t.m_bRunning);
    const double elapsed = t.GetElapsedTime();
    EXPECT_GE(elapsed, running);
    SleepSeconds(0.01);
    EXPECT_EQ(t.GetElapsedTime(), elapsed);
    EXPECT_EQ(t.GetElapsedTime(), elapsed);
}

// Driven by the times the test gives (nanoseconds), so that the counts
// do not depend on the machine's speed.
TEST(IntervalCounter, LastCountIsTheTicksOfThePeriodThatPassedTheInterval) {
    const int64_t kMs = 1000000;
    int64_t t = 5000 * kMs;
    MVRIntervalCounter c(0.5f);
    c.TickAt(t);  // the first tick measures nothing
    EXPECT_EQ(c.m_iCount, 1);
    EXPECT_EQ(c.m_fAccumulatedTime, 0.0f);
    EXPECT_LT(c.m_fAccumulatedTime, 0.5f);
    c.TickAt(t += 100 * kMs);
    c.TickAt(t += 100 * kMs);
    EXPECT_EQ(c.m_iLastCount, 0);
    EXPECT_FLOAT_EQ(c.m_fAccumulatedTime, 0.2f);
    c.TickAt(t += 400 * kMs);  // the accumulated time now passes 0.5
    EXPECT_EQ(c.m_iLastCount, 4);
    EXPECT_EQ(c.m_iCount, 0);
    EXPECT_EQ(c.m_fAccumulatedTime, 0.0f);  // the overshoot is dropped
    c.TickAt(t += 100 * kMs);  // measures from the previous tick, not from the start
    EXPECT_EQ(c.m_iCount, 1);
    EXPECT_LT(c.m_fAccumulatedTime, 0.5f);
    EXPECT_FLOAT_EQ(c.m_fAccumulatedTime, 0.1f);
    EXPECT_EQ(c.m_iLastCount, 4);
    c.TickAt(t += 600 * kMs);
    EXPECT_EQ(c.m_iLastCount, 2);
}

// Tick reads the steady clock (a sleep lasts at least its time).
TEST(IntervalCounter, TickMeasuresOnTheSteadyClock) {
    MVRIntervalCounter c(0.5f);
    c.Tick();
    SleepSeconds(0.6);
    c.Tick();
    EXPECT_EQ(c.m_iLastCount, 2);
    EXPECT_EQ(c.m_iCount, 0);
}

TEST(ProfilingTimer, ResetMovesTheFiguresToTheLastOnes) {
    MVRProfilingTimer p("section");
    EXPECT_EQ(p.m_strName, "section");
    p.Begin();
    SleepSeconds(0.01);
    p.End();
    const double first = p.m_Timer.GetElapsedTime();
    p.Begin();
    SleepSeconds(0.02);
    p.End();
    const double second = p.m_Timer.GetElapsedTime();
    EXPECT_GE(first, 0.01);
    EXPECT_GE(second, 0.02);
    EXPECT_EQ(p.m_iCallCount, 2);
    EXPECT_DOUBLE_EQ(p.m_dTotal, first + second);
    p.Reset();
    EXPECT_EQ(p.m_iLastCount, 2);
    EXPECT_DOUBLE_EQ(p.m_dLastTotal, first + second);
    EXPECT_EQ(p.m_iCallCount, 0);
    EXPECT_EQ(p.m_dTotal, 0.0);
    p.Reset();  // an empty period
    EXPECT_EQ(p.m_iLastCount, 0);
    EXPECT_EQ(p.m_dLastTotal, 0.0);
}

TEST(Timing, ProcessorClockInMicroseconds) {
    EXPECT_EQ(MVRTiming::GetTicksFrequency(), 1000000);
    // Burn some processor time so that the clock has moved.
    const clock_t before = MVRTiming::GetTickCount();
    volatile double sink = 0;
    while (MVRTiming::GetTickCount() - before < 20000)
        for (int i = 0; i < 10000; ++i) sink = sink + i;
    const clock_t a = MVRTiming::GetTickCount();
    const float s = MVRTiming::GetTickCountInSeconds();
    const clock_t b = MVRTiming::GetTickCount();
    // s was read between a and b (float rounding allowed for).
    EXPECT_GE(s, static_cast<float>(a) / 1000000.0f * (1 - 1e-6f));
    EXPECT_LE(s, static_cast<float>(b) / 1000000.0f * (1 + 1e-6f));
    EXPECT_GE(a - before, 20000);
}

TEST(Timing, CurrentTimeStringIsTheLocalAsctime) {
    const time_t before = time(nullptr);
    const std::string text = MVRTiming::CurrentTimeString();
    const time_t after = time(nullptr);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\n)")))
        << text;
    // It is the local time of one of the seconds around the call.
    bool matched = false;
    for (time_t t = before; t <= after && !matched; ++t) matched = (text == asctime(localtime(&t)));
    EXPECT_TRUE(matched) << text;
}

}  // namespace
