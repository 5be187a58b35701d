#pragma once

#include <cstdint>
#include <string>

#include "foundation/MVRSingleton.h"
#include "graphics/MVRRendererType.h"
#include "graphics/MVRScreenMode.h"

class MVREngineCallbacks;

// What the engine's start-up is given: the reflected type name of the
// application layer's callbacks class, and an object to adopt when no object
// of that name can be made (not owned until it is adopted).
struct MVREngineConfig {
    std::string m_strCallbacksTypeName;
    MVREngineCallbacks* m_pFallbackCallbacks = nullptr;
};

// What a platform window would be made from. The Android engine makes none.
struct MVRWindowDescriptor {};

// The engine singleton. Its construction starts the engine services in a
// fixed order (type registry, memory tracking, file system), creates the
// application layer's callbacks object by type name and logs the session
// banner; its destruction tears them down in reverse. The platform form
// (MVREngineAndroid) adds the device, the primary target and the input.
class MVREngine : public MVRSingleton<MVREngine> {
public:
    // Start-up with a config that holds the name and no fallback object.
    explicit MVREngine(const std::string& strCallbacksTypeName);
    explicit MVREngine(const MVREngineConfig& config);
    // Deletes the profiling manager and the callbacks object, logs "Session
    // ended" between separator lines, frees the packages' shared scratch
    // buffer, shuts the file system down and stops memory tracking.
    ~MVREngine() override;

    MVREngine(const MVREngine&) = delete;
    MVREngine& operator=(const MVREngine&) = delete;

    virtual void SetMainTitle(const char*) {}
    virtual int CreatePlatformWindow(const MVRWindowDescriptor& descriptor) = 0;
    virtual float GetNativeScale() { return 1.0f; }
    // False while the engine lives.
    virtual bool ProcessMessages(bool) { return !s_bIsAlive; }

    // The start-up steps of the construction (see the constructors).
    void init(const MVREngineConfig& config);

    // Calls per second: one counter for the whole process, kept across
    // engine sessions, ticked once per call; 0 during the first second.
    int CalculateFPS();

    // The clock CalculateFPS measures on: nanoseconds of a monotonic clock.
    // The steady clock (MVRTimer::Now) unless a caller gives its own, such
    // as a test that drives the time; null gives the steady clock back. The
    // first tick on a new clock measures nothing (no interval spans two
    // clocks); the count goes on.
    using FrameRateClock = int64_t (*)();
    static void SetFrameRateClock(FrameRateClock pfnClock);

    // The screen mode from "settings.xml": false when there is no such file
    // or it holds no screen mode.
    bool LoadSettings();
    // Writes the screen mode to "settings.xml".
    void SaveSettings();

    static bool s_bIsAlive;   // true from load; nothing clears it

    MVREngineCallbacks* m_pCallbacks;   // owned; null when none could be made
    eMVRRendererType m_RendererType;    // set by the platform engine
    MVRScreenMode m_ScreenMode;
    std::string m_strShaderSourcePath;  // empty

protected:
    // An engine that becomes the singleton and starts nothing: for hosts
    // that start the services themselves. Its destruction deletes the
    // profiling manager and the callbacks object and stops nothing else.
    MVREngine();

private:
    bool m_bStarted;   // init ran: the destructor stops what it started
};

// Returns true and does nothing.
bool MVREngineInit(const MVREngineConfig& config);
// Deletes the engine when one exists; the queued work runs first (before the
// engine's services go) and once more after the engine has gone.
void MVREngineShutdown();
// Work other threads hand to the engine's thread (the binding's deletions
// asked for on a finalizer thread): the one hook runs at the start of every
// step and at shut-down. Null clears it.
void MVRSetQueuedWorkHook(void (*pHook)());
void MVRRunQueuedWork();
// Platform hooks that do nothing on this platform.
void MVRRequestDraw();
void MVRRequestCanvasDraw(const std::string& strCanvas);
void MVRSetDrawRequestsEnabled(bool bEnabled);
void MVRSetMainWindowSize(int iWidth, int iHeight);
// Logs "Malvorn engine properly linked"; the callbacks interface calls it,
// so that whoever links the interface links the Java entry points too.
void ForceLinkAndroidEvents();
