#include "foundation/MVRLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include <android/log.h>

#include "foundation/MVRThread.h"

namespace {

const char* const kLogTag = "libmalvorn";

bool g_bLoggingEnabled = true;

// Formatting buffers of MVRPrint and MVRPrintln.
char g_acPrintBuffer[4096];
char g_acPrintlnBuffer[4096];

// The logging lock. It is made on first use, so that static initialisers of
// other files that log before this file's statics exist still find it, and
// at load in any case. Static destructors that log after it is gone (at
// unload) find a null lock and write unguarded rather than touch it.
MVRCrititcalSectionInterface* g_pLoggingLock = nullptr;
bool g_bLoggingLockGone = false;

class LoggingLockHolder {
public:
    LoggingLockHolder() { g_pLoggingLock = m_Section.m_pPointer; }
    ~LoggingLockHolder() {
        g_pLoggingLock = nullptr;
        g_bLoggingLockGone = true;
    }

private:
    MVRCriticalSection m_Section;
};

MVRCrititcalSectionInterface* LoggingLock() {
    if (!g_bLoggingLockGone) {
        static LoggingLockHolder s_Holder;
    }
    return g_pLoggingLock;
}

[[maybe_unused]] const bool g_bLoggingLockMade = (LoggingLock(), true);

// Holds the logging lock for a scope (nothing when it is gone).
class LoggingLockScope {
public:
    LoggingLockScope() : m_pLock(LoggingLock()) {
        if (m_pLock) m_pLock->Begin();
    }
    ~LoggingLockScope() {
        if (m_pLock) m_pLock->End();
    }
    LoggingLockScope(const LoggingLockScope&) = delete;
    LoggingLockScope& operator=(const LoggingLockScope&) = delete;

private:
    MVRCrititcalSectionInterface* m_pLock;
};

// vsnprintf into buffer (size bytes): at most size - 1 characters, cut when
// longer, and an empty text when the format cannot be expanded.
void FormatBounded(char* pBuffer, size_t uiSize, const char* pFormat, va_list args) {
    if (vsnprintf(pBuffer, uiSize, pFormat, args) < 0) pBuffer[0] = 0;
}

}  // namespace

std::string g_strLoggingFilename = "log.txt";
std::vector<MVRLoggerInterface*> g_apMVRLoggers;

void MVRPrint(const char* pFormat, ...) {
    if (!g_bLoggingEnabled) return;
    // The shared buffer is formatted and handed to the log under the lock:
    // another thread's line must not overwrite it in between.
    LoggingLockScope lock;
    va_list args;
    va_start(args, pFormat);
    FormatBounded(g_acPrintBuffer, sizeof(g_acPrintBuffer), pFormat, args);
    va_end(args);
    __android_log_print(ANDROID_LOG_INFO, kLogTag, "%s", g_acPrintBuffer);
}

void MVRPrintln(const char* pFormat, ...) {
    if (!g_bLoggingEnabled) return;
    LoggingLockScope lock;
    va_list args;
    va_start(args, pFormat);
    FormatBounded(g_acPrintlnBuffer, sizeof(g_acPrintlnBuffer), pFormat, args);
    va_end(args);
    std::snprintf(g_acPrintBuffer, sizeof(g_acPrintBuffer), "%s\n", g_acPrintlnBuffer);
    __android_log_print(ANDROID_LOG_INFO, kLogTag, "%s", g_acPrintBuffer);
}

void MVRFatalError(const char* pFormat, ...) {
    char acBuffer[1024];
    va_list args;
    va_start(args, pFormat);
    FormatBounded(acBuffer, sizeof(acBuffer), pFormat, args);
    va_end(args);
    __android_log_print(ANDROID_LOG_ERROR, kLogTag, "%s", acBuffer);
}

void MVRWarn(const char*, ...) {}

void AndroidPrintInfo(const char* pText) { __android_log_print(ANDROID_LOG_INFO, kLogTag, "%s", pText); }

void AndroidError(const char* pText) { __android_log_print(ANDROID_LOG_ERROR, kLogTag, "%s", pText); }

void MVRSetLoggingEnabled(bool bEnabled) { g_bLoggingEnabled = bEnabled; }

void MVRSetLoggingFileName(const std::string& strFileName) {
    if (&strFileName != &g_strLoggingFilename) g_strLoggingFilename = strFileName;
}

void MVRRegisterLogger(MVRLoggerInterface* pLogger) { g_apMVRLoggers.push_back(pLogger); }

void MVRUnregisterLogger(MVRLoggerInterface* pLogger) {
    auto it = std::find(g_apMVRLoggers.begin(), g_apMVRLoggers.end(), pLogger);
    if (it != g_apMVRLoggers.end()) g_apMVRLoggers.erase(it);
}
