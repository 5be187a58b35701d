#pragma once

// The thread that runs the engine. The engine is made, stepped and shut down
// on one thread (the Java application's GL thread): the one that made it.
// Nothing in the library takes a lock, so the engine and chart objects are
// used on that thread only while the engine runs. A Java call that the
// library makes (an upcall, on whatever thread the library makes it) runs
// inside the engine's own work: natives called back from inside one belong
// to that work too.
//
// The check a native makes is one comparison of thread ids: the running
// engine's thread against the caller's. Only a caller that differs pays for
// more (the upcall depth, the refusal).

#include <atomic>
#include <thread>

class MVREngineThread {
public:
    // The calling thread runs the engine from now on (its construction).
    static void Claim();
    // No thread runs the engine any more (the end of its destruction).
    static void Release();

    // True from the engine's construction to the end of its destruction.
    static bool IsRunning() { return s_Owner.load(std::memory_order_relaxed) != std::thread::id(); }
    // True on the thread that runs the engine (false while none runs).
    static bool IsOwner() { return s_Owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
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
    static std::atomic<std::thread::id> s_Owner;
};
