#pragma once

#include <ctime>

// A point in time: calendar seconds since the epoch and their broken-down
// local time. Exposed objects and the model cache keep one; the file system
// compares the calendar time with file modification times.
struct MVRTimeStamp {
    time_t m_Time;
    tm m_LocalTime;

    // The current time.
    MVRTimeStamp() : m_Time(time(nullptr)), m_LocalTime() { localtime_r(&m_Time, &m_LocalTime); }
};
