// Type descriptors, member definitions and method records: how the
// descriptor classes describe themselves, gathering over the parent chain,
// the definitions of the math types and the parameter templates.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/MVRVector.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRRegistration.h"

// --- test classes (registered after the library's types) ---

class TestBase : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(TestBase)
    void Reset() {}
    // The signature is what matters here: it gives the tests a pointer result and an unsigned
    // parameter to look up in the method record. Returning this lets a call through the recorded
    // pointer be verified.
    TestBase* Find(unsigned int) { return this; }
    int m_iBase = 0;
};
// TestBase is the one test class that occurs in signatures, as the result of Find and as a
// template argument further down, where its type is recorded by name. The other two test classes
// do without this line.
MVR_DECLARE_TYPE_NAME(TestBase)

class TestDerived : public TestBase {
    MVR_DECLARE_EXPOSED_CLASS(TestDerived)
    float Scale(float f, const MVRVector3&) const { return f; }
    float m_fDerived = 0.0f;
};

// In C++ this class derives from MVRExposedObject, but its registration names a parent that no
// code registers. The parent chain of the descriptors follows the registration, not the C++ base
// class.
class TestOrphan : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(TestOrphan)
    int m_iOwn = 0;
};

// The order of the entries matters. The descriptors keep it, and the tests index m_Members and
// m_Methods by position, so a new entry belongs at the end unless the expected lists change with
// it.
MVR_BEGIN_DEFINE_MEMBERS(TestBase, TestBase)
    MVR_MEMBER(m_iBase, "Base", "base member", "int");
    MVR_METHOD(Reset, "");
    MVR_METHOD(Find, "finds");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS(TestBase, MVR_INIT_ORDER_Unlisted)

MVR_BEGIN_DEFINE_MEMBERS(TestDerived, TestDerived)
    MVR_MEMBER(m_fDerived, "Derived", "derived member", "float");
    MVR_METHOD(Scale, "");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS_WITH_PARENT(TestDerived, TestBase, MVR_INIT_ORDER_Unlisted)

MVR_BEGIN_DEFINE_MEMBERS(TestOrphan, TestOrphan)
    MVR_MEMBER(m_iOwn, "Own", "", "int");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS_WITH_PARENT(TestOrphan, TestParentThatNothingRegisters, MVR_INIT_ORDER_Unlisted)

namespace {

class Descriptors : public ::testing::Test {
protected:
    // Records carry only a type ID until resolution fills in m_pType. The tests below compare
    // those pointers, so this has to run before the first of them; once for the suite is enough.
    static void SetUpTestSuite() { MVRDatabaseSystem::ResolveAllTypesMembers(); }
};

// One expected row for a gathered member. Rows are compared by position, so their order must be
// the order in which GatherMembers delivers.
struct ExpectedMember {
    const char* pName;
    const char* pDisplayName;
    const char* pDescription;
    const char* pType;  // the registered name of the resolved type
    eVariableUsage eUsage;
    // This is 1 for the plain and vector members in these tables and 0 for the pointer member
    // m_pType.
    uint32_t uiCount;
    uint32_t uiOffset;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define OFFSET(T, m) static_cast<uint32_t>(offsetof(T, m))

// The texts are compared character by character, so they must follow the registrations exactly,
// punctuation and spacing included.
std::vector<ExpectedMember> DataTypeMembers() {
    return {{"m_MetaType", "Type", "Type of the data type ( core or defined or enum or bitflags?", "eMVRMetaDataType",
             eVariableUsage::Normal, 1, OFFSET(MVRDataType, m_MetaType)},
            {"m_uiSizeInBytes", "SizeInBytes", "Byte Size of each instance of this type", "int", eVariableUsage::Normal,
             1, OFFSET(MVRDataType, m_uiSizeInBytes)}};
}

// The type column names what is pointed to, while the pointer itself shows only in the usage:
// m_pType is listed as MVRDataType with usage Pointer. Enum members are listed under the name of
// their own enum type.
std::vector<ExpectedMember> VariableMembers() {
    return {{"m_pType", "Type", "Type of the variable", "MVRDataType", eVariableUsage::Pointer, 0,
             OFFSET(MVRObjectTypeVariable, m_pType)},
            {"m_uiTypeID", "TypeID", "Type ID", "int", eVariableUsage::Normal, 1, OFFSET(MVRObjectTypeVariable, m_uiTypeID)},
            {"m_Usage", "Usage", "How is is it used", "eVariableUsage", eVariableUsage::Normal, 1,
             OFFSET(MVRObjectTypeVariable, m_Usage)}};
}

// A vector member is recorded with its element type and usage Vector, so m_Params appears as
// MVRObjectTypeVariable. The m_MethodType field of MVRObjectTypeMethod is not among the gathered
// members, which is why all three function classes can share this list.
std::vector<ExpectedMember> FunctionMembers() {
    return {{"m_strDescription", "Description", "What this method will do?", "string", eVariableUsage::Normal, 1,
             OFFSET(MVRExposedFunctionBase, m_strDescription)},
            {"m_ReturnParam", "ReturnParam", "What does it return", "MVRObjectTypeVariable", eVariableUsage::Normal, 1,
             OFFSET(MVRExposedFunctionBase, m_ReturnParam)},
            {"m_Params", "Parameters", "Input parameters for this method", "MVRObjectTypeVariable",
             eVariableUsage::Vector, 1, OFFSET(MVRExposedFunctionBase, m_Params)}};
}

// The first list is taken by value so that it can be extended and returned without touching the
// caller's. Pass the parent's rows first, since gathering starts at the root.
std::vector<ExpectedMember> Concat(std::vector<ExpectedMember> a, const std::vector<ExpectedMember>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct DescriptorCase {
    const char* pClass;
    std::vector<ExpectedMember> members;  // gathered, root first
};

// Rows for inherited members keep the offset measured in the class that declares them, because
// gathering hands out the parent's own records and does not build new ones for the child.
std::vector<DescriptorCase> DescriptorCases() {
    const std::vector<ExpectedMember> member = {
        {"m_strName", "MemberName", "Name of member", "string", eVariableUsage::Normal, 1,
         OFFSET(MVRObjectTypeMember, m_strName)},
        {"m_strDisplayName", "DisplayName", "Name to be displayed in user interfaces", "string", eVariableUsage::Normal,
         1, OFFSET(MVRObjectTypeMember, m_strDisplayName)},
        {"m_strDescription", "Description", "Tooltip description / detailed information", "string",
         eVariableUsage::Normal, 1, OFFSET(MVRObjectTypeMember, m_strDescription)},
        {"m_uiCount", "Count",
         "For members that are fixed arrays, this is the number of array elements, otherwise it is 1", "int",
         eVariableUsage::Normal, 1, OFFSET(MVRObjectTypeMember, m_uiCount)},
        {"m_uiByteOffset", "ByteOffset", "How many bytes offset from start of object in memory? ", "int",
         eVariableUsage::Normal, 1, OFFSET(MVRObjectTypeMember, m_uiByteOffset)}};
    const std::vector<ExpectedMember> parentID = {{"m_uiParentTypeID", "ParentTypeID",
                                                   "Type ID of the parent type ( if any )", "int",
                                                   eVariableUsage::Normal, 1, OFFSET(MVRObjectType, m_uiParentTypeID)}};
    return {{"MVRDataType", DataTypeMembers()},
            {"MVRCoreType", DataTypeMembers()},
            {"MVRObjectType", Concat(DataTypeMembers(), parentID)},
            {"MVREnumType", DataTypeMembers()},
            {"MVRObjectTypeVariable", VariableMembers()},
            {"MVRObjectTypeMember", Concat(VariableMembers(), member)},
            {"MVRExposedFunctionBase", FunctionMembers()},
            {"MVRObjectTypeMethod", FunctionMembers()},
            {"MVRExposedFunction", FunctionMembers()}};
}
#pragma GCC diagnostic pop

TEST_F(Descriptors, TheDescriptorClassesDescribeThemselves) {
    for (const DescriptorCase& c : DescriptorCases()) {
        SCOPED_TRACE(c.pClass);
        MVRObjectType* pType = MVRDatabaseSystem::GetObjectType(c.pClass);
        // A missing type would be dereferenced next, so this is an ASSERT. It ends the whole test,
        // including the cases still to come.
        ASSERT_NE(pType, nullptr);
        EXPECT_EQ(pType->m_MetaType, eMVRMetaDataType::Defined);
        // Defined classes have an interface but no serializer, so the direct text and binary calls
        // are not available for them.
        EXPECT_EQ(pType->m_pSerializer, nullptr);
        EXPECT_NE(pType->m_pInterface, nullptr);
        std::vector<MVRObjectTypeMember*> gathered;
        pType->GatherMembers(gathered);
        // The sizes must agree before the loop uses one index for both lists.
        ASSERT_EQ(gathered.size(), c.members.size());
        for (size_t i = 0; i < gathered.size(); ++i) {
            const ExpectedMember& e = c.members[i];
            const MVRObjectTypeMember& m = *gathered[i];
            SCOPED_TRACE(e.pName);
            EXPECT_EQ(m.m_strName, e.pName);
            EXPECT_EQ(m.m_strDisplayName, e.pDisplayName);
            EXPECT_EQ(m.m_strDescription, e.pDescription);
            // The type is recorded three ways, as pointer, name and ID, and all of them have to
            // lead to the same registration. The pointer is checked first because the name is read
            // through it.
            ASSERT_NE(m.m_pType, nullptr);
            EXPECT_EQ(m.m_pType->m_strName, e.pType);
            EXPECT_EQ(m.m_uiTypeID, MVRDatabaseSystem::AquireTypeID(e.pType));
            EXPECT_EQ(m.m_Usage, e.eUsage);
            EXPECT_EQ(m.m_uiCount, e.uiCount);
            EXPECT_EQ(m.m_uiByteOffset, e.uiOffset);
            EXPECT_TRUE(m.GetName().empty());  // the record's exposed-object name stays empty
        }
    }
}

// Two levels are easy to confuse here. StaticClass() gives the descriptor of a class, while
// GetObjectType() on that descriptor describes the descriptor's own class.
// TestBase::StaticClass()->GetObjectType() is therefore MVRObjectType, whereas a TestDerived
// object answers TestDerived.
TEST_F(Descriptors, EachAnswersTheDescriptorOfItsOwnClass) {
    EXPECT_EQ(g_COREDATATYPE_int.GetObjectType(), MVRDatabaseSystem::GetObjectType("MVRCoreType"));
    EXPECT_EQ(TestBase::StaticClass()->GetObjectType(), MVRDatabaseSystem::GetObjectType("MVRObjectType"));
    EXPECT_EQ(MVRDatabaseSystem::GetDataType("eVariableUsage")->GetObjectType(), MVREnumType::StaticClass());
    EXPECT_EQ(MVRDatabaseSystem::GetDataType("MVRDataType")->GetObjectType(), MVRObjectType::StaticClass());
    // Asking through a base pointer shows that the answer follows the actual object and not the
    // declared type. The base reference to a TestDerived further down checks the same for an
    // ordinary exposed class.
    const MVRDataType* pInt = &g_COREDATATYPE_int;
    EXPECT_EQ(MVRDataType().GetObjectType()->m_strName, "MVRDataType");
    EXPECT_EQ(pInt->GetObjectType()->m_strName, "MVRCoreType");
    EXPECT_EQ(TestBase::StaticClass()->m_Members[0].GetObjectType()->m_strName, "MVRObjectTypeMember");
    EXPECT_EQ(MVRObjectTypeVariable().GetObjectType()->m_strName, "MVRObjectTypeVariable");
    EXPECT_EQ(TestBase::StaticClass()->m_Methods[0].GetObjectType()->m_strName, "MVRObjectTypeMethod");
    EXPECT_EQ(MVRExposedFunctionBase().GetObjectType()->m_strName, "MVRExposedFunctionBase");
    EXPECT_EQ(MVRExposedFunction().GetObjectType()->m_strName, "MVRExposedFunction");
    TestDerived derived;
    const MVRExposedObject& rObject = derived;
    EXPECT_EQ(rObject.GetObjectType(), TestDerived::StaticClass());
    EXPECT_EQ(TestDerived::StaticClass()->m_strName, "TestDerived");
}

TEST_F(Descriptors, DefaultConstructedDescriptorsAreUnregistered) {
    // The count is taken before any descriptor is constructed and compared at the end, because
    // default construction must not enter a name into the type map.
    const size_t uiNames = MVRDatabaseSystem::GetReflectedTypesMap()->size();
    MVRDataType data;
    MVRCoreType core;
    MVRObjectType object;
    MVREnumType enumeration;
    // The element type is spelled out because a braced list of four different pointer types cannot
    // be deduced.
    for (const MVRDataType* p : std::vector<const MVRDataType*>{&data, &core, &object, &enumeration}) {
        EXPECT_EQ(p->m_MetaType, eMVRMetaDataType::DynamicDefined);
        // A reserved ID stands for having no parent. It differs from the ID of a parent that was
        // named but not registered, although GetParentType() answers null in both cases.
        EXPECT_EQ(p->m_uiParentTypeID, MVR_NO_PARENT_TYPE_ID);
        EXPECT_EQ(p->m_uiSizeInBytes, 0u);
        EXPECT_TRUE(p->m_strName.empty());
        EXPECT_TRUE(p->m_strVectorName.empty());
        EXPECT_TRUE(p->m_Members.empty() && p->m_Methods.empty() && p->m_Constructors.empty() &&
                    p->m_StaticMethods.empty());
        EXPECT_EQ(p->m_pSerializer, nullptr);
        EXPECT_EQ(p->m_pInterface, nullptr);
        EXPECT_EQ(p->GetParentType(), nullptr);
    }
    EXPECT_TRUE(enumeration.m_Values.empty());
    EXPECT_EQ(MVRDatabaseSystem::GetReflectedTypesMap()->size(), uiNames);
}

// Members and methods go into one list with a prefix, so the exact interleaving of the two
// callbacks can be compared, not only the order within each kind.
class Recorder : public MVRDataTypeCallback {
public:
    void ProcessMember(MVRObjectTypeMember* pMember) override { m_Calls.push_back("member " + pMember->m_strName); }
    void ProcessMethod(MVRObjectTypeMethod* pMethod) override { m_Calls.push_back("method " + pMethod->m_strName); }
    std::vector<std::string> m_Calls;
};

TEST_F(Descriptors, GatheringDeliversTheParentChainFirst) {
    Recorder recorder;
    TestDerived::StaticClass()->GatherAll(&recorder);
    // Gathering finishes one class before it goes on to the next, with members ahead of methods in
    // each. The result is therefore not all members followed by all methods.
    EXPECT_EQ(recorder.m_Calls, (std::vector<std::string>{"member m_iBase", "method Reset", "method Find",
                                                            "member m_fDerived", "method Scale"}));

    std::vector<MVRObjectTypeMethod*> methods;
    TestDerived::StaticClass()->GatherMethods(methods);
    ASSERT_EQ(methods.size(), 3u);
    // The gathered pointers lead to the records inside the descriptor, not to copies, so they
    // should be used only while that descriptor's lists stay unchanged.
    EXPECT_EQ(methods[0], &TestBase::StaticClass()->m_Methods[0]);  // pointers into the descriptors
    EXPECT_EQ(methods[2]->m_strName, "Scale");

    // Appends: what the vector held stays in front.
    std::vector<MVRObjectTypeMember*> members = {nullptr};
    TestDerived::StaticClass()->GatherMembers(members);
    // The null entry already there is kept, so the size is 1 + 2 = 3. A caller that wants only
    // this type's members must pass an empty vector.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[1]->m_strName, "m_iBase");
    EXPECT_EQ(members[2]->m_strName, "m_fDerived");
}

// Naming a parent in a registration is enough to give it an ID, even if no such type follows. Type
// IDs are handed out in the order of first mention: the member type "int" already has one, so the
// parent gets the number right after that of TestOrphan. A newly named type among the members
// would shift it.
TEST_F(Descriptors, AParentThatNothingRegisteredEndsTheChain) {
    MVRObjectType* pOrphan = TestOrphan::StaticClass();
    EXPECT_NE(pOrphan->m_uiParentTypeID, MVR_NO_PARENT_TYPE_ID);
    EXPECT_EQ(pOrphan->GetParentType(), nullptr);
    std::vector<MVRObjectTypeMember*> members;
    pOrphan->GatherMembers(members);
    // The unresolved parent simply ends the walk, and the class still delivers its own member.
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0]->m_strName, "m_iOwn");
    // The parent is mentioned after the members.
    EXPECT_EQ(pOrphan->m_uiParentTypeID, MVRDatabaseSystem::AquireTypeID("TestOrphan") + 1);
}

// Unlike GatherMethods, the lookup does not climb to the parent. To find an inherited method, a
// caller has to go through GetParentType() or gather the methods.
TEST_F(Descriptors, FindMethodMatchesOwnMethodsByExactName) {
    MVRObjectType* pDerived = TestDerived::StaticClass();
    EXPECT_EQ(pDerived->FindMethod("Scale"), &pDerived->m_Methods[0]);
    EXPECT_EQ(pDerived->FindMethod("scale"), nullptr);
    EXPECT_EQ(pDerived->FindMethod("Scal"), nullptr);
    EXPECT_EQ(pDerived->FindMethod("Reset"), nullptr);  // the parent's only
    EXPECT_EQ(g_COREDATATYPE_MVRVector3.FindMethod("ctor"), nullptr);  // constructors are not methods
    EXPECT_EQ(g_COREDATATYPE_MVRVector3.FindMethod("Dot"), &g_COREDATATYPE_MVRVector3.m_Methods[1]);
}

// The registration supplies only the name and the description; result and parameters come from the
// C++ signature. For Find, TestBase* becomes the type TestBase with usage Pointer, and unsigned
// int shares the ID of "int", so signedness cannot be read back from the record.
TEST_F(Descriptors, MethodsTakeTheirResultAndParametersFromTheSignature) {
    const MVRObjectTypeMethod* pFind = TestBase::StaticClass()->FindMethod("Find");
    ASSERT_NE(pFind, nullptr);
    EXPECT_EQ(pFind->m_strDescription, "finds");
    EXPECT_EQ(pFind->m_MethodType, eMVRObjectTypeMethodType::Normal);
    EXPECT_EQ(pFind->m_ReturnParam.m_Usage, eVariableUsage::Pointer);
    EXPECT_EQ(pFind->m_ReturnParam.m_pType, TestBase::StaticClass());
    ASSERT_EQ(pFind->m_Params.size(), 1u);
    EXPECT_EQ(pFind->m_Params[0].m_uiTypeID, MVRDatabaseSystem::AquireTypeID("int"));  // "unsigned int"
    EXPECT_EQ(pFind->m_Params[0].m_Usage, eVariableUsage::Normal);

    const MVRObjectTypeMethod* pReset = TestBase::StaticClass()->FindMethod("Reset");
    // A method without a result still has a return record, with the type "void" and usage Normal,
    // so readers need no special case for a missing one.
    EXPECT_EQ(pReset->m_ReturnParam.m_uiTypeID, MVRDatabaseSystem::AquireTypeID("void"));
    EXPECT_EQ(pReset->m_ReturnParam.m_Usage, eVariableUsage::Normal);
    EXPECT_TRUE(pReset->m_Params.empty());

    // The bound pointer is kept bit for bit.
    TestBase base;
    // The record does not keep the pointer's C++ type, so the caller must name exactly the type
    // that was bound, constness included. Calling through a different type would be undefined
    // behaviour.
    auto pBound = pFind->GetMethod<TestBase* (TestBase::*)(unsigned int)>();
    EXPECT_EQ((base.*pBound)(3), &base);
}

TEST_F(Descriptors, TheVectorTypesDefineTheirConstructorsMethodsAndMembers) {
    const MVRCoreType& v3 = g_COREDATATYPE_MVRVector3;
    const uint32_t uiVoid = MVRDatabaseSystem::AquireTypeID("void");
    const uint32_t uiFloat = MVRDatabaseSystem::AquireTypeID("float");
    const uint32_t uiVector3 = MVRDatabaseSystem::AquireTypeID("MVRVector3");

    ASSERT_EQ(v3.m_Constructors.size(), 2u);
    // C++ offers no pointer to a constructor, so these records describe only the parameters and
    // HasMethod() is false. They live in a list of their own, under the shared name "ctor", and
    // are told apart by their parameters.
    for (const MVRObjectTypeMethod& rCtor : v3.m_Constructors) {
        EXPECT_EQ(rCtor.m_strName, "ctor");
        EXPECT_EQ(rCtor.m_ReturnParam.m_uiTypeID, uiVoid);
        EXPECT_EQ(rCtor.m_ReturnParam.m_Usage, eVariableUsage::Normal);
        EXPECT_FALSE(rCtor.HasMethod());
    }
    EXPECT_EQ(v3.m_Constructors[0].m_strDescription, "");
    EXPECT_TRUE(v3.m_Constructors[0].m_Params.empty());
    EXPECT_EQ(v3.m_Constructors[1].m_strDescription, "x y z");
    ASSERT_EQ(v3.m_Constructors[1].m_Params.size(), 3u);
    for (const MVRObjectTypeVariable& rParam : v3.m_Constructors[1].m_Params) {
        EXPECT_EQ(rParam.m_uiTypeID, uiFloat);
        // Resolution reaches into the parameter lists of constructors too, not only into the
        // members.
        EXPECT_EQ(rParam.m_pType, &g_COREDATATYPE_float);  // resolved
    }

    ASSERT_EQ(v3.m_Methods.size(), 3u);
    EXPECT_EQ(v3.m_Methods[0].m_strName, "Normalize");
    EXPECT_EQ(v3.m_Methods[1].m_strName, "Dot");
    EXPECT_EQ(v3.m_Methods[2].m_strName, "Cross");
    EXPECT_EQ(v3.m_Methods[0].m_ReturnParam.m_uiTypeID, uiVoid);
    EXPECT_TRUE(v3.m_Methods[0].m_Params.empty());
    EXPECT_EQ(v3.m_Methods[1].m_ReturnParam.m_uiTypeID, uiFloat);
    ASSERT_EQ(v3.m_Methods[1].m_Params.size(), 1u);
    // The C++ parameter is a const reference, but neither the reference nor the const is recorded:
    // the type is plain MVRVector3 with usage Normal.
    EXPECT_EQ(v3.m_Methods[1].m_Params[0].m_uiTypeID, uiVector3);
    EXPECT_EQ(v3.m_Methods[1].m_Params[0].m_Usage, eVariableUsage::Normal);
    ASSERT_EQ(v3.m_Methods[2].m_Params.size(), 2u);
    EXPECT_EQ(v3.m_Methods[2].m_ReturnParam.m_uiTypeID, uiVoid);
    EXPECT_EQ(v3.m_Methods[2].m_Params[1].m_uiTypeID, uiVector3);
    // Dot is a const method, so the requested pointer type must carry the const as well.
    auto pDot = v3.m_Methods[1].GetMethod<float (MVRVector3::*)(const MVRVector3&) const>();
    // 1 * 4 + 2 * 5 + 3 * 6 = 32.
    EXPECT_FLOAT_EQ((MVRVector3(1, 2, 3).*pDot)(MVRVector3(4, 5, 6)), 32.0f);

    ASSERT_EQ(v3.m_Members.size(), 3u);
    const char* apNames[] = {"x", "y", "z"};
    // The three floats lie next to each other, which gives the offsets 0, 4 and 8.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(v3.m_Members[i].m_strName, apNames[i]);
        EXPECT_EQ(v3.m_Members[i].m_strDisplayName, apNames[i]);
        EXPECT_EQ(v3.m_Members[i].m_strDescription, std::string(apNames[i]) + " coordinate");
        EXPECT_EQ(v3.m_Members[i].m_uiByteOffset, 4 * i);
        EXPECT_EQ(v3.m_Members[i].m_uiTypeID, uiFloat);
    }

    const MVRCoreType& v4 = g_COREDATATYPE_MVRVector4;
    ASSERT_EQ(v4.m_Constructors.size(), 2u);
    EXPECT_EQ(v4.m_Constructors[1].m_strDescription, "x y z w");
    EXPECT_EQ(v4.m_Constructors[1].m_Params.size(), 4u);
    EXPECT_TRUE(v4.m_Methods.empty());
    ASSERT_EQ(v4.m_Members.size(), 4u);
    EXPECT_EQ(v4.m_Members[3].m_strName, "w");
    // w follows three floats of four bytes each, so it starts at byte 12.
    EXPECT_EQ(v4.m_Members[3].m_uiByteOffset, 12u);

    const MVRCoreType& v2 = g_COREDATATYPE_MVRVector2;
    ASSERT_EQ(v2.m_Constructors.size(), 2u);
    EXPECT_EQ(v2.m_Constructors[1].m_strDescription, "x y");
    EXPECT_EQ(v2.m_Constructors[1].m_Params.size(), 2u);
    ASSERT_EQ(v2.m_Members.size(), 2u);
    EXPECT_EQ(v2.m_Members[1].m_uiByteOffset, 4u);

    // Matrices and colours hold several floats, yet their descriptors list no members, methods or
    // constructors. Code that walks the members finds nothing inside them and has to use the
    // serializer for the value as a whole.
    for (const MVRCoreType* p : {&g_COREDATATYPE_MVRMatrix3, &g_COREDATATYPE_MVRMatrix4, &g_COREDATATYPE_MVRColor3,
                                 &g_COREDATATYPE_MVRColor4, &g_COREDATATYPE_int, &g_COREDATATYPE_string}) {
        EXPECT_TRUE(p->m_Members.empty() && p->m_Methods.empty() && p->m_Constructors.empty()) << p->m_strName;
    }
}

TEST_F(Descriptors, VectorNames) {
    // The first five types have a vector name of their own. The others fall back to "Vector"
    // followed by the type name, with its letter case unchanged, as in "Vectorshort".
    const std::vector<std::pair<const MVRCoreType*, const char*>> cases = {
        {&g_COREDATATYPE_int, "IntVector"},         {&g_COREDATATYPE_float, "FloatVector"},
        {&g_COREDATATYPE_double, "DoubleVector"},   {&g_COREDATATYPE_string, "StringVector"},
        {&g_COREDATATYPE_wstring, "WStringVector"}, {&g_COREDATATYPE_short, "Vectorshort"},
        {&g_COREDATATYPE_bool, "Vectorbool"},       {&g_COREDATATYPE_MVRVector3, "VectorMVRVector3"}};
    for (const auto& c : cases) EXPECT_EQ(c.first->GetVectorName(), c.second) << c.first->m_strName;
    EXPECT_EQ(TestBase::StaticClass()->GetVectorName(), "VectorTestBase");
}

TEST_F(Descriptors, AddedRecordsHaveNoTypeUntilResolution) {
    // This descriptor is built by hand and has no registered name, so the test resolves it
    // explicitly further down.
    MVRDataType loose;
    MVRObjectTypeMember& rMember =
        MVRDefineMember(&loose, "m_x", "X", "the x", 1, 8, "float", eVariableUsage::Normal);
    // The type is stored as an ID at once, but the pointer waits for resolution. That split lets a
    // record name a type whose descriptor is registered later.
    EXPECT_EQ(rMember.m_pType, nullptr);
    EXPECT_EQ(rMember.m_uiTypeID, MVRDatabaseSystem::AquireTypeID("float"));
    // For a blob, m_uiCount does not hold a number of elements: here 16 ends up as the offset of
    // the data and 24 as the offset of its size. Code that loops over m_uiCount must check the
    // usage first.
    loose.AddBlobMemberOffset("m_pBlob", "Blob", "", 99, 16, 24);
    EXPECT_EQ(loose.m_Members.back().m_Usage, eVariableUsage::Blob);
    EXPECT_EQ(loose.m_Members.back().m_uiCount, 24u);  // the size field's offset
    EXPECT_EQ(loose.m_Members.back().m_uiByteOffset, 16u);
    // The template arguments are the constructor's parameter types, so <float> yields one
    // parameter. The void result is added without being asked for and is unresolved at first, like
    // the rest.
    MVRDefineConstructor<float>(&loose, "x");
    EXPECT_EQ(loose.m_Constructors.back().m_ReturnParam.m_pType, nullptr);

    // One call fills in the pointers of members, constructor results and constructor parameters
    // alike.
    MVRDatabaseSystem::ResolveDataTypeMembers(&loose);
    EXPECT_EQ(loose.m_Members[0].m_pType, &g_COREDATATYPE_float);
    EXPECT_EQ(loose.m_Constructors.back().m_ReturnParam.m_pType, &g_COREDATATYPE_void);
    EXPECT_EQ(loose.m_Constructors.back().m_Params[0].m_pType, &g_COREDATATYPE_float);

    // A copy holds its own lists.
    MVRDataType copy(loose);
    // Emptying the copy's list is the check: the original must still hold its two members, the
    // float and the blob.
    copy.m_Members.clear();
    EXPECT_EQ(loose.m_Members.size(), 2u);

    loose.SetDescription("d");
    loose.SetNamespace("n");
    loose.SetVectorName("v");
    EXPECT_EQ(loose.GetDescription(), "d");
    EXPECT_EQ(loose.GetNameSpace(), "n");
    EXPECT_EQ(loose.GetVectorName(), "v");
}

TEST_F(Descriptors, ParameterTemplatesDeriveTypeAndUsage) {
    std::vector<MVRObjectTypeVariable> params;
    // The type travels only as the template argument of the function whose address is passed. Each
    // call appends one record, so the calls must follow the order of the parameters.
    MVRAddFunctionParameter(params, &MVRUnknownFunction<const MVRVector3&>);
    MVRAddFunctionParameter(params, &MVRUnknownFunction<float>);
    MVRAddFunctionParameter(params, &MVRUnknownFunction<TestBase*>);
    MVRAddFunctionParameter(params, &MVRUnknownFunction<unsigned int>);
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0].m_uiTypeID, MVRDatabaseSystem::AquireTypeID("MVRVector3"));
    // Reference and const are dropped as in the method records, while a pointer is kept as usage
    // Pointer on the type it points to.
    EXPECT_EQ(params[0].m_Usage, eVariableUsage::Normal);
    EXPECT_EQ(params[1].m_uiTypeID, MVRDatabaseSystem::AquireTypeID("float"));
    EXPECT_EQ(params[2].m_uiTypeID, MVRDatabaseSystem::AquireTypeID("TestBase"));
    EXPECT_EQ(params[2].m_Usage, eVariableUsage::Pointer);
    EXPECT_EQ(params[3].m_uiTypeID, MVRDatabaseSystem::AquireTypeID("int"));
    // These records belong to no descriptor, so the resolution in the suite's setup did not reach
    // them and only their IDs can be used.
    for (const MVRObjectTypeVariable& rParam : params) EXPECT_EQ(rParam.m_pType, nullptr);
}

}  // namespace
