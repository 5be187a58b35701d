#pragma once

// The context a native of Plexaro3DNativeJNI needs, checked before anything
// else the native does (its row's "context" in binding/natives.table):
//   Value   colours, vectors, matrices, planes, containers, vertex arrays:
//           free on any thread, no check at all;
//   Object  engine and chart objects that work without a running engine
//           (their records and settings, deletion): refused from a thread
//           other than the engine's while an engine runs;
//   Engine  natives that need the running engine or its device: refused
//           while no engine runs, and from another thread while one runs.
// A native called inside a call the library makes into Java (an upcall) is
// part of the engine's own work and passes on any thread.
//
// The check on the engine's thread is one comparison of thread ids.

#include <jni.h>

#include "engine/MVREngineThread.h"

namespace mvrbind {

enum class NativeContext { Value, Object, Engine };

// Raises the refusal and returns false, or returns true when the caller may
// go on after all (an upcall, or an object native while no engine runs).
// Cold: the compiler keeps it (and what it needs saved) off the natives' way.
[[gnu::cold]] bool EnterNativeSlow(JNIEnv* pEnv, NativeContext eContext);

// True when the native may run; false after raising java.lang.RuntimeException
// "the engine is not running" (Engine, no engine) or
// java.lang.IllegalStateException naming the thread rule (another thread).
inline bool EnterNative(JNIEnv* pEnv, NativeContext eContext) {
    if (eContext == NativeContext::Value || MVREngineThread::IsOwner()) return true;
    return EnterNativeSlow(pEnv, eContext);
}

}  // namespace mvrbind
