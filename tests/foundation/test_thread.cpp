// The engine lock (non-recursive, TryBegin fails while held) and detached,
// self-deleting background jobs. No test depends on how long anything takes:
// threads are ordered with futures.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/MVRThread.h"

namespace {

bool TryBeginOnAnotherThread(MVRCriticalSection& lock, bool bReleaseAfter) {
    return std::async(std::launch::async, [&] {
               bool got = lock.m_pPointer->TryBegin();
               if (got && bReleaseAfter) lock.m_pPointer->End();
               return got;
           })
        .get();
}

TEST(CriticalSection, TryBeginFailsWhileHeldByAnyThread) {
    MVRCriticalSection lock;
    ASSERT_NE(lock.m_pPointer, nullptr);
    lock.m_pPointer->Begin();
    EXPECT_FALSE(TryBeginOnAnotherThread(lock, true));
    EXPECT_FALSE(lock.m_pPointer->TryBegin());  // not recursive: the owner fails too
    lock.m_pPointer->End();
    EXPECT_TRUE(TryBeginOnAnotherThread(lock, true));
}

TEST(CriticalSection, TryBeginOnAFreeLockTakesIt) {
    MVRCriticalSection lock;
    EXPECT_TRUE(lock.m_pPointer->TryBegin());
    EXPECT_FALSE(TryBeginOnAnotherThread(lock, true));
    lock.m_pPointer->End();
}

TEST(CriticalSection, BeginWaitsForTheHolder) {
    MVRCriticalSection lock;
    lock.m_pPointer->Begin();
    std::promise<void> waiting;
    std::atomic<bool> entered(false);
    std::thread other([&] {
        waiting.set_value();
        lock.m_pPointer->Begin();
        entered = true;
        lock.m_pPointer->End();
    });
    waiting.get_future().wait();
    // The other thread cannot have passed Begin while the lock is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    lock.m_pPointer->End();
    other.join();
    EXPECT_TRUE(entered);
}

// A job whose Run waits for the test's go, and which reports its own
// deletion.
class Job : public MVRThread {
public:
    Job(std::shared_future<void> go, std::promise<void>* pRunning, std::promise<void>* pDeleted)
        : m_Go(std::move(go)), m_pRunning(pRunning), m_pDeleted(pDeleted) {}
    ~Job() override { m_pDeleted->set_value(); }
    void Run() override {
        ++m_iRuns;
        m_pRunning->set_value();
        m_Go.wait();
    }
    int m_iRuns = 0;

private:
    std::shared_future<void> m_Go;
    std::promise<void>* m_pRunning;
    std::promise<void>* m_pDeleted;
};

TEST(Thread, AJobRunsOnceOnItsOwnThreadAndDeletesItself) {
    const int active = MVRThreadIos::s_NumActiveThreads;
    std::promise<void> go, running, deleted;
    Job* pJob = new Job(go.get_future().share(), &running, &deleted);
    EXPECT_TRUE(pJob->m_pPointer->IsFinished());
    pJob->m_pPointer->Start(static_cast<MVRThread*>(pJob));
    running.get_future().wait();
    // Run is waiting for the go: the job is alive and marked running.
    EXPECT_FALSE(pJob->m_pPointer->IsFinished());
    EXPECT_EQ(MVRThreadIos::s_NumActiveThreads, active + 1);
    pJob->m_pPointer->Start(static_cast<MVRThread*>(pJob));  // already running: ignored
    EXPECT_EQ(MVRThreadIos::s_NumActiveThreads, active + 1);
    EXPECT_EQ(pJob->m_iRuns, 1);
    go.set_value();
    deleted.get_future().wait();  // the job deleted itself after Run
    EXPECT_EQ(MVRThreadIos::s_NumActiveThreads, active);
}

TEST(Thread, ManyJobsAtOnceAllFinishAndTheCountReturns) {
    const int active = MVRThreadIos::s_NumActiveThreads;
    const int kJobs = 16;
    std::promise<void> go;
    std::shared_future<void> goShared = go.get_future().share();
    std::vector<std::promise<void>> running(kJobs), deleted(kJobs);
    for (int i = 0; i < kJobs; ++i) {
        Job* pJob = new Job(goShared, &running[i], &deleted[i]);
        pJob->m_pPointer->Start(static_cast<MVRThread*>(pJob));
    }
    for (auto& r : running) r.get_future().wait();
    EXPECT_EQ(MVRThreadIos::s_NumActiveThreads, active + kJobs);
    go.set_value();
    for (auto& d : deleted) d.get_future().wait();
    EXPECT_EQ(MVRThreadIos::s_NumActiveThreads, active);
}

// Jobs that are done at once, started in a row: each deletes itself (it may
// do so before Start has returned) and the count comes back.
class QuickJob : public MVRThread {
public:
    explicit QuickJob(std::promise<void>* pDeleted) : m_pDeleted(pDeleted) {}
    ~QuickJob() override { m_pDeleted->set_value(); }
    void Run() override {}

private:
    std::promise<void>* m_pDeleted;
};

TEST(Thread, JobsThatFinishAtOnceAllDeleteThemselves) {
    const int active = MVRThreadIos::s_NumActiveThreads;
    std::vector<std::promise<void>> deleted(64);
    for (auto& d : deleted) {
        QuickJob* pJob = new QuickJob(&d);
        pJob->m_pPointer->Start(static_cast<MVRThread*>(pJob));
    }
    for (auto& d : deleted) d.get_future().wait();
    EXPECT_EQ(MVRThreadIos::s_NumActiveThreads, active);
}

TEST(Thread, StopAndDestructionOfANeverStartedImplementation) {
    const int active = MVRThreadIos::s_NumActiveThreads;
    {
        MVRThreadIos impl;
        EXPECT_TRUE(impl.IsFinished());
        impl.Stop();  // not running: nothing
        EXPECT_EQ(MVRThreadIos::s_NumActiveThreads, active);
    }
    EXPECT_EQ(MVRThreadIos::s_NumActiveThreads, active);
}

}  // namespace
