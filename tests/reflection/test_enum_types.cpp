// Enumeration and bit-flag types: value lists, lookups and both serializers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/MVRFileStream.h"
#include "foundation/MVRLog.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRRegistration.h"

// --- enumerations registered by this program ---

enum class TestFlags : int32_t { A = 1, B = 2, C = 4 };
// The qualified macro stores each name with its enumeration in front, so A is listed as
// "TestFlags::A". MVR_ENUM_VALUE below stores the text it is given instead.
MVR_BEGIN_ENUM_VALUES(TestFlags)
    MVR_ENUM_QUALIFIED_VALUE(TestFlags, A);
    MVR_ENUM_QUALIFIED_VALUE(TestFlags, B);
    MVR_ENUM_QUALIFIED_VALUE(TestFlags, C);
MVR_END_ENUM_VALUES()
MVR_REGISTER_BITFLAGS(TestFlags, MVR_INIT_ORDER_Unlisted)

enum TestZeroFirst : int32_t { ZF_NONE = 0, ZF_X = 1, ZF_Y = 2 };
// The pair of value 0 stands first on purpose. Flag text follows the order of this list, so moving
// the pair would turn "None Y" into "Y None" and break the bit-flag test.
MVR_BEGIN_ENUM_VALUES(TestZeroFirst)
    MVR_ENUM_VALUE(ZF_NONE, "None");
    MVR_ENUM_VALUE(ZF_X, "X");
    MVR_ENUM_VALUE(ZF_Y, "Y");
MVR_END_ENUM_VALUES()
MVR_REGISTER_BITFLAGS(TestZeroFirst, MVR_INIT_ORDER_Unlisted)

// Two names for one value, and a name longer than 63 characters.
enum class TestNames : int32_t { One = 1, Long = 2 };
// Constant: the registration runs before the program's ordinary statics.
constexpr char kLongName[] =
    "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn";
// sizeof counts the terminating null as well, hence 101 for 100 characters.
static_assert(sizeof(kLongName) == 101, "a name of 100 characters");
MVR_BEGIN_ENUM_VALUES(TestNames)
    MVR_ENUM_VALUE(TestNames::One, "one");
    // This second name for value 1 has to stay after "one": the duplicate test expects the earlier
    // pair to supply the text.
    MVR_ENUM_VALUE(TestNames::One, "uno");
    MVR_ENUM_VALUE(TestNames::Long, kLongName);
MVR_END_ENUM_VALUES()
MVR_REGISTER_ENUM(TestNames, MVR_INIT_ORDER_Unlisted)

namespace {

// Runs the text serializer registered for the type. The string starts with "previous", so a
// serializer that appended, or wrote nothing for an unknown value, would fail the comparisons with
// the empty text.
std::string Write(const char* pType, int32_t iValue) {
    std::string strText = "previous";
    MVRDatabaseSystem::GetDataType(pType)->m_pSerializer->WriteText(strText, &iValue);
    return strText;
}

// Counterpart of Write. 12345 is no expected result, so a 0 coming back proves that the serializer
// stored it and did not merely leave the variable alone.
int32_t Read(const char* pType, const std::string& strText) {
    int32_t iValue = 12345;
    MVRDatabaseSystem::GetDataType(pType)->m_pSerializer->ReadText(strText, &iValue);
    return iValue;
}

TEST(EnumTypes, TheLibraryRegistersItsEnumerations) {
    struct Case {
        const char* pName;
        std::vector<std::pair<int32_t, std::string>> pairs;
    };
    // The pairs stand in registration order, because the loop compares them by index. The platform
    // values begin at 1, so position and value are not the same thing there.
    const std::vector<Case> cases = {
        {"eVariableUsage",
         {{0, "eVariableUsage::Normal"},
          {1, "eVariableUsage::Pointer"},
          {2, "eVariableUsage::Vector"},
          {3, "eVariableUsage::VectorOfPointers"},
          {4, "eVariableUsage::Blob"},
          {5, "eVariableUsage::Array"},
          {6, "eVariableUsage::DynamicArray"}}},
        {"eMVRMetaDataType",
         {{0, "eMVRMetaDataType::Unknown"},
          {1, "eMVRMetaDataType::Core"},
          {2, "eMVRMetaDataType::Defined"},
          {3, "eMVRMetaDataType::DynamicDefined"},
          {4, "eMVRMetaDataType::Enum"},
          {5, "eMVRMetaDataType::BitFlags"}}},
        {"eMVRPlatform",
         {{1, "eMVRPlatform::Windows"},
          {2, "eMVRPlatform::Mac"},
          {3, "eMVRPlatform::Linux"},
          {4, "eMVRPlatform::Android"},
          {5, "eMVRPlatform::iOS"},
          {6, "eMVRPlatform::Web"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        MVREnumType* pType = MVRDatabaseSystem::GetEnumType(c.pName);
        ASSERT_NE(pType, nullptr);
        EXPECT_EQ(pType->m_MetaType, eMVRMetaDataType::Enum);
        EXPECT_EQ(pType->m_uiSizeInBytes, 4u);
        EXPECT_TRUE(pType->m_Members.empty());
        EXPECT_EQ(pType->GetObjectType(), MVREnumType::StaticClass());
        ASSERT_NE(pType->m_pSerializer, nullptr);
        // The serializer keeps a pointer back to the enumeration whose names it uses. Each
        // enumeration therefore needs its own serializer object, and a shared one would fail here
        // for all but one type.
        EXPECT_EQ(static_cast<MVRCoreTypeSerializer_Enum*>(pType->m_pSerializer)->m_pEnumType, pType);
        // This has to stop the test on a mismatch, since the loop below indexes m_Values by the
        // expected count.
        ASSERT_EQ(pType->m_Values.size(), c.pairs.size());
        for (size_t i = 0; i < c.pairs.size(); ++i) {
            EXPECT_EQ(pType->m_Values[i].m_iValue, c.pairs[i].first);
            EXPECT_EQ(pType->m_Values[i].m_strName, c.pairs[i].second);
        }
    }
    EXPECT_EQ(Write("eMVRPlatform", static_cast<int32_t>(eMVRPlatform::Android)), "eMVRPlatform::Android");
}

TEST(EnumTypes, EnumerationTextIsTheExactValueName) {
    EXPECT_EQ(Write("eVariableUsage", 3), "eVariableUsage::VectorOfPointers");
    EXPECT_EQ(Read("eVariableUsage", "eVariableUsage::VectorOfPointers"), 3);
    EXPECT_EQ(Read("eVariableUsage", "eVariableUsage::DynamicArray"), 6);
    // A different case, a missing prefix and a leading space each make the name unknown. Unknown
    // text stores 0, which for this type is also the valid value Normal, so the reader's result
    // cannot tell the two apart.
    EXPECT_EQ(Read("eVariableUsage", "EVARIABLEUSAGE::VECTOROFPOINTERS"), 0);
    EXPECT_EQ(Read("eVariableUsage", "VectorOfPointers"), 0);
    EXPECT_EQ(Read("eVariableUsage", " eVariableUsage::Vector"), 0);
    EXPECT_EQ(Read("eVariableUsage", ""), 0);
    EXPECT_EQ(Write("eVariableUsage", 99), "");  // no pair: the empty text, which reads as 0
    EXPECT_EQ(Write("eVariableUsage", -1), "");
}

TEST(EnumTypes, TheFirstPairDecidesBetweenDuplicates) {
    MVREnumType* pType = MVRDatabaseSystem::GetEnumType("TestNames");
    ASSERT_NE(pType, nullptr);
    EXPECT_STREQ(pType->GetValueName(1), "one");
    // On two char pointers EXPECT_EQ compares addresses, not characters. It proves that the
    // returned pointer refers to the string inside the pair, so it is valid no longer than that
    // string is.
    EXPECT_EQ(pType->GetValueName(1), pType->m_Values[0].m_strName.c_str());  // the pair's own text
    // A value without a pair gives an empty string, not null, so the result can be used as text
    // directly.
    EXPECT_STREQ(pType->GetValueName(7), "");
    EXPECT_EQ(Write("TestNames", 1), "one");
    EXPECT_EQ(Read("TestNames", "uno"), 1);
    EXPECT_EQ(pType->GetValue("uno"), 1);
    EXPECT_EQ(pType->GetValue("nothing"), 0);
}

TEST(EnumTypes, LongValueNamesAreWrittenWholeAndReadBack) {
    EXPECT_EQ(Write("TestNames", 2), kLongName);
    EXPECT_EQ(Read("TestNames", kLongName), 2);
}

TEST(EnumTypes, BitFlagTextListsEverySetFlag) {
    MVREnumType* pType = MVRDatabaseSystem::GetEnumType("TestFlags");
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(pType->m_MetaType, eMVRMetaDataType::BitFlags);
    EXPECT_EQ(static_cast<MVRCoreTypeSerializer_Bitflags*>(pType->m_pSerializer)->m_pEnumType, pType);

    // 5 is 1 | 4, so A and C are written in list order with one space between them.
    EXPECT_EQ(Write("TestFlags", 5), "TestFlags::A TestFlags::C");
    EXPECT_EQ(Write("TestFlags", 7), "TestFlags::A TestFlags::B TestFlags::C");
    // Bit 8 has no pair and vanishes from the text. Unnamed bits survive in the binary form but
    // not in this one.
    EXPECT_EQ(Write("TestFlags", 8), "");
    // Runs of spaces, tabs and line ends separate the words, and their order does not matter: 4 |
    // 1 gives 5.
    EXPECT_EQ(Read("TestFlags", "TestFlags::C   \tTestFlags::A"), 5);
    EXPECT_EQ(Read("TestFlags", "\n TestFlags::B\r\n"), 2);
    EXPECT_EQ(Read("TestFlags", "TestFlags::A bogus"), 1);
    // The values are combined as bits, not added: 1 | 1 stays 1, where a sum would give 2, which
    // is flag B.
    EXPECT_EQ(Read("TestFlags", "TestFlags::A TestFlags::A"), 1);
    EXPECT_EQ(Read("TestFlags", ""), 0);

    // A pair of value 0 is always written; first in the list, it starts every text.
    EXPECT_EQ(Write("TestZeroFirst", 2), "None Y");
    EXPECT_EQ(Write("TestZeroFirst", 0), "None");
    EXPECT_EQ(Write("TestZeroFirst", 3), "None X Y");
    EXPECT_EQ(Read("TestZeroFirst", "Y None"), 2);
}

TEST(EnumTypes, BinaryFormIsTheFourBytesOfTheValue) {
    // One plain enumeration and one bit-flag type, so both serializers go through the same checks.
    for (const char* pType : {"eVariableUsage", "TestFlags"}) {
        // Most of these values have no name in either type, which shows that the binary form
        // stores the number without consulting the pairs.
        for (int32_t iValue : {0, 3, -1, -123456, INT32_MIN, INT32_MAX}) {
            SCOPED_TRACE(std::string(pType) + " " + std::to_string(iValue));
            MVRDataTypeSerializer* pSerializer = MVRDatabaseSystem::GetDataType(pType)->m_pSerializer;
            // The buffer is larger than the value, so a position of 4 afterwards shows the size
            // written and not the end of the buffer.
            uint8_t abBuffer[8] = {};
            MVRBufferFileStream out(abBuffer, sizeof(abBuffer));
            pSerializer->WriteBinary(&out, &iValue);
            EXPECT_EQ(out.GetPosition(), 4u);
            EXPECT_EQ(std::memcmp(abBuffer, &iValue, 4), 0);
            // For example -123456 is 0xFFFE1DC0, so the first byte must be 0xC0.
            EXPECT_EQ(abBuffer[0], static_cast<uint8_t>(static_cast<uint32_t>(iValue) & 0xFF));  // little-endian
            int32_t iBack = 77;
            MVRBufferFileStream in(abBuffer, sizeof(abBuffer));
            pSerializer->ReadBinary(&in, &iBack);
            EXPECT_EQ(iBack, iValue);
            EXPECT_EQ(in.GetPosition(), 4u);
        }
    }
}

class Collect : public MVREnumCallback {
public:
    // The name is copied into a string, so the collected pairs do not depend on the pointer after
    // the callback returns.
    void ProcessValue(const char* pName, int32_t iValue) override { m_Pairs.emplace_back(iValue, pName); }
    std::vector<std::pair<int32_t, std::string>> m_Pairs;
};

TEST(EnumTypes, GatherValuesVisitsThePairsInOrder) {
    Collect collect;
    MVRDatabaseSystem::GetEnumType("eMVRMetaDataType")->GatherValues(&collect);
    ASSERT_EQ(collect.m_Pairs.size(), 6u);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(collect.m_Pairs[i].first, i);
    EXPECT_EQ(collect.m_Pairs[5].second, "eMVRMetaDataType::BitFlags");
}

}  // namespace
