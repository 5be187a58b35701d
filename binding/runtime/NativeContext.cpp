#include "binding/runtime/NativeContext.h"

namespace mvrbind {

namespace {

void Raise(JNIEnv* pEnv, const char* pClassName, const char* pMessage) {
    // A Java exception already pending (an upcall's) stays the one Java sees.
    if (pEnv->ExceptionCheck()) return;
    jclass pClass = pEnv->FindClass(pClassName);
    if (!pClass) return;   // its lookup error is pending instead
    pEnv->ThrowNew(pClass, pMessage);
    pEnv->DeleteLocalRef(pClass);
}

}  // namespace

bool EnterNativeSlow(JNIEnv* pEnv, NativeContext eContext) {
    if (!MVREngineThread::IsRunning()) {
        if (eContext == NativeContext::Object) return true;
        Raise(pEnv, "java/lang/RuntimeException", MVREngineThread::kNotRunning);
        return false;
    }
    if (MVREngineThread::IsOwner() || MVREngineThread::InUpcall()) return true;
    Raise(pEnv, "java/lang/IllegalStateException", MVREngineThread::kWrongThread);
    return false;
}

}  // namespace mvrbind
