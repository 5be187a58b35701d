#include "engine/MVREngineThread.h"

// A thread that never claimed the engine holds a number no session takes.
#if defined(__ANDROID__)
__thread unsigned g_uiMVREngineThreadSession = ~0u;
#else
__thread unsigned g_uiMVREngineThreadSession __attribute__((tls_model("initial-exec"))) = ~0u;
#endif

namespace {
// Only the thread itself reads or writes its depth. Every outermost upcall
// scope writes it (static TLS on glibc, as above).
#if defined(__ANDROID__)
__thread int t_iUpcallDepth = 0;
#else
__thread int t_iUpcallDepth __attribute__((tls_model("initial-exec"))) = 0;
#endif
// Sessions are numbered from 1; 0 (none running) and ~0 (no claim) are never
// a session's number.
unsigned s_uiSessions = 0;
}  // namespace

std::atomic<unsigned> MVREngineThread::s_uiSession{0};

const char* const MVREngineThread::kNotRunning = "the engine is not running";
const char* const MVREngineThread::kWrongThread =
    "engine and chart objects are used only on the thread that runs the engine (the thread that called "
    "MalvornJNILIB.init), or inside a call the library makes into Java";

void MVREngineThread::Claim() {
    if (++s_uiSessions == ~0u) s_uiSessions = 1;
    g_uiMVREngineThreadSession = s_uiSessions;
    s_uiSession.store(s_uiSessions, std::memory_order_relaxed);
}

void MVREngineThread::Release() { s_uiSession.store(0, std::memory_order_relaxed); }

void MVREngineThread::EnterUpcall() { ++t_iUpcallDepth; }

void MVREngineThread::LeaveUpcall() {
    if (t_iUpcallDepth > 0) --t_iUpcallDepth;
}

bool MVREngineThread::InUpcall() { return t_iUpcallDepth > 0; }
