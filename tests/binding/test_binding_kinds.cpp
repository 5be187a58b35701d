// Every argument, result and field kind of the binding, through natives that
// the generator made from kinds/kinds.table like the binding's own (a test
// library loaded into the test JVM): conversions, texts, output arrays,
// pinned arrays, default-argument forms, and exceptions at the edge.

#include "BindingJava.h"

#include <cfloat>
#include <cstring>
#include <thread>

#include "engine/MVREngineThread.h"
#include "tests/binding/kinds/KindsRecord.h"

using namespace bindtest;

namespace {

const NativeSet kKinds = {"com/plexaro/quantoplot/interop/KindsTestJNI", MVR_BINDING_KINDS_SOURCE};
const bool s_bClassPath = [] {
    ExtraClassPath() = ":" MVR_BINDING_KINDS_CLASSES;
    return true;
}();

void LoadKindsLibrary() {
    static const bool s_bLoaded = [] {
        JNIEnv* pEnv = Env();
        jclass pLoader = pEnv->FindClass("com/plexaro/quantoplot/interop/KindsLoader");
        jmethodID pLoad = pEnv->GetStaticMethodID(pLoader, "load", "(Ljava/lang/String;)V");
        jstring pPath = pEnv->NewStringUTF(MVR_BINDING_KINDS_LIBRARY);
        pEnv->CallStaticVoidMethod(pLoader, pLoad, pPath);
        const bool bOk = !pEnv->ExceptionCheck();
        if (!bOk) pEnv->ExceptionDescribe();
        pEnv->DeleteLocalRef(pPath);
        pEnv->DeleteLocalRef(pLoader);
        return bOk;
    }();
    ASSERT_TRUE(s_bLoaded);
}

template <class T>
T* Native(jlong h) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(h));
}

jobject BigInteger(const char* pDecimal) {
    JNIEnv* pEnv = Env();
    jclass pClass = pEnv->FindClass("java/math/BigInteger");
    jstring pText = pEnv->NewStringUTF(pDecimal);
    jobject pValue = pEnv->NewObject(pClass, pEnv->GetMethodID(pClass, "<init>", "(Ljava/lang/String;)V"), pText);
    pEnv->DeleteLocalRef(pText);
    pEnv->DeleteLocalRef(pClass);
    return pValue;
}

std::string Decimal(jobject pBig) {
    if (!pBig) return "(null)";
    JNIEnv* pEnv = Env();
    jclass pClass = pEnv->FindClass("java/math/BigInteger");
    jstring pText = static_cast<jstring>(
        pEnv->CallObjectMethod(pBig, pEnv->GetMethodID(pClass, "toString", "()Ljava/lang/String;")));
    pEnv->ExceptionCheck();
    pEnv->DeleteLocalRef(pClass);
    return Utf8(pText);
}

}  // namespace

class BindingKinds : public JavaTest {
protected:
    void SetUp() override {
        CurrentSet() = &kKinds;
        JavaTest::SetUp();
        LoadKindsLibrary();
    }
    void TearDown() override {
        JavaTest::TearDown();
        CurrentSet() = &kBinding;
    }
};

TEST_F(BindingKinds, PrimitiveArgumentsAndResults) {
    EXPECT_EQ(I("kindsChar", {jchar(0x1241)}), 0x41);  // the low 8 bits of the code unit
    EXPECT_EQ(Call<jshort>("kindsUChar", {jshort(0x1FF)}), 0);  // 0xFF + 1 as an unsigned char
    EXPECT_EQ(Call<jshort>("kindsUChar", {jshort(254)}), 255);
    EXPECT_EQ(Call<jshort>("kindsShort", {jshort(-1234)}), -2468);
    EXPECT_EQ(J("kindsLLong", {jlong(INT64_MIN) + 1}), INT64_MIN);
    EXPECT_FALSE(Z("kindsBool", {true}));
    EXPECT_EQ(I("kindsEnum", {jint(KINDS_MODE_B)}), 20);
    EXPECT_EQ(I("kindsEnum", {jint(77)}), 770);  // unchecked
    // Every enumeration crosses unchecked: named values and others reach the action.
    for (jint iPass : {2, 3, 5, 8, 11, 0, 1, 4, 7, 12, -3, 77}) {
        EXPECT_EQ(I("kindsPassType", {iPass}), iPass);
        EXPECT_EQ(Raised(), "") << iPass;
    }
    const struct {
        jlong in, out;
    } uints[] = {{jlong(1) << 32, 0}, {(jlong(1) << 32) + 5, 5}, {-1, 4294967295LL}, {0x80000000LL, 0x80000000LL}};
    for (const auto& u : uints) EXPECT_EQ(J("kindsUInt", {u.in}), u.out) << u.in;
    const struct {
        const char* in;
        const char* out;
    } bigs[] = {{"-1", "255"}, {"18446744073709551616", "0"}, {"9223372036854775808", "9223372036854775808"}};
    for (const auto& b : bigs) EXPECT_EQ(Decimal(O("kindsULL", {BigInteger(b.in)})), b.out) << b.in;
    EXPECT_EQ(O("kindsULL", {nullptr}), nullptr);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: BigInteger null");
}

TEST_F(BindingKinds, StringsOfEachKind) {
    jstring text = Env()->NewStringUTF("abc");
    EXPECT_EQ(Utf8(O<jstring>("kindsCString", {text})), "given");
    EXPECT_EQ(O<jstring>("kindsCString", {nullptr}), nullptr);  // null passes null and comes back null
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(I("kindsStringLength", {text}), 3);
    EXPECT_EQ(I("kindsStringLength", {nullptr}), 0);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null string");
    EXPECT_EQ(Utf8(O<jstring>("kindsString", {4})), "xxxx");
    const std::u16string outside = u"\U00010348z";
    jstring wide = Env()->NewString(reinterpret_cast<const jchar*>(outside.data()), 3);
    jstring back = O<jstring>("kindsWString", {wide});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Env()->GetStringLength(back), 3);
    EXPECT_EQ(Env()->CallBooleanMethod(back, Env()->GetMethodID(Env()->FindClass("java/lang/Object"), "equals",
                                                                  "(Ljava/lang/Object;)Z"),
                                       wide),
              JNI_TRUE);
    Env()->ExceptionCheck();
    EXPECT_EQ(O<jstring>("kindsWString", {nullptr}), nullptr);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null std::wstring");
}

TEST_F(BindingKinds, OutputArraysChangeElementZeroOnly) {
    jintArray a = Env()->NewIntArray(3);
    const jint before[3] = {7, 8, 9};
    Env()->SetIntArrayRegion(a, 0, 3, before);
    jshortArray b = Env()->NewShortArray(1);
    V("kindsOutputs", {41, a, b});
    jint ints[3];
    Env()->GetIntArrayRegion(a, 0, 3, ints);
    EXPECT_EQ(std::vector<jint>(ints, ints + 3), (std::vector<jint>{41, 8, 9}));
    jshort s;
    Env()->GetShortArrayRegion(b, 0, 1, &s);
    EXPECT_EQ(s, 42);
    // The second output is checked after the first; a failure runs nothing.
    V("kindsOutputs", {1, a, nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: array null");
    V("kindsOutputs", {1, a, Env()->NewShortArray(0)});
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: Array must contain at least 1 element");
    Env()->GetIntArrayRegion(a, 0, 1, ints);
    EXPECT_EQ(ints[0], 41);
    // When the guard catches, nothing is written back.
    V("kindsThrowAfterOutput", {a});
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: no write-back");
    Env()->GetIntArrayRegion(a, 0, 1, ints);
    EXPECT_EQ(ints[0], 41);
}

static float s_afCalled[3];
static void Callback(float a, float b, float c) {
    s_afCalled[0] = a;
    s_afCalled[1] = b;
    s_afCalled[2] = c;
}

TEST_F(BindingKinds, ReadAndWrittenArraysAndFunctionAddresses) {
    // An int[] read and written: element 0 goes in and comes back changed.
    jintArray a = Env()->NewIntArray(2);
    const jint before[2] = {20, 3};
    Env()->SetIntArrayRegion(a, 0, 2, before);
    EXPECT_EQ(I("kindsInOut", {a}), 141);
    jint ints[2];
    Env()->GetIntArrayRegion(a, 0, 2, ints);
    EXPECT_EQ(ints[0], 41);
    EXPECT_EQ(ints[1], 3);
    EXPECT_EQ(I("kindsInOut", {nullptr}), 0);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: array null");
    EXPECT_EQ(I("kindsInOut", {Env()->NewIntArray(0)}), 0);
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: Array must contain at least 1 element");
    // A function type crosses as the function's address (0 is null).
    EXPECT_TRUE(Z("kindsCallback", {static_cast<jlong>(reinterpret_cast<uintptr_t>(&Callback)), 2.0f}));
    EXPECT_EQ(s_afCalled[0], 2.0f);
    EXPECT_EQ(s_afCalled[2], 4.0f);
    EXPECT_FALSE(Z("kindsCallback", {jlong{0}, 2.0f}));
    EXPECT_EQ(Raised(), "");
}

TEST_F(BindingKinds, PinnedArraysCountsAndBuffers) {
    jfloatArray xs = FloatArray({1, 2, 3, 4});
    jintArray ns = Env()->NewIntArray(3);
    const jint n3[3] = {10, 20, 30};
    Env()->SetIntArrayRegion(ns, 0, 3, n3);
    EXPECT_FLOAT_EQ(F("kindsSumArrays", {xs, ns, 3}), 66.0f);
    // A count beyond either array is refused before anything is pinned.
    EXPECT_EQ(F("kindsSumArrays", {xs, ns, 4}), 0.0f);
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: incorrect array size");
    EXPECT_EQ(F("kindsSumArrays", {xs, ns, 1 << 30}), 0.0f);
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: incorrect array size");
    // Thrown while pinned: released first (no -Xcheck:jni warning), and the
    // write to the pinned array stays.
    V("kindsThrowPinned", {xs});
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: thrown while pinned");
    EXPECT_EQ(Floats(xs)[0], 1.0f);
    jfloatArray empty = FloatArray({});
    V("kindsThrowPinned", {empty});
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: incorrect array size");
    char bytes[16];
    jobject direct = Env()->NewDirectByteBuffer(bytes, sizeof bytes);
    EXPECT_EQ(J("kindsBuffer", {direct}), jlong(reinterpret_cast<uintptr_t>(bytes)));
    EXPECT_EQ(J("kindsBuffer", {nullptr}), 0);

    // A checked direct buffer: the bytes the action reads must be there,
    // counted in the buffer's elements times their size.
    bytes[15] = 42;
    EXPECT_EQ(I("kindsDirectBytes", {jint(16), direct}), 42);
    EXPECT_EQ(Raised(), "");
    struct Case {
        jint n;
        jobject buffer;
        const char* pRaised;
    };
    JNIEnv* pEnv = Env();
    jclass pByteBuffer = pEnv->FindClass("java/nio/ByteBuffer");
    jmethodID pAllocate = pEnv->GetStaticMethodID(pByteBuffer, "allocate", "(I)Ljava/nio/ByteBuffer;");
    jmethodID pAsInts = pEnv->GetMethodID(pByteBuffer, "asIntBuffer", "()Ljava/nio/IntBuffer;");
    jobject heap = pEnv->CallStaticObjectMethod(pByteBuffer, pAllocate, 16);
    ASSERT_FALSE(pEnv->ExceptionCheck());
    jobject ints = pEnv->CallObjectMethod(direct, pAsInts);
    ASSERT_FALSE(pEnv->ExceptionCheck());
    const Case cases[] = {
        {17, direct, "java.lang.IndexOutOfBoundsException: buffer holds fewer bytes than the call reads"},
        {-1, direct, "java.lang.IndexOutOfBoundsException: buffer size out of range"},
        {1, nullptr, "java.lang.NullPointerException: direct buffer is null or not direct"},
        {1, heap, "java.lang.NullPointerException: direct buffer is null or not direct"},
        {16, ints, ""},   // four ints: 16 bytes
        {17, ints, "java.lang.IndexOutOfBoundsException: buffer holds fewer bytes than the call reads"},
    };
    for (const Case& c : cases) {
        I("kindsDirectBytes", {c.n, c.buffer});
        EXPECT_EQ(Raised(), c.pRaised) << c.n;
    }
    // The count is the row's expression: n words of 4 bytes.
    EXPECT_EQ(I("kindsDirectWords", {jint(4), direct}), 42);
    EXPECT_EQ(Raised(), "");
    I("kindsDirectWords", {jint(5), direct});
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: buffer holds fewer bytes than the call reads");
}

TEST_F(BindingKinds, DefaultArgumentFormsAndTheExceptionEdge) {
    EXPECT_EQ(I("kindsDefaults__SWIG_0", {1, 2, 3}), 123);
    EXPECT_EQ(I("kindsDefaults__SWIG_1", {1, 2}), 129);
    EXPECT_EQ(I("kindsDefaults__SWIG_2", {1}), 179);
    // Enumeration and pointer defaults; a pointer given passes as it is.
    EXPECT_EQ(I("kindsEnumDefault__SWIG_0", {1, jint(KINDS_MODE_A)}), 11);
    EXPECT_EQ(I("kindsEnumDefault__SWIG_1", {1}), 12);
    int iTarget = 0;
    EXPECT_EQ(J("kindsPointerDefault__SWIG_1", {5}), 5);
    EXPECT_EQ(J("kindsPointerDefault__SWIG_0", {0, jlong(reinterpret_cast<uintptr_t>(&iTarget))}),
              jlong(reinterpret_cast<uintptr_t>(&iTarget)));
    EXPECT_EQ(I("kindsEnum", {jint(77)}), 770);   // not a checked enumeration: passed as it is
    V("kindsBadAllocOutsideGuard");
    EXPECT_EQ(Raised(), "java.lang.OutOfMemoryError: std::bad_alloc");
    V("kindsBadAllocInGuard");
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: std::bad_alloc");
    V("kindsNotAStdException");
    EXPECT_EQ(Raised(), "java.lang.UnknownError: unknown exception in a native");
    MVRBBox box;
    box.min = MVRVector3(1, 0, 0);
    box.max = MVRVector3(4, 0, 0);
    EXPECT_FLOAT_EQ(F("kindsBoxWidth", {jlong(reinterpret_cast<uintptr_t>(&box))}), 3.0f);
    EXPECT_EQ(F("kindsBoxWidth", {jlong(0)}), 0.0f);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null MVRBBox");
    bool flags[3] = {true, false, true};
    EXPECT_EQ(I("kindsFlagArray", {jlong(reinterpret_cast<uintptr_t>(&flags))}), 5);
    EXPECT_TRUE(flags[1]);
    EXPECT_EQ(I("kindsFlagArray", {jlong(0)}), 0);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: bool (&)[3] reference is null");
}

TEST_F(BindingKinds, FieldsOfEachKind) {
    const jlong r = J("new_KindsRecord");
    KindsRecord* p = Native<KindsRecord>(r);
    jstring longName = Env()->NewStringUTF("abcdefghij");
    V("KindsRecord_m_szName_set", {r, nullptr, longName});
    EXPECT_STREQ(p->m_szName, "abcdefg");  // N - 1 bytes and the terminator
    EXPECT_EQ(Utf8(O<jstring>("KindsRecord_m_szName_get", {r, nullptr})), "abcdefg");
    V("KindsRecord_m_szName_set", {r, nullptr, nullptr});
    EXPECT_STREQ(p->m_szName, "");
    jstring label = Env()->NewStringUTF("label");
    V("KindsRecord_m_strLabel_set", {r, nullptr, label});
    EXPECT_EQ(p->m_strLabel, "label");
    V("KindsRecord_m_strLabel_set", {r, nullptr, nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null string");
    EXPECT_EQ(Utf8(O<jstring>("KindsRecord_m_strLabel_get", {r, nullptr})), "label");
    // A wide string: one wide character per UTF-16 unit, a surrogate pair
    // kept as its two units both ways; null refused, the field unchanged.
    const jchar units[] = {'T', 0x00B0, 0xD834, 0xDD1E};
    jstring title = Env()->NewString(units, 4);
    V("KindsRecord_m_strTitle_set", {r, nullptr, title});
    EXPECT_EQ(p->m_strTitle, (std::wstring{L'T', L'\u00B0', wchar_t(0xD834), wchar_t(0xDD1E)}));
    jstring titleBack = O<jstring>("KindsRecord_m_strTitle_get", {r, nullptr});
    ASSERT_EQ(Env()->GetStringLength(titleBack), 4);
    jchar back[4] = {};
    Env()->GetStringRegion(titleBack, 0, 4, back);
    EXPECT_EQ(std::vector<jchar>(back, back + 4), std::vector<jchar>(units, units + 4));
    V("KindsRecord_m_strTitle_set", {r, nullptr, nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null std::wstring");
    EXPECT_EQ(p->m_strTitle.size(), 4u);
    V("KindsRecord_m_uiColor_set", {r, nullptr, jint(-1)});
    EXPECT_EQ(p->m_uiColor, 0xFFFFFFFFu);
    EXPECT_EQ(I("KindsRecord_m_uiColor_get", {r, nullptr}), -1);  // the bit pattern
    V("KindsRecord_m_uiCount_set", {r, nullptr, jlong(-1)});
    EXPECT_EQ(J("KindsRecord_m_uiCount_get", {r, nullptr}), 4294967295LL);  // zero-extended
    // A writable static: no object; the set reaches the static itself (low
    // 32 bits) and every later reader, zero-extended on the way out.
    EXPECT_EQ(J("KindsRecord_s_uiShared_get"), 0x10000);
    V("KindsRecord_s_uiShared_set", {jlong(0x1FFFFFFFEll)});
    EXPECT_EQ(J("KindsRecord_s_uiShared_get"), 0xFFFFFFFEll);
    V("KindsRecord_s_uiShared_set", {jlong(0x10000)});
    V("KindsRecord_m_bFlag_set", {r, nullptr, true});
    EXPECT_TRUE(Z("KindsRecord_m_bFlag_get", {r, nullptr}));
    V("KindsRecord_m_ucByte_set", {r, nullptr, jshort(0x1AB)});
    EXPECT_EQ(Call<jshort>("KindsRecord_m_ucByte_get", {r, nullptr}), 0xAB);
    V("KindsRecord_m_llBig_set", {r, nullptr, jlong(INT64_MAX)});
    EXPECT_EQ(J("KindsRecord_m_llBig_get", {r, nullptr}), INT64_MAX);
    V("KindsRecord_m_eMode_set", {r, nullptr, jint(KINDS_MODE_B)});
    EXPECT_EQ(I("KindsRecord_m_eMode_get", {r, nullptr}), KINDS_MODE_B);
    // An opaque field: read as a copy Java owns, written from an address.
    MVRBBox box;
    box.min = MVRVector3(-1, -2, -3);
    box.max = MVRVector3(1, 2, 3);
    V("KindsRecord_m_Box_set", {r, nullptr, jlong(reinterpret_cast<uintptr_t>(&box))});
    const jlong copy = J("KindsRecord_m_Box_get", {r, nullptr});
    ASSERT_NE(copy, 0);
    EXPECT_NE(Native<MVRBBox>(copy), &p->m_Box);
    EXPECT_FLOAT_EQ(Native<MVRBBox>(copy)->max.y, 2.0f);
    delete Native<MVRBBox>(copy);
    V("KindsRecord_m_Box_set", {r, nullptr, jlong(0)});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null MVRBBox");
    // A class-typed field: read as a borrowed address into the record.
    EXPECT_EQ(J("KindsRecord_m_vPos_get", {r, nullptr}), jlong(reinterpret_cast<uintptr_t>(&p->m_vPos)));
    EXPECT_EQ(J("kindsVecView", {r, nullptr}), jlong(reinterpret_cast<uintptr_t>(&p->m_vPos)));
    // A pointer field: the address it holds out, an object pair's address in,
    // 0 stores null; the pointee is neither copied nor owned.
    MVRVector3 target(4, 5, 6);
    const jlong lTarget = jlong(reinterpret_cast<uintptr_t>(&target));
    V("KindsRecord_m_pTarget_set", {r, nullptr, lTarget, nullptr});
    EXPECT_EQ(p->m_pTarget, &target);
    EXPECT_EQ(J("KindsRecord_m_pTarget_get", {r, nullptr}), lTarget);
    V("KindsRecord_m_pTarget_set", {jlong(0), nullptr, jlong(0), nullptr});
    EXPECT_EQ(p->m_pTarget, &target);
    V("KindsRecord_m_pTarget_set", {r, nullptr, jlong(0), nullptr});
    EXPECT_EQ(p->m_pTarget, nullptr);
    EXPECT_EQ(J("KindsRecord_m_pTarget_get", {r, nullptr}), 0);
    EXPECT_EQ(Raised(), "");
    EXPECT_FLOAT_EQ(target.y, 5.0f);
    // A viewed field: the two floats lent as one MVRVector2, and copied in.
    EXPECT_EQ(J("KindsRecord_m_fFirst_get", {r, nullptr}), jlong(reinterpret_cast<uintptr_t>(&p->m_fFirst)));
    MVRVector2 pair(3.0f, 0.5f);
    p->m_iContext = 77;   // the member after the view: not written
    V("KindsRecord_m_fFirst_set", {r, nullptr, jlong(reinterpret_cast<uintptr_t>(&pair)), nullptr});
    EXPECT_EQ(p->m_fFirst, 3.0f);
    EXPECT_EQ(p->m_fSecond, 0.5f);
    EXPECT_EQ(p->m_iContext, 77);
    V("KindsRecord_m_fFirst_set", {r, nullptr, jlong(0), nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null KindsPair");
    // A fixed C string read back never runs past its member.
    std::memset(p->m_szName, 'z', sizeof p->m_szName);
    EXPECT_EQ(Utf8(O<jstring>("KindsRecord_m_szName_get", {r, nullptr})), "zzzzzzzz");
    // Cut before a character, never inside one ("é" is two bytes).
    jstring accents = Env()->NewStringUTF("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
    V("KindsRecord_m_szName_set", {r, nullptr, accents});
    EXPECT_STREQ(p->m_szName, "\xc3\xa9\xc3\xa9\xc3\xa9");
    // Object 0: setters store nothing, getters raise.
    for (const char* pSetter : {"KindsRecord_m_szName_set", "KindsRecord_m_strLabel_set", "KindsRecord_m_strTitle_set"})
        V(pSetter, {jlong(0), nullptr, label});
    V("KindsRecord_m_llBig_set", {jlong(0), nullptr, jlong(1)});
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(O<jstring>("KindsRecord_m_strLabel_get", {jlong(0), nullptr}), nullptr);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null KindsRecord");
    V("delete_KindsRecord", {r});
}

// Each native makes the check of its rows' context first. Without an engine
// an engine native raises and an object native (a field accessor too) runs;
// with the engine's session on this thread both run; another Java thread is
// refused by both, while a native of the value context runs there.
TEST_F(BindingKinds, ContextRowsCheckEveryNativeOfTheirRows) {
    const jlong r = J("new_KindsRecord");
    EXPECT_EQ(I("kindsEngineOnly", {jint(1)}), 0);
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: the engine is not running");
    EXPECT_EQ(I("kindsObjectOnly", {jint(1)}), 3);
    V("KindsRecord_m_iContext_set", {r, nullptr, jint(5)});
    EXPECT_EQ(Raised(), "");
    MVREngineThread::Claim();
    EXPECT_EQ(I("kindsEngineOnly", {jint(1)}), 2);
    EXPECT_EQ(I("KindsRecord_m_iContext_get", {r, nullptr}), 5);
    JavaVM* pVM = nullptr;
    Env()->GetJavaVM(&pVM);
    jclass pClass = static_cast<jclass>(Env()->NewGlobalRef(NativeClass()));
    std::vector<std::string> seen;
    std::thread other([&] {
        JNIEnv* pEnv = nullptr;
        if (pVM->AttachCurrentThread(reinterpret_cast<void**>(&pEnv), nullptr) != JNI_OK) return;
        const auto call = [&](const char* pName, const char* pSig, jvalue* pArgs) {
            jmethodID id = pEnv->GetStaticMethodID(pClass, pName, pSig);
            pEnv->CallStaticIntMethodA(pClass, id, pArgs);
            jthrowable t = pEnv->ExceptionOccurred();
            if (!t) return seen.push_back("-");
            pEnv->ExceptionClear();
            jclass c = pEnv->GetObjectClass(t);
            jclass cc = pEnv->FindClass("java/lang/Class");
            jstring n = static_cast<jstring>(pEnv->CallObjectMethod(c, pEnv->GetMethodID(cc, "getName", "()Ljava/lang/String;")));
            pEnv->ExceptionCheck();
            const char* p = pEnv->GetStringUTFChars(n, nullptr);
            seen.push_back(p);
            pEnv->ReleaseStringUTFChars(n, p);
            pEnv->DeleteLocalRef(n);
            pEnv->DeleteLocalRef(cc);
            pEnv->DeleteLocalRef(c);
            pEnv->DeleteLocalRef(t);
        };
        jvalue one[1];
        one[0].i = 1;
        call("kindsEngineOnly", "(I)I", one);
        call("kindsObjectOnly", "(I)I", one);
        jvalue field[2];
        field[0].j = r;
        field[1].l = nullptr;
        call("KindsRecord_m_iContext_get", "(JLcom/plexaro/quantoplot/interop/KindsRecord;)I", field);
        jvalue c[1];
        c[0].c = 0x41;
        call("kindsChar", "(C)I", c);
        pVM->DetachCurrentThread();
    });
    other.join();
    MVREngineThread::Release();
    Env()->DeleteGlobalRef(pClass);
    EXPECT_EQ(seen, (std::vector<std::string>{"java.lang.IllegalStateException", "java.lang.IllegalStateException",
                                              "java.lang.IllegalStateException", "-"}));
    V("delete_KindsRecord", {r});
}
