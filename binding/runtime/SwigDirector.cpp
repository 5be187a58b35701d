#include "binding/runtime/SwigDirector.h"

#include <cstring>
#include <new>

#include "binding/runtime/JavaBindingRuntime.h"
#include "engine/MVREngineThread.h"
#include "foundation/MVRLog.h"

namespace Swig {

#define MVR_ENTITY_CLS "(Lcom/plexaro/quantoplot/interop/PLXSceneEntity;"
#define MVR_PASSINFO_CLS "(Lcom/plexaro/quantoplot/interop/PLXRenderPassInfo;"

const UpcallRow kDirectorUpcallTable[kUpcallCount] = {
    {"SwigDirector_PLXRenderPassInfo_getXCalc", MVR_PASSINFO_CLS ")J"},
    {"SwigDirector_PLXRenderPassInfo_getYCalc", MVR_PASSINFO_CLS ")J"},
    {"SwigDirector_PLXRenderPassInfo_getZCalc", MVR_PASSINFO_CLS ")J"},
    {"SwigDirector_PLXRenderPassInfo_getHasChanges", MVR_PASSINFO_CLS ")Z"},
    {"SwigDirector_PLXSceneEntity_onRTU", MVR_ENTITY_CLS ")V"},
    {"SwigDirector_PLXSceneEntity_getObjectType", MVR_ENTITY_CLS ")J"},
    {"SwigDirector_PLXSceneEntity_setPosition", MVR_ENTITY_CLS "J)V"},
    {"SwigDirector_PLXSceneEntity_setRotation", MVR_ENTITY_CLS "JF)V"},
    {"SwigDirector_PLXSceneEntity_setScale", MVR_ENTITY_CLS "J)V"},
    {"SwigDirector_PLXSceneEntity_getPosition", MVR_ENTITY_CLS ")J"},
    {"SwigDirector_PLXSceneEntity_update", MVR_ENTITY_CLS "F)V"},
    {"SwigDirector_PLXSceneEntity_draw", MVR_ENTITY_CLS "I)V"},
    {"SwigDirector_PLXSceneEntity_drawRaw", MVR_ENTITY_CLS "I)V"},
    {"SwigDirector_PLXSceneEntity_debugRender", MVR_ENTITY_CLS ")V"},
    {"SwigDirector_PLXSceneEntity_updateVisibility", MVR_ENTITY_CLS "JJ)V"},
    {"SwigDirector_PLXSceneEntity_setMaterial", MVR_ENTITY_CLS "J)V"},
    {"SwigDirector_PLXSceneEntity_render", MVR_ENTITY_CLS ")V"},
    {"SwigDirector_PLXSceneEntity_renderRaw", MVR_ENTITY_CLS ")V"},
    {"SwigDirector_PLXSceneEntity_onEngineRestart", MVR_ENTITY_CLS ")V"},
    {"SwigDirector_PLXSceneEntity_getKind", MVR_ENTITY_CLS ")I"},
    {"SwigDirector_PLXSceneEntity_getBounds", MVR_ENTITY_CLS ")J"},
    {"SwigDirector_PLXSceneEntity_getMesh", MVR_ENTITY_CLS ")J"},
    {"SwigDirector_PLXSceneEntity_getHeightMap", MVR_ENTITY_CLS ")J"},
};

#undef MVR_ENTITY_CLS
#undef MVR_PASSINFO_CLS

jclass jclass_Plexaro3DNativeJNI = nullptr;
jmethodID director_method_ids[kUpcallCount] = {};

void ModuleInit(JNIEnv* pEnv, jclass pClass) {
    jclass pGlobal = static_cast<jclass>(pEnv->NewGlobalRef(pClass));
    if (!pGlobal) return;
    jclass_Plexaro3DNativeJNI = pGlobal;
    // A second initialisation replaces every identifier; rows after a failed
    // lookup stay unset, and no upcall calls Java through an unset one.
    for (jmethodID& id : director_method_ids) id = nullptr;
    for (int k = 0; k < kUpcallCount; ++k) {
        jmethodID id = pEnv->GetStaticMethodID(pGlobal, kDirectorUpcallTable[k].pName,
                                               kDirectorUpcallTable[k].pSignature);
        if (!id) return;
        director_method_ids[k] = id;
    }
}

// --- Director ------------------------------------------------------------------

Director::Director(JNIEnv* pEnv) : m_pJVM(nullptr), m_pSelf(nullptr), m_bWeak(true) {
    pEnv->GetJavaVM(&m_pJVM);
}

Director::~Director() {
    JniEnvScope scope(this);
    JNIEnv* pEnv = scope.Env();
    if (pEnv && m_pSelf) {
        // Both deletions are allowed with an exception pending; a weak
        // reference whose object was collected is deleted too (its handle
        // would leak otherwise).
        if (m_bWeak)
            pEnv->DeleteWeakGlobalRef(static_cast<jweak>(m_pSelf));
        else
            pEnv->DeleteGlobalRef(m_pSelf);
    }
    m_pSelf = nullptr;
    m_bWeak = true;
}

bool Director::swig_set_self(JNIEnv* pEnv, jobject pSelf, bool bMemOwn, bool bWeakGlobal) {
    if (m_pSelf) return false;
    m_bWeak = bWeakGlobal || !bMemOwn;
    if (pSelf) m_pSelf = m_bWeak ? pEnv->NewWeakGlobalRef(pSelf) : pEnv->NewGlobalRef(pSelf);
    return true;
}

void Director::swig_java_change_ownership(JNIEnv* pEnv, jobject pSelf, bool bTake) {
    if (!pSelf) return;
    if (bTake && !m_bWeak && m_pSelf) {
        jobject pNew = pEnv->NewWeakGlobalRef(pSelf);
        if (!pNew) return;
        pEnv->DeleteGlobalRef(m_pSelf);
        m_pSelf = pNew;
        m_bWeak = true;
    } else if (!bTake && m_bWeak && m_pSelf) {
        jobject pNew = pEnv->NewGlobalRef(pSelf);
        if (!pNew) return;
        pEnv->DeleteWeakGlobalRef(static_cast<jweak>(m_pSelf));
        m_pSelf = pNew;
        m_bWeak = false;
    }
}

jobject Director::swig_get_self(JNIEnv* pEnv) const {
    if (!m_pSelf) return nullptr;
    // A local reference is strong: NewLocalRef gives null for a weak
    // reference whose object was collected, and a non-null result is never
    // the same as null.
    return pEnv->NewLocalRef(m_pSelf);
}

void Director::swig_disconnect_director_self(const char* pMethodName) {
    JniEnvScope scope(this);
    JNIEnv* pEnv = scope.Env();
    if (!pEnv || !m_pSelf) return;
    // A pending exception (an upcall's raise the library went on from) is
    // set aside for the call and thrown again, so that it is what Java sees.
    jthrowable pPending = pEnv->ExceptionOccurred();
    if (pPending) pEnv->ExceptionClear();
    if (jobject pSelf = swig_get_self(pEnv)) {
        jclass pClass = pEnv->GetObjectClass(pSelf);
        jmethodID id = pClass ? pEnv->GetMethodID(pClass, pMethodName, "()V") : nullptr;
        if (id) {
            pEnv->CallVoidMethod(pSelf, id);
            // The first exception stands: a later one from the call is dropped.
            const bool bRaised = pEnv->ExceptionCheck();
            if (pPending && bRaised) pEnv->ExceptionClear();
        } else if (pEnv->ExceptionCheck()) {
            // A proxy without the method is no error: its lookup error is cleared.
            pEnv->ExceptionClear();
        }
        if (pClass) pEnv->DeleteLocalRef(pClass);
        pEnv->DeleteLocalRef(pSelf);
    }
    if (pPending) {
        pEnv->Throw(pPending);
        pEnv->DeleteLocalRef(pPending);
    }
}

// --- JniEnvScope -----------------------------------------------------------------

namespace {
// The environment of the outermost scope on this thread while it lasts.
// Only the thread itself reads or writes its slot. On glibc the slot is one
// word of static TLS, read without a __tls_get_addr call per upcall; Android
// does not allow that model in a library loaded by dlopen.
#if defined(__ANDROID__)
#define MVR_SCOPE_TLS thread_local
#else
#define MVR_SCOPE_TLS __attribute__((tls_model("initial-exec"))) thread_local
#endif
MVR_SCOPE_TLS JNIEnv* t_pScopeEnv = nullptr;
#undef MVR_SCOPE_TLS
}  // namespace

JniEnvScope::JniEnvScope(const Director* pDirector) : m_pVM(pDirector->swig_jvm()) {
    if (JNIEnv* pEnv = t_pScopeEnv) {
        // Inside an outer scope the thread is attached for certain; the
        // status stays JNI_OK, so this scope never detaches.
        m_pEnv = pEnv;
        return;
    }
    Enter();
}

void JniEnvScope::Enter() {
    JavaVM* pVM = m_pVM;
    if (!pVM) return;
    m_iStatus = pVM->GetEnv(reinterpret_cast<void**>(&m_pEnv), JNI_VERSION_1_2);
    // An attached thread already has its environment: attaching it again
    // would change nothing but cost every upcall a VM call.
    if (m_iStatus != JNI_OK || !m_pEnv) {
#ifdef __ANDROID__
        pVM->AttachCurrentThread(&m_pEnv, nullptr);
#else
        pVM->AttachCurrentThread(reinterpret_cast<void**>(&m_pEnv), nullptr);
#endif
    }
    if (m_pEnv) {
        t_pScopeEnv = m_pEnv;
        m_bOutermost = true;
        // Natives Java calls back from inside run as part of the engine's work.
        MVREngineThread::EnterUpcall();
    }
}

void JniEnvScope::Leave() {
    t_pScopeEnv = nullptr;
    MVREngineThread::LeaveUpcall();
    JavaVM* pVM = m_pVM;
    if (!pVM || m_iStatus != JNI_EDETACHED) return;
    // No Java code waits on this thread: a raise still pending would be lost
    // at the detach, so it is logged.
    if (m_pEnv->ExceptionCheck()) {
        jthrowable pThrown = m_pEnv->ExceptionOccurred();
        m_pEnv->ExceptionClear();
        {
            JavaExceptionMessage message(m_pEnv, pThrown);
            MVRPrintln("Java exception raised on a thread attached for an upcall: %s",
                       message.Message("Could not get exception message in JavaExceptionMessage"));
        }
        if (m_pEnv->ExceptionCheck()) m_pEnv->ExceptionClear();
        m_pEnv->DeleteLocalRef(pThrown);
    }
    pVM->DetachCurrentThread();
}

// --- exceptions ----------------------------------------------------------------------

JavaExceptionMessage::JavaExceptionMessage(JNIEnv* pEnv, jthrowable pThrowable) : m_pEnv(pEnv) {
    if (!pEnv || !pThrowable) return;
    pEnv->ExceptionClear();
    jclass pClass = pEnv->GetObjectClass(pThrowable);
    jmethodID id = pClass ? pEnv->GetMethodID(pClass, "getMessage", "()Ljava/lang/String;") : nullptr;
    if (id) m_pString = static_cast<jstring>(pEnv->CallObjectMethod(pThrowable, id));
    const bool bFailed = pEnv->ExceptionCheck();
    if (!m_pString && bFailed) pEnv->ExceptionClear();
    if (pClass) pEnv->DeleteLocalRef(pClass);
    if (m_pString) {
        m_pChars = pEnv->GetStringUTFChars(m_pString, nullptr);
        if (!m_pChars && pEnv->ExceptionCheck()) pEnv->ExceptionClear();
    }
}

JavaExceptionMessage::~JavaExceptionMessage() {
    if (m_pChars) m_pEnv->ReleaseStringUTFChars(m_pString, m_pChars);
    if (m_pString) m_pEnv->DeleteLocalRef(m_pString);
}

namespace {
char* CopyText(const char* p) {
    const size_t uiLen = std::strlen(p);
    char* pCopy = new (std::nothrow) char[uiLen + 1];
    if (pCopy) std::memcpy(pCopy, p, uiLen + 1);
    return pCopy;
}
}  // namespace

DirectorException::DirectorException(JNIEnv* pEnv, jthrowable pThrowable) {
    JavaExceptionMessage message(pEnv, pThrowable);
    m_pMessage = CopyText(message.Message("Could not get exception message in JavaExceptionMessage"));
}

DirectorException::DirectorException(const DirectorException& other)
    : std::exception(other), m_pMessage(other.m_pMessage ? CopyText(other.m_pMessage) : nullptr) {}

DirectorException::~DirectorException() { delete[] m_pMessage; }

}  // namespace Swig

