// Text and binary forms of the core types.
//
// Text forms are those of the C library's printf and scanf families in the C
// locale. The writers format the whole text (no fixed buffer), so a double
// of any magnitude or a math value with huge components is written whole and
// reads back. Binary forms are the value's bytes as they lie in memory
// (little-endian on the target); a string is a 32-bit length and its bytes.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "foundation/MVRColor.h"
#include "foundation/MVRFileStream.h"
#include "foundation/MVRMatrix.h"
#include "foundation/MVRVector.h"
#include "reflection/MVRCoreType.h"
#include "reflection/MVRFormatText.h"

MVR_CONSTINIT CoreTypeSerializer_bool g_COREDATATYPESerializer_bool;
MVR_CONSTINIT CoreTypeSerializer_char g_COREDATATYPESerializer_char;
MVR_CONSTINIT CoreTypeSerializer_short g_COREDATATYPESerializer_short;
MVR_CONSTINIT CoreTypeSerializer_long g_COREDATATYPESerializer_long;
MVR_CONSTINIT CoreTypeSerializer_int g_COREDATATYPESerializer_int;
MVR_CONSTINIT CoreTypeSerializer_float g_COREDATATYPESerializer_float;
MVR_CONSTINIT CoreTypeSerializer_double g_COREDATATYPESerializer_double;
MVR_CONSTINIT CoreTypeSerializer_string g_COREDATATYPESerializer_string;
MVR_CONSTINIT CoreTypeSerializer_wstring g_COREDATATYPESerializer_wstring;
MVR_CONSTINIT CoreTypeSerializer_MVRVector2 g_COREDATATYPESerializer_MVRVector2;
MVR_CONSTINIT CoreTypeSerializer_MVRVector3 g_COREDATATYPESerializer_MVRVector3;
MVR_CONSTINIT CoreTypeSerializer_MVRVector4 g_COREDATATYPESerializer_MVRVector4;
MVR_CONSTINIT CoreTypeSerializer_MVRMatrix3 g_COREDATATYPESerializer_MVRMatrix3;
MVR_CONSTINIT CoreTypeSerializer_MVRMatrix4 g_COREDATATYPESerializer_MVRMatrix4;
MVR_CONSTINIT CoreTypeSerializer_MVRColor3 g_COREDATATYPESerializer_MVRColor3;
MVR_CONSTINIT CoreTypeSerializer_MVRColor4 g_COREDATATYPESerializer_MVRColor4;

namespace {

// The C library's atoi as the 32-bit target computes it: leading blanks
// skipped, optional sign, the digits up to the first other character, 0 when
// there are none; a value beyond the 32-bit range saturates (the target's
// strtol), where a 64-bit host would wrap or overflow.
int32_t LeadingInteger(const std::string& strText) {
    const long long llValue = std::strtoll(strText.c_str(), nullptr, 10);
    if (llValue > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (llValue < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(llValue);
}

// The low 8 or 16 bits of an integer, as a signed value.
int8_t Low8(int32_t iValue) { return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(iValue) & 0xFFu)); }
int16_t Low16(int32_t iValue) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(iValue) & 0xFFFFu));
}

template <class T>
void WriteRaw(MVRFileStream* pStream, const void* pItem) {
    pStream->Write(pItem, sizeof(T), 1);
}
template <class T>
void ReadRaw(MVRFileStream* pStream, void* pItem) {
    pStream->Read(pItem, sizeof(T), 1);
}

double Wide(float f) { return static_cast<double>(f); }

}  // namespace

// --- bool: one byte, 0 false, any other value true ---

void CoreTypeSerializer_bool::ReadText(const std::string& strText, void* pItem) {
    static const char kTrue[] = "true";
    bool bValue = strText.size() == 4;
    for (size_t i = 0; bValue && i < 4; ++i) {
        const char c = strText[i];
        const char cLower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        bValue = cLower == kTrue[i];
    }
    *static_cast<unsigned char*>(pItem) = bValue ? 1 : 0;
}

void CoreTypeSerializer_bool::WriteText(std::string& strOut, const void* pItem) {
    strOut = *static_cast<const unsigned char*>(pItem) != 0 ? "True" : "False";
}

// A stored byte other than 0 or 1 is kept as true (1): a bool holding any
// other byte would not be a valid value of the type.
void CoreTypeSerializer_bool::ReadBinary(MVRFileStream* pStream, void* pItem) {
    unsigned char uByte = 0;
    pStream->Read(&uByte, 1, 1);
    *static_cast<unsigned char*>(pItem) = uByte != 0 ? 1 : 0;
}

void CoreTypeSerializer_bool::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<unsigned char>(pStream, pItem);
}

// --- char and byte: signed 8-bit ---

void CoreTypeSerializer_char::ReadText(const std::string& strText, void* pItem) {
    *static_cast<int8_t*>(pItem) = Low8(LeadingInteger(strText));
}

void CoreTypeSerializer_char::WriteText(std::string& strOut, const void* pItem) {
    strOut = MVRFormatText("%d", static_cast<int>(*static_cast<const int8_t*>(pItem)));
}

void CoreTypeSerializer_char::ReadBinary(MVRFileStream* pStream, void* pItem) { ReadRaw<int8_t>(pStream, pItem); }
void CoreTypeSerializer_char::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<int8_t>(pStream, pItem);
}

// --- short: signed 16-bit ---

void CoreTypeSerializer_short::ReadText(const std::string& strText, void* pItem) {
    *static_cast<int16_t*>(pItem) = Low16(LeadingInteger(strText));
}

void CoreTypeSerializer_short::WriteText(std::string& strOut, const void* pItem) {
    strOut = MVRFormatText("%d", static_cast<int>(*static_cast<const int16_t*>(pItem)));
}

void CoreTypeSerializer_short::ReadBinary(MVRFileStream* pStream, void* pItem) { ReadRaw<int16_t>(pStream, pItem); }
void CoreTypeSerializer_short::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<int16_t>(pStream, pItem);
}

// --- long and int: signed 32-bit ---

void CoreTypeSerializer_long::ReadText(const std::string& strText, void* pItem) {
    *static_cast<MVRCoreLong*>(pItem) = LeadingInteger(strText);
}

void CoreTypeSerializer_long::WriteText(std::string& strOut, const void* pItem) {
    strOut = MVRFormatText("%" PRId32, *static_cast<const MVRCoreLong*>(pItem));
}

void CoreTypeSerializer_long::ReadBinary(MVRFileStream* pStream, void* pItem) { ReadRaw<MVRCoreLong>(pStream, pItem); }
void CoreTypeSerializer_long::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<MVRCoreLong>(pStream, pItem);
}

void CoreTypeSerializer_int::ReadText(const std::string& strText, void* pItem) {
    *static_cast<int32_t*>(pItem) = LeadingInteger(strText);
}

void CoreTypeSerializer_int::WriteText(std::string& strOut, const void* pItem) {
    strOut = MVRFormatText("%" PRId32, *static_cast<const int32_t*>(pItem));
}

void CoreTypeSerializer_int::ReadBinary(MVRFileStream* pStream, void* pItem) { ReadRaw<int32_t>(pStream, pItem); }
void CoreTypeSerializer_int::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<int32_t>(pStream, pItem);
}

// --- float and double ---

void CoreTypeSerializer_float::ReadText(const std::string& strText, void* pItem) {
    *static_cast<float*>(pItem) = static_cast<float>(std::strtod(strText.c_str(), nullptr));
}

void CoreTypeSerializer_float::WriteText(std::string& strOut, const void* pItem) {
    strOut = MVRFormatText("%f", Wide(*static_cast<const float*>(pItem)));
}

void CoreTypeSerializer_float::ReadBinary(MVRFileStream* pStream, void* pItem) { ReadRaw<float>(pStream, pItem); }
void CoreTypeSerializer_float::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<float>(pStream, pItem);
}

void CoreTypeSerializer_double::ReadText(const std::string& strText, void* pItem) {
    *static_cast<double*>(pItem) = std::strtod(strText.c_str(), nullptr);
}

void CoreTypeSerializer_double::WriteText(std::string& strOut, const void* pItem) {
    strOut = MVRFormatText("%f", *static_cast<const double*>(pItem));
}

void CoreTypeSerializer_double::ReadBinary(MVRFileStream* pStream, void* pItem) { ReadRaw<double>(pStream, pItem); }
void CoreTypeSerializer_double::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<double>(pStream, pItem);
}

// --- string: the bytes; binary a 32-bit length and the bytes ---

void CoreTypeSerializer_string::ReadText(const std::string& strText, void* pItem) {
    *static_cast<std::string*>(pItem) = strText;
}

void CoreTypeSerializer_string::WriteText(std::string& strOut, const void* pItem) {
    strOut = *static_cast<const std::string*>(pItem);
}

// The stored length is not trusted for an allocation: the bytes are read in
// bounded chunks and reading stops where the stream ends, so a length running
// past the end gives the bytes that are there (cut at the first zero byte)
// instead of a buffer of the announced size. The largest 32-bit length, whose
// buffer with its terminator cannot be sized in 32 bits, fails with the
// allocation failure before any text byte is read.
void CoreTypeSerializer_string::ReadBinary(MVRFileStream* pStream, void* pItem) {
    std::string& strValue = *static_cast<std::string*>(pItem);
    uint32_t uiLength = 0;
    pStream->Read(&uiLength, sizeof(uiLength), 1);
    strValue.clear();
    if (uiLength == 0) return;
    if (uiLength == 0xFFFFFFFFu) throw std::bad_alloc();

    constexpr uint32_t kChunk = 64 * 1024;
    std::vector<char> chunk(uiLength < kChunk ? uiLength : kChunk);
    std::string strBytes;
    uint32_t uiLeft = uiLength;
    while (uiLeft > 0) {
        const uint32_t uiPart = uiLeft < kChunk ? uiLeft : kChunk;
        std::memset(chunk.data(), 0, uiPart);
        pStream->Read(chunk.data(), uiPart, 1);
        strBytes.append(chunk.data(), uiPart);
        uiLeft -= uiPart;
        if (uiLeft > 0 && pStream->EndOfData()) break;
    }
    // The text ends at its first zero byte.
    strValue.assign(strBytes.c_str());
}

void CoreTypeSerializer_string::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    const std::string& strValue = *static_cast<const std::string*>(pItem);
    const uint32_t uiLength = static_cast<uint32_t>(strValue.size());
    pStream->Write(&uiLength, sizeof(uiLength), 1);
    if (uiLength != 0) pStream->Write(strValue.data(), uiLength, 1);
}

// --- wstring: has no text or binary form ---

void CoreTypeSerializer_wstring::ReadText(const std::string&, void*) {}
void CoreTypeSerializer_wstring::WriteText(std::string&, const void*) {}
void CoreTypeSerializer_wstring::ReadBinary(MVRFileStream*, void*) {}
void CoreTypeSerializer_wstring::WriteBinary(MVRFileStream*, const void*) {}

// --- math types: brace forms; binary the floats in memory order ---
//
// Reading assigns the components from the first until the text stops
// matching the format; the others keep their values.

void CoreTypeSerializer_MVRVector2::ReadText(const std::string& strText, void* pItem) {
    MVRVector2& v = *static_cast<MVRVector2*>(pItem);
    std::sscanf(strText.c_str(), "{ %f , %f }", &v.x, &v.y);
}

void CoreTypeSerializer_MVRVector2::WriteText(std::string& strOut, const void* pItem) {
    const MVRVector2& v = *static_cast<const MVRVector2*>(pItem);
    strOut = MVRFormatText("{ %f , %f }", Wide(v.x), Wide(v.y));
}

void CoreTypeSerializer_MVRVector2::ReadBinary(MVRFileStream* pStream, void* pItem) {
    ReadRaw<MVRVector2>(pStream, pItem);
}
void CoreTypeSerializer_MVRVector2::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<MVRVector2>(pStream, pItem);
}

void CoreTypeSerializer_MVRVector3::ReadText(const std::string& strText, void* pItem) {
    MVRVector3& v = *static_cast<MVRVector3*>(pItem);
    std::sscanf(strText.c_str(), "{ %f , %f , %f }", &v.x, &v.y, &v.z);
}

void CoreTypeSerializer_MVRVector3::WriteText(std::string& strOut, const void* pItem) {
    const MVRVector3& v = *static_cast<const MVRVector3*>(pItem);
    strOut = MVRFormatText("{ %f , %f , %f }", Wide(v.x), Wide(v.y), Wide(v.z));
}

void CoreTypeSerializer_MVRVector3::ReadBinary(MVRFileStream* pStream, void* pItem) {
    ReadRaw<MVRVector3>(pStream, pItem);
}
void CoreTypeSerializer_MVRVector3::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<MVRVector3>(pStream, pItem);
}

void CoreTypeSerializer_MVRVector4::ReadText(const std::string& strText, void* pItem) {
    MVRVector4& v = *static_cast<MVRVector4*>(pItem);
    std::sscanf(strText.c_str(), "{ %f , %f , %f , %f}", &v.x, &v.y, &v.z, &v.w);
}

void CoreTypeSerializer_MVRVector4::WriteText(std::string& strOut, const void* pItem) {
    const MVRVector4& v = *static_cast<const MVRVector4*>(pItem);
    strOut = MVRFormatText("{ %f , %f , %f , %f }", Wide(v.x), Wide(v.y), Wide(v.z), Wide(v.w));
}

void CoreTypeSerializer_MVRVector4::ReadBinary(MVRFileStream* pStream, void* pItem) {
    ReadRaw<MVRVector4>(pStream, pItem);
}
void CoreTypeSerializer_MVRVector4::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<MVRVector4>(pStream, pItem);
}

void CoreTypeSerializer_MVRMatrix3::ReadText(const std::string& strText, void* pItem) {
    float* d = static_cast<MVRMatrix3*>(pItem)->d;
    std::sscanf(strText.c_str(), "{%f,%f,%f}{%f,%f,%f}{%f,%f,%f}", &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6],
                &d[7], &d[8]);
}

void CoreTypeSerializer_MVRMatrix3::WriteText(std::string& strOut, const void* pItem) {
    const float* d = static_cast<const MVRMatrix3*>(pItem)->d;
    strOut = MVRFormatText("{%f,%f,%f}{%f,%f,%f}{%f,%f,%f}", Wide(d[0]), Wide(d[1]), Wide(d[2]), Wide(d[3]),
                           Wide(d[4]), Wide(d[5]), Wide(d[6]), Wide(d[7]), Wide(d[8]));
}

void CoreTypeSerializer_MVRMatrix3::ReadBinary(MVRFileStream* pStream, void* pItem) {
    ReadRaw<MVRMatrix3>(pStream, pItem);
}
void CoreTypeSerializer_MVRMatrix3::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<MVRMatrix3>(pStream, pItem);
}

void CoreTypeSerializer_MVRMatrix4::ReadText(const std::string& strText, void* pItem) {
    float* d = static_cast<MVRMatrix4*>(pItem)->d;
    std::sscanf(strText.c_str(), "{%f,%f,%f,%f}{%f,%f,%f,%f}{%f,%f,%f,%f}{%f,%f,%f,%f}", &d[0], &d[1], &d[2], &d[3],
                &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10], &d[11], &d[12], &d[13], &d[14], &d[15]);
}

void CoreTypeSerializer_MVRMatrix4::WriteText(std::string& strOut, const void* pItem) {
    const float* d = static_cast<const MVRMatrix4*>(pItem)->d;
    strOut = MVRFormatText("{%f,%f,%f,%f}{%f,%f,%f,%f}{%f,%f,%f,%f}{%f,%f,%f,%f}", Wide(d[0]), Wide(d[1]), Wide(d[2]),
                           Wide(d[3]), Wide(d[4]), Wide(d[5]), Wide(d[6]), Wide(d[7]), Wide(d[8]), Wide(d[9]),
                           Wide(d[10]), Wide(d[11]), Wide(d[12]), Wide(d[13]), Wide(d[14]), Wide(d[15]));
}

void CoreTypeSerializer_MVRMatrix4::ReadBinary(MVRFileStream* pStream, void* pItem) {
    ReadRaw<MVRMatrix4>(pStream, pItem);
}
void CoreTypeSerializer_MVRMatrix4::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<MVRMatrix4>(pStream, pItem);
}

void CoreTypeSerializer_MVRColor3::ReadText(const std::string& strText, void* pItem) {
    MVRColor3& c = *static_cast<MVRColor3*>(pItem);
    std::sscanf(strText.c_str(), "{ %f , %f , %f }", &c.r, &c.g, &c.b);
}

void CoreTypeSerializer_MVRColor3::WriteText(std::string& strOut, const void* pItem) {
    const MVRColor3& c = *static_cast<const MVRColor3*>(pItem);
    strOut = MVRFormatText("{ %f , %f , %f }", Wide(c.r), Wide(c.g), Wide(c.b));
}

void CoreTypeSerializer_MVRColor3::ReadBinary(MVRFileStream* pStream, void* pItem) {
    ReadRaw<MVRColor3>(pStream, pItem);
}
void CoreTypeSerializer_MVRColor3::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<MVRColor3>(pStream, pItem);
}

void CoreTypeSerializer_MVRColor4::ReadText(const std::string& strText, void* pItem) {
    MVRColor4& c = *static_cast<MVRColor4*>(pItem);
    std::sscanf(strText.c_str(), "{ %f , %f , %f , %f}", &c.r, &c.g, &c.b, &c.a);
}

void CoreTypeSerializer_MVRColor4::WriteText(std::string& strOut, const void* pItem) {
    const MVRColor4& c = *static_cast<const MVRColor4*>(pItem);
    strOut = MVRFormatText("{ %f , %f , %f , %f }", Wide(c.r), Wide(c.g), Wide(c.b), Wide(c.a));
}

void CoreTypeSerializer_MVRColor4::ReadBinary(MVRFileStream* pStream, void* pItem) {
    ReadRaw<MVRColor4>(pStream, pItem);
}
void CoreTypeSerializer_MVRColor4::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    WriteRaw<MVRColor4>(pStream, pItem);
}
