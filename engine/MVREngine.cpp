#include "engine/MVREngine.h"

#include <string>

#include "engine/MVREngineCallbacks.h"
#include "engine/MVREngineThread.h"
#include "engine/MVRProfilingManager.h"
#include "foundation/MVRFilePackage.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "foundation/MVRMemory.h"
#include "foundation/MVRTimer.h"
#include "reflection/MVRDatabaseSystem.h"

bool MVREngine::s_bIsAlive = true;

namespace {

// The clock of CalculateFPS; null for the steady clock.
MVREngine::FrameRateClock g_pfnFrameRateClock = nullptr;

const std::string& Separator() {
    static const std::string s_strLine(62, '=');
    return s_strLine;
}

}  // namespace

// The constructing thread runs the engine until its destruction ends.
MVREngine::MVREngine() : m_pCallbacks(nullptr), m_RendererType(MVR_RENDERER_TYPE_UNDEFINED), m_bStarted(false) {
    MVREngineThread::Claim();
}

MVREngine::MVREngine(const std::string& strCallbacksTypeName) : MVREngine() {
    MVREngineConfig config;
    config.m_strCallbacksTypeName = strCallbacksTypeName;
    // Both constructors delegate: should a start-up step throw, the
    // destructor runs and releases what was made so far.
    init(config);
}

MVREngine::MVREngine(const MVREngineConfig& config) : MVREngine() { init(config); }

void MVREngine::init(const MVREngineConfig& config) {
    m_bStarted = true;
    if (!MVRDatabaseSystem::IsInitialized()) MVRDatabaseSystem::InitializeTypes();
    MVRDatabaseSystem::ResolveAllTypesMembers();
    MVRMemoryTools::SetMemoryTrackingEnabled(true);
    MVRFileSystem::InitFileSystem();

    const std::string& strName = config.m_strCallbacksTypeName;
    if (!strName.empty()) {
        // The name comes from Java: keep only an object that is an engine
        // callbacks object (a core type such as the chart's callbacks names
        // no parent, so only the object itself can tell).
        MVRExposedObject* pObject = MVRDatabaseSystem::CreateExposedObject(strName.c_str());
        m_pCallbacks = dynamic_cast<MVREngineCallbacks*>(pObject);
        if (pObject && !m_pCallbacks) {
            MVRPrintln("Type %s is not an engine callbacks class", strName.c_str());
            delete pObject;
        }
    }
    if (!m_pCallbacks && config.m_pFallbackCallbacks) m_pCallbacks = config.m_pFallbackCallbacks;
    if (!m_pCallbacks)
        MVRPrintln("No engine callbacks object for the type name \"%s\": the engine runs without one",
                   strName.c_str());

    if (m_pCallbacks) m_pCallbacks->OnFileSystemInitialized();

    MVRPrintln("%s", Separator().c_str());
    MVRPrint("Starting Malvorn engine session at %s", MVRTiming::CurrentTimeString());
    MVRPrintln("%s", Separator().c_str());

    m_ScreenMode.m_bIsWindowed = true;
    m_ScreenMode.m_uiWidth = 640;
    m_ScreenMode.m_uiHeight = 480;
    m_ScreenMode.m_uiSamplesCountForMSAA = 1;
    m_ScreenMode.m_bBackBufferUsesDesktopResolution = false;
}

MVREngine::~MVREngine() {
    MVRDeleteAndClear(MVRProfilingManager::ms_Singleton);
    MVRDeleteAndClear(m_pCallbacks);
    // An engine made without start-up has nothing else to stop.
    if (!m_bStarted) {
        MVREngineThread::Release();
        return;
    }
    MVRPrintln("%s", Separator().c_str());
    MVRPrintln("Session ended");
    MVRPrintln("%s", Separator().c_str());
    MVRFilePackage::DeallocateTempDecompressionBuffer();
    MVRFileSystem::ShutdownFileSystem();
    MVRMemoryTools::SetMemoryTrackingEnabled(false);
    MVREngineThread::Release();
}

int MVREngine::CalculateFPS() {
    static MVRIntervalCounter s_Counter(1.0f);
    static FrameRateClock s_pfnTicking = &MVRTimer::Now;   // the clock the counter's timer started on
    const FrameRateClock pfnClock = g_pfnFrameRateClock ? g_pfnFrameRateClock : &MVRTimer::Now;
    const int64_t iNow = pfnClock();
    if (pfnClock != s_pfnTicking) {
        // Another clock since the last tick: measure from its reading.
        if (!s_Counter.m_bFirstTick) s_Counter.m_Timer.BeginAt(iNow);
        s_pfnTicking = pfnClock;
    }
    s_Counter.TickAt(iNow);
    return s_Counter.m_iLastCount;
}

void MVREngine::SetFrameRateClock(FrameRateClock pfnClock) { g_pfnFrameRateClock = pfnClock; }

bool MVREngine::LoadSettings() {
    if (!MVRFileSystem::FileExists("settings.xml")) return false;
    MVRExposedObject* pObject = MVRDatabaseSystem::CreateExposedObjectFromXMLFile("settings.xml");
    if (pObject == nullptr) return false;
    // The file names its class: only a screen mode is taken.
    MVRScreenMode* pMode = dynamic_cast<MVRScreenMode*>(pObject);
    if (pMode == nullptr) {
        MVRPrintln("settings.xml holds no screen mode");
        delete pObject;
        return false;
    }
    m_ScreenMode = *pMode;
    delete pMode;
    return true;
}

void MVREngine::SaveSettings() {
    m_ScreenMode.SetName("settings.xml");
    m_ScreenMode.Save(nullptr);
}

bool MVREngineInit(const MVREngineConfig&) { return true; }

namespace {

void (*s_pQueuedWorkHook)() = nullptr;

}  // namespace

void MVRSetQueuedWorkHook(void (*pHook)()) { s_pQueuedWorkHook = pHook; }

void MVRRunQueuedWork() {
    if (s_pQueuedWorkHook) s_pQueuedWorkHook();
}

void MVREngineShutdown() {
    if (!MVREngine::ms_Singleton) return;
    MVRRunQueuedWork();
    MVRDeleteAndClear(MVREngine::ms_Singleton);
    // What was queued while the services went is done without an engine.
    MVRRunQueuedWork();
}

void MVRRequestDraw() {}
void MVRRequestCanvasDraw(const std::string&) {}
void MVRSetDrawRequestsEnabled(bool) {}
void MVRSetMainWindowSize(int, int) {}

void ForceLinkAndroidEvents() { MVRPrintln("Malvorn engine properly linked"); }
