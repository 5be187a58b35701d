// Text and binary forms of the core types, through the serializers the
// registered descriptors carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
#include "reflection/MVRDatabaseSystem.h"

namespace {

// Callers use the result without checking it, so the name must belong to a type registered with a
// serializer; "void", for one, has none. EXPECT_NE only records the failure for an unknown name
// and lets the function carry on to return null.
MVRDataTypeSerializer* Serializer(const char* pType) {
    MVRDataType* pDescriptor = MVRDatabaseSystem::GetDataType(pType);
    EXPECT_NE(pDescriptor, nullptr) << pType;
    return pDescriptor != nullptr ? pDescriptor->m_pSerializer : nullptr;
}

// The text starts out non-empty so that a serializer which replaces it can be told from one that
// leaves it alone. The value goes in as an untyped address, so T must have the size and layout
// that the named type's serializer works on; the compiler does not check this.
template <class T>
std::string Write(const char* pType, const T& value) {
    std::string strText = "previous text";
    Serializer(pType)->WriteText(strText, &value);
    return strText;
}

// The copy in initial is both the target and the result, so whatever the serializer does not
// assign comes back as the caller set it. Tests pick starting values that differ from the expected
// ones to make this visible.
template <class T>
T Read(const char* pType, const std::string& strText, T initial) {
    Serializer(pType)->ReadText(strText, &initial);
    return initial;
}

// Comparing the memory image instead of the values lets a NaN equal itself and keeps -0.0 distinct
// from 0.0, both of which operator== decides the other way.
template <class T>
std::vector<uint8_t> Bytes(const T& value) {
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

TEST(CoreTypes, RegistrationsCarryTheirSerializers) {
    EXPECT_EQ(g_COREDATATYPE_void.m_pSerializer, nullptr);
    EXPECT_EQ(g_COREDATATYPE_void.m_pInterface, nullptr);
    // Sharing the serializer of char makes byte signed in its text form: an unsigned 255 is
    // written as "-1" in IntegerText.
    EXPECT_EQ(g_COREDATATYPE_byte.m_pSerializer, &g_COREDATATYPESerializer_char);
    EXPECT_EQ(g_COREDATATYPE_byte.m_pInterface, g_COREDATATYPE_char.m_pInterface);
    EXPECT_EQ(g_COREDATATYPE_long.m_uiSizeInBytes, 4u);  // a 32-bit integer on every build
    EXPECT_EQ(g_COREDATATYPE_MVRColor4.m_pSerializer, &g_COREDATATYPESerializer_MVRColor4);
    for (const MVRCoreType* p : {&g_COREDATATYPE_bool, &g_COREDATATYPE_int, &g_COREDATATYPE_MVRMatrix4})
        EXPECT_EQ(p->m_MetaType, eMVRMetaDataType::Core) << p->m_strName;
}

TEST(CoreTypes, BoolText) {
    // The values are held as uint8_t because a C++ bool cannot portably hold 2 or 255; each
    // non-zero byte in the table is written as "True".
    const std::vector<std::pair<uint8_t, const char*>> writes = {{0, "False"}, {1, "True"}, {2, "True"}, {255, "True"}};
    for (const auto& w : writes) EXPECT_EQ(Write("bool", w.first), w.second) << int(w.first);

    // Only the whole word counts, in whatever letter case. The text is not trimmed and numbers are
    // not understood, so " true" and "1" both read as false.
    const std::vector<std::pair<const char*, uint8_t>> reads = {
        {"true", 1}, {"TRUE", 1}, {"True", 1}, {"tRuE", 1}, {" true", 0}, {"true ", 0}, {"1", 0},
        {"yes", 0},  {"", 0},     {"false", 0}, {"truex", 0}};
    // The starting value 7 is neither possible result, which shows that unrecognised and empty
    // texts still assign 0 instead of leaving the target alone.
    for (const auto& r : reads) EXPECT_EQ(Read<uint8_t>("bool", r.first, 7), r.second) << '"' << r.first << '"';
}

TEST(CoreTypes, IntegerText) {
    // The byte is printed as a signed number: 200 - 256 = -56.
    EXPECT_EQ(Write("char", static_cast<uint8_t>(200)), "-56");
    EXPECT_EQ(Write("byte", static_cast<uint8_t>(255)), "-1");
    EXPECT_EQ(Write("char", static_cast<int8_t>(127)), "127");
    EXPECT_EQ(Write("short", static_cast<int16_t>(-1)), "-1");
    EXPECT_EQ(Write("int", std::numeric_limits<int32_t>::min()), "-2147483648");
    EXPECT_EQ(Write("long", static_cast<int32_t>(2147483647)), "2147483647");

    // One 32-bit expected value serves all the widths, since the narrower results are promoted to
    // int before the comparison.
    struct Case {
        const char* pType;
        const char* pText;
        int32_t iExpected;
    };
    // The narrowing can be worked out by hand: 300 - 256 = 44, 70000 - 65536 = 4464 and -32769 +
    // 65536 = 32767. 3000000000 first saturates to 0x7FFFFFFF, whose low 8 bits are all ones and
    // so read as -1 in a char; the low 16 bits do the same in a short.
    const std::vector<Case> reads = {
        {"char", "300", 44},         // kept in its low 8 bits
        {"char", "-1", -1},          {"char", "", 0},
        {"byte", "  12abc", 12},     // leading blanks, digits up to the first other character
        {"char", "abc", 0},          {"short", "70000", 4464},  // low 16 bits
        {"short", "-32769", 32767},  {"short", "+5", 5},
        {"int", "-42 units", -42},   {"int", "\t7", 7},
        {"long", "123456789", 123456789},
        // Beyond the 32-bit range the target's atoi saturates; char and short
        // then keep the low bits of the saturated value.
        {"int", "3000000000", 2147483647}, {"long", "-3000000000", -2147483647 - 1},
        {"char", "3000000000", -1},  {"short", "99999999999", -1},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(std::string(c.pType) + " \"" + c.pText + "\"");
        const std::string strType = c.pType;
        // The serializer writes through an untyped pointer, so the target must have exactly the
        // width of the named type. The starting value 99 is expected in no row, so a target left
        // unassigned fails.
        if (strType == "char" || strType == "byte")
            EXPECT_EQ(Read<int8_t>(c.pType, c.pText, 99), c.iExpected);
        else if (strType == "short")
            EXPECT_EQ(Read<int16_t>(c.pType, c.pText, 99), c.iExpected);
        else
            EXPECT_EQ(Read<int32_t>(c.pType, c.pText, 99), c.iExpected);
    }
}

TEST(CoreTypes, FloatingText) {
    EXPECT_EQ(Write("float", 0.1f), "0.100000");
    EXPECT_EQ(Write("float", 1.5f), "1.500000");
    // Six fixed decimals are all the text holds, so a small value such as 1e-7 is lost on the way
    // through text, while the sign of a negative zero is kept.
    EXPECT_EQ(Write("float", 1e-7f), "0.000000");
    EXPECT_EQ(Write("float", -0.0f), "-0.000000");
    EXPECT_EQ(Write("double", 2.25), "2.250000");

    // Reading skips leading blanks, accepts an exponent and stops at the first character that
    // cannot belong to the number. A text without a number gives 0 and does not keep the starting
    // 1.0.
    EXPECT_EQ(Read<float>("float", "2.5e3", 1.0f), 2500.0f);
    EXPECT_EQ(Read<float>("float", "  -7.25xyz", 1.0f), -7.25f);
    EXPECT_EQ(Read<float>("float", "abc", 1.0f), 0.0f);
    EXPECT_EQ(Read<float>("float", "", 1.0f), 0.0f);
    EXPECT_TRUE(std::isinf(Read<float>("float", "inf", 0.0f)));
    // A NaN is unequal to everything, itself included, so it has to be tested with isnan and not
    // with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Read<float>("float", "nan", 0.0f)));
    EXPECT_TRUE(std::isinf(Read<float>("float", "1e300", 0.0f)));  // narrowed to single precision
    EXPECT_EQ(Read<double>("double", "1e-3", 0.0), 1e-3);

    // Texts longer than the old fixed buffers are written whole and read back.
    const double dHuge = 1e60;
    const std::string strHuge = Write("double", dHuge);
    // The value needs about sixty digits before the point, and ".000000" adds seven characters
    // more.
    EXPECT_GT(strHuge.size(), 63u);
    EXPECT_EQ(strHuge.substr(strHuge.size() - 7), ".000000");
    EXPECT_EQ(Read<double>("double", strHuge, 0.0), dHuge);
    EXPECT_EQ(Write("double", -1e300).size(), 309u);  // "-1" and 300 digits, then ".000000"
    const float fMax = std::numeric_limits<float>::max();
    // The largest float is a whole number, so six decimals drop nothing and the text leads back to
    // the same value.
    EXPECT_EQ(Read<float>("float", Write("float", fMax), 0.0f), fMax);
}

TEST(CoreTypes, StringText) {
    // The serializer copies text as it stands: markup characters are neither escaped on writing
    // nor unescaped on reading, which leaves escaping to whoever embeds the text in markup.
    const std::string strMarkup = "a < b && c > \"d\"";
    EXPECT_EQ(Write("string", strMarkup), strMarkup);
    EXPECT_EQ(Read<std::string>("string", strMarkup, "old"), strMarkup);
    // An empty text is a value like another one and replaces the old contents.
    EXPECT_EQ(Read<std::string>("string", "", "old"), "");

    // wstring has no text form: nothing is written or read.
    EXPECT_EQ(Write("wstring", std::wstring(L"wide")), "previous text");
    EXPECT_EQ(Read<std::wstring>("wstring", "text", L"kept"), L"kept");
}

TEST(CoreTypes, VectorAndColourText) {
    EXPECT_EQ(Write("MVRVector2", MVRVector2(1, -2)), "{ 1.000000 , -2.000000 }");
    EXPECT_EQ(Write("MVRVector3", MVRVector3(1, 2, 3)), "{ 1.000000 , 2.000000 , 3.000000 }");
    EXPECT_EQ(Write("MVRVector4", MVRVector4(1, 2, 3, 4)), "{ 1.000000 , 2.000000 , 3.000000 , 4.000000 }");
    EXPECT_EQ(Write("MVRColor3", MVRColor3(0.5f, 0, 1)), "{ 0.500000 , 0.000000 , 1.000000 }");
    EXPECT_EQ(Write("MVRColor4", MVRColor4(0, 0.25f, 1, 0.5f)), "{ 0.000000 , 0.250000 , 1.000000 , 0.500000 }");

    struct Case {
        const char* pText;
        MVRVector3 expected;
    };
    // None of the texts below contains 7, 8 or 9, so each row shows exactly which components the
    // scan assigned.
    const MVRVector3 initial(7, 8, 9);
    // The scan stops at the first character that does not fit its format and keeps what it has
    // assigned by then. In "{ 4 ; 5 , 6 }" x becomes 4, the semicolon fails against the comma, and
    // y and z stay 8 and 9.
    const std::vector<Case> reads = {
        {"{ 4 , 5 , 6 }", {4, 5, 6}},
        {"{4,5,6}", {4, 5, 6}},           // a blank of the format matches no blank too
        {"{   4,5   ,   6   }", {4, 5, 6}},
        {"{ 4 , 5 }", {4, 5, 9}},         // a partial text sets the leading components
        {"{ 4 ; 5 , 6 }", {4, 8, 9}},
        {"4 , 5 , 6", {7, 8, 9}},         // no opening brace: nothing
        {"", {7, 8, 9}},
        {"{ 1e2 , -.5 , 3.25e-1 }", {100, -0.5f, 0.325f}},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.pText);
        const MVRVector3 v = Read("MVRVector3", c.pText, initial);
        EXPECT_FLOAT_EQ(v.x, c.expected.x);
        EXPECT_FLOAT_EQ(v.y, c.expected.y);
        EXPECT_FLOAT_EQ(v.z, c.expected.z);
    }

    const MVRVector2 v2 = Read("MVRVector2", "{ 3 , 4 }", MVRVector2(0, 0));
    EXPECT_EQ(v2.x, 3.0f);
    EXPECT_EQ(v2.y, 4.0f);
    // After 0.5 the closing brace stands where a comma is expected, so g keeps its starting 1.
    const MVRColor3 c3 = Read("MVRColor3", "{ 0.5 }", MVRColor3(1, 1, 1));
    EXPECT_EQ(c3.r, 0.5f);
    EXPECT_EQ(c3.g, 1.0f);

    // The four-component reading formats close without a blank before the
    // brace; all four components are assigned before it is compared.
    const MVRVector4 v4(-1.5f, 2.0f, 1e-3f, 1234.5f);
    const MVRVector4 v4Back = Read("MVRVector4", Write("MVRVector4", v4), MVRVector4(0, 0, 0, 0));
    // An exact comparison is possible because these four values survive six decimals; 1e-3f, for
    // example, is written as 0.001000 and reads back to the same float.
    EXPECT_EQ(Bytes(v4Back), Bytes(v4));
    const MVRColor4 c4(0.1f, 0.2f, 0.3f, 0.4f);
    const MVRColor4 c4Back = Read("MVRColor4", Write("MVRColor4", c4), MVRColor4(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(c4Back.a, 0.4f);
    EXPECT_FLOAT_EQ(c4Back.r, 0.1f);

    // Components too large for the old 128-byte buffer are written whole.
    const MVRVector3 vHuge(3e38f, -3e38f, 1e38f);
    // Each component takes 38 or 39 digits and seven characters for the decimals, so the three
    // numbers alone pass 127 characters.
    const std::string strHuge = Write("MVRVector3", vHuge);
    EXPECT_GT(strHuge.size(), 127u);
    EXPECT_EQ(Bytes(Read("MVRVector3", strHuge, MVRVector3(0, 0, 0))), Bytes(vHuge));
}

TEST(CoreTypes, MatrixText) {
    MVRMatrix3 m3;
    for (int i = 0; i < 9; ++i) m3.d[i] = static_cast<float>(i + 1);
    // The elements of d are written in index order, one brace group for every three. Unlike the
    // vector form, the matrix form has no blanks.
    EXPECT_EQ(Write("MVRMatrix3", m3),
              "{1.000000,2.000000,3.000000}{4.000000,5.000000,6.000000}{7.000000,8.000000,9.000000}");

    MVRMatrix3 read3;
    for (float& f : read3.d) f = -1.0f;
    read3 = Read("MVRMatrix3", "{1, 2, 3}{4,5,6}{7,8,9}", read3);  // a blank after a comma is skipped by %f
    for (int i = 0; i < 9; ++i) EXPECT_EQ(read3.d[i], static_cast<float>(i + 1)) << i;

    // The previous read filled all nine elements, so they are reset to a value the text does not
    // contain. In the next text the blank meets the format's literal comma, so only d[0] is
    // assigned.
    for (float& f : read3.d) f = -1.0f;
    read3 = Read("MVRMatrix3", "{1 ,2,3}{4,5,6}{7,8,9}", read3);  // a blank before a comma ends the scan
    EXPECT_EQ(read3.d[0], 1.0f);
    for (int i = 1; i < 9; ++i) EXPECT_EQ(read3.d[i], -1.0f) << i;

    MVRMatrix4 m4;
    // The elements run from -3.0 to 4.5 in steps of 0.5, which both binary floats and six decimals
    // represent exactly, so the round trip can be compared byte for byte.
    for (int i = 0; i < 16; ++i) m4.d[i] = static_cast<float>(i) * 0.5f - 3.0f;
    const std::string strM4 = Write("MVRMatrix4", m4);
    EXPECT_EQ(strM4.substr(0, 42), "{-3.000000,-2.500000,-2.000000,-1.500000}{");
    EXPECT_EQ(std::count(strM4.begin(), strM4.end(), '{'), 4);
    MVRMatrix4 back;
    for (float& f : back.d) f = 99.0f;
    back = Read("MVRMatrix4", strM4, back);
    EXPECT_EQ(Bytes(back), Bytes(m4));
}

// --- binary forms ---

class CoreBinary : public ::testing::Test {
protected:
    // Writes through the type's serializer into a fresh buffer; returns the bytes.
    template <class T>
    std::vector<uint8_t> WriteBinary(const char* pType, const T& value, size_t uiCapacity = 256) {
        // The stream works on memory of a fixed size, so the capacity must hold the whole
        // encoding; 256 covers the 64 bytes of a matrix, and long strings pass their own. The
        // final stream position is the number of bytes written and trims the filler off.
        std::vector<uint8_t> buffer(uiCapacity, 0xCD);
        MVRBufferFileStream stream(buffer.data(), static_cast<unsigned>(buffer.size()));
        Serializer(pType)->WriteBinary(&stream, &value);
        buffer.resize(stream.GetPosition());
        return buffer;
    }
    // The bytes are taken by value because the stream needs a writable pointer. The optional
    // position tells how much input the serializer consumed, which shows whether it stopped early
    // or left bytes behind.
    template <class T>
    T ReadBinary(const char* pType, std::vector<uint8_t> bytes, T initial, unsigned* pPosition = nullptr) {
        MVRBufferFileStream stream(bytes.data(), static_cast<unsigned>(bytes.size()));
        Serializer(pType)->ReadBinary(&stream, &initial);
        if (pPosition != nullptr) *pPosition = stream.GetPosition();
        return initial;
    }
    // For fixed-size types the stored form is the memory image. The written bytes are checked
    // before they are read back, so that matching mistakes in writer and reader cannot cancel out.
    template <class T>
    void ExpectRoundTrip(const char* pType, const T& value) {
        SCOPED_TRACE(pType);
        const std::vector<uint8_t> bytes = WriteBinary(pType, value);
        EXPECT_EQ(bytes, Bytes(value));
        T back;
        // The filler makes a component that the reader skips show up as a difference. The cast to
        // void* tells the compiler that overwriting a class object this way is intended.
        std::memset(static_cast<void*>(&back), 0x5A, sizeof(T));
        back = ReadBinary(pType, bytes, back);
        EXPECT_EQ(Bytes(back), Bytes(value));
    }
};

// Copying the bits avoids both a numeric conversion and an aliasing violation. B comes from the
// literal's type, so a float needs a 32-bit literal and a double a 64-bit one.
template <class T, class B>
T FromBits(B bits) {
    static_assert(sizeof(T) == sizeof(B), "same size");
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

// Arithmetic or a float-to-double conversion may turn a signalling NaN into a quiet one, so these
// values show whether the serializers move raw bits.
TEST_F(CoreBinary, ValuesRoundTripBitForBit) {
    ExpectRoundTrip("bool", static_cast<uint8_t>(1));
    ExpectRoundTrip("char", static_cast<int8_t>(-56));
    ExpectRoundTrip("byte", static_cast<int8_t>(-1));
    ExpectRoundTrip("short", static_cast<int16_t>(-12345));
    ExpectRoundTrip("long", static_cast<int32_t>(-2147483647 - 1));
    ExpectRoundTrip("int", static_cast<int32_t>(0x12345678));
    ExpectRoundTrip("float", -0.0f);
    ExpectRoundTrip("float", FromBits<float>(0x7FC12345u));  // quiet NaN with a payload
    ExpectRoundTrip("float", FromBits<float>(0xFFA00001u));  // signalling NaN, sign set
    ExpectRoundTrip("double", -0.0);
    ExpectRoundTrip("double", FromBits<double>(0x7FF0000000000001ull));
    ExpectRoundTrip("double", FromBits<double>(0xFFF8DEADBEEF0001ull));
    ExpectRoundTrip("MVRVector2", MVRVector2(1.5f, FromBits<float>(0x7F800001u)));
    ExpectRoundTrip("MVRVector3", MVRVector3(-0.0f, 2, 3));
    ExpectRoundTrip("MVRVector4", MVRVector4(1, 2, 3, FromBits<float>(0xFFC00000u)));
    ExpectRoundTrip("MVRColor3", MVRColor3(0.25f, 0.5f, 0.75f));
    ExpectRoundTrip("MVRColor4", MVRColor4(0.25f, 0.5f, 0.75f, 1.0f));
    MVRMatrix3 m3;
    for (int i = 0; i < 9; ++i) m3.d[i] = static_cast<float>(i) - 4.5f;
    ExpectRoundTrip("MVRMatrix3", m3);
    MVRMatrix4 m4;
    for (int i = 0; i < 16; ++i) m4.d[i] = static_cast<float>(i * i);
    m4.d[5] = FromBits<float>(0x7FBFFFFFu);
    ExpectRoundTrip("MVRMatrix4", m4);

    EXPECT_EQ(WriteBinary("short", static_cast<int16_t>(0x0102)), (std::vector<uint8_t>{0x02, 0x01}));  // little-endian
    EXPECT_EQ(WriteBinary("MVRMatrix4", m4).size(), 64u);
}

TEST_F(CoreBinary, BoolKeepsAnyNonZeroByteAsTrue) {
    // Reading normalises the byte, so 2 comes back as 1 and the stored value is not preserved as
    // it is for the integers.
    EXPECT_EQ(ReadBinary<uint8_t>("bool", {2}, 9), 1);
    EXPECT_EQ(ReadBinary<uint8_t>("bool", {0}, 9), 0);
    EXPECT_EQ(WriteBinary("bool", static_cast<uint8_t>(0)), (std::vector<uint8_t>{0}));
}

TEST_F(CoreBinary, StringIsALengthAndItsBytes) {
    // The length is a 32-bit little-endian number and no terminator is stored, so "abc" takes 4 +
    // 3 = 7 bytes.
    EXPECT_EQ(WriteBinary("string", std::string("abc")),
              (std::vector<uint8_t>{0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63}));
    EXPECT_EQ(WriteBinary("string", std::string()), (std::vector<uint8_t>{0, 0, 0, 0}));

    unsigned uiPosition = 0;
    // The stored length ends the text, not the end of the stream: 'w' stays unread at position 7.
    EXPECT_EQ(ReadBinary<std::string>("string", {3, 0, 0, 0, 'x', 'y', 'z', 'w'}, "", &uiPosition), "xyz");
    EXPECT_EQ(uiPosition, 7u);
    EXPECT_EQ(ReadBinary<std::string>("string", {0, 0, 0, 0, 'q'}, "not empty", &uiPosition), "");
    EXPECT_EQ(uiPosition, 4u);
    // A zero byte inside the stored text ends the string; all bytes are consumed.
    EXPECT_EQ(ReadBinary<std::string>("string", {5, 0, 0, 0, 'a', 'b', 0, 'c', 'd'}, "", &uiPosition), "ab");
    EXPECT_EQ(uiPosition, 9u);

    const std::string strLong(200000, 'k');  // several read chunks
    // The default capacity would be too small here; the text needs its own length plus the four
    // bytes of the length prefix.
    const std::vector<uint8_t> longBytes = WriteBinary("string", strLong, strLong.size() + 4);
    ASSERT_EQ(longBytes.size(), strLong.size() + 4);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 200000-character strings.
    EXPECT_TRUE(ReadBinary<std::string>("string", longBytes, "") == strLong);
}

TEST_F(CoreBinary, AStoredLengthIsNotTrustedForAnAllocation) {
    // A million bytes announced, three there: the string holds what arrived.
    unsigned uiPosition = 0;
    // 40 42 0F 00 is 0x000F4240, or 1000000. The stream runs out after 4 + 3 = 7 bytes, and the
    // short read is accepted without an exception.
    EXPECT_EQ(ReadBinary<std::string>("string", {0x40, 0x42, 0x0F, 0x00, 'x', 'y', 'z'}, "", &uiPosition), "xyz");
    EXPECT_EQ(uiPosition, 7u);

    // The largest length cannot be sized with its terminator: the allocation
    // failure comes before any text byte is read.
    std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'};
    // The stream is built here and not through ReadBinary, because the exception would leave that
    // helper before it could report the position.
    MVRBufferFileStream stream(bytes.data(), static_cast<unsigned>(bytes.size()));
    std::string strValue = "old";
    EXPECT_THROW(Serializer("string")->ReadBinary(&stream, &strValue), std::bad_alloc);
    EXPECT_EQ(stream.GetPosition(), 4u);
}

TEST_F(CoreBinary, WStringHasNoBinaryForm) {
    EXPECT_TRUE(WriteBinary("wstring", std::wstring(L"wide")).empty());
    // Starting at 9 proves that the helper did store a position, and 0 then means the serializer
    // took nothing from the stream.
    unsigned uiPosition = 9;
    EXPECT_EQ(ReadBinary<std::wstring>("wstring", {1, 2, 3, 4}, L"kept", &uiPosition), L"kept");
    EXPECT_EQ(uiPosition, 0u);
}

}  // namespace
