#pragma once

#include <atomic>
#include <pthread.h>

#include "foundation/MVRPointerWrapper.h"

// ---------------------------------------------------------------------------
// Locks

// The platform side of a lock (the name's spelling is the engine's own).
class MVRCrititcalSectionInterface {
public:
    virtual ~MVRCrititcalSectionInterface() {}
    // True when the lock was acquired without waiting.
    virtual bool TryBegin() = 0;
    // Waits until the lock is acquired.
    virtual void Begin() = 0;
    // Releases the lock.
    virtual void End() = 0;
};

// A normal (non-recursive) POSIX mutex: a thread that calls Begin twice
// without End blocks itself, and TryBegin fails while the lock is held, by
// any thread.
class MVRCrititcalSectionPthread : public MVRCrititcalSectionInterface {
public:
    MVRCrititcalSectionPthread();
    ~MVRCrititcalSectionPthread() override;

    MVRCrititcalSectionPthread(const MVRCrititcalSectionPthread&) = delete;
    MVRCrititcalSectionPthread& operator=(const MVRCrititcalSectionPthread&) = delete;

    bool TryBegin() override;
    void Begin() override;
    void End() override;

private:
    pthread_mutexattr_t m_MutexAttributes;
    pthread_mutex_t m_Mutex;
};

// The engine's lock. Users call TryBegin, Begin and End on the wrapped
// implementation: lock.m_pPointer->Begin().
class MVRCriticalSection : public MVRPointerWrapper<MVRCrititcalSectionInterface> {
public:
    MVRCriticalSection();
};

// ---------------------------------------------------------------------------
// Threads

class MVRThreadInterface {
public:
    virtual ~MVRThreadInterface() {}
    virtual void Start(void* pArgument) = 0;
    virtual void Stop() = 0;
    virtual bool IsFinished() = 0;
};

// The POSIX-threads implementation, used on every platform. It starts one
// detached thread in its life, running MVRThreadEntryPoint(argument).
class MVRThreadIos : public MVRThreadInterface {
public:
    MVRThreadIos();
    ~MVRThreadIos() override;

    MVRThreadIos(const MVRThreadIos&) = delete;
    MVRThreadIos& operator=(const MVRThreadIos&) = delete;

    // When not running: marks running, counts itself active and starts a
    // detached thread. When already running: nothing.
    void Start(void* pArgument) override;
    // When running: clears running and counts itself inactive.
    void Stop() override;
    bool IsFinished() override { return !m_bRunning; }

    // Number of implementations currently marked running.
    static std::atomic<int> s_NumActiveThreads;

private:
    pthread_attr_t m_ThreadAttributes;
    bool m_bAttributesInitialised;
    bool m_bRunning;
};

// Base of background jobs. Allocate a job with new and start it with
//   pJob->m_pPointer->Start(static_cast<MVRThread*>(pJob));
// (the argument must be the MVRThread itself); the started job runs Run on
// its own thread and then deletes itself.
class MVRThread : public MVRPointerWrapper<MVRThreadInterface> {
public:
    MVRThread();
    ~MVRThread() override;
    virtual void Run() = 0;
};

// The start routine of every engine thread: calls the job's Run, then Stop
// of its thread implementation, then deletes the job. Returns null.
void* MVRThreadEntryPoint(void* pJob);
