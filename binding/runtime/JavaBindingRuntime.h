#pragma once

// The conversions every generated native of Plexaro3DNativeJNI calls: object
// handles, strings and wide strings, BigInteger, fixed-length arrays, output
// arrays, pinned (critical) arrays, the exception guard and the table of Java
// exception classes. The natives themselves are generated from
// binding/natives.table by tools/bindgen; they only call what is here.
//
// A native converts its arguments in parameter order; the first check that
// fails raises its Java exception and the native returns at once. Everything
// a conversion acquires is released by the holders below on every way out.

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

// The binding's Java exception classes, by code (searched up to code 0).
// Any int is a code (an unknown one raises the table's last class), so the
// type holds every int value.
enum JavaExceptionCode : int {
    JavaOutOfMemoryError = 1,
    JavaIOException = 2,
    JavaRuntimeException = 3,
    JavaIndexOutOfBoundsException = 4,
    JavaArithmeticException = 5,
    JavaIllegalArgumentException = 6,
    JavaNullPointerException = 7,
    JavaDirectorPureVirtual = 8,
    JavaUnknownError = 9
};

// Clears any pending Java exception and raises a new one of the code's class
// with the message. When the class cannot be found its lookup error stays
// pending instead.
void RaiseJavaException(JNIEnv* pEnv, JavaExceptionCode eCode, const char* pMessage);

namespace mvrbind {

// Handles: the object's address in a Java long (the low 32 bits on a 32-bit
// target, where uintptr_t is 32 bits wide).
template <class T>
inline T* FromHandle(jlong lHandle) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(lHandle));
}
template <class T>
inline jlong ToHandle(T* p) {
    return static_cast<jlong>(reinterpret_cast<uintptr_t>(p));
}

// The address of a borrowed result (the proxy may write through it, as the
// class-typed field getters allow).
template <class T>
inline T* Mutable(const T* p) {
    return const_cast<T*>(p);
}

// The element at i of a standard vector: i must be at least 0 and less than
// the size (compared as signed 32-bit integers), otherwise std::out_of_range
// "vector index out of range" is thrown and nothing is read or changed.
template <class V>
inline typename V::reference CheckedAt(V& v, int i) {
    if (i < 0 || static_cast<long long>(i) >= static_cast<long long>(v.size()))
        throw std::out_of_range("vector index out of range");
    return v[static_cast<size_t>(i)];
}
template <class V>
inline typename V::const_reference CheckedAt(const V& v, int i) {
    if (i < 0 || static_cast<long long>(i) >= static_cast<long long>(v.size()))
        throw std::out_of_range("vector index out of range");
    return v[static_cast<size_t>(i)];
}

size_t ArrayLength(const void* p);

// The number of elements an operation reads from its arrays: count, or 0
// when count is below the operation's minimum (it then reads none).
inline long long CountRead(int iCount, int iMinimum) { return iCount >= iMinimum ? iCount : 0; }
// The elements of a width x height block (0 when a side is 0 or negative).
inline long long BlockCount(int iWidth, int iHeight) {
    return iWidth > 0 && iHeight > 0 ? static_cast<long long>(iWidth) * iHeight : 0;
}

// The elements of an a x b block of array data sized from Java (widths,
// heights, slice and point counts), computed without overflow: 0 when either
// is not positive (the operation then reads nothing and refuses the sizes
// itself). A product beyond what an int counts makes the pinned-array check
// raise code 4 before anything is pinned.
inline long long Product(long long a, long long b) { return a <= 0 || b <= 0 ? 0 : a * b; }

// Element i of an array made by a new_ native (or element 0 of any other
// address): otherwise std::out_of_range "vector index out of range".
template <class T>
inline T& CheckedElement(T* p, int i) {
    if (i < 0 || static_cast<unsigned long long>(i) >= ArrayLength(p))
        throw std::out_of_range("vector index out of range");
    return p[i];
}

// Raises code 7 with "Attempt to dereference null " + pType.
void RaiseNullObject(JNIEnv* pEnv, const char* pType);
// Raises code 7 with pText + " reference is null".
void RaiseNullReference(JNIEnv* pEnv, const char* pText);

// The named constants of the math types lie in read-only storage. They are
// registered here (address, size, name) when the library loads, and every
// native that writes through an object asks first.
void RegisterReadOnlyConstant(const void* p, size_t uiSize, const char* pName);
// False, after raising code 6, when any of the uiSize bytes at p belong to a
// registered constant.
bool CheckWritable(JNIEnv* pEnv, const void* p, size_t uiSize);

// Arrays made by a new_ native of an array class, with their element counts,
// so that an index can be checked. Views of other pointers are not listed.
void RegisterArray(const void* p, size_t uiCount);
void UnregisterArray(const void* p);
// The element count of an array made by a new_ native; 1 for any other
// address (a pointer viewed as an array is indexed at 0 only).
size_t ArrayLength(const void* p);
// The same, 0 for an address no new_ native made.
size_t RegisteredArrayLength(const void* p);

// The exception guard of constructor, method and free-function natives: runs
// the action; a std::exception becomes code 3 with its what() text (the
// container get and set natives raise code 4 for std::out_of_range first),
// anything else code 9. Returns false after raising. Held pins are released
// before the exception is raised.
class PinSet;
enum class GuardKind { Plain, Index };
void RaiseCaught(JNIEnv* pEnv, GuardKind eKind, std::exception_ptr pException);
template <class F>
inline bool Guarded(JNIEnv* pEnv, GuardKind eKind, PinSet* pPins, F&& action);

// What a native does with an exception that reached its edge outside the
// guard (a copy of a result, a field accessor's string under memory
// exhaustion): std::bad_alloc is code 1, anything else code 9. Nothing ever
// unwinds into the JVM.
void RaiseAtEdge(JNIEnv* pEnv, std::exception_ptr pException);

// --- strings -----------------------------------------------------------------

// char const*: a null Java string passes a null pointer; the characters are
// held until the holder goes.
class UTFChars {
public:
    UTFChars() = default;
    ~UTFChars();
    UTFChars(const UTFChars&) = delete;
    UTFChars& operator=(const UTFChars&) = delete;
    // False when taking the characters failed (its Java error is pending).
    bool Take(JNIEnv* pEnv, jstring pString);
    const char* Get() const { return m_pChars; }

private:
    JNIEnv* m_pEnv = nullptr;
    jstring m_pString = nullptr;
    const char* m_pChars = nullptr;
};

// std::string: null raises code 7 "null string". False after raising or when
// the characters could not be taken.
bool StringIn(JNIEnv* pEnv, jstring pString, std::string& out);
jstring StringOut(JNIEnv* pEnv, const std::string& str);
// A char const* result: null gives null.
jstring CStringOut(JNIEnv* pEnv, const char* p);
// std::wstring: null raises code 7 "null std::wstring"; one wide character per
// UTF-16 code unit (zero-extended, surrogates kept apart).
bool WStringIn(JNIEnv* pEnv, jstring pString, std::wstring& out);
// One UTF-16 unit per wide character (its low 16 bits).
jstring WStringOut(JNIEnv* pEnv, const std::wstring& str);
// A char[N] member: null stores an empty text, otherwise at most N - 1 bytes
// and a terminating 0. False when the characters could not be taken.
// A text that is cut is cut before a character, never inside one.
bool CharArrayIn(JNIEnv* pEnv, jstring pString, char* pMember, size_t uiN);
// The getter: the member's characters up to its first 0 byte, never past its
// N bytes (a member filled without a terminator is read as N bytes).
jstring CharArrayOut(JNIEnv* pEnv, const char* pMember, size_t uiN);

// --- direct buffers ------------------------------------------------------------

// The address of a direct java.nio buffer that holds at least llBytes bytes
// (its capacity times its element size): null and a buffer that is not
// direct raise code 7 "direct buffer is null or not direct"; a negative
// llBytes (a size that overflows or makes no sense) raises code 4 "buffer
// size out of range"; a shorter buffer raises code 4 "buffer holds fewer
// bytes than the call reads". False after raising; nothing is read.
bool DirectBufferIn(JNIEnv* pEnv, jobject pBuffer, long long llBytes, void*& pAddress);

// --- unsigned 64-bit values as java.math.BigInteger --------------------------

// Null raises code 7 "BigInteger null"; the bytes of toByteArray() fold into
// the low 64 bits.
bool BigIntegerIn(JNIEnv* pEnv, jobject pValue, unsigned long long& out);
// A non-negative BigInteger made from 9 big-endian bytes (null on failure).
jobject BigIntegerOut(JNIEnv* pEnv, unsigned long long uValue);

// --- fixed-length arrays -----------------------------------------------------

// The setter of a fixed-length member (float, double, or unsigned int carried
// in a Java long): a non-null array whose length is not N raises code 4
// "incorrect array size", null raises code 7 "null array"; the elements go
// through a temporary into pMember (skipped when pMember is null, an object
// address of 0), and the temporary is copied back into the Java array.
bool FloatArrayIn(JNIEnv* pEnv, jfloatArray pArray, float* pMember, jsize iN);
bool DoubleArrayIn(JNIEnv* pEnv, jdoubleArray pArray, double* pMember, jsize iN);
bool UIntArrayIn(JNIEnv* pEnv, jlongArray pArray, uint32_t* pMember, jsize iN);
// The getter: a new Java array of N elements holding a copy (null on failure).
jfloatArray FloatArrayOut(JNIEnv* pEnv, const float* pMember, jsize iN);
jdoubleArray DoubleArrayOut(JNIEnv* pEnv, const double* pMember, jsize iN);
jlongArray UIntArrayOut(JNIEnv* pEnv, const uint32_t* pMember, jsize iN);

// --- int& and short& outputs --------------------------------------------------

// Null raises code 7 "array null", an empty array code 4 "Array must contain
// at least 1 element". The action gets a temporary set to 0; WriteBack puts it
// into element 0 only.
template <class JArray, class T>
class OutputArray {
public:
    bool Check(JNIEnv* pEnv, JArray pArray);
    T& Value() { return m_Value; }
    // For an array that is read as well: the temporary takes element 0.
    void ReadIn(JNIEnv* pEnv);
    void WriteBack(JNIEnv* pEnv);

private:
    JArray m_pArray = nullptr;
    T m_Value = 0;
};
using IntOutput = OutputArray<jintArray, int>;
using ShortOutput = OutputArray<jshortArray, short>;

// --- critical (pinned) arrays --------------------------------------------------

// The float[] and int[] data parameters of one native. Each is first checked
// against the element count the native will touch (code 4 "incorrect array
// size" when it is shorter, and for any array, null too, when the count is
// beyond what an int counts: sizes whose product overflows), all before any
// is pinned; then they are pinned
// in parameter order and released in parameter order. Null arrays pass null.
class PinSet {
public:
    static constexpr int kMax = 8;
    explicit PinSet(JNIEnv* pEnv) : m_pEnv(pEnv) {}
    ~PinSet() { Release(); }
    PinSet(const PinSet&) = delete;
    PinSet& operator=(const PinSet&) = delete;
    // Adds an array that must hold at least llNeeded elements; false after
    // raising when it holds fewer.
    bool Add(jarray pArray, long long llNeeded);
    // Pins every added array; false (nothing pinned, an error pending) when
    // the JNI gives no pointer.
    bool Pin();
    void* Get(int iSlot) const { return m_apData[iSlot]; }
    void Release();

private:
    JNIEnv* m_pEnv;
    int m_iCount = 0;
    bool m_bPinned = false;
    jarray m_apArrays[kMax] = {};
    void* m_apData[kMax] = {};
};

template <class F>
inline bool Guarded(JNIEnv* pEnv, GuardKind eKind, PinSet* pPins, F&& action) {
    try {
        action();
        return true;
    } catch (...) {
        if (pPins) pPins->Release();
        RaiseCaught(pEnv, eKind, std::current_exception());
        return false;
    }
}

template <class JArray, class T>
bool OutputArray<JArray, T>::Check(JNIEnv* pEnv, JArray pArray) {
    if (!pArray) {
        RaiseJavaException(pEnv, JavaNullPointerException, "array null");
        return false;
    }
    if (pEnv->GetArrayLength(pArray) == 0) {
        RaiseJavaException(pEnv, JavaIndexOutOfBoundsException, "Array must contain at least 1 element");
        return false;
    }
    m_pArray = pArray;
    m_Value = 0;
    return true;
}

template <>
inline void OutputArray<jintArray, int>::ReadIn(JNIEnv* pEnv) {
    jint v = 0;
    pEnv->GetIntArrayRegion(m_pArray, 0, 1, &v);
    m_Value = v;
}
template <>
inline void OutputArray<jintArray, int>::WriteBack(JNIEnv* pEnv) {
    const jint v = m_Value;
    pEnv->SetIntArrayRegion(m_pArray, 0, 1, &v);
}
template <>
inline void OutputArray<jshortArray, short>::WriteBack(JNIEnv* pEnv) {
    const jshort v = m_Value;
    pEnv->SetShortArrayRegion(m_pArray, 0, 1, &v);
}

}  // namespace mvrbind
