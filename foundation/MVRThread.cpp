#include "foundation/MVRThread.h"

// ---------------------------------------------------------------------------
// Locks

MVRCrititcalSectionPthread::MVRCrititcalSectionPthread() {
    pthread_mutexattr_init(&m_MutexAttributes);
    pthread_mutex_init(&m_Mutex, &m_MutexAttributes);
}

MVRCrititcalSectionPthread::~MVRCrititcalSectionPthread() {
    pthread_mutexattr_destroy(&m_MutexAttributes);
    pthread_mutex_destroy(&m_Mutex);
}

bool MVRCrititcalSectionPthread::TryBegin() { return pthread_mutex_trylock(&m_Mutex) == 0; }

void MVRCrititcalSectionPthread::Begin() { pthread_mutex_lock(&m_Mutex); }

void MVRCrititcalSectionPthread::End() { pthread_mutex_unlock(&m_Mutex); }

MVRCriticalSection::MVRCriticalSection() { m_pPointer = new MVRCrititcalSectionPthread(); }

// ---------------------------------------------------------------------------
// Threads

std::atomic<int> MVRThreadIos::s_NumActiveThreads(0);

MVRThreadIos::MVRThreadIos() : m_bAttributesInitialised(true), m_bRunning(false) {
    pthread_attr_init(&m_ThreadAttributes);
}

MVRThreadIos::~MVRThreadIos() {
    Stop();
    if (m_bAttributesInitialised) pthread_attr_destroy(&m_ThreadAttributes);
}

void MVRThreadIos::Start(void* pArgument) {
    if (m_bRunning) return;
    ++s_NumActiveThreads;
    m_bRunning = true;
    // A started job may run to its end and delete itself (and this object)
    // before pthread_create returns, so nothing of this object is touched
    // once the thread exists: the object's attributes are destroyed first and
    // the thread is created from detached attributes and a handle held in
    // locals (nothing joins a detached thread).
    pthread_attr_destroy(&m_ThreadAttributes);
    m_bAttributesInitialised = false;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int result = pthread_create(&thread, &attributes, MVRThreadEntryPoint, pArgument);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        // No thread was made: the implementation is not running after all.
        m_bRunning = false;
        --s_NumActiveThreads;
    }
}

void MVRThreadIos::Stop() {
    if (!m_bRunning) return;
    m_bRunning = false;
    --s_NumActiveThreads;
}

MVRThread::MVRThread() { m_pPointer = new MVRThreadIos(); }

MVRThread::~MVRThread() {}

void* MVRThreadEntryPoint(void* pJob) {
    MVRThread* pThread = static_cast<MVRThread*>(pJob);
    pThread->Run();
    pThread->m_pPointer->Stop();
    delete pThread;
    return nullptr;
}
