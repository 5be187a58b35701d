#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/MVRSingleton.h"
#include "foundation/MVRTimer.h"

// Named timers that an application brackets code with, reset once per frame
// by the engine's step while the manager exists, and drawn as a text overlay
// by Write. Nothing in the library creates the manager; the engine deletes it
// when the engine goes.
class MVRProfilingManager : public MVRSingleton<MVRProfilingManager> {
public:
    MVRProfilingManager();
    ~MVRProfilingManager() override;

    MVRProfilingManager(const MVRProfilingManager&) = delete;
    MVRProfilingManager& operator=(const MVRProfilingManager&) = delete;

    // Creates the timer when no timer of that name exists.
    void RegisterTimer(const std::string& strName);
    // Leaves the timer in place.
    void UnregisterTimer(const std::string& strName);
    // Registers the name and starts its timer; null (and nothing changed)
    // while that timer is running.
    MVRProfilingTimer* BeginTimer(const std::string& strName);
    // Stops the timer; null is ignored.
    void EndTimer(MVRProfilingTimer* pTimer);
    // Ticks the frame counter, then moves every timer's figures to its last
    // frame.
    void Reset();
    // Draws a line per timer used in the last frame and the frames per
    // second, in 2D mode on the primary target; nothing without one.
    void Write();

    std::vector<MVRProfilingTimer*> m_Timers;                 // owned, in registration order
    std::map<std::string, MVRProfilingTimer*> m_TimersByName; // the same timers
    MVRIntervalCounter m_FrameCounter;
};
