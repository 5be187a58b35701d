#pragma once

// The thread that runs the engine. The engine is made, stepped and shut down
// on one thread (the Java application's GL thread): the one that made it.
// The library's locks guard no engine or chart object: the logging lock
// serialises the formatting and hand-over of a line to the Android log, the
// texture section (g_TextureSection) serialises the texture loads queued to
// a job, and the binding's record of what Java owns (binding/runtime/
// JavaOwnership) serialises the record and the deletes other threads queue
// for the engine's thread. So the engine and chart objects are used on that
// thread only while the engine runs. A Java call that the
// library makes (an upcall, on whatever thread the library makes it) runs
// inside the engine's own work: natives called back from inside one belong
// to that work too.
//
// The check a native makes is one comparison: the running engine's session
// against the session the calling thread runs (a word of thread-local
// storage). Only a caller that differs pays for more (the upcall depth, the
// refusal).

#include <atomic>

// The session the calling thread runs the engine in; never a running
// session's number on any other thread. On glibc one word of static TLS,
// read without a __tls_get_addr call; Android does not allow that model in a
// library loaded by dlopen.
#if defined(__ANDROID__)
extern __thread unsigned g_uiMVREngineThreadSession;
#else
extern __thread unsigned g_uiMVREngineThreadSession __attribute__((tls_model("initial-exec")));
#endif

class MVREngineThread {
public:
    // The calling thread runs the engine from now on (its construction), in
    // a new session.
    static void Claim();
    // No thread runs the engine any more (the end of its destruction).
    static void Release();

    // True from the engine's construction to the end of its destruction.
    static bool IsRunning() { return s_uiSession.load(std::memory_order_relaxed) != 0; }
    // True on the thread that runs the engine (false while none runs).
    static bool IsOwner() { return g_uiMVREngineThreadSession == s_uiSession.load(std::memory_order_relaxed); }
    // True when the calling thread may use the engine and chart objects now:
    // no engine runs, the caller runs it, or the caller is inside an upcall.
    static bool CallerMayUseObjects() { return IsOwner() || !IsRunning() || InUpcall(); }

    // The upcall scopes of the calling thread (counted, so they nest).
    static void EnterUpcall();
    static void LeaveUpcall();
    static bool InUpcall();

    // The texts of the two refusals.
    static const char* const kNotRunning;
    static const char* const kWrongThread;

private:
    static std::atomic<unsigned> s_uiSession;   // 0 while no engine runs
};
