/*
 * Checks the screen mode settings class in two ways: directly, and through the reflection database
 * that knows it by name. A plain instance fixes the default values, the registered type is
 * compared member by member with a table built from offsetof, and an object created from the type
 * name must show the same width, height and windowed defaults as a plain one. The tests share no
 * fixture and depend on the type being registered by the time they run.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "graphics/MVRScreenMode.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRDataType.h"
#include "reflection/MVRObjectType.h"

namespace {

TEST(ScreenMode, Defaults) {
    const MVRScreenMode m;
    EXPECT_TRUE(m.m_bIsWindowed);
    EXPECT_EQ(m.m_uiWidth, 800u);
    EXPECT_EQ(m.m_uiHeight, 600u);
    EXPECT_EQ(m.m_uiSamplesCountForMSAA, 1u);
    EXPECT_FALSE(m.m_bBackBufferUsesDesktopResolution);
}

TEST(ScreenMode, IsRegisteredWithItsFiveMembers) {
    MVRObjectType* pType = MVRDatabaseSystem::GetObjectType("MVRScreenMode");
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(pType, MVRScreenMode::StaticClass());
    MVRScreenMode m;
    EXPECT_EQ(m.GetObjectType(), pType);
    EXPECT_EQ(pType->m_strName, "MVRScreenMode");
    EXPECT_EQ(pType->GetSizeInBytes(), sizeof(MVRScreenMode));
    EXPECT_EQ(pType->GetParentType(), nullptr);

    // Runs before the member loop, which reads each member's m_pType and stops the test if one is
    // null.
    MVRDatabaseSystem::ResolveAllTypesMembers();
    struct Row {
        const char* name;
        const char* display;
        const char* description;
        size_t offset;
        const char* type;
    };
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The loop pairs rows[i] with m_Members[i], so the rows have to stand in registration order; a
    // member that merely moved fails here too.
    const Row rows[5] = {
        {"m_bIsWindowed", "Windowed", "Is the engine going to run windowed?", offsetof(MVRScreenMode, m_bIsWindowed),
         "bool"},
        {"m_uiWidth", "Width", "Width of main display", offsetof(MVRScreenMode, m_uiWidth), "int"},
        {"m_uiHeight", "Height", "Height of main display", offsetof(MVRScreenMode, m_uiHeight), "int"},
        {"m_uiSamplesCountForMSAA", "NumSamples", "Multisampling size",
         offsetof(MVRScreenMode, m_uiSamplesCountForMSAA), "int"},
        {"m_bBackBufferUsesDesktopResolution", "BackBufferUsesDesktopResolution", "",
         offsetof(MVRScreenMode, m_bBackBufferUsesDesktopResolution), "bool"},
    };
#pragma GCC diagnostic pop
    ASSERT_EQ(pType->m_Members.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const MVRObjectTypeMember& member = pType->m_Members[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(member.m_strName, rows[i].name);
        EXPECT_EQ(member.m_strDisplayName, rows[i].display);
        EXPECT_EQ(member.m_strDescription, rows[i].description);
        EXPECT_EQ(member.m_uiByteOffset, rows[i].offset);
        EXPECT_EQ(member.m_uiCount, 1u);
        EXPECT_EQ(member.m_Usage, eVariableUsage::Normal);
        ASSERT_NE(member.m_pType, nullptr);
        // "unsigned int" is filed under "int".
        EXPECT_EQ(member.m_pType->m_strName, rows[i].type);
    }
}

TEST(ScreenMode, IsCreatedByTypeNameWithItsDefaults) {
    // The test owns the created object and deletes it through the base pointer; the cast below
    // proves its real class.
    std::unique_ptr<MVRExposedObject> p(MVRDatabaseSystem::CreateExposedObject("MVRScreenMode"));
    ASSERT_NE(p, nullptr);
    auto* pMode = dynamic_cast<MVRScreenMode*>(p.get());
    ASSERT_NE(pMode, nullptr);
    EXPECT_EQ(pMode->m_uiWidth, 800u);
    EXPECT_EQ(pMode->m_uiHeight, 600u);
    EXPECT_TRUE(pMode->m_bIsWindowed);
}

}  // namespace
