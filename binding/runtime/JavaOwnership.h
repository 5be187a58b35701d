#pragma once

// Which native objects Java owns, who in the library still holds them, and
// how a delete_ native frees one.
//
// Java owns exactly what a new_ native made and what a native returned by
// value (a heap copy): the generated natives record each such address with
// the proxy class it was handed out as. Every other address Java holds is
// borrowed (a pointer or reference result, a field's or a static's address,
// a row of a matrix): the library owns it, and a delete_ native refuses it
// with a log line and changes nothing.
//
// An object Java owns may still be held by the library (a state on the
// toolkit's stack, a texture drawn by a mesh). The layers that hold objects
// register a holder hook here; before an owned object is freed each hook is
// asked, and either lets go of the object (the stack entry falls back to the
// default state) or names itself, and the deletion is then refused with a log
// line naming the object and its holder: Java may delete it once the holder
// has let go.
//
// A delete_ of an engine or chart object called on another thread while an
// engine runs (a finalizer) is queued and carried out on the engine's thread
// at the start of its next step, or at its shut-down before the engine's
// services go. With no engine running it is carried out at once. One lock
// guards the record, the hooks and the queue, so the finalizer thread and the
// engine's thread never meet in them.

#include <jni.h>

#include <string>
#include <string_view>

namespace mvrbind {

// The proxy classes a delete_ native frees: its own class first, then the
// classes derived from it (through the upcast natives); null-terminated.
using ClassList = const char* const*;

// What one delete_ native does: its Java name, the classes it may free, and
// how it frees an address once the ownership rules let it.
struct JavaDelete {
    const char* pNative;           // "delete_MVRBlendState"
    ClassList pClasses;            // {"MVRBlendState", nullptr}
    bool bAnyThread;               // value classes: carried out on any thread at once, no holder asked
    void (*pFree)(void* p);        // the destructor (delete, delete[], ...)
};

// Records that Java owns p, handed out as the proxy class pClass (a string
// that lives for the program); returns p's handle. Null stays 0.
jlong OwnAddress(const void* p, const char* pClass);
template <class T>
inline jlong Own(T* p, const char* pClass) {
    return OwnAddress(static_cast<const void*>(p), pClass);
}

// The same for an object of a value class (colours, vectors, matrices,
// records): the library copies values wherever it keeps them, so no holder
// is asked when one goes, and ForEachOwned does not list them.
jlong OwnValueAddress(const void* p, const char* pClass);
template <class T>
inline jlong OwnValue(T* p, const char* pClass) {
    return OwnValueAddress(static_cast<const void*>(p), pClass);
}

// The proxy class Java owns p as; null for an address Java does not own.
const char* OwnedClass(const void* p);
bool IsOwned(const void* p);
// The library takes over an object Java owned (or frees it itself): Java
// owns it no more.
void Disown(const void* p);
// Calls f(address) for every object Java owns as the proxy class pClass.
void ForEachOwned(const char* pClass, void (*f)(void* p, void* pContext), void* pContext);

// A holder's answer for an object about to be freed: empty when it does not
// hold the object (or has let go of it now), else what holds it ("the lines
// mesh at 0x1234"), and the deletion is refused.
using HolderHook = std::string (*)(void* p, std::string_view strClass);
// Registers a holder (at static initialisation of the holder's layer).
void RegisterHolder(HolderHook pHook);

// The body of every delete_ native: frees the object at lHandle when Java
// owns it as one of the native's classes and no holder keeps it; queues the
// deletion when called off the engine's thread while an engine runs; logs a
// line for every refusal. Never raises.
void DeleteFromJava(JNIEnv* pEnv, jlong lHandle, const JavaDelete& del);

// The deletions queued from other threads, carried out now (on the engine's
// thread, by the engine's step and shut-down).
void RunQueuedDeletions();
// The number of deletions waiting (for tests).
size_t QueuedDeletions();

}  // namespace mvrbind
