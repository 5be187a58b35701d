#include "engine/MVREngineThread.h"

namespace {
// Only the thread itself reads or writes its depth. Every outermost upcall
// scope writes it: on glibc it is one word of static TLS, reached without a
// __tls_get_addr call; Android does not allow that model in a library loaded
// by dlopen.
#if defined(__ANDROID__)
thread_local int t_iUpcallDepth = 0;
#else
__attribute__((tls_model("initial-exec"))) thread_local int t_iUpcallDepth = 0;
#endif
}  // namespace

std::atomic<std::thread::id> MVREngineThread::s_Owner{std::thread::id()};

const char* const MVREngineThread::kNotRunning = "the engine is not running";
const char* const MVREngineThread::kWrongThread =
    "engine and chart objects are used only on the thread that runs the engine (the thread that called "
    "MalvornJNILIB.init), or inside a call the library makes into Java";

void MVREngineThread::Claim() { s_Owner.store(std::this_thread::get_id(), std::memory_order_relaxed); }

void MVREngineThread::Release() { s_Owner.store(std::thread::id(), std::memory_order_relaxed); }

void MVREngineThread::EnterUpcall() { ++t_iUpcallDepth; }

void MVREngineThread::LeaveUpcall() {
    if (t_iUpcallDepth > 0) --t_iUpcallDepth;
}

bool MVREngineThread::InUpcall() { return t_iUpcallDepth > 0; }
