/*
 * Keeps one JVM and its environment in two globals and drives the Java test class through static
 * calls. JVMEnv creates the machine on demand; the asset helpers get their environment from it,
 * look a method up by name and signature, and call it. A failed setup step or an exception left by
 * such a call aborts the program, while a missing engine class comes back as null from
 * FindEngineClass and turns fatal only in AppClass. StdoutCapture stands apart from this and swaps
 * file descriptor 1.
 */
#include "JVM.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "Packages.h"
#include "foundation/MVRFileSystem.h"

namespace mvrtest {

const char* const kJavaClassesApp = MVR_TEST_JAVA_CLASSES_APP;
const char* const kJavaClassesNoMethod = MVR_TEST_JAVA_CLASSES_NOMETHOD;
const char* const kJavaClassesNoClass = MVR_TEST_JAVA_CLASSES_NOCLASS;

namespace {

// Filled in by StartJVM and not cleared afterwards; a non-null value is what tells JVMEnv and
// StartJVM that the JVM exists.
JavaVM* g_pVM = nullptr;
// Belongs to the thread that ran StartJVM, since a JNIEnv is valid only on its own thread; the
// helpers here must be called on that thread.
JNIEnv* g_pEnv = nullptr;

[[noreturn]] void Die(const char* pWhat) {
    std::fprintf(stderr, "JVM fixture: %s\n", pWhat);
    std::abort();
}

void CheckNoException(JNIEnv* pEnv, const char* pWhat) {
    if (pEnv->ExceptionCheck()) {
        pEnv->ExceptionDescribe();
        Die(pWhat);
    }
}

jclass AppClass(JNIEnv* pEnv) {
    jclass pClass = FindEngineClass(pEnv);
    if (!pClass) Die("com.android.malvorn.MalvornJNILIB is not on the class path");
    return pClass;
}

// The variadic arguments must match the signature string in number and type, because JNI reads
// them by it: "(Ljava/lang/String;[B)V" needs a jstring and then a jbyteArray.
void CallStatic(const char* pMethod, const char* pSignature, ...) {
    JNIEnv* pEnv = JVMEnv();
    jclass pClass = AppClass(pEnv);
    jmethodID pId = pEnv->GetStaticMethodID(pClass, pMethod, pSignature);
    // A failed lookup gives a null id and leaves an exception pending, so this has to come before
    // the call below.
    CheckNoException(pEnv, pMethod);
    va_list args;
    va_start(args, pSignature);
    pEnv->CallStaticVoidMethodV(pClass, pId, args);
    va_end(args);
    CheckNoException(pEnv, pMethod);
    pEnv->DeleteLocalRef(pClass);
}

}  // namespace

JNIEnv* StartJVM(const std::string& strClassPath) {
    if (g_pVM) Die("StartJVM: the JVM exists already");
    std::string strClassPathOption = "-Djava.class.path=" + strClassPath;
    std::string strLibraryOption = std::string("-Dmvr.library=") + MVR_LIBRARY_PATH;
    // The options point into the two strings above, which must stay alive and unchanged until
    // JNI_CreateJavaVM returns.
    JavaVMOption options[] = {
        {const_cast<char*>(strClassPathOption.c_str()), nullptr},
        {const_cast<char*>(strLibraryOption.c_str()), nullptr},
        // The test program keeps its own handling of SIGINT, SIGTERM, SIGQUIT.
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
    };
    JavaVMInitArgs args = {};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    // An option the JVM does not know makes creation fail instead of being skipped silently.
    args.ignoreUnrecognized = JNI_FALSE;
    void* pEnv = nullptr;
    if (JNI_CreateJavaVM(&g_pVM, &pEnv, &args) != JNI_OK) Die("JNI_CreateJavaVM failed");
    g_pEnv = static_cast<JNIEnv*>(pEnv);
    // Load and initialise the engine class now (this loads libmalvorn.so's
    // natives), so that it happens outside the tests' log captures.
    if (jclass pClass = FindEngineClass(g_pEnv)) g_pEnv->DeleteLocalRef(pClass);
    return g_pEnv;
}

JNIEnv* JVMEnv() {
    if (!g_pVM) StartJVM(kJavaClassesApp);
    return g_pEnv;
}

JNIEnv* UseJVMForFileSystem() {
    g_pJNIEnv = JVMEnv();
    return g_pJNIEnv;
}

jclass FindEngineClass(JNIEnv* pEnv) {
    jclass pClass = pEnv->FindClass("com/android/malvorn/MalvornJNILIB");
    // A failed FindClass leaves an exception pending, and most JNI calls are not allowed until it
    // is cleared.
    if (!pClass) pEnv->ExceptionClear();
    return pClass;
}

void JavaOfferAsset(const std::string& strName, const void* pData, size_t uiSize) {
    JNIEnv* pEnv = JVMEnv();
    jstring pName = pEnv->NewStringUTF(strName.c_str());
    jbyteArray pBytes = pEnv->NewByteArray(static_cast<jsize>(uiSize));
    CheckNoException(pEnv, "NewByteArray");
    // Copies the bytes into the Java array, so the caller may free its buffer once this function
    // returns. The size must fit a jsize, which is a signed 32-bit number.
    pEnv->SetByteArrayRegion(pBytes, 0, static_cast<jsize>(uiSize), static_cast<const jbyte*>(pData));
    CallStatic("putAsset", "(Ljava/lang/String;[B)V", pName, pBytes);
    pEnv->DeleteLocalRef(pBytes);
    pEnv->DeleteLocalRef(pName);
}

bool JavaOfferFile(const std::string& strName, const std::string& strPath) {
    std::string bytes;
    if (!ReadFileBytes(strPath, bytes)) return false;
    JavaOfferAsset(strName, bytes.data(), bytes.size());
    return true;
}

void JavaThrowOnRequest(const std::string& strName) {
    JNIEnv* pEnv = JVMEnv();
    jstring pName = pEnv->NewStringUTF(strName.c_str());
    CallStatic("throwFor", "(Ljava/lang/String;)V", pName);
    pEnv->DeleteLocalRef(pName);
}

void JavaAnswerNullOnRequest(const std::string& strName) {
    JNIEnv* pEnv = JVMEnv();
    jstring pName = pEnv->NewStringUTF(strName.c_str());
    CallStatic("answerNullFor", "(Ljava/lang/String;)V", pName);
    pEnv->DeleteLocalRef(pName);
}

std::vector<std::string> JavaAssetRequests() {
    JNIEnv* pEnv = JVMEnv();
    jclass pClass = AppClass(pEnv);
    jmethodID pId = pEnv->GetStaticMethodID(pClass, "requests", "()[Ljava/lang/String;");
    CheckNoException(pEnv, "requests");
    jobjectArray pArray = static_cast<jobjectArray>(pEnv->CallStaticObjectMethod(pClass, pId));
    CheckNoException(pEnv, "requests");
    std::vector<std::string> out;
    const jsize n = pEnv->GetArrayLength(pArray);
    for (jsize i = 0; i < n; ++i) {
        jstring pItem = static_cast<jstring>(pEnv->GetObjectArrayElement(pArray, i));
        const char* pChars = pEnv->GetStringUTFChars(pItem, nullptr);
        out.emplace_back(pChars);
        pEnv->ReleaseStringUTFChars(pItem, pChars);
        // Each element fetched is a new local reference; dropping it within the loop keeps a long
        // request list from piling them up.
        pEnv->DeleteLocalRef(pItem);
    }
    pEnv->DeleteLocalRef(pArray);
    pEnv->DeleteLocalRef(pClass);
    return out;
}

StdoutCapture::StdoutCapture() {
    char path[] = "/tmp/mvrstdoutXXXXXX";
    m_fileFd = mkstemp(path);
    if (m_fileFd < 0) Die("StdoutCapture: mkstemp failed");
    // The open descriptor keeps the file alive without its name, so nothing stays behind in /tmp
    // even when the program aborts.
    unlink(path);
    // Text already buffered by stdio goes to the real output first; otherwise it would land in the
    // capture.
    std::fflush(stdout);
    m_savedFd = dup(1);
    dup2(m_fileFd, 1);
    m_running = true;
}

StdoutCapture::~StdoutCapture() {
    Stop();
    if (m_fileFd >= 0) close(m_fileFd);
}

const std::string& StdoutCapture::Stop() {
    // Later calls return the stored text, so the destructor can call Stop whether or not the test
    // did.
    if (!m_running) return m_text;
    m_running = false;
    // Must come before descriptor 1 is restored, or text still buffered would miss the file.
    std::fflush(stdout);
    dup2(m_savedFd, 1);
    close(m_savedFd);
    off_t end = lseek(m_fileFd, 0, SEEK_END);
    m_text.assign(end > 0 ? static_cast<size_t>(end) : 0, '\0');
    if (end > 0) {
        ssize_t got = pread(m_fileFd, &m_text[0], m_text.size(), 0);
        m_text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    return m_text;
}

void JavaResetAssets() { CallStatic("reset", "()V"); }

}  // namespace mvrtest
