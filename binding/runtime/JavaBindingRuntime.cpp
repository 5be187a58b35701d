/*
 * Converts values between Java and C++ for the natives and turns native failures into pending Java
 * exceptions. Input helpers check the Java argument, copy or pin its data and return false on
 * failure, after which the native has to return without using the result. The raise functions and
 * checks all go through RaiseJavaException. The read-only constants and the array lengths are
 * shared state keyed by address and used without a lock. Arrays for a critical section are first
 * all added to a PinSet, then pinned, then released.
 */
#include "binding/runtime/JavaBindingRuntime.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/MVRRenderPassType.h"

namespace {

// Maps a code to a class name in the slash form that FindClass takes. The row with code 0 makes an
// unlisted code raise UnknownError.
struct ExceptionRow {
    JavaExceptionCode eCode;
    const char* pClass;
};

// Searched from the first row to the row with the code or the row with 0.
const ExceptionRow kExceptionTable[] = {
    {JavaOutOfMemoryError, "java/lang/OutOfMemoryError"},
    {JavaIOException, "java/io/IOException"},
    {JavaRuntimeException, "java/lang/RuntimeException"},
    {JavaIndexOutOfBoundsException, "java/lang/IndexOutOfBoundsException"},
    {JavaArithmeticException, "java/lang/ArithmeticException"},
    {JavaIllegalArgumentException, "java/lang/IllegalArgumentException"},
    {JavaNullPointerException, "java/lang/NullPointerException"},
    {JavaDirectorPureVirtual, "java/lang/RuntimeException"},
    {JavaUnknownError, "java/lang/UnknownError"},
    {static_cast<JavaExceptionCode>(0), "java/lang/UnknownError"},
};

// Half-open range of addresses: uiEnd is the first byte after the constant. Only the pointer to
// the name is kept, so the text has to outlive the registration.
struct ConstantRange {
    uintptr_t uiBegin;
    uintptr_t uiEnd;
    const char* pName;
};

// Filled by the static initialisers of the generated natives, before any
// native can run; read only afterwards.
std::vector<ConstantRange>& Constants() {
    // Built on first use, since a static initialiser in another translation unit may register a
    // constant before this one's own statics are constructed.
    static std::vector<ConstantRange> s_Constants;
    return s_Constants;
}
// The span of all constants: objects outside it (every heap object) are
// answered at once.
uintptr_t s_uiConstantsBegin = UINTPTR_MAX;
// The highest address as begin and 0 as end make an empty span, so CheckWritable answers at once
// while nothing is registered. Both are constant initialised, so no later initialiser resets a
// span that registrations have already widened.
uintptr_t s_uiConstantsEnd = 0;

// Arrays made by new_ natives. Java calls natives on its GL thread only.
std::map<uintptr_t, size_t>& Arrays() {
    // An entry must go when its array is freed; otherwise a later object at the same address would
    // be given the old length.
    static std::map<uintptr_t, size_t> s_Arrays;
    return s_Arrays;
}

}  // namespace

// Leaves a Java exception pending and returns normally, so the caller has to leave the native
// itself. If the class cannot be found, the exception raised by FindClass stays pending instead.
void RaiseJavaException(JNIEnv* pEnv, JavaExceptionCode eCode, const char* pMessage) {
    const ExceptionRow* pRow = kExceptionTable;
    while (pRow->eCode != eCode && pRow->eCode != 0) ++pRow;
    // FindClass may not be called with an exception pending, so an earlier one is dropped and the
    // new one takes its place.
    pEnv->ExceptionClear();
    jclass pClass = pEnv->FindClass(pRow->pClass);
    if (pClass) {
        pEnv->ThrowNew(pClass, pMessage);
        pEnv->DeleteLocalRef(pClass);
    }
}

namespace mvrbind {

void RaiseNullObject(JNIEnv* pEnv, const char* pType) {
    const std::string strText = std::string("Attempt to dereference null ") + pType;
    RaiseJavaException(pEnv, JavaNullPointerException, strText.c_str());
}

void RaiseNullReference(JNIEnv* pEnv, const char* pText) {
    const std::string strText = std::string(pText) + " reference is null";
    RaiseJavaException(pEnv, JavaNullPointerException, strText.c_str());
}

void RegisterReadOnlyConstant(const void* p, size_t uiSize, const char* pName) {
    const uintptr_t uiBegin = reinterpret_cast<uintptr_t>(p);
    Constants().push_back({uiBegin, uiBegin + uiSize, pName});
    s_uiConstantsBegin = std::min(s_uiConstantsBegin, uiBegin);
    s_uiConstantsEnd = std::max(s_uiConstantsEnd, uiBegin + uiSize);
}

// Refuses a write that touches a registered constant. With a constant at 100 to 116, a write to
// 112 to 120 overlaps it and raises IllegalArgumentException, while one to 116 to 120 only borders
// on it and is allowed. An address in a gap between two constants lies inside the span and is
// cleared by the search of the list.
bool CheckWritable(JNIEnv* pEnv, const void* p, size_t uiSize) {
    const uintptr_t uiBegin = reinterpret_cast<uintptr_t>(p);
    const uintptr_t uiEnd = uiBegin + uiSize;
    if (uiEnd <= s_uiConstantsBegin || uiBegin >= s_uiConstantsEnd) return true;
    for (const ConstantRange& c : Constants()) {
        if (uiBegin < c.uiEnd && c.uiBegin < uiEnd) {
            const std::string strText = std::string("Attempt to modify the read-only constant ") + c.pName;
            RaiseJavaException(pEnv, JavaIllegalArgumentException, strText.c_str());
            return false;
        }
    }
    return true;
}

void RegisterArray(const void* p, size_t uiCount) { Arrays()[reinterpret_cast<uintptr_t>(p)] = uiCount; }

void UnregisterArray(const void* p) { Arrays().erase(reinterpret_cast<uintptr_t>(p)); }

// An unregistered address gives 0 here, the same answer as a registered array of no elements;
// ArrayLength gives 1 instead, as for a single object.
size_t RegisteredArrayLength(const void* p) {
    const auto it = Arrays().find(reinterpret_cast<uintptr_t>(p));
    return it == Arrays().end() ? 0 : it->second;
}

size_t ArrayLength(const void* p) {
    const auto it = Arrays().find(reinterpret_cast<uintptr_t>(p));
    return it == Arrays().end() ? 1 : it->second;
}

// Rethrows the exception to sort it by type. The out_of_range handler has to come before that of
// its base std::exception, or GuardKind::Index would have no effect. A bad_alloc counts as a
// std::exception here and becomes a RuntimeException, whereas RaiseAtEdge turns it into an
// OutOfMemoryError.
void RaiseCaught(JNIEnv* pEnv, GuardKind eKind, std::exception_ptr pException) {
    try {
        std::rethrow_exception(pException);
    } catch (const std::out_of_range& e) {
        RaiseJavaException(pEnv, eKind == GuardKind::Index ? JavaIndexOutOfBoundsException : JavaRuntimeException,
                           e.what());
    } catch (const std::exception& e) {
        RaiseJavaException(pEnv, JavaRuntimeException, e.what());
    } catch (...) {
        RaiseJavaException(pEnv, JavaUnknownError, "unknown exception in a native");
    }
}

void RaiseAtEdge(JNIEnv* pEnv, std::exception_ptr pException) {
    try {
        std::rethrow_exception(pException);
    } catch (const std::bad_alloc& e) {
        RaiseJavaException(pEnv, JavaOutOfMemoryError, e.what());
    } catch (const std::exception& e) {
        RaiseJavaException(pEnv, JavaUnknownError, e.what());
    } catch (...) {
        RaiseJavaException(pEnv, JavaUnknownError, "unknown exception in a native");
    }
}

// --- strings -----------------------------------------------------------------

UTFChars::~UTFChars() {
    // Take sets the environment and the string whenever it obtains characters, so non-null
    // characters are enough to know that a release is due.
    if (m_pChars) m_pEnv->ReleaseStringUTFChars(m_pString, m_pChars);
}

bool UTFChars::Take(JNIEnv* pEnv, jstring pString) {
    // A null string is no error here, unlike in StringIn: no characters are taken and no exception
    // is raised.
    if (!pString) return true;
    m_pChars = pEnv->GetStringUTFChars(pString, nullptr);
    if (!m_pChars) return false;
    m_pEnv = pEnv;
    m_pString = pString;
    return true;
}

bool StringIn(JNIEnv* pEnv, jstring pString, std::string& out) {
    if (!pString) {
        RaiseJavaException(pEnv, JavaNullPointerException, "null string");
        return false;
    }
    const char* pChars = pEnv->GetStringUTFChars(pString, nullptr);
    if (!pChars) return false;
    // The assignment may throw for lack of memory; the characters are given back before the
    // exception travels on, or they would stay held.
    try {
        out.assign(pChars);
    } catch (...) {
        pEnv->ReleaseStringUTFChars(pString, pChars);
        throw;
    }
    pEnv->ReleaseStringUTFChars(pString, pChars);
    return true;
}

jstring StringOut(JNIEnv* pEnv, const std::string& str) { return pEnv->NewStringUTF(str.c_str()); }

jstring CStringOut(JNIEnv* pEnv, const char* p) { return p ? pEnv->NewStringUTF(p) : nullptr; }

// Copies UTF-16 units one to one without joining surrogate pairs: U+1F600 arrives as two elements,
// 0xD83D and 0xDE00. WStringOut goes back unit by unit, so such a string makes the round trip
// unchanged.
bool WStringIn(JNIEnv* pEnv, jstring pString, std::wstring& out) {
    if (!pString) {
        RaiseJavaException(pEnv, JavaNullPointerException, "null std::wstring");
        return false;
    }
    const jsize iLength = pEnv->GetStringLength(pString);
    const jchar* pUnits = pEnv->GetStringChars(pString, nullptr);
    if (!pUnits) return false;
    try {
        out.resize(static_cast<size_t>(iLength));
        for (jsize n = 0; n < iLength; ++n) out[static_cast<size_t>(n)] = static_cast<wchar_t>(pUnits[n]);
    } catch (...) {
        pEnv->ReleaseStringChars(pString, pUnits);
        throw;
    }
    pEnv->ReleaseStringChars(pString, pUnits);
    return true;
}

jstring WStringOut(JNIEnv* pEnv, const std::wstring& str) {
    std::unique_ptr<jchar[]> pUnits(new jchar[str.size() + 1]);
    for (size_t n = 0; n < str.size(); ++n) pUnits[n] = static_cast<jchar>(static_cast<uint32_t>(str[n]) & 0xFFFFu);
    return pEnv->NewString(pUnits.get(), static_cast<jsize>(str.size()));
}

// Fills a char member of uiN bytes, cutting the text to leave room for a terminating zero and
// zeroing the rest; a null string clears the first byte alone. With uiN of 4 and the bytes 61 62
// C3 A9, the cut at 3 falls on the continuation byte A9 and moves back to C3, so 61 62 is kept.
bool CharArrayIn(JNIEnv* pEnv, jstring pString, char* pMember, size_t uiN) {
    if (!pString) {
        if (pMember && uiN > 0) pMember[0] = 0;
        return true;
    }
    const char* pChars = pEnv->GetStringUTFChars(pString, nullptr);
    if (!pChars) return false;
    if (pMember && uiN > 0) {
        size_t uiLength = std::strlen(pChars);
        if (uiLength > uiN - 1) {
            // Back off to the first byte of a character, so that what is kept
            // stays valid modified UTF-8 (continuation bytes are 10xxxxxx).
            uiLength = uiN - 1;
            while (uiLength > 0 && (static_cast<unsigned char>(pChars[uiLength]) & 0xC0) == 0x80) --uiLength;
        }
        std::memcpy(pMember, pChars, uiLength);
        std::memset(pMember + uiLength, 0, uiN - uiLength);
    }
    pEnv->ReleaseStringUTFChars(pString, pChars);
    return true;
}

jstring CharArrayOut(JNIEnv* pEnv, const char* pMember, size_t uiN) {
    const size_t uiLength = strnlen(pMember, uiN);
    if (uiLength < uiN) return pEnv->NewStringUTF(pMember);
    // A member filled to its last byte has no terminating zero, so NewStringUTF would read past
    // it; the copy adds one.
    std::string strCopy(pMember, uiLength);
    return pEnv->NewStringUTF(strCopy.c_str());
}

namespace {

// Bytes per element of a java.nio buffer class (ByteBuffer first: the usual
// pixel buffer).
long long BufferElementBytes(JNIEnv* pEnv, jobject pBuffer) {
    static const struct {
        const char* pClass;
        long long llBytes;
    } kKinds[] = {{"java/nio/ByteBuffer", 1}, {"java/nio/IntBuffer", 4},   {"java/nio/FloatBuffer", 4},
                  {"java/nio/ShortBuffer", 2}, {"java/nio/CharBuffer", 2}, {"java/nio/LongBuffer", 8},
                  {"java/nio/DoubleBuffer", 8}};
    // The buffer's own class is a subclass of one of these, hence IsInstanceOf and not a
    // comparison of classes. A buffer that matches none counts 1 byte per element, the smallest
    // figure and so the strictest for the caller's check.
    for (const auto& kind : kKinds) {
        jclass pClass = pEnv->FindClass(kind.pClass);
        if (!pClass) {
            // A failed FindClass leaves an exception pending, which has to be cleared before the
            // next JNI lookup.
            pEnv->ExceptionClear();
            continue;
        }
        const bool bIs = pEnv->IsInstanceOf(pBuffer, pClass) == JNI_TRUE;
        pEnv->DeleteLocalRef(pClass);
        if (bIs) return kind.llBytes;
    }
    return 1;
}

}  // namespace

// Hands out the address only after the size check, so a refused buffer leaves pAddress null. For
// 400 bytes, an IntBuffer of 100 elements falls short by count, is looked up at 4 bytes each and
// passes with 400; a ByteBuffer of 100 is refused.
bool DirectBufferIn(JNIEnv* pEnv, jobject pBuffer, long long llBytes, void*& pAddress) {
    pAddress = nullptr;
    void* p = pBuffer ? pEnv->GetDirectBufferAddress(pBuffer) : nullptr;
    if (!p) {
        RaiseJavaException(pEnv, JavaNullPointerException, "direct buffer is null or not direct");
        return false;
    }
    // A size helper such as TextureDataBytes answers -1 for an impossible size, which would
    // otherwise pass as smaller than any capacity.
    if (llBytes < 0) {
        RaiseJavaException(pEnv, JavaIndexOutOfBoundsException, "buffer size out of range");
        return false;
    }
    const jlong llCapacity = pEnv->GetDirectBufferCapacity(pBuffer);
    // Capacity counts elements: only a buffer of fewer elements than bytes
    // needs its element size looked up.
    if (llCapacity < 0 || (llCapacity < llBytes && llCapacity * BufferElementBytes(pEnv, pBuffer) < llBytes)) {
        RaiseJavaException(pEnv, JavaIndexOutOfBoundsException, "buffer holds fewer bytes than the call reads");
        return false;
    }
    pAddress = p;
    return true;
}

// --- BigInteger --------------------------------------------------------------

bool BigIntegerIn(JNIEnv* pEnv, jobject pValue, unsigned long long& out) {
    if (!pValue) {
        RaiseJavaException(pEnv, JavaNullPointerException, "BigInteger null");
        return false;
    }
    jclass pClass = pEnv->GetObjectClass(pValue);
    jmethodID pToBytes = pEnv->GetMethodID(pClass, "toByteArray", "()[B");
    pEnv->DeleteLocalRef(pClass);
    if (!pToBytes) return false;
    jbyteArray pBytes = static_cast<jbyteArray>(pEnv->CallObjectMethod(pValue, pToBytes));
    if (!pBytes || pEnv->ExceptionCheck()) return false;
    const jsize iLength = pEnv->GetArrayLength(pBytes);
    jbyte* pElements = pEnv->GetByteArrayElements(pBytes, nullptr);
    if (!pElements) {
        pEnv->DeleteLocalRef(pBytes);
        return false;
    }
    unsigned long long v = 0;
    // The most significant byte comes first: 256 arrives as 1, 0 and builds up as 1, then 1 * 256
    // + 0. Values from 2^63 to 2^64 - 1 bring a ninth, leading zero byte, which is shifted out.
    // The cast stops a byte such as 0xFF from spreading its sign over the bits above.
    for (jsize n = 0; n < iLength; ++n) v = (v << 8) | static_cast<unsigned char>(pElements[n]);
    pEnv->ReleaseByteArrayElements(pBytes, pElements, 0);
    pEnv->DeleteLocalRef(pBytes);
    out = v;
    return true;
}

jobject BigIntegerOut(JNIEnv* pEnv, unsigned long long uValue) {
    jbyteArray pBytes = pEnv->NewByteArray(9);
    if (!pBytes) return nullptr;
    jbyte* pElements = pEnv->GetByteArrayElements(pBytes, nullptr);
    if (!pElements) {
        pEnv->DeleteLocalRef(pBytes);
        return nullptr;
    }
    // BigInteger reads the array as signed, so the leading zero byte keeps values from 2^63 up
    // positive. The loop then writes the top byte first: n = 1 shifts by 56, n = 8 by 0.
    pElements[0] = 0;
    for (int n = 1; n < 9; ++n) pElements[n] = static_cast<jbyte>(uValue >> (8 * (8 - n)));
    jobject pResult = nullptr;
    jclass pClass = pEnv->FindClass("java/math/BigInteger");
    if (pClass) {
        jmethodID pInit = pEnv->GetMethodID(pClass, "<init>", "([B)V");
        // The elements may be a copy, so they are written back before the constructor reads the
        // array. Clearing the pointer keeps the release below, needed when FindClass fails, from
        // running a second time.
        pEnv->ReleaseByteArrayElements(pBytes, pElements, 0);
        pElements = nullptr;
        if (pInit) pResult = pEnv->NewObject(pClass, pInit, pBytes);
        pEnv->DeleteLocalRef(pClass);
    }
    if (pElements) pEnv->ReleaseByteArrayElements(pBytes, pElements, 0);
    pEnv->DeleteLocalRef(pBytes);
    return pResult;
}

// --- fixed-length arrays -----------------------------------------------------

namespace {

// The length has to match exactly: a longer array is refused like a shorter one. Null is refused
// too, unlike in PinSet::Add.
template <class JArray>
bool CheckFixedArray(JNIEnv* pEnv, JArray pArray, jsize iN) {
    if (pArray && pEnv->GetArrayLength(pArray) != iN) {
        RaiseJavaException(pEnv, JavaIndexOutOfBoundsException, "incorrect array size");
        return false;
    }
    if (!pArray) {
        RaiseJavaException(pEnv, JavaNullPointerException, "null array");
        return false;
    }
    return true;
}

}  // namespace

// Copies by way of a temporary array and writes the same values back to Java's array. A null
// pMember skips the copy alone; the array is still checked.
bool FloatArrayIn(JNIEnv* pEnv, jfloatArray pArray, float* pMember, jsize iN) {
    if (!CheckFixedArray(pEnv, pArray, iN)) return false;
    jfloat* pElements = pEnv->GetFloatArrayElements(pArray, nullptr);
    if (!pElements) return false;
    std::unique_ptr<float[]> pTemp(new (std::nothrow) float[static_cast<size_t>(iN)]);
    if (!pTemp) {
        pEnv->ReleaseFloatArrayElements(pArray, pElements, JNI_ABORT);
        RaiseJavaException(pEnv, JavaOutOfMemoryError, "array memory allocation failed");
        return false;
    }
    for (jsize n = 0; n < iN; ++n) pTemp[n] = pElements[n];
    if (pMember) std::memcpy(pMember, pTemp.get(), sizeof(float) * static_cast<size_t>(iN));
    for (jsize n = 0; n < iN; ++n) pElements[n] = pTemp[n];
    pEnv->ReleaseFloatArrayElements(pArray, pElements, 0);
    return true;
}

bool DoubleArrayIn(JNIEnv* pEnv, jdoubleArray pArray, double* pMember, jsize iN) {
    if (!CheckFixedArray(pEnv, pArray, iN)) return false;
    jdouble* pElements = pEnv->GetDoubleArrayElements(pArray, nullptr);
    if (!pElements) return false;
    std::unique_ptr<double[]> pTemp(new (std::nothrow) double[static_cast<size_t>(iN)]);
    if (!pTemp) {
        pEnv->ReleaseDoubleArrayElements(pArray, pElements, JNI_ABORT);
        RaiseJavaException(pEnv, JavaOutOfMemoryError, "array memory allocation failed");
        return false;
    }
    for (jsize n = 0; n < iN; ++n) pTemp[n] = pElements[n];
    if (pMember) std::memcpy(pMember, pTemp.get(), sizeof(double) * static_cast<size_t>(iN));
    for (jsize n = 0; n < iN; ++n) pElements[n] = pTemp[n];
    pEnv->ReleaseDoubleArrayElements(pArray, pElements, 0);
    return true;
}

// Java has no unsigned int, so each value travels in a long and its low 32 bits are kept. The
// shortened values also go back into Java's array: 4294967297 reaches the member as 1, and the
// caller's array then holds 1 as well.
bool UIntArrayIn(JNIEnv* pEnv, jlongArray pArray, uint32_t* pMember, jsize iN) {
    if (!CheckFixedArray(pEnv, pArray, iN)) return false;
    jlong* pElements = pEnv->GetLongArrayElements(pArray, nullptr);
    if (!pElements) return false;
    std::unique_ptr<uint32_t[]> pTemp(new (std::nothrow) uint32_t[static_cast<size_t>(iN)]);
    if (!pTemp) {
        pEnv->ReleaseLongArrayElements(pArray, pElements, JNI_ABORT);
        RaiseJavaException(pEnv, JavaOutOfMemoryError, "array memory allocation failed");
        return false;
    }
    for (jsize n = 0; n < iN; ++n) pTemp[n] = static_cast<uint32_t>(pElements[n]);
    if (pMember) std::memcpy(pMember, pTemp.get(), sizeof(uint32_t) * static_cast<size_t>(iN));
    for (jsize n = 0; n < iN; ++n) pElements[n] = static_cast<jlong>(pTemp[n]);
    pEnv->ReleaseLongArrayElements(pArray, pElements, 0);
    return true;
}

jfloatArray FloatArrayOut(JNIEnv* pEnv, const float* pMember, jsize iN) {
    jfloatArray pArray = pEnv->NewFloatArray(iN);
    if (!pArray) return nullptr;
    jfloat* pElements = pEnv->GetFloatArrayElements(pArray, nullptr);
    if (!pElements) return nullptr;
    for (jsize n = 0; n < iN; ++n) pElements[n] = pMember[n];
    pEnv->ReleaseFloatArrayElements(pArray, pElements, 0);
    return pArray;
}

jdoubleArray DoubleArrayOut(JNIEnv* pEnv, const double* pMember, jsize iN) {
    jdoubleArray pArray = pEnv->NewDoubleArray(iN);
    if (!pArray) return nullptr;
    jdouble* pElements = pEnv->GetDoubleArrayElements(pArray, nullptr);
    if (!pElements) return nullptr;
    for (jsize n = 0; n < iN; ++n) pElements[n] = pMember[n];
    pEnv->ReleaseDoubleArrayElements(pArray, pElements, 0);
    return pArray;
}

// Widening to a long keeps the value unsigned for Java: 0xFFFFFFFF comes out as 4294967295, where
// an int would show -1.
jlongArray UIntArrayOut(JNIEnv* pEnv, const uint32_t* pMember, jsize iN) {
    jlongArray pArray = pEnv->NewLongArray(iN);
    if (!pArray) return nullptr;
    jlong* pElements = pEnv->GetLongArrayElements(pArray, nullptr);
    if (!pElements) return nullptr;
    for (jsize n = 0; n < iN; ++n) pElements[n] = static_cast<jlong>(pMember[n]);
    pEnv->ReleaseLongArrayElements(pArray, pElements, 0);
    return pArray;
}

// --- critical arrays -----------------------------------------------------------

bool PinSet::Add(jarray pArray, long long llNeeded) {
    // Lengths are checked here, before Pin, because ordinary JNI calls are not allowed while an
    // array is held as critical.
    if (m_iCount >= kMax) {
        RaiseJavaException(m_pEnv, JavaUnknownError, "too many array arguments");
        return false;
    }
    // No Java array holds more than an int counts, and no operation may be
    // handed sizes whose element count overflows one.
    if (llNeeded > INT32_MAX ||
        (pArray && static_cast<long long>(m_pEnv->GetArrayLength(pArray)) < llNeeded)) {
        RaiseJavaException(m_pEnv, JavaIndexOutOfBoundsException, "incorrect array size");
        return false;
    }
    // A null array within the int limit passes whatever size is needed and still takes a slot, so
    // slots follow the order of the Add calls.
    m_apArrays[m_iCount++] = pArray;
    return true;
}

bool PinSet::Pin() {
    for (int n = 0; n < m_iCount; ++n) {
        if (!m_apArrays[n]) continue;
        m_apData[n] = m_pEnv->GetPrimitiveArrayCritical(m_apArrays[n], nullptr);
        if (!m_apData[n]) {
            // Release does nothing unless the flag is set, so it is set first to let go of the
            // arrays pinned before this one. The exception is checked and raised only afterwards,
            // when no array is held any more.
            m_bPinned = true;
            Release();
            if (!m_pEnv->ExceptionCheck())
                RaiseJavaException(m_pEnv, JavaOutOfMemoryError, "the array could not be pinned");
            return false;
        }
    }
    m_bPinned = true;
    return true;
}

// A second call finds the flag cleared and does nothing. Mode 0 copies changes back to the Java
// array where the JVM handed out a copy, and frees that copy.
void PinSet::Release() {
    if (!m_bPinned) return;
    m_bPinned = false;
    for (int n = 0; n < m_iCount; ++n) {
        if (m_apData[n]) m_pEnv->ReleasePrimitiveArrayCritical(m_apArrays[n], m_apData[n], 0);
        m_apData[n] = nullptr;
    }
}

}  // namespace mvrbind
