// Java subclasses of the two director classes: connect and override flags,
// upcalls and their texts, Java exceptions out of overrides, ownership and
// collection, teardown, threads, and the callbacks swig_module_init resolves.

#include "BindingJava.h"

#include <functional>
#include <thread>

#include "support/LogCapture.h"

#include "binding/chart/SwigDirectors.h"
#include "binding/runtime/JavaBindingRuntime.h"
#include "binding/runtime/JavaOwnership.h"
#include "binding/runtime/SwigDirector.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "chart/scene/PLXSceneWorld.h"

using namespace bindtest;

namespace {

// Runs during static initialisation because a JVM takes its class path when it is created, and the
// Java test classes have to be on it by then. The variable exists just to trigger the call; the
// leading colon joins the entry to the path before it.
const bool s_bClassPath = [] {
    ExtraClassPath() = ":" MVR_BINDING_DIRECTOR_CLASSES;
    return true;
}();

// Returns null when the class can't be found, after printing the Java error. ExceptionDescribe
// also clears that error, so the caller has to test the result rather than look for an exception.
// The caller releases the local reference.
jclass TestClass(const char* pName) {
    JNIEnv* pEnv = Env();
    jclass pClass = pEnv->FindClass(pName);
    if (!pClass) pEnv->ExceptionDescribe();
    return pClass;
}

// A new object of the class through its no-argument constructor (which
// builds the director and connects it).
jobject NewObject(const char* pClass) {
    JNIEnv* pEnv = Env();
    jclass pC = TestClass(pClass);
    jobject pObject = pEnv->NewObject(pC, pEnv->GetMethodID(pC, "<init>", "()V"));
    pEnv->DeleteLocalRef(pC);
    // This local reference keeps the Java object reachable. A test that wants the object collected
    // has to delete it first.
    return pObject;
}

// Reads the native address out of the proxy. It becomes 0 once the director has been destroyed and
// has disconnected, so tests that need the address afterwards copy it beforehand.
jlong Address(jobject pObject) {
    JNIEnv* pEnv = Env();
    jclass pC = pEnv->GetObjectClass(pObject);
    const jlong l = pEnv->GetLongField(pObject, pEnv->GetFieldID(pC, "swigCPtr", "J"));
    pEnv->DeleteLocalRef(pC);
    return l;
}

// Looks the field up on the object's own class, which also finds inherited fields. The name must
// be that of an existing int field, otherwise a NoSuchFieldError is left pending.
int IntField(jobject pObject, const char* pName) {
    JNIEnv* pEnv = Env();
    jclass pC = pEnv->GetObjectClass(pObject);
    const int i = pEnv->GetIntField(pObject, pEnv->GetFieldID(pC, pName, "I"));
    pEnv->DeleteLocalRef(pC);
    return i;
}

// Copies one element out of an int array field instead of pinning it. An index outside the array
// leaves v at 0 with a Java exception pending.
int IntElement(jobject pObject, const char* pName, int iIndex) {
    JNIEnv* pEnv = Env();
    jclass pC = pEnv->GetObjectClass(pObject);
    jintArray pArray = static_cast<jintArray>(pEnv->GetObjectField(pObject, pEnv->GetFieldID(pC, pName, "[I")));
    jint v = 0;
    pEnv->GetIntArrayRegion(pArray, iIndex, 1, &v);
    pEnv->DeleteLocalRef(pArray);
    pEnv->DeleteLocalRef(pC);
    return v;
}

// Names the operation whose override is to throw; an empty name matches none and switches throwing
// off again. With bNullMessage the exception carries no message, which takes the upcall through
// its replacement text.
void SetThrow(jobject pObject, const char* pOp, bool bNullMessage) {
    JNIEnv* pEnv = Env();
    jclass pC = pEnv->GetObjectClass(pObject);
    jstring pText = pEnv->NewStringUTF(pOp);
    pEnv->SetObjectField(pObject, pEnv->GetFieldID(pC, "throwIn", "Ljava/lang/String;"), pText);
    pEnv->SetBooleanField(pObject, pEnv->GetFieldID(pC, "nullMessage", "Z"), bNullMessage ? JNI_TRUE : JNI_FALSE);
    pEnv->DeleteLocalRef(pText);
    pEnv->DeleteLocalRef(pC);
}

// A handle holds the address of the PLXSceneEntity part, so it is read as that type first and then
// cast down. The result is null for an entity that isn't a director, but the handle must refer to
// a live object.
SwigDirector_PLXSceneEntity* EntityDirector(jlong l) {
    return dynamic_cast<SwigDirector_PLXSceneEntity*>(reinterpret_cast<PLXSceneEntity*>(static_cast<uintptr_t>(l)));
}

// Local references to the objects in question must be gone before this runs. System.gc() is a
// request, so it is made three times, and the tests then check through the director whether the
// object has really gone.
void CollectGarbage() {
    JNIEnv* pEnv = Env();
    jclass pSystem = pEnv->FindClass("java/lang/System");
    jmethodID pGc = pEnv->GetStaticMethodID(pSystem, "gc", "()V");
    for (int i = 0; i < 3; ++i) {
        pEnv->CallStaticVoidMethod(pSystem, pGc);
        pEnv->ExceptionCheck();
    }
    pEnv->DeleteLocalRef(pSystem);
}

// Class names in the slash form that FindClass expects. The last two are the binding's own proxy
// classes, the others are test subclasses or helpers. One test compares these pointers by
// identity, so pass the constants and not equal literals.
const char* const kUpdateOnly = "com/plexaro/quantoplot/test/UpdateOnlyEntity";
const char* const kProbe = "com/plexaro/quantoplot/test/ProbeEntity";
const char* const kPosition = "com/plexaro/quantoplot/test/PositionEntity";
const char* const kCalcInfo = "com/plexaro/quantoplot/test/CalcInfo";
const char* const kNesting = "com/plexaro/quantoplot/test/NestingEntity";
const char* const kBare = "com/plexaro/quantoplot/test/BareObject";
const char* const kSelfDeleting = "com/plexaro/quantoplot/test/SelfDeletingEntity";
const char* const kEntity = "com/plexaro/quantoplot/interop/PLXSceneEntity";
const char* const kPassInfo = "com/plexaro/quantoplot/interop/PLXRenderPassInfo";

class DirectorTest : public JavaTest {};

TEST_F(DirectorTest, ModuleInitResolvesEveryCallbackInOrder) {
    ASSERT_NE(Swig::jclass_Plexaro3DNativeJNI, nullptr);
    JNIEnv* pEnv = Env();
    // Position k must mean the same operation in the table and in the array of method ids, since
    // an upcall picks its id by index. Looking the method up again yields the same id for the same
    // class.
    for (int k = 0; k < Swig::kUpcallCount; ++k) {
        EXPECT_EQ(Swig::director_method_ids[k],
                  pEnv->GetStaticMethodID(NativeClass(), Swig::kDirectorUpcallTable[k].pName,
                                          Swig::kDirectorUpcallTable[k].pSignature))
            << Swig::kDirectorUpcallTable[k].pName;
    }
}

TEST_F(DirectorTest, ModuleInitAgainReplacesClassAndRowsStoppingAtTheFirstMissing) {
    JNIEnv* pEnv = Env();
    const jclass pFirst = Swig::jclass_Plexaro3DNativeJNI;
    // Both proxies are built while the full set of callbacks is in place, so what changes later is
    // the callback table and not their override flags.
    jobject pInfo = NewObject(kCalcInfo);
    jobject pUpdate = NewObject(kUpdateOnly);
    jclass pPartial = TestClass("com/plexaro/quantoplot/test/PartialCallbacks");
    ASSERT_NE(pPartial, nullptr);
    Swig::ModuleInit(pEnv, pPartial);
    // The failed lookup's error is left pending; the rows before it are the
    // new class's, every row after it is unset (getKind's too, which the
    // class has).
    EXPECT_EQ(Raised().rfind("java.lang.NoSuchMethodError: ", 0), 0u);
    EXPECT_TRUE(pEnv->IsSameObject(Swig::jclass_Plexaro3DNativeJNI, pPartial));
    // Rows 0 to 3 belong to PLXRenderPassInfo and were resolved from the new class; the first row
    // after them is the missing one. From row 4 on an old id would be dangerous, because it would
    // belong to a different class from the one now stored.
    for (int k = 4; k < Swig::kUpcallCount; ++k) EXPECT_EQ(Swig::director_method_ids[k], nullptr) << k;
    // The object's own class hasn't changed, so 0x71 shows that row 0 now leads to the partial
    // class's callback.
    EXPECT_EQ(J("PLXRenderPassInfo_getXCalc", {Address(pInfo), pInfo}), 0x71);
    V("PLXSceneEntity_update", {Address(pUpdate), pUpdate, 1.0f});
    EXPECT_EQ(Raised(),
              "java.lang.RuntimeException: director callback not resolved: SwigDirector_PLXSceneEntity_update");
    EXPECT_EQ(IntField(pUpdate, "updates"), 0);
    // Initialised again with the binding's class: everything back.
    V("swig_module_init");
    // The class and the method ids are shared by the whole process, so this second initialisation
    // also puts the state back for the tests that run later.
    EXPECT_EQ(Raised(), "");
    // A new reference to the binding's class was made, which is why identity has to be checked
    // with IsSameObject and not by comparing pointers.
    EXPECT_NE(Swig::jclass_Plexaro3DNativeJNI, pFirst);
    EXPECT_TRUE(pEnv->IsSameObject(Swig::jclass_Plexaro3DNativeJNI, NativeClass()));
    for (int k = 0; k < Swig::kUpcallCount; ++k) EXPECT_NE(Swig::director_method_ids[k], nullptr) << k;
    V("PLXSceneEntity_update", {Address(pUpdate), pUpdate, 1.0f});
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(IntField(pUpdate, "updates"), 1);
    V("delete_PLXRenderPassInfo", {Address(pInfo)});
    V("delete_PLXSceneEntity", {Address(pUpdate)});
    pEnv->DeleteLocalRef(pPartial);
}

TEST_F(DirectorTest, OverrideFlagsAreSetOnceAtConnect) {
    jobject pUpdate = NewObject(kUpdateOnly);
    jobject pPlain = NewObject(kEntity);
    jobject pProbe = NewObject(kProbe);
    SwigDirector_PLXSceneEntity* pU = EntityDirector(Address(pUpdate));
    SwigDirector_PLXSceneEntity* pP = EntityDirector(Address(pPlain));
    SwigDirector_PLXSceneEntity* pR = EntityDirector(Address(pProbe));
    ASSERT_TRUE(pU && pP && pR);
    // PLXSceneEntity has 19 overridable operations. Flags 6, 7 and 8 are update, draw and drawRaw,
    // so the first class sets one flag, the plain proxy none and the probe three.
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(pU->swig_overrides(i), i == 6) << i;
        EXPECT_FALSE(pP->swig_overrides(i)) << i;
        EXPECT_EQ(pR->swig_overrides(i), i == 6 || i == 7 || i == 8) << i;
    }
    // A second connect (here with the probe object) changes nothing; address
    // 0, a null object and a non-director do nothing.
    V("PLXSceneEntity_director_connect", {pProbe, Address(pUpdate), true, true});
    // The probe overrides draw and drawRaw as well, so a second connect that took effect would
    // switch on flags 7 and 8 here.
    for (int i = 0; i < 19; ++i) EXPECT_EQ(pU->swig_overrides(i), i == 6) << i;
    V("PLXSceneEntity_director_connect", {pProbe, jlong(0), true, true});
    V("PLXSceneEntity_director_connect", {nullptr, Address(pPlain), true, true});
    for (int i = 0; i < 19; ++i) EXPECT_FALSE(pP->swig_overrides(i)) << i;
    PLXPoint3DSceneEntity series;
    // The explicit type turns the series into the address of its PLXSceneEntity part, the form the
    // natives expect. The object is no director, so connect must find that out before it touches
    // any director state.
    V("PLXSceneEntity_director_connect", {pProbe, mvrbind::ToHandle<PLXSceneEntity>(&series), true, true});
    V("PLXSceneEntity_change_ownership", {nullptr, Address(pPlain), false});
    // A change of ownership without an object is ignored. Had it been carried out, the director
    // would now hold a strong reference.
    EXPECT_TRUE(pP->swig_is_weak());
    for (jobject p : {pUpdate, pPlain, pProbe}) V("delete_PLXSceneEntity", {Address(p)});
}

TEST_F(DirectorTest, PlainNativesReachTheOverrideExplicitOnesTheLibrary) {
    jobject pUpdate = NewObject(kUpdateOnly);
    const jlong l = Address(pUpdate);
    // The child reveals which code ran: the library's Update passes on to its children, while the
    // Java override merely counts.
    jobject pChild = NewObject(kUpdateOnly);
    V("PLXSceneEntity_addChildEntityInternal", {l, pUpdate, Address(pChild), pChild});
    V("PLXSceneEntity_update", {l, pUpdate, 0.25f});
    EXPECT_EQ(IntField(pUpdate, "updates"), 1);
    EXPECT_EQ(IntField(pChild, "updates"), 0);
    // The library's Update updates the children (through their directors).
    V("PLXSceneEntity_updateSwigExplicitPLXSceneEntity", {l, pUpdate, 0.25f});
    // The explicit native calls the library's implementation directly instead of through the
    // virtual function. This is what lets an override call its superclass: the ordinary native
    // would dispatch to the override again and never end.
    EXPECT_EQ(IntField(pUpdate, "updates"), 1);
    EXPECT_EQ(IntField(pChild, "updates"), 1);
    // Not overridden: the library's code.
    EXPECT_EQ(I("PLXSceneEntity_getKind", {l, pUpdate}), 0);
    EXPECT_EQ(J("PLXSceneEntity_getMesh", {l, pUpdate}), 0);
    EXPECT_TRUE(Z("PLXSceneEntity_isVisible", {l, pUpdate}));
    // A C++ reference can't be null, so handle 0 is refused with the parameter's type in the
    // message and the library isn't called.
    V("PLXSceneEntity_setPosition", {l, pUpdate, jlong(0), nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: MVRVector3 const & reference is null");
    MVRVector3 where(1.0f, 2.0f, 3.0f);
    V("PLXSceneEntity_setPosition", {l, pUpdate, mvrbind::ToHandle(&where), nullptr});
    const MVRVector3* pAt = mvrbind::FromHandle<MVRVector3>(J("MVRSceneEntity_getPosition", {l, pUpdate}));
    ASSERT_NE(pAt, nullptr);
    EXPECT_EQ(pAt->y, 2.0f);
    // The child leaves its parent's list before it is deleted, so that the list doesn't keep the
    // address of a freed entity.
    V("PLXSceneEntity_removeChildEntityInternal", {l, pUpdate, Address(pChild), pChild});
    V("delete_PLXSceneEntity", {Address(pChild)});
    V("delete_PLXSceneEntity", {l});
}

TEST_F(DirectorTest, JavaExceptionsComeOutAsRuntimeExceptionsWithTheirMessage) {
    jobject pProbe = NewObject(kProbe);
    const jlong l = Address(pProbe);
    SetThrow(pProbe, "update", false);
    V("PLXSceneEntity_update", {l, pProbe, 0.5f});
    // The Java exception reaches the caller as a RuntimeException carrying the original message.
    // It crosses C++ on the way, as a thrown DirectorException that the native turns back into a
    // Java one.
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: probe");
    SetThrow(pProbe, "draw", true);
    V("PLXSceneEntity_draw", {l, pProbe, jint(3)});
    // An exception without a message gets this fixed text. The count checked next shows that the
    // override did run, so the exception came from Java and not from a refused call.
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: Could not get exception message in JavaExceptionMessage");
    EXPECT_EQ(IntElement(pProbe, "draws", 3), 1);
    // A quiet call afterwards works as before.
    SetThrow(pProbe, "", false);
    V("PLXSceneEntity_drawRaw", {l, pProbe, jint(11)});
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(IntElement(pProbe, "drawRaws", 11), 1);
    V("delete_PLXSceneEntity", {l});
}

TEST_F(DirectorTest, PendingExceptionMeansNoJavaCallAndTheFirstOneStands) {
    jobject pUpdate = NewObject(kUpdateOnly);
    SwigDirector_PLXSceneEntity* pD = EntityDirector(Address(pUpdate));
    JNIEnv* pEnv = Env();
    jclass pIae = pEnv->FindClass("java/lang/IllegalArgumentException");
    pEnv->ThrowNew(pIae, "first");
    // Calls the director from C++ while an exception is pending, a state in which JNI forbids
    // calling Java methods. The upcall has to return without entering Java, and leave the first
    // exception as it was.
    pD->Update(1.0f);
    EXPECT_EQ(Raised(), "java.lang.IllegalArgumentException: first");
    EXPECT_EQ(IntField(pUpdate, "updates"), 0);
    // The destructor's disconnect sets a pending exception aside and throws
    // it again: the proxy still forgets its address, once.
    pEnv->ThrowNew(pIae, "again");
    // Deleted from C++ and not through the delete native, because a native method may not be
    // called through JNI with an exception pending.
    delete pD;
    EXPECT_EQ(Raised(), "java.lang.IllegalArgumentException: again");
    EXPECT_EQ(Address(pUpdate), 0);
    EXPECT_EQ(IntField(pUpdate, "disconnects"), 1);
    pEnv->DeleteLocalRef(pIae);
}

TEST_F(DirectorTest, UnsetCallbackRaisesNamingIt) {
    jobject pUpdate = NewObject(kUpdateOnly);
    const jlong l = Address(pUpdate);
    // Row 10 is update: four PLXRenderPassInfo rows come first, and update is operation 6 of the
    // entity. Adding a row before it changes this number.
    const jmethodID saved = Swig::director_method_ids[10];
    Swig::director_method_ids[10] = nullptr;
    V("PLXSceneEntity_update", {l, pUpdate, 1.0f});
    // Restored straight after the call and before any check, so that later tests find the table
    // whole whatever the outcome here.
    Swig::director_method_ids[10] = saved;
    EXPECT_EQ(Raised(),
              "java.lang.RuntimeException: director callback not resolved: SwigDirector_PLXSceneEntity_update");
    EXPECT_EQ(IntField(pUpdate, "updates"), 0);
    V("delete_PLXSceneEntity", {l});
}

TEST_F(DirectorTest, WeakReferenceLetsTheObjectGoStrongKeepsIt) {
    JNIEnv* pEnv = Env();
    // The addresses are kept outside the block because the Java objects they came from are to lose
    // their last local references inside it.
    jlong lWeak = 0, lStrong = 0;
    {
        jobject pA = NewObject(kUpdateOnly);
        jobject pB = NewObject(kUpdateOnly);
        lWeak = Address(pA);
        lStrong = Address(pB);
        // The library takes over the second one: held strongly.
        V("PLXSceneEntity_change_ownership", {pB, lStrong, false});
        EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(lStrong))) << "the library's now";
        EXPECT_TRUE(mvrbind::IsOwned(mvrbind::FromHandle<void>(lWeak)));
        // Once these are gone, the directors' own references decide: a weak one doesn't keep the
        // first object alive, a strong one keeps the second.
        pEnv->DeleteLocalRef(pA);
        pEnv->DeleteLocalRef(pB);
    }
    CollectGarbage();
    // Collecting a proxy doesn't free its native object, so both directors can still be inspected
    // and called.
    SwigDirector_PLXSceneEntity* pWeak = EntityDirector(lWeak);
    SwigDirector_PLXSceneEntity* pStrong = EntityDirector(lStrong);
    EXPECT_TRUE(pWeak->swig_is_weak());
    EXPECT_FALSE(pStrong->swig_is_weak());
    V("PLXSceneEntity_update", {lWeak, nullptr, 1.0f});
    // The text ends with a space, which is part of the message.
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null upcall object in PLXSceneEntity::Update ");
    V("PLXSceneEntity_update", {lStrong, nullptr, 1.0f});
    EXPECT_EQ(Raised(), "");
    jobject pB = pStrong->swig_get_self(pEnv);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(IntField(pB, "updates"), 1);
    {
        // While the library owns it, Java's delete_ frees nothing.
        mvrtest::LogCapture log;
        V("delete_PLXSceneEntity", {lStrong});
        EXPECT_TRUE(log.Contains("delete_PLXSceneEntity: the object at that address was not made by its new_ native"))
            << log.Raw();
    }
    // The refused delete must have left the object intact: a further update still reaches the
    // override and brings the count to 2.
    V("PLXSceneEntity_update", {lStrong, nullptr, 1.0f});
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(IntField(pB, "updates"), 2);
    // Back to Java's ownership, then deleted: the live proxy forgets its
    // address; the collected one gets no call.
    V("PLXSceneEntity_change_ownership", {pB, lStrong, true});
    // Ownership and the kind of reference change together. When Java owns the object the
    // director's reference is weak again, and the delete native accepts the address.
    EXPECT_TRUE(pStrong->swig_is_weak());
    EXPECT_TRUE(mvrbind::IsOwned(mvrbind::FromHandle<void>(lStrong))) << "Java's again";
    V("delete_PLXSceneEntity", {lWeak});
    // Java owns both objects by now, so both deletes really free. This one also has to call back
    // into the live proxy to clear its address, which the next two lines check.
    V("delete_PLXSceneEntity", {lStrong});
    EXPECT_EQ(Address(pB), 0);
    EXPECT_EQ(IntField(pB, "disconnects"), 1);
}

TEST_F(DirectorTest, EveryUpcallToACollectedObjectRaisesItsTextAndGivesItsDefault) {
    jlong lEntity = 0, lInfo = 0;
    {
        jobject pEntity = NewObject("com/plexaro/quantoplot/test/AllOverridesEntity");
        jobject pInfo = NewObject("com/plexaro/quantoplot/test/AllOverridesInfo");
        lEntity = Address(pEntity);
        lInfo = Address(pInfo);
        Env()->DeleteLocalRef(pEntity);
        Env()->DeleteLocalRef(pInfo);
    }
    CollectGarbage();
    SwigDirector_PLXSceneEntity* pE = EntityDirector(lEntity);
    // The same two steps as in EntityDirector: the handle is read as the base class it was stored
    // as, then cast down to the director.
    auto* pI = dynamic_cast<SwigDirector_PLXRenderPassInfo*>(
        reinterpret_cast<PLXRenderPassInfo*>(static_cast<uintptr_t>(lInfo)));
    ASSERT_TRUE(pE && pI);
    // An upcall goes to Java only where its flag is set. A clear flag would send the call to the
    // library instead, and its row below would prove nothing.
    for (int i = 0; i < 19; ++i) ASSERT_TRUE(pE->swig_overrides(i)) << i;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(pI->swig_overrides(i)) << i;
    // Confirms that the collection took place. With the object still alive, the rows would run its
    // overrides and raise nothing.
    ASSERT_EQ(pE->swig_get_self(Env()), nullptr);

    // Non-zero on purpose: the SetPosition row reads the position with a qualified, non-virtual
    // call and expects x to be 0 still, which would fail if the library's code had stored this
    // vector.
    const MVRVector3 v(1.0f, 2.0f, 3.0f);
    MVRMaterial material{};
    // Each row: the operation's name in its text, and the call, true when it
    // gave the default result (null, false, 0, the zero vector) or, for the
    // operations without one, when the library's code did not run instead.
    struct Row {
        const char* pText;
        // The calls capture the local variables by reference, so the rows may run only while those
        // are in scope, as they do here.
        std::function<bool()> call;
    };
    const Row rows[] = {
        {"PLXRenderPassInfo::GetXCalc", [&] { return pI->GetXCalc() == nullptr; }},
        {"PLXRenderPassInfo::GetYCalc", [&] { return pI->GetYCalc() == nullptr; }},
        {"PLXRenderPassInfo::GetZCalc", [&] { return pI->GetZCalc() == nullptr; }},
        {"PLXRenderPassInfo::GetHasChanges", [&] { return !pI->GetHasChanges(); }},
        {"PLXSceneEntity::OnRTU", [&] { pE->OnRTU(); return true; }},
        {"PLXSceneEntity::GetObjectType", [&] { return pE->GetObjectType() == nullptr; }},
        {"PLXSceneEntity::SetPosition",
         [&] { pE->SetPosition(v); return pE->MVRSceneEntity::GetPosition().x == 0.0f; }},
        {"PLXSceneEntity::SetRotation", [&] { pE->SetRotation(v, 1.0f); return true; }},
        {"PLXSceneEntity::SetScale", [&] { pE->SetScale(v); return true; }},
        {"PLXSceneEntity::GetPosition",
         [&] {
             // A reference can't report failure by being null, so the default result is a zero
             // vector that the caller can read without checking.
             const MVRVector3& at = pE->GetPosition();
             return at.x == 0.0f && at.y == 0.0f && at.z == 0.0f;
         }},
        {"PLXSceneEntity::Update", [&] { pE->Update(1.0f); return true; }},
        {"PLXSceneEntity::Draw", [&] { pE->Draw(static_cast<eMVRRenderPassType>(3)); return true; }},
        {"PLXSceneEntity::DrawRaw", [&] { pE->DrawRaw(static_cast<eMVRRenderPassType>(11)); return true; }},
        {"PLXSceneEntity::DebugRender", [&] { pE->DebugRender(); return true; }},
        {"PLXSceneEntity::UpdateVisibility", [&] { pE->UpdateVisibility(nullptr, 1u); return true; }},
        {"PLXSceneEntity::SetMaterial", [&] { pE->SetMaterial(material); return true; }},
        {"PLXSceneEntity::Render", [&] { pE->Render(); return true; }},
        {"PLXSceneEntity::RenderRaw", [&] { pE->RenderRaw(); return true; }},
        {"PLXSceneEntity::OnEngineRestart", [&] { pE->OnEngineRestart(); return true; }},
        {"PLXSceneEntity::GetKind", [&] { return pE->GetKind() == 0; }},
        {"PLXSceneEntity::GetBounds", [&] { return pE->GetBounds() == nullptr; }},
        {"PLXSceneEntity::GetMesh", [&] { return pE->GetMesh() == nullptr; }},
        {"PLXSceneEntity::GetHeightMap", [&] { return pE->GetHeightMap() == nullptr; }},
    };
    // Four rows for the pass info and 19 for the entity. An upcall added to the table without a
    // row here stops the build.
    static_assert(sizeof(rows) / sizeof(rows[0]) == Swig::kUpcallCount, "one row per upcall");
    for (const Row& row : rows) {
        // The call has to come before Raised(), which then takes the exception this row left, so
        // that the next row starts with none pending.
        EXPECT_TRUE(row.call()) << row.pText;
        EXPECT_EQ(Raised(), std::string("java.lang.NullPointerException: null upcall object in ") + row.pText + " ")
            << row.pText;
    }
    V("delete_PLXSceneEntity", {lEntity});
    V("delete_PLXRenderPassInfo", {lInfo});
}

TEST_F(DirectorTest, GetPositionOverrideIsCopiedAndNullGivesZero) {
    jobject pPos = NewObject(kPosition);
    const jlong l = Address(pPos);
    SwigDirector_PLXSceneEntity* pD = EntityDirector(l);
    // The position field hasn't been set yet, so the override returns null. The upcall raises, but
    // it still has to return something the reference can refer to.
    const MVRVector3& zero = pD->GetPosition();
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Unexpected null return for type MVRVector3 &");
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    JNIEnv* pEnv = Env();
    MVRVector3* pVector = new MVRVector3(4.0f, 5.0f, 6.0f);
    jclass pV = pEnv->FindClass("com/plexaro/quantoplot/interop/MVRVector3");
    // Builds a proxy around an existing vector through the constructor that takes an address. The
    // vector remains the test's own and is deleted by it further down.
    jobject pProxy = pEnv->NewObject(pV, pEnv->GetMethodID(pV, "<init>", "(J)V"), mvrbind::ToHandle(pVector));
    jclass pC = pEnv->GetObjectClass(pPos);
    pEnv->SetObjectField(pPos, pEnv->GetFieldID(pC, "position", "Lcom/plexaro/quantoplot/interop/MVRVector3;"),
                         pProxy);
    const MVRVector3& got = pD->GetPosition();
    EXPECT_NE(&got, pVector);
    EXPECT_EQ(got.y, 5.0f);
    // Deleting the source before the last read is the point: if the upcall had passed the
    // override's address straight through, reading z would now touch freed memory.
    delete pVector;
    EXPECT_EQ(got.z, 6.0f);
    V("delete_PLXSceneEntity", {l});
}

TEST_F(DirectorTest, RenderPassInfoForwardsOverridesAndRaisesPureVirtual) {
    jobject pInfo = NewObject(kCalcInfo);
    const jlong l = Address(pInfo);
    JNIEnv* pEnv = Env();
    jclass pC = pEnv->GetObjectClass(pInfo);
    // An arbitrary marker value. It travels from the Java field through the override and the
    // director to the native's result without being dereferenced.
    pEnv->SetLongField(pInfo, pEnv->GetFieldID(pC, "calc", "J"), jlong(0x1234));
    EXPECT_EQ(J("PLXRenderPassInfo_getXCalc", {l, pInfo}), 0x1234);
    EXPECT_TRUE(Z("PLXRenderPassInfo_getHasChanges", {l, pInfo}));
    struct Row {
        const char* pNative;
        const char* pText;
    };
    // This class overrides neither of the two, and the library has no implementation to fall back
    // on. The upcall raises with the method's name and returns null, which the native hands back
    // as 0.
    for (const Row& row : {Row{"PLXRenderPassInfo_getYCalc", "GetYCalc"}, Row{"PLXRenderPassInfo_getZCalc", "GetZCalc"}}) {
        EXPECT_EQ(J(row.pNative, {l, pInfo}), 0);
        EXPECT_EQ(Raised(), std::string("java.lang.RuntimeException: Attempted to invoke pure virtual method "
                                        "PLXRenderPassInfo::") + row.pText + ".");
    }
    // The proxy class itself overrides nothing.
    jobject pPlain = NewObject(kPassInfo);
    EXPECT_FALSE(Z("PLXRenderPassInfo_getHasChanges", {Address(pPlain), pPlain}));
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: Attempted to invoke pure virtual method "
                        "PLXRenderPassInfo::GetHasChanges.");
    V("delete_PLXRenderPassInfo", {l});
    V("delete_PLXRenderPassInfo", {Address(pPlain)});
    // Deleting the native object cleared the address held by the proxy, so Java code can't go on
    // using it.
    EXPECT_EQ(Address(pInfo), 0);
}

TEST_F(DirectorTest, UpcallFromANativeThreadAttachesItForTheCallOnly) {
    jobject pUpdate = NewObject(kUpdateOnly);
    const jlong l = Address(pUpdate);
    SwigDirector_PLXSceneEntity* pD = EntityDirector(l);
    // Taken beforehand because the worker has no JNIEnv of its own. A JavaVM may be shared between
    // threads, a JNIEnv may not.
    JavaVM* pVM = pD->swig_jvm();
    jint iAfter = 0;
    // GetEnv has to be asked on the worker itself, right after the upcall, since attachment is a
    // property of the calling thread. JNI_EDETACHED shows that the upcall undid its own
    // attachment.
    std::thread worker([&] {
        pD->Update(2.0f);
        JNIEnv* pEnv = nullptr;
        iAfter = pVM->GetEnv(reinterpret_cast<void**>(&pEnv), JNI_VERSION_1_2);
    });
    // Joining first makes the worker's write to iAfter visible here and ensures that the upcall is
    // over.
    worker.join();
    EXPECT_EQ(iAfter, JNI_EDETACHED);
    EXPECT_EQ(IntField(pUpdate, "updates"), 1);
    // On the JVM's own thread it neither attaches nor detaches.
    pD->Update(2.0f);
    JNIEnv* pEnv = nullptr;
    // Detaching this thread would make every later use of its JNIEnv invalid, so an upcall may
    // detach only where it attached.
    EXPECT_EQ(pVM->GetEnv(reinterpret_cast<void**>(&pEnv), JNI_VERSION_1_2), JNI_OK);
    EXPECT_EQ(IntField(pUpdate, "updates"), 2);
    V("delete_PLXSceneEntity", {l});

    // An override's exception leaves the upcall as a DirectorException to
    // the native caller; the thread is detached on the way out.
    jobject pProbe = NewObject(kProbe);
    SetThrow(pProbe, "update", false);
    SwigDirector_PLXSceneEntity* pProbeDirector = EntityDirector(Address(pProbe));
    std::string strCaught;
    // Reset because the first worker left JNI_EDETACHED behind, which would satisfy the check
    // below even if the second thread stored nothing.
    iAfter = JNI_OK;
    std::thread thrower([&] {
        // The exception has to be caught inside the thread: one that escapes a std::thread's
        // function ends the process.
        try {
            pProbeDirector->Update(1.0f);
        } catch (const Swig::DirectorException& e) {
            strCaught = e.what();
        }
        JNIEnv* pWorkerEnv = nullptr;
        iAfter = pVM->GetEnv(reinterpret_cast<void**>(&pWorkerEnv), JNI_VERSION_1_2);
    });
    thrower.join();
    EXPECT_EQ(strCaught, "probe");
    EXPECT_EQ(iAfter, JNI_EDETACHED);
    EXPECT_EQ(IntField(pProbe, "updates"), 1);
    V("delete_PLXSceneEntity", {Address(pProbe)});

    // A raise on a thread attached for the upcall alone has no Java caller
    // to reach: it is logged before the thread detaches.
    SwigDirector_PLXRenderPassInfo* pInfo = new SwigDirector_PLXRenderPassInfo(Env());
    // The director above was made in C++ and never connected to a Java object, so it has no
    // overrides and GetXCalc takes the pure virtual path. The capture has to exist before the
    // thread starts, or the message would be missed.
    mvrtest::LogCapture log;
    std::thread pure([&] { EXPECT_EQ(pInfo->GetXCalc(), nullptr); });
    pure.join();
    EXPECT_TRUE(log.Contains("Attempted to invoke pure virtual method PLXRenderPassInfo::GetXCalc."));
    delete pInfo;
}

TEST_F(DirectorTest, NestedUpcallsOnANativeThreadDetachItOnceAfterTheOuterOne) {
    JNIEnv* pEnv = Env();
    jclass pThreadClass = pEnv->FindClass("java/lang/Thread");
    jobject pMainThread =
        pEnv->CallStaticObjectMethod(pThreadClass, pEnv->GetStaticMethodID(pThreadClass, "currentThread",
                                                                           "()Ljava/lang/Thread;"));
    ASSERT_FALSE(pEnv->ExceptionCheck());
    // Returns the Java thread that the entity's override recorded when it last ran. The result is
    // a local reference that the caller deletes, and null means that no update reached the object.
    const auto thread = [&](jobject p) {
        jclass pC = pEnv->GetObjectClass(p);
        jobject t = pEnv->GetObjectField(p, pEnv->GetFieldID(pC, "thread", "Ljava/lang/Thread;"));
        pEnv->DeleteLocalRef(pC);
        return t;
    };
    // The outer upcall's override updates the children through a native call
    // (Java frames between the scopes); the proxy class runs the library's
    // update, whose scope holds the children's upcalls directly.
    for (const char* pParentClass : {kNesting, kEntity}) {
        SCOPED_TRACE(pParentClass);
        jobject pParent = NewObject(pParentClass);
        const jlong l = Address(pParent);
        jobject apChildren[2] = {NewObject(kNesting), NewObject(kNesting)};
        // With two children the worker makes several upcalls inside one outer call, so a scope
        // that detached too early would show in the second child.
        for (jobject p : apChildren) V("PLXSceneEntity_addChildEntityInternal", {l, pParent, Address(p), p});
        SwigDirector_PLXSceneEntity* pD = EntityDirector(l);
        JavaVM* pVM = pD->swig_jvm();
        // Starts as JNI_OK so that the expected JNI_EDETACHED can only come from the worker.
        jint iAfter = JNI_OK;
        std::thread worker([&] {
            pD->Update(1.0f);
            JNIEnv* pWorkerEnv = nullptr;
            iAfter = pVM->GetEnv(reinterpret_cast<void**>(&pWorkerEnv), JNI_VERSION_1_2);
        });
        worker.join();
        EXPECT_EQ(iAfter, JNI_EDETACHED);
        // One attachment served every upcall: a thread detached and attached
        // again in between would be a new Java thread.
        jobject pFirst = thread(apChildren[0]);
        ASSERT_NE(pFirst, nullptr);
        // The updates must have been recorded on the attached worker and not on the thread that
        // runs the test.
        EXPECT_FALSE(pEnv->IsSameObject(pFirst, pMainThread));
        for (jobject p : apChildren) {
            EXPECT_EQ(IntField(p, "updates"), 1);
            jobject t = thread(p);
            EXPECT_TRUE(pEnv->IsSameObject(t, pFirst));
            pEnv->DeleteLocalRef(t);
        }
        // The parent's fields are read only when it is the test class that has them. Comparing the
        // pointers is enough, because the loop runs over the constants themselves.
        if (pParentClass == kNesting) {
            EXPECT_EQ(IntField(pParent, "updates"), 1);
            jobject t = thread(pParent);
            EXPECT_TRUE(pEnv->IsSameObject(t, pFirst));
            pEnv->DeleteLocalRef(t);
        }
        pEnv->DeleteLocalRef(pFirst);
        for (jobject p : apChildren) {
            V("PLXSceneEntity_removeChildEntityInternal", {l, pParent, Address(p), p});
            V("delete_PLXSceneEntity", {Address(p)});
        }
        V("delete_PLXSceneEntity", {l});
    }
    pEnv->DeleteLocalRef(pMainThread);
    pEnv->DeleteLocalRef(pThreadClass);
}

TEST_F(DirectorTest, DisconnectWithoutTheJavaMethodClearsItsLookupError) {
    JNIEnv* pEnv = Env();
    jclass pIae = pEnv->FindClass("java/lang/IllegalArgumentException");
    for (bool bPending : {false, true}) {
        SCOPED_TRACE(bPending);
        // The bare object is no proxy of this entity, so the director is made and connected by
        // hand. Connecting looks up methods that the object lacks, and each failed lookup leaves a
        // NoSuchMethodError that has to be cleared.
        jobject pBare = NewObject(kBare);
        const jlong l = J("new_PLXSceneEntity");
        // The object has none of the operations either: no flag, no error.
        V("PLXSceneEntity_director_connect", {pBare, l, true, true});
        EXPECT_EQ(Raised(), "");
        SwigDirector_PLXSceneEntity* pD = EntityDirector(l);
        ASSERT_NE(pD, nullptr);
        for (int i = 0; i < 19; ++i) EXPECT_FALSE(pD->swig_overrides(i)) << i;
        if (bPending) {
            // An exception pending before stays the one Java sees.
            pEnv->ThrowNew(pIae, "first");
            // Goes through C++ because no native may be called through JNI once an exception is
            // pending. The destructor has to set that exception aside, clear its own lookup error,
            // and then restore the first one.
            delete pD;
        } else {
            V("delete_PLXSceneEntity", {l});
        }
        EXPECT_EQ(Raised(), bPending ? "java.lang.IllegalArgumentException: first" : "");
        pEnv->DeleteLocalRef(pBare);
    }
    // The next JNI work goes on: an upcall reaches Java.
    jobject pUpdate = NewObject(kUpdateOnly);
    // An error left over from the disconnect would keep this upcall from entering Java, so the
    // count is a second check that the state is clear.
    V("PLXSceneEntity_update", {Address(pUpdate), pUpdate, 1.0f});
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(IntField(pUpdate, "updates"), 1);
    V("delete_PLXSceneEntity", {Address(pUpdate)});
    pEnv->DeleteLocalRef(pIae);
}

TEST_F(DirectorTest, OverrideDeletingItsOwnNativeObjectEndsTheUpcallCleanly) {
    // The upcall's way out touches nothing of the deleted director (the
    // address sanitizer tree sees any read of it); on a native thread the
    // scope still detaches.
    for (bool bNativeThread : {false, true}) {
        SCOPED_TRACE(bNativeThread);
        jobject p = NewObject(kSelfDeleting);
        const jlong l = Address(p);
        // Fetched before the update, because the director no longer exists once its override has
        // run.
        JavaVM* pVM = EntityDirector(l)->swig_jvm();
        if (bNativeThread) {
            jint iAfter = JNI_OK;
            std::thread worker([&] {
                // The director is deleted while its own Update is still on the stack. Whatever the
                // upcall needs afterwards, such as the JavaVM for detaching, must therefore be
                // held outside the object.
                EntityDirector(l)->Update(1.0f);
                JNIEnv* pWorkerEnv = nullptr;
                iAfter = pVM->GetEnv(reinterpret_cast<void**>(&pWorkerEnv), JNI_VERSION_1_2);
            });
            worker.join();
            EXPECT_EQ(iAfter, JNI_EDETACHED);
        } else {
            V("PLXSceneEntity_update", {l, p, 1.0f});
            EXPECT_EQ(Raised(), "");
        }
        EXPECT_EQ(IntField(p, "updates"), 1);
        // The proxy was disconnected by the delete inside the override. It needs no further
        // cleanup here, and a second delete native would have no object to free.
        EXPECT_EQ(Address(p), 0);
        Env()->DeleteLocalRef(p);
    }
}

TEST_F(DirectorTest, WorldUpdateOverManyJavaEntitiesLeavesNoLocalReferences) {
    JNIEnv* pEnv = Env();
    // Held strongly by the library (the upcall passes the global reference)
    // or weakly, Java owning them (each upcall makes a local reference):
    // either way, no local reference is left behind.
    for (bool bLibraryOwned : {true, false}) {
        SCOPED_TRACE(bLibraryOwned);
        jclass pObjectClass = pEnv->FindClass("java/lang/Object");
        // The Java-owned ones stay reachable from this array: none is collected.
        jobjectArray pKeep = pEnv->NewObjectArray(2000, pObjectClass, nullptr);
        // Declared inside the loop so that each ownership mode gets an empty world. The entities
        // are deleted before it goes out of scope.
        PLXSceneWorld world;
        std::vector<jlong> entities;
        for (int i = 0; i < 2000; ++i) {
            jobject p = NewObject(kUpdateOnly);
            const jlong l = Address(p);
            if (bLibraryOwned) V("PLXSceneEntity_change_ownership", {p, l, false});
            pEnv->SetObjectArrayElement(pKeep, i, p);
            // Deleted on each pass, since this loop would otherwise hold 2000 local references
            // itself and blur what the test is about.
            pEnv->DeleteLocalRef(p);
            world.AddEntity(mvrbind::FromHandle<PLXSceneEntity>(l));
            entities.push_back(l);
        }
        // One native call makes 2000 upcalls. Local references are freed automatically only when a
        // native returns to Java, so a single one left per upcall would pile up here.
        V("PLXSceneWorld_update", {mvrbind::ToHandle(&world), nullptr, 0.5f});
        EXPECT_EQ(Raised(), "");
        for (jlong l : entities) {
            SwigDirector_PLXSceneEntity* pD = EntityDirector(l);
            EXPECT_EQ(pD->swig_is_weak(), !bLibraryOwned);
            jobject p = pD->swig_get_self(pEnv);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(IntField(p, "updates"), 1);
            // Balances the reference that swig_get_self returned, in both ownership modes.
            pEnv->DeleteLocalRef(p);
            delete pD;
        }
        // The entities were never removed by hand, so a count of zero shows that destroying an
        // entity takes it out of its world.
        EXPECT_EQ(world.GetEntitiesCount(), 0u);
        pEnv->DeleteLocalRef(pKeep);
        pEnv->DeleteLocalRef(pObjectClass);
    }
}

}  // namespace
