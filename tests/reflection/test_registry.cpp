// The type registry: ids by name, lookups, create-by-name, resolution, walks,
// free functions and the id limit.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRRegistration.h"

// --- types registered by this program (after the library's) ---

class TestAbstractThing : public MVRExposedObject {
    // The pure virtual function makes the class abstract. It is registered to serve as the parent
    // of TestThing, and creating it by name gives null.
    MVR_DECLARE_EXPOSED_CLASS(TestAbstractThing)
    virtual int Kind() const = 0;
};

// The members cover the cases of member resolution: pointers with counts 1, 0 and 3, a type name
// with a qualifier, and a name without a type. The resolution test reads them by position, so
// their order and number must stay in step with it.
class TestThing : public TestAbstractThing {
    MVR_DECLARE_EXPOSED_CLASS(TestThing)
    int Kind() const override { return 7; }

    MVRDataType* m_pOne = nullptr;
    MVRDataType* m_pNone = nullptr;
    MVRDataType* m_apThree[3] = {};
    unsigned int m_uiValue = 5;
    int m_iUnlinked = 0;
};

MVR_DEFINE_NO_MEMBERS(TestAbstractThing, TestAbstractThing)
MVR_REGISTER_ABSTRACT_CLASS(TestAbstractThing, MVR_INIT_ORDER_Unlisted)

MVR_BEGIN_DEFINE_MEMBERS(TestThing, TestThing)
    MVR_MEMBER_USAGE(m_pOne, "One", "", "MVRDataType", eVariableUsage::Pointer, 1);
    MVR_MEMBER_USAGE(m_pNone, "None", "", "MVRDataType", eVariableUsage::Pointer, 0);
    // Declared as a pointer with count 3. Resolution later changes the usage to Array, which the
    // test checks.
    MVR_MEMBER_USAGE(m_apThree, "Three", "", "MVRDataType", eVariableUsage::Pointer, 3);
    // The qualifier is dropped when the name is filed, so this member resolves to the descriptor
    // of int.
    MVR_MEMBER(m_uiValue, "Value", "", "unsigned int");
    // Nothing may ever register this name: the tests need a member whose type stays null after
    // resolution and whose name appears in the log warning.
    MVR_MEMBER(m_iUnlinked, "Unlinked", "", "TestTypeThatNothingRegisters");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS_WITH_PARENT(TestThing, TestAbstractThing, MVR_INIT_ORDER_Unlisted)

// A class registered as a core type without serializer, as the chart's
// callbacks class is: the engine creates it by name.
class TestCoreCallbacks : public MVRExposedObject {
public:
    // The class is registered as a core type, so it has no object descriptor to return.
    MVRObjectType* GetObjectType() const override { return nullptr; }
    int m_iMark = 11;
};

MVR_DEFINE_NO_MEMBERS(TestCoreCallbacks, TestCoreCallbacks)
MVR_REGISTER_CORE_CLASS(TestCoreCallbacks, MVR_INIT_ORDER_Unlisted)

// Two registrations under one name: the later one wins.
MVR_CONSTINIT MVRDataTypeInterface<int> g_TestDuplicateTable;
MVR_INIT_PRIORITY(MVR_INIT_ORDER_Unlisted)
MVRCoreType g_TestDuplicateFirst("TestDuplicate", 4, &g_TestDuplicateTable, nullptr, nullptr);
// Both registrations have the same priority, so their order in this file decides which runs last.
// Swapping the two would make the first one win and break the test of duplicates.
MVR_INIT_PRIORITY(MVR_INIT_ORDER_Unlisted)
MVRCoreType g_TestDuplicateSecond("TestDuplicate", 4, &g_TestDuplicateTable, nullptr, nullptr);

namespace {

// Counts names, not types: a name that was only mentioned is included.
size_t NameCount() { return MVRDatabaseSystem::GetReflectedTypesMap()->size(); }

TEST(Registry, IsCreatedByTheFirstRegistrationAndKeptByInitializeTypes) {
    ASSERT_TRUE(MVRDatabaseSystem::IsInitialized());
    // The containers' addresses are saved before InitializeTypes and compared after it. A call
    // that built new containers would lose the types that registered themselves before main.
    std::vector<MVRDataType*>* pTypes = MVRDatabaseSystem::GetReflectedTypes();
    std::map<std::string, uint32_t>* pMap = MVRDatabaseSystem::GetReflectedTypesMap();
    std::vector<MVRExposedFunction*>* pFunctions = MVRDatabaseSystem::GetReflectedFunctions();
    ASSERT_NE(pFunctions, nullptr);
    MVRDatabaseSystem::InitializeTypes();
    EXPECT_EQ(MVRDatabaseSystem::GetReflectedTypes(), pTypes);
    EXPECT_EQ(MVRDatabaseSystem::GetReflectedTypesMap(), pMap);
    EXPECT_EQ(MVRDatabaseSystem::GetReflectedFunctions(), pFunctions);
    // Each name owns exactly one slot, so the vector and the map grow together.
    EXPECT_EQ(pTypes->size(), pMap->size());
}

TEST(Registry, NamesAreFiledUnderTheTextAfterTheirLastBlank) {
    EXPECT_EQ(MVRDatabaseSystem::AquireTypeID("unsigned int"), MVRDatabaseSystem::AquireTypeID("int"));
    EXPECT_EQ(MVRDatabaseSystem::AquireTypeID("const MVRVector3"), MVRDatabaseSystem::AquireTypeID("MVRVector3"));
    EXPECT_EQ(MVRDatabaseSystem::GetDataType("unsigned int"), MVRDatabaseSystem::GetDataType("int"));
    // Only the blank separates: a tab is part of the name, letter case counts.
    EXPECT_EQ(MVRDatabaseSystem::GetDataType("unsigned\tint"), nullptr);
    EXPECT_EQ(MVRDatabaseSystem::GetDataType("Int"), nullptr);

    const char* pName = "a b  c";
    // The last blank of "a b  c" is at index 4, so the result is the pointer to index 5. It points
    // into the caller's text rather than to a copy, and is valid only as long as that text.
    EXPECT_EQ(GetNormalizedTypeName(pName), pName + 5);
    EXPECT_EQ(GetNormalizedTypeName("plain"), std::string("plain"));

    // A trailing blank gives the empty name, which is a name like any other.
    const uint32_t uiEmpty = MVRDatabaseSystem::AquireTypeID("trailing ");
    EXPECT_EQ(MVRDatabaseSystem::AquireTypeID(""), uiEmpty);
}

TEST(Registry, AMentionedNameKeepsItsIdAndAnEmptySlot) {
    const size_t uiBefore = NameCount();
    const uint32_t uiID = MVRDatabaseSystem::AquireTypeID("TestMentionedOnly");
    // Ids are handed out in sequence, so a new name gets the old count: with 50 names, ids 0 to 49
    // are taken and this one is 50. It holds only if nothing earlier in the process has mentioned
    // the name.
    EXPECT_EQ(uiID, uiBefore);
    EXPECT_EQ(MVRDatabaseSystem::AquireTypeID("TestMentionedOnly"), uiID);
    EXPECT_EQ(NameCount(), uiBefore + 1);
    // The slot is added together with the name, so the id is already a valid index although the
    // slot holds null until a type registers.
    EXPECT_EQ(MVRDatabaseSystem::GetReflectedTypes()->size(), uiBefore + 1);
    EXPECT_EQ(MVRDatabaseSystem::GetDataType(uiID), nullptr);
    EXPECT_EQ(MVRDatabaseSystem::GetDataType("TestMentionedOnly"), nullptr);
    EXPECT_EQ(MVRDatabaseSystem::CreateExposedObject("TestMentionedOnly"), nullptr);
}

TEST(Registry, LookupsOfUnknownNamesAddNothing) {
    const size_t uiBefore = NameCount();
    // Unlike AquireTypeID, the lookups never file the name they are asked for. Otherwise each
    // mistyped name would use up one of the limited ids.
    EXPECT_EQ(MVRDatabaseSystem::GetDataType("TestNeverMentioned"), nullptr);
    EXPECT_EQ(MVRDatabaseSystem::GetObjectType("TestNeverMentioned"), nullptr);
    EXPECT_EQ(MVRDatabaseSystem::GetCoreType("TestNeverMentioned"), nullptr);
    EXPECT_EQ(MVRDatabaseSystem::GetEnumType("TestNeverMentioned"), nullptr);
    EXPECT_EQ(MVRDatabaseSystem::CreateExposedObject("TestNeverMentioned"), nullptr);
    EXPECT_EQ(MVRDatabaseSystem::GetDataType(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(NameCount(), uiBefore);
}

TEST(Registry, AnIdTheRegistryDidNotGiveAnswersNull) {
    const uint32_t uiCount = static_cast<uint32_t>(MVRDatabaseSystem::GetReflectedTypes()->size());
    EXPECT_EQ(MVRDatabaseSystem::GetDataType(MVRDatabaseSystem::AquireTypeID("int")), &g_COREDATATYPE_int);
    // The first two ids lie just past the end. 0x10000 is the first value that does not fit in 16
    // bits: cut to that width it would become 0 and answer with the first type.
    for (uint32_t uiID : {uiCount, uiCount + 1, 0xFFFFu, 0x10000u, MVR_NO_PARENT_TYPE_ID})
        EXPECT_EQ(MVRDatabaseSystem::GetDataType(uiID), nullptr) << uiID;
}

TEST(Registry, LookupsByNameReturnTheSlotAsTheRequestedClass) {
    MVRDataType* pInt = MVRDatabaseSystem::GetDataType("int");
    ASSERT_NE(pInt, nullptr);
    EXPECT_EQ(pInt, &g_COREDATATYPE_int);
    EXPECT_EQ(MVRDatabaseSystem::GetCoreType("int"), &g_COREDATATYPE_int);
    // A descriptor of another class is not handed out as the requested one.
    EXPECT_EQ(MVRDatabaseSystem::GetCoreType("TestThing"), nullptr);
    EXPECT_EQ(MVRDatabaseSystem::GetObjectType("int"), nullptr);
    EXPECT_EQ(MVRDatabaseSystem::GetEnumType("int"), nullptr);
    EXPECT_EQ(MVRDatabaseSystem::GetEnumType("TestThing"), nullptr);
    EXPECT_NE(MVRDatabaseSystem::GetEnumType("eVariableUsage"), nullptr);
    // Converted to the common base so that both sides have the same pointer type. The same
    // descriptor answers as a core type and as an enumeration.
    EXPECT_EQ(static_cast<MVRDataType*>(MVRDatabaseSystem::GetCoreType("eVariableUsage")),
              MVRDatabaseSystem::GetDataType("eVariableUsage"));  // an enumeration is a core type
    EXPECT_EQ(MVRDatabaseSystem::GetObjectType("TestThing"), TestThing::StaticClass());
    EXPECT_EQ(MVRDatabaseSystem::GetDataType(MVRDatabaseSystem::AquireTypeID("TestThing")), TestThing::StaticClass());
}

TEST(Registry, ASecondRegistrationUnderANameWins) {
    // The slot holds the later descriptor. The earlier one still exists and keeps its name, but a
    // lookup no longer finds it.
    EXPECT_EQ(MVRDatabaseSystem::GetDataType("TestDuplicate"), &g_TestDuplicateSecond);
    EXPECT_EQ(g_TestDuplicateFirst.m_strName, "TestDuplicate");
}

TEST(Registry, CreateByNameMakesObjectsOfConcreteClassesOnly) {
    EXPECT_EQ(MVRDatabaseSystem::CreateExposedObject("void"), nullptr);               // no operation table
    EXPECT_EQ(MVRDatabaseSystem::CreateExposedObject("TestAbstractThing"), nullptr);  // abstract

    MVRExposedObject* pObject = MVRDatabaseSystem::CreateExposedObject("TestThing");
    ASSERT_NE(pObject, nullptr);
    // The call returns only the base class, so the cast checks which class was really built.
    TestThing* pThing = dynamic_cast<TestThing*>(pObject);
    ASSERT_NE(pThing, nullptr);
    EXPECT_EQ(pThing->Kind(), 7);
    EXPECT_EQ(pThing->m_uiValue, 5u);  // its default constructor ran
    EXPECT_EQ(pObject->GetObjectType(), TestThing::StaticClass());
    EXPECT_TRUE(pObject->GetName().empty());
    // The caller owns the created object. The table takes an untyped pointer and assumes its own
    // class, so it is given the TestThing pointer and not the base pointer.
    TestThing::StaticClass()->m_pInterface->DestroyOne(pThing);

    // A qualifier before the name is dropped.
    MVRExposedObject* pMember = MVRDatabaseSystem::CreateExposedObject("some MVRObjectTypeMember");
    ASSERT_NE(pMember, nullptr);
    EXPECT_NE(dynamic_cast<MVRObjectTypeMember*>(pMember), nullptr);
    EXPECT_EQ(pMember->GetObjectType(), MVRObjectTypeMember::StaticClass());
    delete pMember;
}

// A value type (a core value or an enumeration: a type with a serializer) is
// no exposed object; the engine creates its callbacks from a type name that
// Java passes, and a bare value taken for an object would be called through
// a virtual table it does not have.
TEST(Registry, CreateByNameGivesNoBareValues) {
    for (const char* pName : {"bool", "char", "byte", "short", "long", "int", "unsigned int", "float", "double",
                              "string", "wstring", "MVRVector2", "MVRVector3", "MVRVector4", "MVRMatrix3",
                              "MVRMatrix4", "MVRColor3", "MVRColor4", "eVariableUsage", "eMVRPlatform",
                              "eMVRMetaDataType"}) {
        // Shows that the name is registered, so the null below comes from the type being a value
        // and not from an unknown name.
        ASSERT_NE(MVRDatabaseSystem::GetDataType(pName), nullptr) << pName;
        EXPECT_EQ(MVRDatabaseSystem::CreateExposedObject(pName), nullptr) << pName;
    }

    // A class registered as a core type without serializer is made.
    MVRExposedObject* pObject = MVRDatabaseSystem::CreateExposedObject("TestCoreCallbacks");
    ASSERT_NE(pObject, nullptr);
    TestCoreCallbacks* pCallbacks = dynamic_cast<TestCoreCallbacks*>(pObject);
    ASSERT_NE(pCallbacks, nullptr);
    EXPECT_EQ(pCallbacks->m_iMark, 11);
    // GetObjectType returns null for this class, so the table is reached through the registered
    // core descriptor instead.
    g_COREDATATYPE_TestCoreCallbacks.m_pInterface->DestroyOne(pObject);
}

TEST(Registry, ANewObjectHasAnEmptyNameAndTheTimeOfItsConstruction) {
    // The clock is read on both sides of the construction because the second may change in
    // between. The limits are inclusive, as all three times are usually equal.
    const time_t before = time(nullptr);
    TestThing thing;
    const time_t after = time(nullptr);
    EXPECT_TRUE(thing.GetName().empty());
    EXPECT_GE(thing.m_TimeStamp.m_Time, before);
    EXPECT_LE(thing.m_TimeStamp.m_Time, after);
    // The slash is kept as it is: the name is stored without being split or altered.
    thing.SetName("a/b");
    EXPECT_EQ(thing.GetName(), "a/b");
}

TEST(Registry, ResolutionFillsTypePointersAndTurnsCountedPointersIntoArrays) {
    MVRObjectType* pType = TestThing::StaticClass();
    ASSERT_EQ(pType->m_Members.size(), 5u);
    // Other tests resolve too and may have run before this one, so the usage before the call is
    // not checked. Repeated calls must give the same result.
    MVRDatabaseSystem::ResolveAllTypesMembers();

    // A reference into the descriptor itself, so the checks see what resolution wrote there.
    // Counts 0 and 1 leave a pointer a pointer, while count 3 makes it an array.
    const std::vector<MVRObjectTypeMember>& m = pType->m_Members;
    EXPECT_EQ(m[0].m_pType, MVRDatabaseSystem::GetDataType("MVRDataType"));
    EXPECT_EQ(m[0].m_Usage, eVariableUsage::Pointer);  // count 1
    EXPECT_EQ(m[1].m_Usage, eVariableUsage::Pointer);  // count 0
    EXPECT_EQ(m[2].m_Usage, eVariableUsage::Array);    // count 3
    EXPECT_EQ(m[2].m_uiCount, 3u);
    EXPECT_EQ(m[3].m_pType, &g_COREDATATYPE_int);      // "unsigned int"
    EXPECT_EQ(m[4].m_pType, nullptr);                  // a name nothing registered
    // The name received an id although no type stands behind it. That id is what lets the warning
    // name the missing type.
    EXPECT_NE(m[4].m_uiTypeID, MVR_INVALID_TYPE_ID);
    EXPECT_EQ(pType->GetParentType(), TestAbstractThing::StaticClass());
}

TEST(Registry, TheUnlinkedWarningCarriesNamesOfAnyLength) {
    // Names cannot be taken back, so both stay in the registry, unlinked, for the rest of the
    // process and are reported by later resolutions too.
    const std::string strLong(300, 'L');      // longer than a 256-byte line
    const std::string strHuge(20000, 'H');    // longer than any log line
    const uint32_t uiLong = MVRDatabaseSystem::AquireTypeID(strLong.c_str());
    MVRDatabaseSystem::AquireTypeID(strHuge.c_str());

    // Capturing starts after the names are filed, so the log holds only what this one resolution
    // writes.
    mvrtest::LogCapture capture;
    MVRDatabaseSystem::ResolveAllTypesMembers();
    // With id 57, for example, the line would read "type #57 ", then the 300 letters, then the
    // fixed ending. Finding the ending shows that the name was not cut.
    const std::string strExpected = "type #" + std::to_string(uiLong) + " " + strLong +
                                    " is referenced but not linked, make sure that you ForceLink it";
    EXPECT_EQ(capture.Count(strExpected), 1u);
    EXPECT_TRUE(capture.Contains("TestTypeThatNothingRegisters is referenced but not linked"));
    EXPECT_TRUE(capture.Contains(" HHHHHHHH"));  // the huge name's line, cut by the log
}

// Keeps what a walk delivers, in order. The text records only the begin and end calls, so it reads
// the same however many items were visited, and the items are compared separately.
class CountingCallback : public MVRDatabaseSystemCallback {
public:
    // The pointer may be null, since the walk also delivers the slots of names that were only
    // mentioned. A callback that reads the type must check it first.
    void ProcessType(MVRDataType* pType) override { m_Types.push_back(pType); }
    void ProcessFunction(MVRExposedFunction* pFunction) override { m_Functions.push_back(pFunction); }
    void BeginTypes() override { m_strCalls += "BT "; }
    void EndTypes() override { m_strCalls += "ET "; }
    void BeginFunctions() override { m_strCalls += "BF "; }
    void EndFunctions() override { m_strCalls += "EF "; }

    std::vector<MVRDataType*> m_Types;
    std::vector<MVRExposedFunction*> m_Functions;
    std::string m_strCalls;
};

TEST(Registry, ProcessAllTypesVisitsEverySlotInIdOrder) {
    CountingCallback callback;
    MVRDatabaseSystem::ProcessAllTypes(&callback);
    EXPECT_EQ(callback.m_strCalls, "BT ET ");
    EXPECT_EQ(callback.m_Types, *MVRDatabaseSystem::GetReflectedTypes());  // null slots included
}

// Fills in a function's description when the registry asks for it. Types are noted here only by
// name or id, and their descriptors are set later by ResolveAllTypesMembers.
class AddOneFunction : public MVRExposedFunctionDefineCallback {
public:
    void Define(MVRExposedFunction* pFunction) override {
        pFunction->m_strName = "TestFunction";
        pFunction->m_strDescription = "adds";
        mvr_detail::SetResult<float>(pFunction->m_ReturnParam);
        // The order of the template arguments becomes the order of the parameters. Const and the
        // reference do not matter for the type: the first resolves to MVRVector3, the second to
        // int.
        MVRAddFunctionParameters<const MVRVector3&, unsigned int>(pFunction->m_Params);
    }
};

TEST(Registry, FreeFunctionsAreRegisteredWalkedAndResolved) {
    // Requires that no earlier test has registered a function. The one added below stays
    // registered, so this test cannot run twice in one process.
    ASSERT_TRUE(MVRDatabaseSystem::GetReflectedFunctions()->empty());  // the library registers none
    CountingCallback before;
    MVRDatabaseSystem::ProcessAllFunctions(&before);
    EXPECT_EQ(before.m_strCalls, "BF EF ");
    EXPECT_TRUE(before.m_Functions.empty());

    // A static method of a type is not a registered function.
    MVRDataType loose;
    loose.AddStaticMethod("Static", "");
    EXPECT_TRUE(MVRDatabaseSystem::GetReflectedFunctions()->empty());

    // Both are static because the registry keeps the function's address after the test ends, and
    // later walks and resolutions still visit it. The callback comes first, as the function's
    // constructor takes its address.
    static AddOneFunction define;
    static MVRExposedFunction function(&define);
    ASSERT_EQ(MVRDatabaseSystem::GetReflectedFunctions()->size(), 1u);
    CountingCallback after;
    MVRDatabaseSystem::ProcessAllFunctions(&after);
    EXPECT_EQ(after.m_strCalls, "BF EF ");
    ASSERT_EQ(after.m_Functions.size(), 1u);
    EXPECT_EQ(after.m_Functions[0], &function);

    MVRDatabaseSystem::ResolveAllTypesMembers();
    EXPECT_EQ(function.m_ReturnParam.m_pType, &g_COREDATATYPE_float);
    ASSERT_EQ(function.m_Params.size(), 2u);
    EXPECT_EQ(function.m_Params[0].m_pType, &g_COREDATATYPE_MVRVector3);
    EXPECT_EQ(function.m_Params[1].m_pType, &g_COREDATATYPE_int);
}

// Ids are 16 bits wide: the 65,536th name takes id 65535, one more is fatal
// (instead of wrapping to id 0 and aliasing the first type).
TEST(RegistryDeathTest, RunningOutOfIdsIsFatal) {
    // The statement runs in a child process, so the thousands of names it adds never reach the
    // registry of the other tests. Starting from N names, the loop adds 65,536 minus N more, and
    // the last one must get id 65535 before the extra name is tried.
    EXPECT_DEATH(
        {
            uint32_t uiLast = 0;
            for (uint32_t i = 0; MVRDatabaseSystem::GetReflectedTypes()->size() < MVR_MAX_TYPE_IDS; ++i)
                uiLast = MVRDatabaseSystem::AquireTypeID(("TestFill" + std::to_string(i)).c_str());
            if (uiLast != 0xFFFFu) return;  // no death: the test fails
            MVRDatabaseSystem::AquireTypeID("TestOneTooMany");
        },
        "no type id left for type TestOneTooMany");
}

}  // namespace
