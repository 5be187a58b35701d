/*
 * Lets C++ callers reach overrides written in a Java subclass of a render pass info or scene
 * entity. Connecting a director stores its Java object, then ConnectOverrides compares method
 * identifiers and fills swig_override. Each virtual method reads its flag there: when clear, it
 * runs the inherited code or, for the pass info, raises a pure virtual error; when set, an Upcall
 * on the stack makes the Java call. Flags, row tables and upcall numbers are tied together by
 * position, so they must be changed together. Java exceptions thrown by an override travel on
 * through the C++ callers as Swig::DirectorException.
 */
#include "binding/chart/SwigDirectors.h"

#include <string>

#include "binding/runtime/JavaBindingRuntime.h"

namespace {

// Raises from director code only when no Java exception is pending: the
// first one is what Java sees.
void RaiseIfQuiet(JNIEnv* pEnv, JavaExceptionCode eCode, const char* pText) {
    // Without an environment nothing can be raised, so the caller's default result is then the
    // only sign of the failure.
    if (pEnv && !pEnv->ExceptionCheck()) RaiseJavaException(pEnv, eCode, pText);
}

// One upcall: the scope, the Java object (a local reference when it is held
// weakly, the director's global reference otherwise) and the callback's
// identifier. Every local reference it makes is deleted on every way out.
class Upcall {
public:
    explicit Upcall(const Swig::Director* pDirector) : m_Scope(pDirector), m_pEnv(m_Scope.Env()) {}
    // The body runs before m_Scope is destroyed, so the environment is still usable here. It also
    // runs when Check throws, which is how the local reference is released on that path.
    ~Upcall() {
        if (m_bLocal && m_pSelf) m_pEnv->DeleteLocalRef(m_pSelf);
    }
    // A copy would delete the same local reference a second time.
    Upcall(const Upcall&) = delete;
    Upcall& operator=(const Upcall&) = delete;

    // False (the operation gives its default) when no Java call may be made:
    // an exception already pending, no Java object, an unresolved callback.
    bool Begin(const Swig::Director* pDirector, int k, const char* pNullText) {
        // The pending exception is tested first because JNI allows hardly any calls while one is
        // pending, and a raise further down would compete with it.
        if (!m_pEnv || m_pEnv->ExceptionCheck()) return false;
        // This call also settles m_bLocal, which tells the destructor whether m_pSelf is its own
        // to delete.
        m_pSelf = pDirector->swig_upcall_self(m_pEnv, m_bLocal);
        if (!m_pSelf) {
            RaiseJavaException(m_pEnv, JavaNullPointerException, pNullText);
            return false;
        }
        // k indexes both the identifier array and kDirectorUpcallTable: 0 to 3 are the pass info's
        // callbacks and 4 to 22 the entity's.
        m_pMethod = Swig::director_method_ids[k];
        if (!Swig::jclass_Plexaro3DNativeJNI || !m_pMethod) {
            const std::string strText =
                std::string("director callback not resolved: ") + Swig::kDirectorUpcallTable[k].pName;
            RaiseJavaException(m_pEnv, JavaRuntimeException, strText.c_str());
            return false;
        }
        return true;
    }
    // A Java exception thrown by the override leaves as a DirectorException.
    void Check() {
        // ExceptionOccurred returns a new local reference. The exception is cleared before the
        // DirectorException is built, so that its constructor may make JNI calls, and pThrown is
        // deleted only after that constructor has used it.
        jthrowable pThrown = m_pEnv->ExceptionOccurred();
        if (!pThrown) return;
        m_pEnv->ExceptionClear();
        Swig::DirectorException e(m_pEnv, pThrown);
        m_pEnv->DeleteLocalRef(pThrown);
        throw e;
    }
    JNIEnv* Env() const { return m_pEnv; }
    jobject Self() const { return m_pSelf; }
    jclass Class() const { return Swig::jclass_Plexaro3DNativeJNI; }
    jmethodID Method() const { return m_pMethod; }

    // The callbacks are static, so the Java object goes in as the first argument. The rest pass
    // through C varargs, where nothing converts them to the Java parameter types: callers must
    // hand over exact JNI types, such as jlong for a handle, or the arguments are misread.
    template <class... A>
    void CallVoid(A... args) {
        m_pEnv->CallStaticVoidMethod(Class(), m_pMethod, m_pSelf, args...);
        Check();
    }
    template <class... A>
    jlong CallLong(A... args) {
        // After a Java exception this value means nothing, but Check then throws and it is never
        // returned.
        const jlong l = m_pEnv->CallStaticLongMethod(Class(), m_pMethod, m_pSelf, args...);
        Check();
        return l;
    }
    bool CallBool() {
        const jboolean b = m_pEnv->CallStaticBooleanMethod(Class(), m_pMethod, m_pSelf);
        Check();
        return b != JNI_FALSE;
    }
    int CallInt() {
        const jint i = m_pEnv->CallStaticIntMethod(Class(), m_pMethod, m_pSelf);
        Check();
        return i;
    }

private:
    // Must stay declared before m_pEnv: members are initialised in declaration order, and m_pEnv
    // is read from the scope.
    Swig::JniEnvScope m_Scope;
    JNIEnv* m_pEnv;
    jobject m_pSelf = nullptr;
    bool m_bLocal = false;
    jmethodID m_pMethod = nullptr;
};

// One overridable method of a proxy class. pBase starts null and is looked up at the first connect
// that reaches the row, then reused for later directors. It stays valid because the global
// reference to the base class keeps that class loaded.
struct OverrideRow {
    const char* pName;
    const char* pDescriptor;
    jmethodID pBase;
};

// The Java base class (global reference, found on first use) and the rows'
// override flags; false when the connect stopped early.
void ConnectOverrides(JNIEnv* pEnv, jclass pClass, const char* pBaseName, jclass& pBaseClass, OverrideRow* pRows,
                      int iCount, bool* pFlags) {
    // If the lookup fails, the flags are left as they were and the exception from FindClass stays
    // pending for Java to see.
    if (!pBaseClass) {
        jclass pLocal = pEnv->FindClass(pBaseName);
        if (!pLocal) return;
        pBaseClass = static_cast<jclass>(pEnv->NewGlobalRef(pLocal));
        pEnv->DeleteLocalRef(pLocal);
        if (!pBaseClass) return;
    }
    // An object of exactly the proxy class overrides nothing, so the derived lookups are skipped
    // and its flags all become false.
    const bool bDerived = !pEnv->IsSameObject(pBaseClass, pClass);
    for (int i = 0; i < iCount; ++i) {
        if (!pRows[i].pBase) {
            pRows[i].pBase = pEnv->GetMethodID(pBaseClass, pRows[i].pName, pRows[i].pDescriptor);
            if (!pRows[i].pBase) return;
        }
        // Cleared first so that connecting again leaves no flag from an earlier class.
        pFlags[i] = false;
        if (bDerived) {
            // A class without the method (one that is no subclass of the
            // proxy) does not override it: its failed lookup is no override.
            jmethodID pDerived = pEnv->GetMethodID(pClass, pRows[i].pName, pRows[i].pDescriptor);
            // An inherited method yields the base's own identifier, a redefined one yields
            // another. For an entity subclass that defines only draw, row 7 differs and the other
            // 18 match, so only swig_override[7] becomes true.
            pFlags[i] = pDerived && pDerived != pRows[i].pBase;
            // A failed lookup leaves NoSuchMethodError pending, which would make the next
            // GetMethodID call illegal.
            pEnv->ExceptionClear();
        }
    }
}

// Opens a class descriptor that each row completes with the class name and a semicolon: "()"
// MVR_IFACE "PLXMesh;" joins to "()Lcom/plexaro/quantoplot/interop/PLXMesh;".
#define MVR_IFACE "Lcom/plexaro/quantoplot/interop/"

// The row number is both the index into swig_override and the upcall number, as these callbacks
// come first in the table.
OverrideRow s_aPassInfoRows[4] = {
    {"getXCalc", "()" MVR_IFACE "PLXCoordinateCalculator;", nullptr},
    {"getYCalc", "()" MVR_IFACE "PLXCoordinateCalculator;", nullptr},
    {"getZCalc", "()" MVR_IFACE "PLXCoordinateCalculator;", nullptr},
    {"getHasChanges", "()Z", nullptr},
};
// Filled by the first connect and shared by all later directors of this class.
jclass s_pPassInfoBase = nullptr;

// The row number is the flag used by the overrides below, and adding 4 gives the upcall: getKind
// is row 15 and upcall 19. Moving a row without changing those numbers would send calls to the
// wrong Java method.
OverrideRow s_aEntityRows[19] = {
    {"onRTU", "()V", nullptr},
    {"getObjectType", "()" MVR_IFACE "SWIGTYPE_p_MVRObjectType;", nullptr},
    {"setPosition", "(" MVR_IFACE "MVRVector3;)V", nullptr},
    {"setRotation", "(" MVR_IFACE "MVRVector3;F)V", nullptr},
    {"setScale", "(" MVR_IFACE "MVRVector3;)V", nullptr},
    {"getPosition", "()" MVR_IFACE "MVRVector3;", nullptr},
    {"update", "(F)V", nullptr},
    {"draw", "(I)V", nullptr},
    {"drawRaw", "(I)V", nullptr},
    {"debugRender", "()V", nullptr},
    {"updateVisibility", "(" MVR_IFACE "MVRCamera;J)V", nullptr},
    {"setMaterial", "(" MVR_IFACE "MVRMaterial;)V", nullptr},
    {"render", "()V", nullptr},
    {"renderRaw", "()V", nullptr},
    {"onEngineRestart", "()V", nullptr},
    {"getKind", "()I", nullptr},
    {"getBounds", "()" MVR_IFACE "SWIGTYPE_p_MVRBBox;", nullptr},
    {"getMesh", "()" MVR_IFACE "SWIGTYPE_p_PLXMesh;", nullptr},
    {"getHeightMap", "()" MVR_IFACE "MVRTexture;", nullptr},
};
jclass s_pEntityBase = nullptr;

#undef MVR_IFACE

// GetPosition returns a reference, so its fallback needs an object that outlives the call.
const MVRVector3& ZeroPosition() {
    static const MVRVector3 s_Zero(0.0f, 0.0f, 0.0f);
    return s_Zero;
}

}  // namespace

// --- SwigDirector_PLXRenderPassInfo -----------------------------------------------

SwigDirector_PLXRenderPassInfo::SwigDirector_PLXRenderPassInfo(JNIEnv* pEnv)
    : PLXRenderPassInfo(), Swig::Director(pEnv), swig_override{} {}

// Disconnecting here tells the Java object, through the method named, that its C++ side is going
// away.
SwigDirector_PLXRenderPassInfo::~SwigDirector_PLXRenderPassInfo() {
    swig_disconnect_director_self("swigDirectorDisconnect");
}

void SwigDirector_PLXRenderPassInfo::swig_connect_director(JNIEnv* pEnv, jobject pSelf, jclass pClass, bool bMemOwn,
                                                           bool bWeakGlobal) {
    // When the Java object is not taken on, no overrides are looked up and the flags stay as they
    // were.
    if (!swig_set_self(pEnv, pSelf, bMemOwn, bWeakGlobal)) return;
    ConnectOverrides(pEnv, pClass, "com/plexaro/quantoplot/interop/PLXRenderPassInfo", s_pPassInfoBase,
                     s_aPassInfoRows, 4, swig_override);
}

// The base class has no calculator to fall back on, so a missing override is an error rather than
// a library call. The Upcall is built before the flag is tested because the raise needs its
// environment.
PLXCoordinateCalculator* SwigDirector_PLXRenderPassInfo::Calc(int iFlag, const char* pPure, const char* pNull) {
    Upcall up(this);
    if (!swig_override[iFlag]) {
        RaiseIfQuiet(up.Env(), JavaDirectorPureVirtual, pPure);
        return nullptr;
    }
    if (!up.Begin(this, iFlag, pNull)) return nullptr;
    // Not reached with a bad value after a Java exception, since CallLong throws first.
    return mvrbind::FromHandle<PLXCoordinateCalculator>(up.CallLong());
}

PLXCoordinateCalculator* SwigDirector_PLXRenderPassInfo::GetXCalc() {
    return Calc(0, "Attempted to invoke pure virtual method PLXRenderPassInfo::GetXCalc.",
                "null upcall object in PLXRenderPassInfo::GetXCalc ");
}
PLXCoordinateCalculator* SwigDirector_PLXRenderPassInfo::GetYCalc() {
    return Calc(1, "Attempted to invoke pure virtual method PLXRenderPassInfo::GetYCalc.",
                "null upcall object in PLXRenderPassInfo::GetYCalc ");
}
PLXCoordinateCalculator* SwigDirector_PLXRenderPassInfo::GetZCalc() {
    return Calc(2, "Attempted to invoke pure virtual method PLXRenderPassInfo::GetZCalc.",
                "null upcall object in PLXRenderPassInfo::GetZCalc ");
}
// Reports no changes whenever Java cannot be asked, with the cause left as a pending Java
// exception.
bool SwigDirector_PLXRenderPassInfo::GetHasChanges() {
    Upcall up(this);
    if (!swig_override[3]) {
        RaiseIfQuiet(up.Env(), JavaDirectorPureVirtual,
                     "Attempted to invoke pure virtual method PLXRenderPassInfo::GetHasChanges.");
        return false;
    }
    if (!up.Begin(this, 3, "null upcall object in PLXRenderPassInfo::GetHasChanges ")) return false;
    return up.CallBool();
}

// --- SwigDirector_PLXSceneEntity ----------------------------------------------------

SwigDirector_PLXSceneEntity::SwigDirector_PLXSceneEntity(JNIEnv* pEnv)
    : PLXSceneEntity(), Swig::Director(pEnv), swig_override{}, m_UpcallPosition(0.0f, 0.0f, 0.0f) {}

SwigDirector_PLXSceneEntity::~SwigDirector_PLXSceneEntity() {
    swig_disconnect_director_self("swigDirectorDisconnect");
}

// Until this has run, the constructor's cleared flags send every virtual call to the library's
// code.
void SwigDirector_PLXSceneEntity::swig_connect_director(JNIEnv* pEnv, jobject pSelf, jclass pClass, bool bMemOwn,
                                                        bool bWeakGlobal) {
    if (!swig_set_self(pEnv, pSelf, bMemOwn, bWeakGlobal)) return;
    ConnectOverrides(pEnv, pClass, "com/plexaro/quantoplot/interop/PLXSceneEntity", s_pEntityBase, s_aEntityRows,
                     19, swig_override);
}

// Flag f of the entity is upcall f + 4.
#define MVR_ENTITY_VOID_UPCALL(FLAG, OP, LIBRARY, ...)                               \
    Upcall up(this);                                                                 \
    if (!swig_override[FLAG]) {                                                      \
        LIBRARY;                                                                     \
        return;                                                                      \
    }                                                                                \
    if (!up.Begin(this, (FLAG) + 4, "null upcall object in PLXSceneEntity::" OP " ")) \
        return;                                                                      \
    up.CallVoid(__VA_ARGS__)

// The macro returns from the enclosing method, so it has to be the whole body of a void one. Here
// the library part is empty: without an override, nothing happens.
void SwigDirector_PLXSceneEntity::OnRTU() { MVR_ENTITY_VOID_UPCALL(0, "OnRTU", (void)0); }

MVRObjectType* SwigDirector_PLXSceneEntity::GetObjectType() const {
    Upcall up(this);
    // The qualified name bypasses virtual dispatch; a plain call would come back to this method
    // without end.
    if (!swig_override[1]) return MVRSceneEntity::GetObjectType();
    if (!up.Begin(this, 5, "null upcall object in PLXSceneEntity::GetObjectType ")) return nullptr;
    return mvrbind::FromHandle<MVRObjectType>(up.CallLong());
}

// The handle is made from the address of the caller's argument, so Java code must not keep it
// beyond the call.
void SwigDirector_PLXSceneEntity::SetPosition(const MVRVector3& position) {
    MVR_ENTITY_VOID_UPCALL(2, "SetPosition", PLXSceneEntity::SetPosition(position),
                           mvrbind::ToHandle(mvrbind::Mutable(&position)));
}
// Varargs carry a float as a double, and JNI reads it that way for a Java float parameter; the
// cast spells this out.
void SwigDirector_PLXSceneEntity::SetRotation(const MVRVector3& axis, float fAngle) {
    MVR_ENTITY_VOID_UPCALL(3, "SetRotation", PLXSceneEntity::SetRotation(axis, fAngle),
                           mvrbind::ToHandle(mvrbind::Mutable(&axis)), static_cast<jdouble>(fAngle));
}
void SwigDirector_PLXSceneEntity::SetScale(const MVRVector3& scale) {
    MVR_ENTITY_VOID_UPCALL(4, "SetScale", PLXSceneEntity::SetScale(scale),
                           mvrbind::ToHandle(mvrbind::Mutable(&scale)));
}

// The reference returned after an upcall is to m_UpcallPosition, which the next upcall overwrites:
// if Java gives (1,0,0) and then (2,0,0), a reference kept from the first call reads (2,0,0).
// Callers that need the old value must copy it.
const MVRVector3& SwigDirector_PLXSceneEntity::GetPosition() const {
    Upcall up(this);
    if (!swig_override[5]) return MVRSceneEntity::GetPosition();
    if (!up.Begin(this, 9, "null upcall object in PLXSceneEntity::GetPosition ")) return ZeroPosition();
    const MVRVector3* pPosition = mvrbind::FromHandle<MVRVector3>(up.CallLong());
    // Tested after the conversion: a long whose low word is 0 is no vector
    // on the 32-bit target either.
    if (!pPosition) {
        RaiseIfQuiet(up.Env(), JavaNullPointerException, "Unexpected null return for type MVRVector3 &");
        return ZeroPosition();
    }
    m_UpcallPosition = *pPosition;
    return m_UpcallPosition;
}

void SwigDirector_PLXSceneEntity::Update(float fDeltaTime) {
    MVR_ENTITY_VOID_UPCALL(6, "Update", PLXSceneEntity::Update(fDeltaTime), static_cast<jdouble>(fDeltaTime));
}
void SwigDirector_PLXSceneEntity::Draw(eMVRRenderPassType pass) {
    MVR_ENTITY_VOID_UPCALL(7, "Draw", PLXSceneEntity::Draw(pass), static_cast<jint>(pass));
}
void SwigDirector_PLXSceneEntity::DrawRaw(eMVRRenderPassType pass) {
    MVR_ENTITY_VOID_UPCALL(8, "DrawRaw", PLXSceneEntity::DrawRaw(pass), static_cast<jint>(pass));
}
void SwigDirector_PLXSceneEntity::DebugRender() {
    MVR_ENTITY_VOID_UPCALL(9, "DebugRender", PLXSceneEntity::DebugRender());
}
// The mask is widened as unsigned because Java has no unsigned int: 0xFFFFFFFF arrives as
// 4294967295, not -1.
void SwigDirector_PLXSceneEntity::UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) {
    MVR_ENTITY_VOID_UPCALL(10, "UpdateVisibility", PLXSceneEntity::UpdateVisibility(pCamera, uiMask),
                           mvrbind::ToHandle(pCamera), static_cast<jlong>(static_cast<uint32_t>(uiMask)));
}
void SwigDirector_PLXSceneEntity::SetMaterial(const MVRMaterial& material) {
    MVR_ENTITY_VOID_UPCALL(11, "SetMaterial", PLXSceneEntity::SetMaterial(material),
                           mvrbind::ToHandle(mvrbind::Mutable(&material)));
}
void SwigDirector_PLXSceneEntity::Render() { MVR_ENTITY_VOID_UPCALL(12, "Render", PLXSceneEntity::Render()); }
void SwigDirector_PLXSceneEntity::RenderRaw() {
    MVR_ENTITY_VOID_UPCALL(13, "RenderRaw", PLXSceneEntity::RenderRaw());
}
void SwigDirector_PLXSceneEntity::OnEngineRestart() {
    MVR_ENTITY_VOID_UPCALL(14, "OnEngineRestart", PLXSceneEntity::OnEngineRestart());
}

#undef MVR_ENTITY_VOID_UPCALL

int SwigDirector_PLXSceneEntity::GetKind() {
    Upcall up(this);
    if (!swig_override[15]) return PLXSceneEntity::GetKind();
    if (!up.Begin(this, 19, "null upcall object in PLXSceneEntity::GetKind ")) return 0;
    return up.CallInt();
}
// A null result from Java is passed on without an exception, unlike in GetPosition, since a
// pointer can express it and a reference cannot.
MVRBBox* SwigDirector_PLXSceneEntity::GetBounds() {
    Upcall up(this);
    if (!swig_override[16]) return PLXSceneEntity::GetBounds();
    if (!up.Begin(this, 20, "null upcall object in PLXSceneEntity::GetBounds ")) return nullptr;
    return mvrbind::FromHandle<MVRBBox>(up.CallLong());
}
PLXMesh* SwigDirector_PLXSceneEntity::GetMesh() {
    Upcall up(this);
    if (!swig_override[17]) return PLXSceneEntity::GetMesh();
    if (!up.Begin(this, 21, "null upcall object in PLXSceneEntity::GetMesh ")) return nullptr;
    return mvrbind::FromHandle<PLXMesh>(up.CallLong());
}
MVRTexture* SwigDirector_PLXSceneEntity::GetHeightMap() {
    Upcall up(this);
    if (!swig_override[18]) return PLXSceneEntity::GetHeightMap();
    if (!up.Begin(this, 22, "null upcall object in PLXSceneEntity::GetHeightMap ")) return nullptr;
    return mvrbind::FromHandle<MVRTexture>(up.CallLong());
}
