// Reflected objects saved and loaded as binary and XML object files, the
// object database built on them (references, folders, acquired objects,
// reload), and the type dump. Files live in a memory file system.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MVRFileSystem.h"
#include "graphics/MVRScreenMode.h"
#include "reflection/MVRObjectFormats.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRExposedFolder.h"
#include "reflection/MVRObjectType.h"
#include "reflection/MVRRegistration.h"
#include "reflection/xml/XML.h"
#include "support/LogCapture.h"
#include "support/MemoryFileSystem.h"

// --- test classes: one member of every usage -------------------------------------

class PersistItem : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(PersistItem)
    int m_iValue = 0;
    std::string m_strLabel;
    // Counts the OnRTU calls for the tests. It is not registered as a member below, so loading and
    // saving leave it alone.
    int m_iReadyCount = 0;
    void OnRTU() override { ++m_iReadyCount; }
};

// Registers just its own member and names PersistItem as parent. The folder test uses it to tell
// an exact type match from a match through inheritance.
class PersistDerivedItem : public PersistItem {
    MVR_DECLARE_EXPOSED_CLASS(PersistDerivedItem)
    float m_fExtra = 0.0f;
};

class PersistAll : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(PersistAll)
    ~PersistAll() override {
        // The object owns these two buffers and frees them with delete[], so whoever fills them
        // must allocate with new[]. The objects behind m_pReference and m_References are not freed
        // here.
        delete[] m_pBlob;
        delete[] m_pDynamic;
    }
    int m_iNormal = 0;
    std::string m_strText;
    PersistItem m_Item;                  // Normal, a class
    PersistItem* m_pReference = nullptr;  // Pointer
    std::vector<int> m_Ints;             // Vector of a core type
    std::vector<PersistItem> m_Items;    // Vector of a class
    std::vector<PersistItem*> m_References;  // VectorOfPointers
    uint32_t m_uiBlobSize = 0;
    uint8_t* m_pBlob = nullptr;          // Blob, sized by m_uiBlobSize
    float m_afArray[4] = {0, 0, 0, 0};   // Array
    uint32_t m_uiDynamicCount = 0;
    int* m_pDynamic = nullptr;           // DynamicArray, counted by m_uiDynamicCount
};

// The order of these registrations is the order of the members in a binary file. Adding, removing
// or moving one changes the offsets and sizes that the binary tests spell out.
MVR_BEGIN_DEFINE_MEMBERS(PersistItem, PersistItem)
    MVR_MEMBER(m_iValue, "Value", "", "int");
    MVR_MEMBER(m_strLabel, "Label", "", "string");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS(PersistItem, MVR_INIT_ORDER_Unlisted)

MVR_BEGIN_DEFINE_MEMBERS(PersistDerivedItem, PersistDerivedItem)
    MVR_MEMBER(m_fExtra, "Extra", "", "float");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS_WITH_PARENT(PersistDerivedItem, PersistItem, MVR_INIT_ORDER_Unlisted)

MVR_BEGIN_DEFINE_MEMBERS(PersistAll, PersistAll)
    MVR_MEMBER(m_iNormal, "Normal", "", "int");
    MVR_MEMBER(m_strText, "Text", "", "string");
    MVR_MEMBER(m_Item, "Item", "", "PersistItem");
    MVR_MEMBER_USAGE(m_pReference, "Reference", "", "PersistItem", eVariableUsage::Pointer, 1);
    MVR_MEMBER_USAGE(m_Ints, "Ints", "", "int", eVariableUsage::Vector, 1);
    MVR_MEMBER_USAGE(m_Items, "Items", "", "PersistItem", eVariableUsage::Vector, 1);
    MVR_MEMBER_USAGE(m_References, "References", "", "PersistItem", eVariableUsage::VectorOfPointers, 1);
    MVR_MEMBER(m_uiBlobSize, "BlobSize", "", "unsigned int");
    // The last argument depends on the usage: for a Blob it is the offset of the member holding
    // the size, for an Array the number of items. The blob's bytes carry no length of their own in
    // the binary form, so the size member has to be registered, and thus read, before it.
    MVR_MEMBER_USAGE(m_pBlob, "Blob", "", "byte", eVariableUsage::Blob, MVR_OFFSET_OF(PersistAll, m_uiBlobSize));
    MVR_MEMBER_USAGE(m_afArray, "Array", "", "float", eVariableUsage::Array, 4);
    MVR_MEMBER(m_uiDynamicCount, "DynamicCount", "", "unsigned int");
    // As with the blob, the last argument locates the count member, which has to come earlier in
    // the list.
    MVR_MEMBER_USAGE(m_pDynamic, "Dynamic", "", "int", eVariableUsage::DynamicArray,
                     MVR_OFFSET_OF(PersistAll, m_uiDynamicCount));
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS(PersistAll, MVR_INIT_ORDER_Unlisted)

// Arrays of strings: the registered size of "string" is the 32-bit target's,
// while the items lie sizeof(std::string) apart in this process.
class PersistTexts : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(PersistTexts)
    ~PersistTexts() override { delete[] m_pstrDynamic; }
    std::string m_astrFixed[3];
    uint32_t m_uiDynamicCount = 0;
    std::string* m_pstrDynamic = nullptr;
    // Registered last as a sentinel: a wrong step through either string array would misplace the
    // bytes read for it.
    int m_iAfter = 0;
};

MVR_BEGIN_DEFINE_MEMBERS(PersistTexts, PersistTexts)
    MVR_MEMBER_USAGE(m_astrFixed, "Fixed", "", "string", eVariableUsage::Array, 3);
    MVR_MEMBER(m_uiDynamicCount, "DynamicCount", "", "unsigned int");
    MVR_MEMBER_USAGE(m_pstrDynamic, "Dynamic", "", "string", eVariableUsage::DynamicArray,
                     MVR_OFFSET_OF(PersistTexts, m_uiDynamicCount));
    MVR_MEMBER(m_iAfter, "After", "", "int");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS(PersistTexts, MVR_INIT_ORDER_Unlisted)

namespace {

using mvrtest::LogCapture;
using mvrtest::MemoryFileSystem;

// Sets each kind of member to a value that is easy to damage: markup characters in the text, and a
// zero byte and bytes above 0x7F in the blob. Sizes and buffers are set in pairs and must agree.
// Call it on a fresh object, as the buffer pointers are overwritten without freeing what they
// held. The references stay null and empty.
void Fill(PersistAll& o) {
    o.m_iNormal = -17;
    o.m_strText = "a <text> & \"quotes\"";
    o.m_Item.m_iValue = 5;
    o.m_Item.m_strLabel = "inner";
    o.m_Ints = {1, 2, 3};
    o.m_Items.resize(2);
    o.m_Items[0].m_iValue = 10;
    o.m_Items[1].m_strLabel = "second";
    o.m_uiBlobSize = 5;
    o.m_pBlob = new uint8_t[5]{0, 1, 0xFE, 0xFF, 42};
    o.m_afArray[0] = 0.5f;
    o.m_afArray[3] = -2.0f;
    o.m_uiDynamicCount = 3;
    o.m_pDynamic = new int[3]{7, 8, 9};
}

// Compares contents, not pointers, and leaves out the references. An ASSERT that fails here
// returns from this function alone, so the calling test continues. The size checks come before the
// loops and the memcmp because those use the size of a to index b.
void ExpectSameValues(const PersistAll& a, const PersistAll& b) {
    EXPECT_EQ(a.m_iNormal, b.m_iNormal);
    EXPECT_EQ(a.m_strText, b.m_strText);
    EXPECT_EQ(a.m_Item.m_iValue, b.m_Item.m_iValue);
    EXPECT_EQ(a.m_Item.m_strLabel, b.m_Item.m_strLabel);
    EXPECT_EQ(a.m_Ints, b.m_Ints);
    ASSERT_EQ(a.m_Items.size(), b.m_Items.size());
    for (size_t i = 0; i < a.m_Items.size(); ++i) {
        EXPECT_EQ(a.m_Items[i].m_iValue, b.m_Items[i].m_iValue);
        EXPECT_EQ(a.m_Items[i].m_strLabel, b.m_Items[i].m_strLabel);
    }
    ASSERT_EQ(a.m_uiBlobSize, b.m_uiBlobSize);
    ASSERT_NE(b.m_pBlob, nullptr);
    EXPECT_EQ(0, std::memcmp(a.m_pBlob, b.m_pBlob, a.m_uiBlobSize));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.m_afArray[i], b.m_afArray[i]);
    ASSERT_EQ(a.m_uiDynamicCount, b.m_uiDynamicCount);
    for (uint32_t i = 0; i < a.m_uiDynamicCount; ++i) EXPECT_EQ(a.m_pDynamic[i], b.m_pDynamic[i]);
}

// The four bytes as they lie in this machine's memory, for comparison with what the streams write.
std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// The start of a binary object file: the length of the type name, then its characters without a
// terminating null. For "PersistAll" that is 4 + 10 = 14 bytes.
std::string Header(const std::string& strType) { return U32(static_cast<uint32_t>(strType.size())) + strType; }

}  // namespace

class ObjectFormats : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so that the registered members know their
    // types by the time an object is saved or loaded.
    static void SetUpTestSuite() { MVRDatabaseSystem::ResolveAllTypesMembers(); }
    void SetUp() override { m_Files.Files().m_Reads = MemoryFileSystem::Reads::Buffers; }
    void TearDown() override {
        MVRDropPendingReferences(0);  // they point into objects this test freed
        MVRDatabaseSystem::Deinitialize();
    }
    MemoryFileSystem& Files() { return m_Files.Files(); }
    template <class T>
    std::unique_ptr<T> LoadBinaryFile(const char* pPath) {
        // The caller owns the result. Null stands for a refused file as well as for an object of
        // another class than T.
        return std::unique_ptr<T>(dynamic_cast<T*>(MVRDatabaseSystem::CreateExposedObjectFromFileBinary(pPath)));
    }

    // As a member of the fixture it is built before SetUp and destroyed after TearDown, so the
    // memory file system is in place for the whole of each test.
    mvrtest::ScopedMemoryFileSystem m_Files;
};

// --- binary ------------------------------------------------------------------

TEST_F(ObjectFormats, BinaryRoundTripOfEveryUsage) {
    PersistAll saved;
    Fill(saved);
    saved.SetName("objects/all");
    // Without a stream the object goes to a file named after it, with ".b" appended. The XML form
    // uses the name unchanged.
    saved.SaveBinary(nullptr);
    ASSERT_EQ(Files().m_Files.count("objects/all.b"), 1u);
    const std::string& rBytes = Files().m_Files["objects/all.b"];
    EXPECT_EQ(rBytes.substr(0, 14), Header("PersistAll"));
    // The members right after the header: the int, then the string's length and bytes.
    EXPECT_EQ(rBytes.substr(14, 4), U32(static_cast<uint32_t>(-17)));
    EXPECT_EQ(rBytes.substr(18, 4), U32(static_cast<uint32_t>(saved.m_strText.size())));

    std::unique_ptr<PersistAll> loaded = LoadBinaryFile<PersistAll>("objects/all.b");
    ASSERT_NE(loaded, nullptr);
    // The loaded object is named after the path it came from, including the ".b", and not
    // "objects/all" as it was when saved.
    EXPECT_EQ(loaded->GetName(), "objects/all.b");
    ExpectSameValues(saved, *loaded);
}

TEST_F(ObjectFormats, BinaryMemberEncodings) {
    PersistAll o;
    o.m_Ints = {4, 5, 6};
    MVRBufferFileStream stream(4096);
    // With a stream passed in, no type name is written: the 68 bytes added up below are members
    // alone. LoadBinary on a stream accordingly expects none.
    o.SaveBinary(&stream);
    // int 4, empty string 4, item (int 4 + empty string 4), null reference 4,
    // vector of three ints 4 + 12, empty item vector 4, empty reference
    // vector 4, blob size 4, blob nothing, array 16, count 4, dynamic nothing.
    EXPECT_EQ(stream.GetPosition(), 4u + 4 + 8 + 4 + 16 + 4 + 4 + 4 + 0 + 16 + 4 + 0);
    const uint8_t* p = static_cast<const uint8_t*>(stream.GetRawData());
    // The reference starts at 4 + 4 + 8 = 16, and the vector of ints follows at 20 with its count
    // and three values, 16 bytes together.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 16, 4), U32(0));  // the null reference
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 20, 16), U32(3) + U32(4) + U32(5) + U32(6));

    // Read back into an object with other values: a count of 0 empties
    // vectors, the empty blob becomes a new empty buffer, the null reference
    // is queued under the empty name.
    PersistAll target;
    // The target starts with items and a blob, so that empty results must come from the load and
    // not from a new object's defaults.
    target.m_Items.resize(3);
    target.m_uiBlobSize = 2;
    target.m_pBlob = new uint8_t[2]{1, 2};
    // Writing and reading share one position, so the stream has to be rewound first.
    stream.Seek(0, 0);
    target.LoadBinary(&stream);
    EXPECT_TRUE(target.m_Items.empty());
    EXPECT_EQ(target.m_Ints, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(target.m_uiBlobSize, 0u);
    EXPECT_NE(target.m_pBlob, nullptr);
    // Pointing the field at a real object after the load shows that resolving the queue is what
    // sets it to null.
    target.m_pReference = &target.m_Item;
    MVRDatabaseSystem::ResolveAllReferences();  // no root folder: the field becomes null
    EXPECT_EQ(target.m_pReference, nullptr);
}

TEST_F(ObjectFormats, BinaryScreenModeStartsWithItsTypeName) {
    MVRScreenMode mode;
    mode.m_uiWidth = 1920;
    mode.m_bIsWindowed = false;
    mode.SetName("settings");
    mode.SaveBinary(nullptr);
    const std::string& rBytes = Files().m_Files["settings.b"];
    // The header is 4 + 13 bytes. A bool takes one byte and a number four, which makes 31 in all.
    // Just the width and the windowed flag were set above, so the other values are the class's
    // defaults, and changing a default changes this text.
    EXPECT_EQ(rBytes, Header("MVRScreenMode") + std::string(1, '\0') + U32(1920) + U32(600) + U32(1) +
                          std::string(1, '\0'));
    std::unique_ptr<MVRScreenMode> loaded = LoadBinaryFile<MVRScreenMode>("settings.b");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_uiWidth, 1920u);
    EXPECT_FALSE(loaded->m_bIsWindowed);
}

TEST_F(ObjectFormats, BinaryFilesWithCountsTheBytesCannotHoldAreRefused) {
    // A valid prefix: int, empty string, item; then the case's bytes.
    const std::string strPrefix = Header("PersistAll") + U32(1) + U32(0) + U32(2) + U32(0);
    // Each case supplies the bytes up to the count under test and then a count far too large. A
    // run of U32(0) after the prefix stands for a null reference, empty vectors and, in the last
    // of these, an empty blob.
    struct Case {
        const char* pName;
        std::string strBytes;
    };
    const Case cases[] = {
        {"a reference name longer than the file", strPrefix + U32(0x7FFFFFFF) + "ab"},
        {"a vector count longer than the file", strPrefix + U32(0) + U32(0x40000000) + U32(1)},
        {"a string longer than the file", Header("PersistAll") + U32(1) + U32(0xFFFFFFF0) + "xy"},
        {"a blob longer than the file",
         strPrefix + U32(0) + U32(0) + U32(0) + U32(0) + U32(0x7FFFFFF0) + "blob"},
        {"a dynamic array longer than the file",
         strPrefix + U32(0) + U32(0) + U32(0) + U32(0) + U32(0) + std::string(16, '\0') + U32(0x20000000) + U32(5)},
        {"a type name longer than the file", U32(1000) + "PersistAll"},
    };
    // The vector case shows why a size check must not multiply in 32 bits: 0x40000000 ints of four
    // bytes are 2^32 bytes, which would wrap to 0 and seem to fit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        Files().m_Files["bad.b"] = c.strBytes;
        // Created anew for each case and before the load, so the lines checked below belong to
        // this case.
        LogCapture log;
        EXPECT_EQ(LoadBinaryFile<PersistAll>("bad.b"), nullptr);
        EXPECT_FALSE(log.Lines().empty()) << "a refusal is logged";
    }
    // Nothing of a refused (and freed) object is left queued.
    EXPECT_EQ(MVRPendingReferenceCount(), 0u);
}

TEST_F(ObjectFormats, BinaryFilesNamingNoClassGiveNull) {
    // The first two are registered types but not classes. The last begins with the name of a real
    // type, so a lookup that compared only a prefix would accept it.
    for (const char* pType : {"int", "eVariableUsage", "NoSuchType", "MVRDataTypeThatIsNot"}) {
        SCOPED_TRACE(pType);
        Files().m_Files["value.b"] = Header(pType) + U32(5);
        EXPECT_EQ(LoadBinaryFile<MVRExposedObject>("value.b"), nullptr);
    }
    EXPECT_EQ(LoadBinaryFile<MVRExposedObject>("missing.b"), nullptr);
}

// --- XML ------------------------------------------------------------------

TEST_F(ObjectFormats, XMLRoundTripOfEveryUsage) {
    PersistAll saved;
    Fill(saved);
    saved.SetName("objects/all.xml");
    // The name already ends in ".xml" and is used as the file path unchanged.
    saved.Save(nullptr);
    ASSERT_EQ(Files().m_Files.count("objects/all.xml"), 1u);
    const std::string& rText = Files().m_Files["objects/all.xml"];
    // Starting rfind at position 0 allows a match at the very beginning and nowhere else, so this
    // is a test for a prefix.
    EXPECT_EQ(rText.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", 0), 0u) << rText;
    EXPECT_NE(rText.find("<object type=\"PersistAll\">"), std::string::npos) << rText;
    // Members are identified by the variable's name, not by the display name "Ints". Renaming a
    // variable therefore changes the file format.
    EXPECT_NE(rText.find("<Member name=\"m_Ints\" type=\"int\">"), std::string::npos) << rText;
    EXPECT_NE(rText.find("<vector size=\"3\">"), std::string::npos) << rText;

    std::unique_ptr<PersistAll> loaded(
        dynamic_cast<PersistAll*>(MVRDatabaseSystem::CreateExposedObjectFromXMLFile("objects/all.xml")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetName(), "objects/all.xml");
    ExpectSameValues(saved, *loaded);
}

// Every item of a fixed and a dynamic array of strings is written and read
// back in its own place, in both formats, and the member after them is intact.
TEST_F(ObjectFormats, StringArraysRoundTripInBothFormats) {
    PersistTexts saved;
    saved.m_astrFixed[0] = "first";
    // Long enough to be held outside the string object, so a loader that copied raw bytes instead
    // of assigning strings would not pass unnoticed.
    saved.m_astrFixed[1] = "a second text longer than any short-string buffer";
    saved.m_astrFixed[2] = "third";
    saved.m_uiDynamicCount = 2;
    saved.m_pstrDynamic = new std::string[2]{"dynamic one", "dynamic two, also longer than a short-string buffer"};
    saved.m_iAfter = 1234;
    // Shared by both formats. A failing ASSERT leaves the lambda and not the test, and it guards
    // the indexing of the dynamic array below it.
    auto expectSame = [&](const PersistTexts& loaded) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(loaded.m_astrFixed[i], saved.m_astrFixed[i]) << i;
        ASSERT_EQ(loaded.m_uiDynamicCount, 2u);
        ASSERT_NE(loaded.m_pstrDynamic, nullptr);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(loaded.m_pstrDynamic[i], saved.m_pstrDynamic[i]) << i;
        EXPECT_EQ(loaded.m_iAfter, 1234);
    };

    MVRBufferFileStream stream(4096);
    saved.SaveBinary(&stream);
    // Three fixed items, the count, two dynamic items, the int: each string a
    // 32-bit length and its bytes.
    uint32_t uiExpected = 4 + 4;
    // The sum starts at 8 for the count and the trailing int. Each string then adds its length
    // field and its bytes, so "first" adds 4 + 5 = 9.
    for (const std::string& s : saved.m_astrFixed) uiExpected += 4 + static_cast<uint32_t>(s.size());
    for (uint32_t i = 0; i < 2; ++i) uiExpected += 4 + static_cast<uint32_t>(saved.m_pstrDynamic[i].size());
    EXPECT_EQ(stream.GetPosition(), uiExpected);
    PersistTexts fromBinary;
    stream.Seek(0, 0);
    // The new object has no dynamic array. Loading allocates one of the stored count, and the
    // destructor frees it with delete[].
    fromBinary.LoadBinary(&stream);
    expectSame(fromBinary);

    saved.SetName("objects/texts.xml");
    saved.Save(nullptr);
    std::unique_ptr<PersistTexts> fromXML(
        dynamic_cast<PersistTexts*>(MVRDatabaseSystem::CreateExposedObjectFromXMLFile("objects/texts.xml")));
    ASSERT_NE(fromXML, nullptr);
    expectSame(*fromXML);

    MVRDataType* pString = MVRDatabaseSystem::GetDataType("string");
    ASSERT_NE(pString, nullptr);
    // The registered size and the distance between items are separate figures. Code that walks an
    // array must step by GetItemStride: with 12-byte steps the second item would fall inside the
    // first wherever std::string is larger.
    EXPECT_EQ(pString->GetSizeInBytes(), 12u);
    EXPECT_EQ(pString->GetItemStride(), sizeof(std::string));
}

TEST_F(ObjectFormats, XMLReaderRules) {
    // Members in another order, a duplicate name (the first wins), an empty
    // vector (a Vector keeps its items, a VectorOfPointers is emptied), an
    // array of 4 read from 2 items, a null reference, an empty core value.
    Files().m_Files["rules.xml"] =
        "<object type=\"PersistAll\" name=\"renamed\">"
        "<Member name=\"m_afArray\"><vector size=\"2\"><value>1.5</value><value>2.5</value></vector></Member>"
        "<Member name=\"m_iNormal\"><value>12</value></Member>"
        "<Member name=\"m_iNormal\"><value>99</value></Member>"
        "<Member name=\"m_Ints\"><vector size=\"0\"></vector></Member>"
        "<Member name=\"m_References\"><vector size=\"0\"></vector></Member>"
        "<Member name=\"m_pReference\"><reference></reference></Member>"
        "<Member name=\"m_strText\"><value></value></Member>"
        "</object>";
    XML document("rules.xml", XML_LOAD_MODE_LOCAL_FILE);
    PersistAll o;
    // These starting values make it visible what the file changes and what it leaves alone.
    o.m_Ints = {7};
    o.m_References = {&o.m_Item, nullptr};
    o.m_strText = "before";
    o.m_afArray[2] = 3.0f;
    o.m_afArray[3] = 4.0f;
    o.Load(document.GetRootElement());
    // Load takes the object's name from the name attribute of the root element.
    EXPECT_EQ(o.GetName(), "renamed");
    EXPECT_EQ(o.m_iNormal, 12);
    // This differs from the binary form, where a count of 0 empties the vector.
    EXPECT_EQ(o.m_Ints, std::vector<int>{7});
    EXPECT_TRUE(o.m_References.empty());
    EXPECT_EQ(o.m_afArray[0], 1.5f);
    EXPECT_EQ(o.m_afArray[1], 2.5f);
    // The file gives two items for four places. The first two are replaced and the rest keep their
    // earlier values, not zero.
    EXPECT_EQ(o.m_afArray[2], 3.0f);
    EXPECT_EQ(o.m_afArray[3], 4.0f);
    EXPECT_EQ(o.m_strText, "");
    // Set after the load and before resolving, so a queued entry would overwrite it with null. The
    // binary form does queue a null reference.
    o.m_pReference = &o.m_Item;
    MVRDatabaseSystem::ResolveAllReferences();
    EXPECT_EQ(o.m_pReference, &o.m_Item) << "an empty reference queues nothing";
}

TEST_F(ObjectFormats, XMLBlobSizeFollowsTheDecodedBytes) {
    // The size member claims 1000 bytes, the blob decodes to 3 ("abc").
    Files().m_Files["blob.xml"] =
        "<object type=\"PersistAll\">"
        "<Member name=\"m_uiBlobSize\"><value>1000</value></Member>"
        "<Member name=\"m_pBlob\"><value>YWJj</value></Member>"
        "</object>";
    std::unique_ptr<PersistAll> o(
        dynamic_cast<PersistAll*>(MVRDatabaseSystem::CreateExposedObjectFromXMLFile("blob.xml")));
    ASSERT_NE(o, nullptr);
    // The size member is read first as 1000, then replaced by the decoded length: four base64
    // characters give three bytes.
    EXPECT_EQ(o->m_uiBlobSize, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(o->m_pBlob), 3), "abc");
    // Saving it again writes exactly those bytes.
    MVRBufferFileStream stream(4096);
    o->SaveBinary(&stream);
    // The same layout as in the encoding test, with no ints and three blob bytes: 68 - 12 + 3 =
    // 59. Had the size stayed at 1000, saving would read far past the three-byte buffer.
    EXPECT_EQ(stream.GetPosition(), 4u + 4 + 8 + 4 + 4 + 4 + 4 + 4 + 3 + 16 + 4);
}

TEST_F(ObjectFormats, XMLDynamicArrayCountBeyondItsItemsIsRefused) {
    Files().m_Files["dyn.xml"] =
        "<object type=\"PersistAll\">"
        "<Member name=\"m_uiDynamicCount\"><value>2000000000</value></Member>"
        "<Member name=\"m_pDynamic\"><vector size=\"1\"><value>4</value></vector></Member>"
        "</object>";
    // The capture has to exist before the load to receive the line logged by it.
    LogCapture log;
    std::unique_ptr<PersistAll> o(
        dynamic_cast<PersistAll*>(MVRDatabaseSystem::CreateExposedObjectFromXMLFile("dyn.xml")));
    ASSERT_NE(o, nullptr);
    // Here just the array is refused and the object is still created, whereas the binary reader
    // gives up the whole object. The count is reset along with the pointer, so that it does not
    // describe a buffer that is not there.
    EXPECT_EQ(o->m_pDynamic, nullptr);
    EXPECT_EQ(o->m_uiDynamicCount, 0u);
    EXPECT_FALSE(log.Lines().empty());
}

TEST_F(ObjectFormats, XMLFilesNamingNoClassGiveNull) {
    struct Case {
        const char* pName;
        const char* pText;
    };
    const Case cases[] = {
        {"a core type", "<object type=\"int\"><value>5</value></object>"},
        {"an enumeration", "<object type=\"eVariableUsage\"/>"},
        {"an unknown type", "<object type=\"NoSuchType\"/>"},
        {"no type", "<object/>"},
        {"no closing tag", "<object type=\"PersistItem\">"},
    };
    // In the last case the type is a valid class, so the null comes from the unfinished document
    // and not from the type lookup.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        Files().m_Files["x.xml"] = c.pText;
        std::unique_ptr<MVRExposedObject> o(MVRDatabaseSystem::CreateExposedObjectFromXMLFile("x.xml"));
        EXPECT_EQ(o, nullptr);
    }
    EXPECT_EQ(MVRDatabaseSystem::CreateExposedObjectFromXMLFile("missing.xml"), nullptr);
}

TEST_F(ObjectFormats, SettingsFileRoundTrip) {
    MVRScreenMode mode;
    mode.m_uiWidth = 1280;
    mode.m_uiHeight = 720;
    mode.m_bBackBufferUsesDesktopResolution = true;
    mode.SetName("settings.xml");
    mode.Save(nullptr);
    std::unique_ptr<MVRScreenMode> loaded(
        dynamic_cast<MVRScreenMode*>(MVRDatabaseSystem::CreateExposedObjectFromXMLFile("settings.xml")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_uiWidth, 1280u);
    EXPECT_EQ(loaded->m_uiHeight, 720u);
    EXPECT_TRUE(loaded->m_bBackBufferUsesDesktopResolution);
    // Not set above, so this checks that the default comes through the file unchanged.
    EXPECT_TRUE(loaded->m_bIsWindowed);
}

// --- the object database -------------------------------------------------------

TEST_F(ObjectFormats, FolderTreeFindsAndResolvesReferences) {
    Files().m_Files["db/a.xml"] = "<object type=\"PersistItem\"><Member name=\"m_iValue\"><value>1</value></Member></object>";
    Files().m_Files["db/b.xml"] = "<object type=\"PersistDerivedItem\"/>";
    Files().m_Files["db/broken.xml"] = "<object type=\"NoSuchType\"/>";
    // The listing includes the broken file, so building the folder has to get past it and still
    // keep the other two.
    Files().m_Listing = {"db/a.xml", "db/b.xml", "db/broken.xml"};
    MVRDatabaseSystem::CreateRootFolder("db");
    MVRExposedFolder* pRoot = MVRDatabaseSystem::GetRootFolder();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_STREQ(MVRDatabaseSystem::GetRootFolderPathName(), "db");
    ASSERT_EQ(pRoot->GetObjects().size(), 2u) << "files that give no object are skipped";
    MVRExposedObject* pA = pRoot->FindObject("db/a.xml");
    // Stops the test before the pointer is used below.
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(static_cast<PersistItem*>(pA)->m_iValue, 1);
    EXPECT_EQ(pRoot->FindObject("DB/A.XML"), nullptr) << "names compare exactly";

    std::vector<MVRExposedObject*> items;
    pRoot->FindAllObjectsOfType(items, "PersistItem");
    EXPECT_EQ(items, std::vector<MVRExposedObject*>{pA}) << "a derived class is not the class";

    // Two references to one name get the same object; an unknown name null.
    PersistItem* p1 = nullptr;
    PersistItem* p2 = nullptr;
    // A non-null address that is never dereferenced. It shows that resolving writes null for an
    // unknown name and does not simply skip it.
    PersistItem* p3 = reinterpret_cast<PersistItem*>(&items);
    // The queue holds the address of the pointer variable, not its value, so the variable must
    // stay alive until the references are resolved or dropped.
    MVRDatabaseSystem::AddReference("db/a.xml", reinterpret_cast<MVRExposedObject**>(&p1));
    MVRDatabaseSystem::AddReference("db/a.xml", reinterpret_cast<MVRExposedObject**>(&p2));
    MVRDatabaseSystem::AddReference("nobody", reinterpret_cast<MVRExposedObject**>(&p3));
    MVRDatabaseSystem::ResolveAllReferences();
    EXPECT_EQ(p1, pA);
    EXPECT_EQ(p2, pA);
    EXPECT_EQ(p3, nullptr);

    // The root passes the call on to its objects. A count of 1 afterwards also shows that neither
    // building the tree nor resolving had called OnRTU before.
    pRoot->OnRTU();
    EXPECT_EQ(static_cast<PersistItem*>(pA)->m_iReadyCount, 1);
    // Acquiring a name the tree holds answers the tree's object.
    EXPECT_EQ(MVRDatabaseSystem::AquireObject("db/a.xml"), pA);
}

TEST_F(ObjectFormats, AcquiredObjectsAreKeptByTheirNormalisedName) {
    Files().m_Files["cache/item.xml"] = "<object type=\"PersistItem\"/>";
    MVRExposedObject* pFirst = MVRDatabaseSystem::AquireObject("cache/item.xml");
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetName(), "cache/item.xml");
    // Unlike building a folder, acquiring an object calls OnRTU itself, once it is loaded.
    EXPECT_EQ(static_cast<PersistItem*>(pFirst)->m_iReadyCount, 1);
    const size_t uiOpens = Files().m_Opens.size();
    // The backslash is turned into a slash before the lookup, so both spellings find one object.
    // The unchanged number of opens shows that it came from memory.
    EXPECT_EQ(MVRDatabaseSystem::AquireObject("cache\\item.xml"), pFirst);
    EXPECT_EQ(Files().m_Opens.size(), uiOpens) << "the file is not read again";
    EXPECT_EQ(MVRDatabaseSystem::AquireObject("cache/none.xml"), nullptr);
}

TEST_F(ObjectFormats, ReloadOnlyWhenTheFileIsNewer) {
    // A real file for its modification time; its bytes come through the file system.
    char path[] = "/tmp/mvrreloadXXXXXX";
    // mkstemp replaces the X characters in the array itself, so path must be writable and holds
    // the real name only from here on.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The object's text is stored under the same path as the real, empty file: the time is taken
    // from the disk, the contents from memory.
    Files().m_Files[path] = "<object type=\"PersistItem\" name=\"renamed\"><Member name=\"m_iValue\"><value>3</value></Member></object>";
    PersistItem item;
    item.SetName(path);
    // One hour ahead, well clear of any difference between the clock and the file's time.
    item.m_TimeStamp.m_Time = time(nullptr) + 3600;  // newer than the file
    item.Reload();
    EXPECT_EQ(item.m_iValue, 0);
    // A reload that is skipped must not call OnRTU either.
    EXPECT_EQ(item.m_iReadyCount, 0);

    item.m_TimeStamp.m_Time = 0;  // older than the file
    item.Reload();
    EXPECT_EQ(item.m_iValue, 3);
    EXPECT_EQ(item.m_iReadyCount, 1);
    // Reloading applies the name attribute too, so the object no longer carries the path it was
    // loaded from. The cleanup below therefore uses path and not the object's name.
    EXPECT_EQ(item.GetName(), "renamed");
    std::remove(path);
}

// --- the type dump ------------------------------------------------------------

TEST_F(ObjectFormats, TypeDumpWritesClassAndEnumerationFiles) {
    MVRDatabaseSystem::WriteAllTypes();
    const std::string strHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n";
    const std::string& rObjectType = Files().m_Files["Database/types/types/MVRObjectType.xml"];
    // The whole file is compared, so tabs, line ends and the order of elements all count. The type
    // lists its own member, while the parent appears by name in the parenttype attribute.
    EXPECT_EQ(rObjectType, strHeader +
                               "<type name=\"MVRObjectType\" parenttype=\"MVRDataType\">\n"
                               "\t<member>\n\t\t<type>int</type>\n\t\t<name>m_uiParentTypeID</name>\n"
                               "\t\t<displayname>ParentTypeID</displayname>\n"
                               "\t\t<description>Type ID of the parent type ( if any )</description>\n"
                               "\t\t<count>1</count>\n\t\t<coretype>1</coretype>\n"
                               "\t\t<reference>0</reference>\n\t\t<vector>0</vector>\n\t</member>\n"
                               "</type>\n");
    const std::string& rItem = Files().m_Files["Database/types/types/PersistItem.xml"];
    // A type without a parent has no parenttype attribute, but the space before the closing
    // bracket stays. m_iReadyCount does not appear because it was never registered.
    EXPECT_EQ(rItem, strHeader +
                         "<type name=\"PersistItem\" >\n"
                         "\t<member>\n\t\t<type>int</type>\n\t\t<name>m_iValue</name>\n\t\t<displayname>Value</displayname>\n"
                         "\t\t<description></description>\n\t\t<count>1</count>\n\t\t<coretype>1</coretype>\n"
                         "\t\t<reference>0</reference>\n\t\t<vector>0</vector>\n\t</member>\n"
                         "\t<member>\n\t\t<type>string</type>\n\t\t<name>m_strLabel</name>\n\t\t<displayname>Label</displayname>\n"
                         "\t\t<description></description>\n\t\t<count>1</count>\n\t\t<coretype>1</coretype>\n"
                         "\t\t<reference>0</reference>\n\t\t<vector>0</vector>\n\t</member>\n"
                         "</type>\n");
    const std::string& rUsage = Files().m_Files["Database/types/enums/eVariableUsage.xml"];
    EXPECT_EQ(rUsage.rfind(strHeader + "<enumeration name=\"eVariableUsage\">\n\t\t<pair>\n"
                                       "\t\t\t<name>eVariableUsage::Normal</name><value>0</value>\n",
                           0),
              0u)
        << rUsage;
    EXPECT_NE(rUsage.find("<name>eVariableUsage::DynamicArray</name><value>6</value>"), std::string::npos);
    // count looks a name up without adding it. The operator[] used above would create an empty
    // entry for a missing file and so spoil a check like this one.
    EXPECT_EQ(Files().m_Files.count("Database/types/types/int.xml"), 0u) << "core types get no file";
    EXPECT_EQ(Files().m_Files.count("Database/types/types/PLXCallbacks.xml"), 0u);
    // A second dump writes the same files.
    const std::map<std::string, std::string> first = Files().m_Files;
    // The copy taken above is compared with the files after this second run by name and contents,
    // so a dump that appended to existing files would fail.
    MVRDatabaseSystem::WriteAllTypes();
    EXPECT_EQ(Files().m_Files, first);
}
