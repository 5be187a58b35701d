#pragma once

// The runtime every director class shares: the base that ties a native
// object to its Java object, the scope that provides a JNI environment on
// the calling thread, the exception that carries a Java exception out of an
// upcall, and the module statics that swig_module_init fills (the class
// Plexaro3DNativeJNI and the method identifiers of its director callbacks).

#include <jni.h>

#include <exception>

namespace Swig {

// The rows of the upcall table, in order (callback name and JNI signature).
struct UpcallRow {
    const char* pName;
    const char* pSignature;
};
constexpr int kUpcallCount = 23;
extern const UpcallRow kDirectorUpcallTable[kUpcallCount];

// Filled by swig_module_init; read by every upcall.
extern jclass jclass_Plexaro3DNativeJNI;
extern jmethodID director_method_ids[kUpcallCount];

// Stores a global reference to the class, then resolves the rows in order,
// stopping at the first that fails (its lookup error stays pending).
void ModuleInit(JNIEnv* pEnv, jclass pClass);

class Director {
public:
    explicit Director(JNIEnv* pEnv);
    // Releases the Java object (only JNI calls allowed with an exception
    // pending are made here).
    virtual ~Director();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // Binds the Java object once; false when a Java object was bound already.
    bool swig_set_self(JNIEnv* pEnv, jobject pSelf, bool bMemOwn, bool bWeakGlobal);
    // take: Java owns the native object (the director holds it weakly);
    // otherwise the library owns it (held strongly).
    void swig_java_change_ownership(JNIEnv* pEnv, jobject pSelf, bool bTake);
    // A new local reference to the Java object, or null when none is bound or
    // it was collected (the local reference is deleted then).
    jobject swig_get_self(JNIEnv* pEnv) const;
    // The Java object for an upcall, or null as swig_get_self. A strongly held
    // object is its global reference itself (it stays valid for the call and
    // nothing is to be deleted); a weakly held one needs a new local
    // reference, so that it cannot be collected during the call: bLocal says
    // that the caller deletes it.
    jobject swig_upcall_self(JNIEnv* pEnv, bool& bLocal) const {
        bLocal = false;
        if (!m_pSelf) return nullptr;
        if (!m_bWeak) return m_pSelf;
        bLocal = true;
        return pEnv->NewLocalRef(m_pSelf);
    }
    // Calls the Java object's method (signature "()V") so that the proxy
    // forgets its native address. A Java exception pending before is set
    // aside for the call and thrown again after it.
    void swig_disconnect_director_self(const char* pMethodName);

    JavaVM* swig_jvm() const { return m_pJVM; }
    bool swig_is_weak() const { return m_bWeak; }

private:
    JavaVM* m_pJVM;
    jobject m_pSelf;
    bool m_bWeak;
};

// A JNI environment for the current thread for the length of the scope: a
// thread that was not attached is attached, and detached again at the end.
// A Java exception still pending when such a thread detaches is logged.
// The outermost scope of a thread keeps its environment in a thread-local
// slot: a nested scope (an upcall from an override's native call, or from
// the library's code an upcall scope runs) takes it from there without asking
// the VM, and neither attaches nor detaches.
class JniEnvScope {
public:
    explicit JniEnvScope(const Director* pDirector);
    ~JniEnvScope() {
        if (m_bOutermost) Leave();
    }
    JniEnvScope(const JniEnvScope&) = delete;
    JniEnvScope& operator=(const JniEnvScope&) = delete;
    JNIEnv* Env() const { return m_pEnv; }

private:
    void Enter();
    void Leave();

    // The director's VM, kept here: an override may delete the director
    // during the scope (its proxy's delete), so the way out reads nothing of it.
    JavaVM* m_pVM;
    JNIEnv* m_pEnv = nullptr;
    jint m_iStatus = 0;
    bool m_bOutermost = false;
};

// The message of a Java throwable (getMessage), as modified UTF-8.
class JavaExceptionMessage {
public:
    JavaExceptionMessage(JNIEnv* pEnv, jthrowable pThrowable);
    ~JavaExceptionMessage();
    JavaExceptionMessage(const JavaExceptionMessage&) = delete;
    JavaExceptionMessage& operator=(const JavaExceptionMessage&) = delete;
    // The message, or the fallback text when there is none.
    const char* Message(const char* pNullText) const { return m_pChars ? m_pChars : pNullText; }

private:
    JNIEnv* m_pEnv;
    jstring m_pString = nullptr;
    const char* m_pChars = nullptr;
};

// A Java exception that left an upcall, carried through the library code.
class DirectorException : public std::exception {
public:
    // The throwable must already be cleared.
    DirectorException(JNIEnv* pEnv, jthrowable pThrowable);
    DirectorException(const DirectorException& other);
    DirectorException& operator=(const DirectorException&) = delete;
    ~DirectorException() override;
    const char* what() const noexcept override { return m_pMessage ? m_pMessage : ""; }

private:
    char* m_pMessage = nullptr;
};

}  // namespace Swig
