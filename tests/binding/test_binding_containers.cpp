// The seven standard-vector classes, the vertex array class and the
// conversions of the binding runtime, through the Java class and with a real
// JNI environment.

#include "BindingJava.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "binding/runtime/JavaBindingRuntime.h"
#include "chart/draw/PLXVertexTypes.h"

using namespace bindtest;

namespace {

// Goes through the decimal string constructor so that a test can pass values outside the range of
// a jlong, such as 18446744073709551616. The text must be a valid decimal number: a malformed one
// leaves a NumberFormatException pending. The result is a local reference that the caller holds.
jobject BigInteger(const char* pDecimal) {
    JNIEnv* pEnv = Env();
    jclass pClass = pEnv->FindClass("java/math/BigInteger");
    jmethodID pInit = pEnv->GetMethodID(pClass, "<init>", "(Ljava/lang/String;)V");
    jstring pText = pEnv->NewStringUTF(pDecimal);
    jobject pValue = pEnv->NewObject(pClass, pInit, pText);
    pEnv->DeleteLocalRef(pText);
    pEnv->DeleteLocalRef(pClass);
    return pValue;
}

// Compares as decimal text, because a stored unsigned value above 9223372036854775807 would turn
// negative as a jlong. A null reference becomes "(null)", so a failed get shows up as a plain
// mismatch in the test's output.
std::string Decimal(jobject pBig) {
    if (!pBig) return "(null)";
    JNIEnv* pEnv = Env();
    jclass pClass = pEnv->FindClass("java/math/BigInteger");
    jstring pText = static_cast<jstring>(
        pEnv->CallObjectMethod(pBig, pEnv->GetMethodID(pClass, "toString", "()Ljava/lang/String;")));
    // The result is dropped on purpose: under -Xcheck:jni, the next JNI call after a Java call
    // draws a warning unless the exception state was queried in between.
    pEnv->ExceptionCheck();
    pEnv->DeleteLocalRef(pClass);
    return Utf8(pText);
}

// Hands over the UTF-16 units with an explicit length, so surrogate pairs and embedded nulls
// arrive unchanged. NewStringUTF would need the text in modified UTF-8 instead.
jstring JavaString(const std::u16string& s) {
    return Env()->NewString(reinterpret_cast<const jchar*>(s.data()), static_cast<jsize>(s.size()));
}

// Copies the units into a string of the right size, so there is no pinned buffer to release. A
// length of zero is fine: the address of out[0] is then the terminator's, and nothing is copied
// there.
std::u16string Units(jstring s) {
    const jsize n = Env()->GetStringLength(s);
    std::u16string out(static_cast<size_t>(n), u'\0');
    Env()->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(&out[0]));
    return out;
}

// Reads a handle back as a pointer without any check, so T must be the very type the native stored
// there and the object must still be alive.
template <class T>
T* Native(jlong h) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(h));
}

}  // namespace

class BindingContainers : public JavaTest {};

TEST_F(BindingContainers, SizesCapacityAndTheIndexRule) {
    const jlong f = J("new_Vectorf__SWIG_1", {jlong(3)});
    EXPECT_EQ(J("Vectorf_size", {f, nullptr}), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(F("Vectorf_get", {f, nullptr, i}), 0.0f);
    // 3 is the first index past a vector of three, and -1 must be refused rather than turned into
    // a huge unsigned index. Each failing call is followed by Raised() before the next native
    // runs, which ties every exception to its own call.
    for (int bad : {3, -1}) {
        EXPECT_EQ(F("Vectorf_get", {f, nullptr, bad}), 0.0f);
        EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: vector index out of range") << bad;
        V("Vectorf_set", {f, nullptr, bad, 1.0f});
        EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: vector index out of range") << bad;
    }
    V("Vectorf_set", {f, nullptr, 2, 2.5f});
    // Comparing the whole vector also shows that the two refused sets wrote nothing: elements 0
    // and 1 are still zero.
    EXPECT_EQ(*Native<std::vector<float>>(f), (std::vector<float>{0, 0, 2.5f}));
    V("delete_Vectorf", {f});

    const jlong v = J("new_Vectori__SWIG_0");
    EXPECT_TRUE(Z("Vectori_isEmpty", {v, nullptr}));
    for (int i = 0; i < 5; ++i) V("Vectori_add", {v, nullptr, i * 10});
    V("Vectori_reserve", {v, nullptr, jlong(100)});
    // The standard promises only at least the requested capacity, so the actual figure is kept
    // here and later steps are compared with it instead of with 100.
    const jlong cap = J("Vectori_capacity", {v, nullptr});
    EXPECT_GE(cap, 100);
    V("Vectori_reserve", {v, nullptr, jlong(1)});  // never shrinks
    EXPECT_EQ(I("Vectori_get", {v, nullptr, 4}), 40);
    V("Vectori_clear", {v, nullptr});
    // Clearing sets the size to zero but keeps the storage, so the capacity is the one measured
    // before.
    EXPECT_EQ(J("Vectori_capacity", {v, nullptr}), cap);
    EXPECT_TRUE(Z("Vectori_isEmpty", {v, nullptr}));
    V("delete_Vectori", {v});
    // Handle 0 may be deleted like a null pointer, while asking it for a size gives the default 0
    // together with a NullPointerException.
    V("delete_Vectori", {jlong(0)});
    EXPECT_EQ(J("Vectori_size", {jlong(0), nullptr}), 0);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null Vectori");
}

TEST_F(BindingContainers, UnsignedAndBigIntegerElements) {
    const jlong u = J("new_Vectorui__SWIG_0");
    // An unsigned 32-bit element travels as a jlong and keeps its low 32 bits: 2^32 is stored as
    // 0, 2^32 + 1 as 1, and -1 as 0xFFFFFFFF, which comes back as 4294967295 and not as -1.
    V("Vectorui_add", {u, nullptr, jlong(1) << 32});
    V("Vectorui_add", {u, nullptr, (jlong(1) << 32) + 1});
    V("Vectorui_add", {u, nullptr, jlong(-1)});
    EXPECT_EQ(J("Vectorui_get", {u, nullptr, 0}), 0);
    EXPECT_EQ(J("Vectorui_get", {u, nullptr, 1}), 1);
    EXPECT_EQ(J("Vectorui_get", {u, nullptr, 2}), 4294967295LL);  // zero-extended
    V("delete_Vectorui", {u});

    const jlong l = J("new_Vectorul__SWIG_0");
    // The stored values follow from joining the bytes of the BigInteger's shortest two's
    // complement form without extending the sign. -1 is the single byte FF, hence 255; 2^64 is a
    // one followed by eight zero bytes, of which the low eight remain, hence 0; 258 is the bytes
    // 01 02, hence 1 * 256 + 2.
    const struct {
        const char* in;
        unsigned long long stored;
        const char* out;
    } cases[] = {{"-1", 255, "255"},
                 {"18446744073709551616", 0, "0"},
                 {"18446744073709551615", 18446744073709551615ull, "18446744073709551615"},
                 {"9223372036854775808", 9223372036854775808ull, "9223372036854775808"},
                 {"258", 258, "258"}};
    int i = 0;
    for (const auto& c : cases) {
        V("Vectorul_add", {l, nullptr, BigInteger(c.in)});
        EXPECT_EQ(Native<std::vector<unsigned long long>>(l)->back(), c.stored) << c.in;
        // The counter names the element just added. Advancing it inside the macro works because
        // EXPECT_EQ evaluates its arguments once.
        EXPECT_EQ(Decimal(O("Vectorul_get", {l, nullptr, i++})), c.out) << c.in;
    }
    V("Vectorul_add", {l, nullptr, nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: BigInteger null");
    // Five cases were added before the null, so a size of 5 shows that the refused value appended
    // no element.
    EXPECT_EQ(J("Vectorul_size", {l, nullptr}), 5);
    V("delete_Vectorul", {l});
}

TEST_F(BindingContainers, StringsAndWideStrings) {
    const jlong s = J("new_Vectorstr__SWIG_1", {jlong(2)});
    EXPECT_EQ(Utf8(O<jstring>("Vectorstr_get", {s, nullptr, 1})), "");
    // These bytes are two characters of two bytes each in UTF-8. Modified UTF-8, which JNI uses,
    // encodes them identically, so the stored std::string can be compared byte for byte.
    jstring text = Env()->NewStringUTF("gr\xc3\xbc\xc3\x9f");
    V("Vectorstr_set", {s, nullptr, 1, text});
    EXPECT_EQ((*Native<std::vector<std::string>>(s))[1], "gr\xc3\xbc\xc3\x9f");
    EXPECT_EQ(Utf8(O<jstring>("Vectorstr_get", {s, nullptr, 1})), "gr\xc3\xbc\xc3\x9f");
    V("Vectorstr_add", {s, nullptr, nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null string");
    V("delete_Vectorstr", {s});

    const jlong w = J("new_Vectorwstr__SWIG_0");
    // The null value is refused before the index is looked at.
    V("Vectorwstr_set", {w, nullptr, 0, nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null std::wstring");
    const std::u16string outside = u"a\U0001F600b";  // a character outside the basic plane
    V("Vectorwstr_add", {w, nullptr, JavaString(outside)});
    // This reference points into the vector, and the push_back further down may reallocate it. It
    // must not be used after that.
    const std::wstring& stored = (*Native<std::vector<std::wstring>>(w))[0];
    // The four elements are a, the two surrogates and b: each UTF-16 unit of the Java string gets
    // a wide character of its own, even where wchar_t could hold the whole code point. The
    // assertion guards the indexing that follows.
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(static_cast<uint32_t>(stored[1]), 0xD83Du);
    EXPECT_EQ(static_cast<uint32_t>(stored[2]), 0xDE00u);
    EXPECT_EQ(Units(O<jstring>("Vectorwstr_get", {w, nullptr, 0})), outside);
    // Wide characters above U+FFFF keep their low 16 bits on the way out.
    Native<std::vector<std::wstring>>(w)->push_back(std::wstring(1, static_cast<wchar_t>(0x1F600)));
    // 0x1F600 loses its top bit and leaves as the single unit 0xF600, not as a surrogate pair. A
    // wide string built in C++ with such a character therefore doesn't come back intact, unlike
    // one that was stored from Java.
    EXPECT_EQ(Units(O<jstring>("Vectorwstr_get", {w, nullptr, 1})), std::u16string(1, char16_t(0xF600)));
    V("delete_Vectorwstr", {w});
}

TEST_F(BindingContainers, VertexArraysKnowTheirLength) {
    const jlong a = J("new_sIMVertex_array", {4});
    const sIMVertex zero = {};
    for (int i = 0; i < 4; ++i) {
        const jlong copy = J("sIMVertex_array_getitem", {a, nullptr, i});
        // An assertion rather than an expectation, because the next lines dereference the handle.
        ASSERT_NE(copy, 0);
        EXPECT_EQ(std::memcmp(Native<sIMVertex>(copy), &zero, sizeof zero), 0);
        // A copy: changing it leaves the array alone.
        Native<sIMVertex>(copy)->m_uiColor = 0xFFu;
        EXPECT_EQ(Native<sIMVertex>(a)[i].m_uiColor, 0u);
        // The caller owns the element that getitem returned, so every successful getitem in this
        // test is paired with a delete.
        delete Native<sIMVertex>(copy);
    }
    sIMVertex v = {};
    v.m_Position[0] = 1;
    v.m_Position[1] = 2;
    v.m_Position[2] = 3;
    v.m_Position[3] = 1;
    v.m_uiSelectionColorB = 0xFFFFFFFFu;
    // The handle refers to a stack object. That suits setitem, which copies from it, but the
    // handle must never reach a delete native.
    const jlong hv = static_cast<jlong>(reinterpret_cast<uintptr_t>(&v));
    V("sIMVertex_array_setitem", {a, nullptr, 3, hv, nullptr});
    EXPECT_EQ(std::memcmp(&Native<sIMVertex>(a)[3], &v, sizeof v), 0);
    for (int bad : {4, -1, 1000000}) {
        V("sIMVertex_array_setitem", {a, nullptr, bad, hv, nullptr});
        EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: vector index out of range") << bad;
        EXPECT_EQ(J("sIMVertex_array_getitem", {a, nullptr, bad}), 0);
        EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: vector index out of range") << bad;
    }
    // Index 0 is valid here, which leaves the null element as the one possible cause of the
    // exception.
    V("sIMVertex_array_setitem", {a, nullptr, 0, jlong(0), nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null sIMVertex");
    EXPECT_EQ(J("sIMVertex_array_cast", {a, nullptr}), a);
    // A pointer viewed as an array is indexed at 0 only.
    const jlong view = J("sIMVertex_array_frompointer", {hv, nullptr});
    EXPECT_EQ(view, hv);
    const jlong first = J("sIMVertex_array_getitem", {view, nullptr, 0});
    EXPECT_FLOAT_EQ(Native<sIMVertex>(first)->m_Position[1], 2.0f);
    delete Native<sIMVertex>(first);
    EXPECT_EQ(J("sIMVertex_array_getitem", {view, nullptr, 1}), 0);
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: vector index out of range");
    // So is an element in the middle of an array, viewed on its own.
    const jlong middle = J("sIMVertex_array_frompointer", {a + jlong(sizeof(sIMVertex)), nullptr});
    // The view starts at element 1, so its index 3 would be element 4 of the original, just past
    // the end. A view has a length of one whatever surrounds it.
    EXPECT_EQ(J("sIMVertex_array_getitem", {middle, nullptr, 3}), 0);
    EXPECT_NE(Raised(), "");
    V("delete_sIMVertex_array", {a});
    // Once freed, the address is no longer an array of four.
    const jlong again = J("new_sIMVertex_array", {0});
    // The allocator may hand the freed address out again. If the old length of four were still
    // recorded for it, index 0 of this empty array would be accepted.
    EXPECT_EQ(J("sIMVertex_array_getitem", {again, nullptr, 0}), 0);
    EXPECT_NE(Raised(), "");
    V("delete_sIMVertex_array", {again});
    // A negative length is the standard library's error, through the guard.
    EXPECT_EQ(J("new_sIMVertex_array", {-1}), 0);
    // std::bad_array_new_length derives from std::bad_alloc, yet the guard around this native
    // reports it as a RuntimeException with its what() text, not as an OutOfMemoryError.
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: std::bad_array_new_length");
}

class BindingRuntime : public JavaTest {};

TEST_F(BindingRuntime, ExceptionTableAndGuards) {
    JNIEnv* pEnv = Env();
    // Codes 1 to 9 have a defined exception, with 3 and 8 sharing RuntimeException. The values 0
    // and 42 lie outside the range and fall back to UnknownError instead of being dropped.
    const struct {
        int code;
        const char* raised;
    } codes[] = {{1, "java.lang.OutOfMemoryError"},           {2, "java.io.IOException"},
                 {3, "java.lang.RuntimeException"},           {4, "java.lang.IndexOutOfBoundsException"},
                 {5, "java.lang.ArithmeticException"},        {6, "java.lang.IllegalArgumentException"},
                 {7, "java.lang.NullPointerException"},       {8, "java.lang.RuntimeException"},
                 {9, "java.lang.UnknownError"},               {0, "java.lang.UnknownError"},
                 {42, "java.lang.UnknownError"}};
    for (const auto& c : codes) {
        RaiseJavaException(pEnv, static_cast<JavaExceptionCode>(c.code), "text");
        EXPECT_EQ(Raised(), std::string(c.raised) + ": text") << c.code;
    }
    // The new exception replaces a pending one.
    RaiseJavaException(pEnv, JavaIOException, "first");
    RaiseJavaException(pEnv, JavaArithmeticException, "second");
    EXPECT_EQ(Raised(), "java.lang.ArithmeticException: second");

    // The same std::out_of_range becomes a RuntimeException under Plain and an
    // IndexOutOfBoundsException under Index, so the kind chosen for a native decides what Java can
    // catch. A thrown int has no what(), hence the fixed text.
    const struct {
        mvrbind::GuardKind kind;
        void (*thrower)();
        const char* raised;
    } guards[] = {
        {mvrbind::GuardKind::Plain, [] { throw std::runtime_error("boom"); }, "java.lang.RuntimeException: boom"},
        {mvrbind::GuardKind::Plain, [] { throw std::out_of_range("far"); }, "java.lang.RuntimeException: far"},
        {mvrbind::GuardKind::Index, [] { throw std::out_of_range("far"); },
         "java.lang.IndexOutOfBoundsException: far"},
        {mvrbind::GuardKind::Plain, [] { throw 7; }, "java.lang.UnknownError: unknown exception in a native"},
    };
    for (const auto& g : guards) {
        // Guarded returns false when the action threw, which tells a native to leave with its
        // default result. The null argument means that there are no pinned arrays to release
        // first.
        EXPECT_FALSE(mvrbind::Guarded(pEnv, g.kind, nullptr, g.thrower));
        EXPECT_EQ(Raised(), g.raised);
    }
    // What reaches a native's edge: memory exhaustion is an OutOfMemoryError.
    mvrbind::RaiseAtEdge(pEnv, std::make_exception_ptr(std::bad_alloc()));
    EXPECT_EQ(Raised(), "java.lang.OutOfMemoryError: std::bad_alloc");
    // At the edge a standard exception other than memory exhaustion becomes an UnknownError but
    // keeps its message, unlike in a Plain guard, where it would be a RuntimeException.
    mvrbind::RaiseAtEdge(pEnv, std::make_exception_ptr(std::logic_error("odd")));
    EXPECT_EQ(Raised(), "java.lang.UnknownError: odd");
}

TEST_F(BindingRuntime, PinnedArraysAreCheckedFirstAndReleasedBeforeARaise) {
    JNIEnv* pEnv = Env();
    jfloatArray three = FloatArray({1, 2, 3});
    {
        mvrbind::PinSet pins(pEnv);
        // Three elements don't meet the expected four, and the refusal comes from Add, before any
        // array is pinned.
        EXPECT_FALSE(pins.Add(three, 4));
        EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: incorrect array size");
    }
    {
        // The action throws while the arrays are pinned: they are released
        // before the exception is raised (-Xcheck:jni reports any JNI call
        // made while an array is pinned).
        mvrbind::PinSet pins(pEnv);
        // Add checks and registers, Pin then obtains the pointers, and Get takes the position in
        // the order of the Add calls. Get is therefore of use only after a successful Pin.
        ASSERT_TRUE(pins.Add(three, 3));
        ASSERT_TRUE(pins.Add(nullptr, 100));  // null passes a null pointer
        ASSERT_TRUE(pins.Pin());
        float* p = static_cast<float*>(pins.Get(0));
        EXPECT_EQ(pins.Get(1), nullptr);
        EXPECT_FALSE(mvrbind::Guarded(pEnv, mvrbind::GuardKind::Plain, &pins, [&] {
            p[0] = 10.0f;
            throw std::runtime_error("during the action");
        }));
        EXPECT_EQ(Raised(), "java.lang.RuntimeException: during the action");
    }
    // The write made before the throw stays: releasing the array after an exception doesn't roll
    // its contents back.
    EXPECT_EQ(Floats(three), (std::vector<float>{10, 2, 3}));  // pinned, not copied
    // A native that raises for one argument looks at none after it: the short
    // array is never checked.
    V("MVRVector4_createQuaternionFromMatrix", {jlong(0), nullptr, three, 4});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null MVRVector4");
}

TEST_F(BindingRuntime, OutputArraysStringsAndCharacterArrays) {
    JNIEnv* pEnv = Env();
    jintArray out = pEnv->NewIntArray(3);
    // Distinct non-zero values show both that element 0 isn't taken as input and that writing back
    // leaves elements 1 and 2 alone.
    const jint initial[3] = {7, 8, 9};
    pEnv->SetIntArrayRegion(out, 0, 3, initial);
    mvrbind::IntOutput o;
    // Check has to come first: it is given the array, and WriteBack later stores to that array
    // without being told it again.
    ASSERT_TRUE(o.Check(pEnv, out));
    EXPECT_EQ(o.Value(), 0);  // the array's element 0 is not read
    o.Value() = 42;
    o.WriteBack(pEnv);
    jint now[3];
    pEnv->GetIntArrayRegion(out, 0, 3, now);
    EXPECT_EQ(std::vector<jint>(now, now + 3), (std::vector<jint>{42, 8, 9}));
    mvrbind::IntOutput bad;
    EXPECT_FALSE(bad.Check(pEnv, nullptr));
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: array null");
    jshortArray empty = pEnv->NewShortArray(0);
    mvrbind::ShortOutput none;
    EXPECT_FALSE(none.Check(pEnv, empty));
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: Array must contain at least 1 element");

    // Filled with x so that a missing terminator would show. A member of four bytes takes three
    // characters of "abcdef" plus the terminator, and a null string empties it and still counts as
    // success.
    char member[4] = {'x', 'x', 'x', 'x'};
    jstring text = pEnv->NewStringUTF("abcdef");
    EXPECT_TRUE(mvrbind::CharArrayIn(pEnv, text, member, sizeof member));
    EXPECT_EQ(std::string(member), "abc");
    EXPECT_TRUE(mvrbind::CharArrayIn(pEnv, nullptr, member, sizeof member));
    EXPECT_EQ(std::string(member), "");
    {
        mvrbind::UTFChars chars;
        EXPECT_TRUE(chars.Take(pEnv, nullptr));
        EXPECT_EQ(chars.Get(), nullptr);
        EXPECT_TRUE(chars.Take(pEnv, text));
        EXPECT_STREQ(chars.Get(), "abcdef");
    }
    EXPECT_EQ(mvrbind::CStringOut(pEnv, nullptr), nullptr);
    std::string s;
    // A std::string can't stand for null, so a null is an error here, although UTFChars and
    // CharArrayIn both accept it.
    EXPECT_FALSE(mvrbind::StringIn(pEnv, nullptr, s));
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null string");
}

// Holds as long as each listed class has its base at offset zero. A class that gained another base
// in front of it would need an adjusted address, and its row would fail.
TEST_F(BindingRuntime, UpcastsReturnTheAddressTheyAreGiven) {
    const char* const upcasts[] = {
        "MVRIndexedMesh",        "PLXPointsNonInstancedMesh", "PLXPointsInstancesMesh", "MVRSelectionPass",
        "MVRSceneEntity",        "PLXSceneEntity",            "PLXModelSceneEntity",    "PLXXyzGizmoEntity",
        "PLXFpsEntity",          "MVRCamera",                 "PLXLine3DSceneEntity",   "PLXPoint3DSceneEntity",
        "PLXPointLine3DSceneEntity", "PLXImpulseSceneEntity", "PLXColumnsSceneEntity",  "PLXFreeSurfaceSceneEntity",
        "PLXGridMeshEntity",     "PLXPieSceneEntity",         "PLXWaterfallSceneEntity", "PLXAxisCubeEntity",
        "PLXAxisPlaneEntity"};
    int n = 0;
    for (const char* pClass : upcasts) {
        const std::string strName = std::string(pClass) + "_SWIGUpcast";
        // Made-up addresses, 16 apart so that each class gets its own. An upcast does arithmetic
        // at most, so nothing may dereference them.
        const jlong address = 0x12345678LL + 16 * n++;
        EXPECT_EQ(J(strName.c_str(), {address}), address) << strName;
        EXPECT_EQ(J(strName.c_str(), {jlong(0)}), 0) << strName;
    }
    EXPECT_EQ(n, 21);
}
