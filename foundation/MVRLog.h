#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Logging to the Android log, tag "libmalvorn".
//
// MVRPrint and MVRPrintln write at information priority and can be switched
// off with MVRSetLoggingEnabled; MVRFatalError writes at error priority
// always (and returns: the program goes on). Formatting is printf-style and
// bounded: MVRPrint and MVRPrintln format at most 4095 characters,
// MVRFatalError at most 1023; longer text is cut. (The Android log itself
// keeps at most 1023 characters of each message.)
//
// Each write to the Android log by MVRPrint is made under the logging lock,
// a plain non-recursive lock: code that holds it logs nothing. The formatting
// buffers of MVRPrint and MVRPrintln are shared, so all information logging
// is meant to come from one thread (the engine's).

#if defined(__GNUC__)
#define MVR_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define MVR_PRINTF_FORMAT(fmt, args)
#endif

void MVRPrint(const char* pFormat, ...) MVR_PRINTF_FORMAT(1, 2);
void MVRPrintln(const char* pFormat, ...) MVR_PRINTF_FORMAT(1, 2);
void MVRFatalError(const char* pFormat, ...) MVR_PRINTF_FORMAT(1, 2);
// Does nothing.
void MVRWarn(const char* pFormat, ...) MVR_PRINTF_FORMAT(1, 2);

// The text as it is, at information / error priority; no flag, no lock.
void AndroidPrintInfo(const char* pText);
void AndroidError(const char* pText);

// Switches MVRPrint and MVRPrintln on and off (on at load).
void MVRSetLoggingEnabled(bool bEnabled);

// Loggers and a log file name are kept, but nothing on this platform writes
// anywhere except the Android log.
class MVRLoggerInterface {
public:
    virtual ~MVRLoggerInterface() {}
};

extern std::string g_strLoggingFilename;                 // "log.txt" at load
extern std::vector<MVRLoggerInterface*> g_apMVRLoggers;  // empty at load

void MVRSetLoggingFileName(const std::string& strFileName);
// Appends the pointer (duplicates allowed).
void MVRRegisterLogger(MVRLoggerInterface* pLogger);
// Removes the first occurrence of the pointer, keeping the others in order.
void MVRUnregisterLogger(MVRLoggerInterface* pLogger);

// The platforms the engine knows (reflected as the enum type "eMVRPlatform").
enum class eMVRPlatform : int32_t {
    Windows = 1,
    Mac = 2,
    Linux = 3,
    Android = 4,
    iOS = 5,
    Web = 6,
};
static_assert(sizeof(eMVRPlatform) == 4, "eMVRPlatform is a 32-bit enum");
