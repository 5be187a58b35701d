// The type ids that the library's load order gives.
//
// Ids follow the order in which names are first mentioned, so the id of a
// name depends on which registrations exist before it. The test models the
// load order (every registration with the names its definition mentions, in
// order): with every registration present the model gives the final id
// table (the first test); the registry holds the ids the model gives for the
// registrations the library holds, and the slot of each registered name its
// descriptor (the second), so that a registration dropped or moved shows by
// name; descriptors have their kind, size and parent; and resolution warns
// about every name mentioned but not registered.
//
// This program registers no type of its own: the registry holds exactly what
// the library registered.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "reflection/MVRCoreType.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRDataType.h"
#include "reflection/MVREnumType.h"
#include "reflection/MVRObjectType.h"

namespace {

using Kind = eMVRMetaDataType;

// A registration of the load order: the registered name, its kind, the
// names its definition mentions (in order) and the parent name (mentioned
// last; empty for none).
struct Registration {
    int iPosition;
    const char* pName;
    Kind eKind;
    std::vector<const char*> mentions;
    const char* pParent;
};

const std::vector<Registration>& LoadOrder() {
    static const std::vector<Registration> order = {
        {1, "PLXCallbacks", Kind::Core, {}, ""},
        {3, "PLXModelSceneEntity", Kind::Defined, {}, ""},
        {4, "PLXPieSceneEntity", Kind::Defined, {}, ""},
        {5, "MVREngineCallbacks", Kind::Defined, {}, ""},
        {5, "eMVRRendererType", Kind::Enum, {}, ""},
        {6, "MVRScreenMode", Kind::Defined, {"bool", "unsigned int"}, ""},
        {8, "MVRSceneEntity", Kind::Defined, {"MVRMatrix4", "void", "MVRVector3", "float"}, ""},
        {9, "MVRSceneWorld", Kind::Defined, {"string", "MVRColor3", "MVRVector2"}, "MVRSceneWorldInterface"},
        {10, "eMVRCameraProjectionMode", Kind::Enum, {}, ""},
        {10, "MVRCamera", Kind::Defined, {"void", "MVRVector3", "float", "eMVRCameraProjectionMode"}, ""},
        {14, "MVRSceneWorldInterface", Kind::Defined, {"void", "MVRSceneEntity", "unsigned int"}, ""},
        {15, "eMVRPlatform", Kind::Enum, {}, ""},
        {18, "MVRCoreType", Kind::Defined, {}, "MVRDataType"},
        {18, "void", Kind::Core, {}, ""},
        {18, "bool", Kind::Core, {}, ""},
        {18, "char", Kind::Core, {}, ""},
        {18, "short", Kind::Core, {}, ""},
        {18, "long", Kind::Core, {}, ""},
        {18, "byte", Kind::Core, {}, ""},
        {18, "int", Kind::Core, {}, ""},
        {18, "float", Kind::Core, {}, ""},
        {18, "double", Kind::Core, {}, ""},
        {18, "string", Kind::Core, {}, ""},
        {18, "wstring", Kind::Core, {}, ""},
        {18, "MVRVector2", Kind::Core, {"void", "float"}, ""},
        {18, "MVRVector3", Kind::Core, {"void", "float", "MVRVector3"}, ""},
        {18, "MVRVector4", Kind::Core, {"void", "float"}, ""},
        {18, "MVRMatrix3", Kind::Core, {}, ""},
        {18, "MVRMatrix4", Kind::Core, {}, ""},
        {18, "MVRColor3", Kind::Core, {}, ""},
        {18, "MVRColor4", Kind::Core, {}, ""},
        {20, "MVRObjectType", Kind::Defined, {"unsigned int"}, "MVRDataType"},
        {21, "MVRObjectTypeMember", Kind::Defined, {"string", "unsigned int"}, "MVRObjectTypeVariable"},
        {22, "eVariableUsage", Kind::Enum, {}, ""},
        {22, "MVRObjectTypeVariable", Kind::Defined, {"MVRDataType", "unsigned int", "eVariableUsage"}, ""},
        {23, "MVRObjectTypeMethod", Kind::Defined, {}, "MVRExposedFunctionBase"},
        {24, "eMVRMetaDataType", Kind::Enum, {}, ""},
        {24, "MVRDataType", Kind::Defined, {"eMVRMetaDataType", "unsigned int"}, ""},
        {25, "MVREnumType", Kind::Defined, {}, "MVRDataType"},
        {26, "MVRExposedFunctionBase", Kind::Defined, {"string", "MVRObjectTypeVariable"}, ""},
        {26, "MVRExposedFunction", Kind::Defined, {}, "MVRExposedFunctionBase"},
    };
    return order;
}

// The final id table, in id order.
const std::vector<const char*>& FinalIds() {
    static const std::vector<const char*> ids = {
        "PLXCallbacks", "PLXModelSceneEntity", "PLXPieSceneEntity", "MVREngineCallbacks", "eMVRRendererType",
        "MVRScreenMode", "bool", "int", "MVRSceneEntity", "MVRMatrix4", "void", "MVRVector3", "float",
        "MVRSceneWorld", "string", "MVRColor3", "MVRVector2", "MVRSceneWorldInterface", "eMVRCameraProjectionMode",
        "MVRCamera", "eMVRPlatform", "MVRCoreType", "MVRDataType", "char", "short", "long", "byte", "double",
        "wstring", "MVRVector4", "MVRMatrix3", "MVRColor4", "MVRObjectType", "MVRObjectTypeMember",
        "MVRObjectTypeVariable", "eVariableUsage", "MVRObjectTypeMethod", "MVRExposedFunctionBase",
        "eMVRMetaDataType", "MVREnumType", "MVRExposedFunction"};
    return ids;
}

std::string Normalized(const char* pName) { return GetNormalizedTypeName(pName); }

// The ids that the registrations selected by bPresent give, by the rule:
// each registration takes its own name's id, then its mentions', then its
// parent's, each name keeping the id of its first mention.
std::map<std::string, uint32_t> ModelIds(const std::vector<bool>& present) {
    std::map<std::string, uint32_t> ids;
    auto mention = [&ids](const char* pName) { ids.emplace(Normalized(pName), static_cast<uint32_t>(ids.size())); };
    const std::vector<Registration>& order = LoadOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        if (!present[i]) continue;
        mention(order[i].pName);
        for (const char* pName : order[i].mentions) mention(pName);
        if (*order[i].pParent != '\0') mention(order[i].pParent);
    }
    return ids;
}

std::vector<bool> PresentRegistrations() {
    std::vector<bool> present;
    for (const Registration& r : LoadOrder()) present.push_back(MVRDatabaseSystem::GetDataType(r.pName) != nullptr);
    return present;
}

TEST(TypeIds, TheModelOfTheLoadOrderGivesTheFinalIdTable) {
    const std::map<std::string, uint32_t> ids = ModelIds(std::vector<bool>(LoadOrder().size(), true));
    ASSERT_EQ(ids.size(), FinalIds().size());
    for (uint32_t uiID = 0; uiID < FinalIds().size(); ++uiID) {
        SCOPED_TRACE(FinalIds()[uiID]);
        ASSERT_EQ(ids.count(FinalIds()[uiID]), 1u);
        EXPECT_EQ(ids.at(FinalIds()[uiID]), uiID);
    }
}

TEST(TypeIds, TheRegistryHoldsTheIdsOfTheRegistrationsPresent) {
    const std::vector<bool> present = PresentRegistrations();
    const std::map<std::string, uint32_t> expected = ModelIds(present);

    // The reflection layer's own registrations are always there.
    for (size_t i = 0; i < LoadOrder().size(); ++i)
        if (LoadOrder()[i].iPosition >= 15) {
            EXPECT_TRUE(present[i]) << LoadOrder()[i].pName;
        }
    // The chart callbacks are the first registration of all: id 0.
    ASSERT_TRUE(present[0]);
    EXPECT_EQ(MVRDatabaseSystem::GetReflectedTypesMap()->at("PLXCallbacks"), 0u);

    const std::map<std::string, uint32_t>* pMap = MVRDatabaseSystem::GetReflectedTypesMap();
    ASSERT_NE(pMap, nullptr);
    EXPECT_EQ(*pMap, expected);
    ASSERT_EQ(MVRDatabaseSystem::GetReflectedTypes()->size(), expected.size());

    // Every registered name's slot holds its descriptor; only names that are
    // mentioned by a present registration but not registered are empty.
    std::set<std::string> registered;
    for (size_t i = 0; i < LoadOrder().size(); ++i)
        if (present[i]) registered.insert(LoadOrder()[i].pName);
    for (const auto& rEntry : expected) {
        SCOPED_TRACE(rEntry.first);
        MVRDataType* pType = MVRDatabaseSystem::GetDataType(rEntry.second);
        if (registered.count(rEntry.first) != 0) {
            ASSERT_NE(pType, nullptr);
            EXPECT_EQ(pType->m_strName, rEntry.first);
        } else {
            EXPECT_EQ(pType, nullptr);
        }
    }
}

TEST(TypeIds, DescriptorsHaveTheirKindSizeAndParent) {
    const std::map<std::string, uint32_t> sizes = {
        {"void", 0},
        {"bool", 1},
        {"char", 1},
        {"short", 2},
        {"long", 4},
        {"byte", 1},
        {"int", 4},
        {"float", 4},
        {"double", 8},
        // the 32-bit target's string objects (three 4-byte words), on every build
        {"string", 12},
        {"wstring", 12},
        {"MVRVector2", 8},
        {"MVRVector3", 12},
        {"MVRVector4", 16},
        {"MVRMatrix3", 36},
        {"MVRMatrix4", 64},
        {"MVRColor3", 12},
        {"MVRColor4", 16},
        {"eMVRRendererType", 4},
        {"eMVRCameraProjectionMode", 4},
        {"eMVRPlatform", 4},
        {"eVariableUsage", 4},
        {"eMVRMetaDataType", 4},
        {"MVRCoreType", static_cast<uint32_t>(sizeof(MVRCoreType))},
        {"MVRObjectType", static_cast<uint32_t>(sizeof(MVRObjectType))},
        {"MVRObjectTypeMember", static_cast<uint32_t>(sizeof(MVRObjectTypeMember))},
        {"MVRObjectTypeVariable", static_cast<uint32_t>(sizeof(MVRObjectTypeVariable))},
        {"MVRObjectTypeMethod", static_cast<uint32_t>(sizeof(MVRObjectTypeMethod))},
        {"MVRDataType", static_cast<uint32_t>(sizeof(MVRDataType))},
        {"MVREnumType", static_cast<uint32_t>(sizeof(MVREnumType))},
        {"MVRExposedFunctionBase", static_cast<uint32_t>(sizeof(MVRExposedFunctionBase))},
        {"MVRExposedFunction", static_cast<uint32_t>(sizeof(MVRExposedFunction))},
    };
    for (const Registration& r : LoadOrder()) {
        MVRDataType* pType = MVRDatabaseSystem::GetDataType(r.pName);
        if (pType == nullptr) continue;
        SCOPED_TRACE(r.pName);
        EXPECT_EQ(pType->m_MetaType, r.eKind);
        const auto itSize = sizes.find(r.pName);
        if (itSize != sizes.end())
            EXPECT_EQ(pType->m_uiSizeInBytes, itSize->second);
        else
            EXPECT_GT(pType->m_uiSizeInBytes, 0u);  // the size of an engine or chart class
        if (*r.pParent == '\0') {
            EXPECT_EQ(pType->m_uiParentTypeID, MVR_NO_PARENT_TYPE_ID);
        } else {
            EXPECT_EQ(pType->m_uiParentTypeID, MVRDatabaseSystem::GetReflectedTypesMap()->at(r.pParent));
        }
        EXPECT_EQ(pType->m_pSerializer != nullptr,
                  r.eKind == Kind::Enum || (r.eKind == Kind::Core && std::string(r.pName) != "void" &&
                                            std::string(r.pName) != "PLXCallbacks"));
        EXPECT_EQ(pType->m_pInterface != nullptr, std::string(r.pName) != "void");
    }
}

// The warning names exactly the names that are mentioned but that nothing
// registered: none once every registration of the table is there.
TEST(TypeIds, ResolutionWarnsAboutEveryMentionedButUnregisteredName) {
    const std::vector<bool> present = PresentRegistrations();
    std::set<std::string> registered;
    for (size_t i = 0; i < LoadOrder().size(); ++i)
        if (present[i]) registered.insert(LoadOrder()[i].pName);
    std::set<std::string> expected;
    for (const auto& rEntry : ModelIds(present))
        if (registered.count(rEntry.first) == 0)
            expected.insert("type #" + std::to_string(rEntry.second) + " " + rEntry.first +
                            " is referenced but not linked, make sure that you ForceLink it");

    mvrtest::LogCapture capture;
    MVRDatabaseSystem::ResolveAllTypesMembers();
    std::set<std::string> warnings;
    for (const std::string& strLine : capture.Lines()) {
        if (strLine.find("is referenced but not linked") != std::string::npos) warnings.insert(strLine);
    }
    EXPECT_EQ(warnings, expected);
}

}  // namespace
