// The test program's one in-process JVM.
//
// The JVM runs with -Xcheck:jni: a JNI call made with an exception pending
// is fatal, and too many live local references or an unchecked exception
// give a warning on standard output (JNIWarnings captures it).
//
// Created on first use (JNI_CreateJavaVM) with the test classes on its class
// path: com.android.malvorn.MalvornJNILIB, whose natives bind by name to
// libmalvorn.so and whose RegisterAssetData answers from a table the tests
// fill (JavaOfferAsset). A program that needs another class path calls
// StartJVM before anything else uses the JVM. The JVM is never destroyed.
//
// The library makes its Java calls on g_pJNIEnv, which the engine's first
// init sets; UseJVMForFileSystem sets it to this JVM's environment instead.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace mvrtest {

// Class paths compiled by the build (tests/support/java/...).
extern const char* const kJavaClassesApp;       // MalvornJNILIB with its asset table
extern const char* const kJavaClassesNoMethod;  // MalvornJNILIB without RegisterAssetData(String)
extern const char* const kJavaClassesNoClass;   // no MalvornJNILIB at all

// The environment of the calling (main) thread; creates the JVM with
// kJavaClassesApp when it does not exist yet.
JNIEnv* JVMEnv();
// Creates the JVM with the given class path (fails the test program when a
// JVM exists already or cannot be created).
JNIEnv* StartJVM(const std::string& strClassPath);
// g_pJNIEnv = JVMEnv(), as the engine's init does.
JNIEnv* UseJVMForFileSystem();

// The asset table of the app class (kJavaClassesApp):
// RegisterAssetData(name) answers by calling RegisterAsset(name, bytes, size).
void JavaOfferAsset(const std::string& strName, const void* pData, size_t uiSize);
// The same with the bytes of a file; false when it cannot be read.
bool JavaOfferFile(const std::string& strName, const std::string& strPath);
// RegisterAssetData(name) throws an IllegalStateException.
void JavaThrowOnRequest(const std::string& strName);
// RegisterAssetData(name) answers RegisterAsset(name, null, 0) first (then
// throws too when JavaThrowOnRequest names it).
void JavaAnswerNullOnRequest(const std::string& strName);
// The names RegisterAssetData was called with, in order.
std::vector<std::string> JavaAssetRequests();
// Empties the table and the request list.
void JavaResetAssets();

// Captures what the JVM prints on standard output (file descriptor 1)
// while it lives.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    // Stops (once) and returns the text.
    const std::string& Stop();

private:
    int m_savedFd = -1;
    int m_fileFd = -1;
    bool m_running = false;
    std::string m_text;
};

// The class com.android.malvorn.MalvornJNILIB (a new local reference; null,
// with the exception cleared, when the class path has none).
jclass FindEngineClass(JNIEnv* pEnv);

}  // namespace mvrtest
