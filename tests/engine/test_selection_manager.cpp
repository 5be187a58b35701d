// The selection manager: id ranges from 1, lookups, unregistering and the
// reset to 1, empty ranges, the refusals of negative counts and of ranges
// past 24 bits, and the vertex-colour encoding of an id per renderer.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/MVREngine.h"
#include "engine/MVRSelectionManager.h"
#include "support/LogCapture.h"

namespace {

// Stand-ins for entities: only their addresses are used.
MVRSceneEntity* Entity(int i) { return reinterpret_cast<MVRSceneEntity*>(static_cast<uintptr_t>(0x1000 * i)); }

class SelectionManager : public ::testing::Test {
protected:
    MVRSelectionManager m_Manager;
};

TEST_F(SelectionManager, RangesFromOneAndTheirLookup) {
    EXPECT_EQ(MVRSelectionManager::GetInstance(), &m_Manager);
    EXPECT_EQ(m_Manager.m_iNextID, 1);
    EXPECT_GE(m_Manager.m_Helpers.capacity(), 32u);
    MVRSelectionHelper* pA = m_Manager.RegisterHelper(Entity(1), 10);
    MVRSelectionHelper* pB = m_Manager.RegisterHelper(Entity(2), 5);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ((std::vector<int>{pA->m_iFirstID, pA->m_iEndID, pA->GetCount()}), (std::vector<int>{1, 11, 10}));
    EXPECT_EQ((std::vector<int>{pB->m_iFirstID, pB->m_iEndID, pB->GetCount()}), (std::vector<int>{11, 16, 5}));
    EXPECT_EQ(pB->EncodeSelectionID(3), 14);
    EXPECT_EQ(pB->DecodeSelectionID(14), 3);

    struct Case {
        int iID;
        MVRSceneEntity* pEntity;
        unsigned uiIndex;
    };
    const Case cases[] = {{0, nullptr, 0},  {1, Entity(1), 0}, {10, Entity(1), 9}, {11, Entity(2), 0},
                          {15, Entity(2), 4}, {16, nullptr, 0}, {-1, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iID);
        const MVRSelectionInfo info = m_Manager.GetSelectionInfo(c.iID);
        EXPECT_EQ(info.m_pEntity, c.pEntity);
        EXPECT_EQ(info.m_uiSelectionIndex, c.uiIndex);
    }
    pB->SetEntity(Entity(3));
    EXPECT_EQ(m_Manager.GetSelectionInfo(12).m_pEntity, Entity(3));
}

TEST_F(SelectionManager, UnregisteringKeepsIdsUntilTheLastRangeGoes) {
    m_Manager.UnregisterHelper(nullptr);   // empty manager: nothing happens
    EXPECT_EQ(m_Manager.m_iNextID, 1);
    MVRSelectionHelper* pA = m_Manager.RegisterHelper(Entity(1), 10);
    MVRSelectionHelper* pB = m_Manager.RegisterHelper(Entity(2), 5);
    m_Manager.UnregisterHelper(pA);
    EXPECT_EQ(m_Manager.m_iNextID, 16);
    EXPECT_EQ(m_Manager.GetSelectionInfo(5).m_pEntity, nullptr);
    MVRSelectionHelper* pC = m_Manager.RegisterHelper(Entity(3), 3);
    EXPECT_EQ(pC->m_iFirstID, 16);
    EXPECT_EQ(pC->m_iEndID, 19);
    EXPECT_EQ(m_Manager.m_Helpers, (std::vector<MVRSelectionHelper*>{pB, pC}));

    // A helper that is not registered is neither removed nor deleted.
    MVRSelectionHelper stranger{Entity(9), 11, 16, 5};
    m_Manager.UnregisterHelper(&stranger);
    EXPECT_EQ(m_Manager.m_Helpers.size(), 2u);

    m_Manager.UnregisterHelper(pB);
    EXPECT_EQ(m_Manager.m_iNextID, 19);
    m_Manager.UnregisterHelper(pC);
    EXPECT_EQ(m_Manager.m_iNextID, 1);
    EXPECT_EQ(m_Manager.RegisterHelper(Entity(4), 2)->m_iFirstID, 1);
}

TEST_F(SelectionManager, EmptyRangesAndRefusedCounts) {
    MVRSelectionHelper* pEmpty = m_Manager.RegisterHelper(Entity(1), 0);
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(m_Manager.m_iNextID, 1);
    EXPECT_EQ(m_Manager.GetSelectionInfo(1).m_pEntity, nullptr);
    MVRSelectionHelper* pA = m_Manager.RegisterHelper(Entity(2), 4);
    EXPECT_EQ(pA->m_iFirstID, 1);

    struct Case {
        int iCount;
        const char* pLine;
    };
    // A negative count would move the next id back over [1, 5); ids past
    // 0xFFFFFF would alias others on the 24-bit screen.
    const Case cases[] = {{-3, "a count of -3 ids is refused"},
                          {0x1000000 - 4, "16777212 ids from 5 would end above 0x1000000"},
                          {0x7FFFFFFF, "2147483647 ids from 5 would end above 0x1000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iCount);
        mvrtest::LogCapture log;
        EXPECT_EQ(m_Manager.RegisterHelper(Entity(3), c.iCount), nullptr);
        EXPECT_TRUE(log.Contains(c.pLine)) << log.Raw();
        EXPECT_EQ(m_Manager.m_iNextID, 5);
        EXPECT_EQ(m_Manager.m_Helpers.size(), 2u);
    }
    // The last id a pixel holds is still handed out.
    MVRSelectionHelper* pLast = m_Manager.RegisterHelper(Entity(4), 0x1000000 - 5);
    ASSERT_NE(pLast, nullptr);
    EXPECT_EQ(pLast->m_iEndID, 0x1000000);
    EXPECT_EQ(m_Manager.GetSelectionInfo(0xFFFFFF).m_pEntity, Entity(4));
    EXPECT_EQ(m_Manager.RegisterHelper(Entity(5), 1), nullptr);
    EXPECT_NE(m_Manager.RegisterHelper(Entity(5), 0), nullptr);
}

// An engine that starts no services, for its renderer type.
class HostEngine : public MVREngine {
public:
    HostEngine() {}
    int CreatePlatformWindow(const MVRWindowDescriptor&) override { return 0; }
};

TEST_F(SelectionManager, IdsAsVertexColoursPerRenderer) {
    // First id with the bytes 3, 2, 1: element 5 is the bytes 8, 2, 1.
    MVRSelectionHelper helper{Entity(1), 0x010203, 0x010203 + 10, 10};
    EXPECT_EQ(helper.EncodeSelectionIDAsVertexColor(5), 0x010208);   // no engine
    EXPECT_TRUE(helper.EncodesIDsInOrder());
    HostEngine engine;
    struct Case {
        eMVRRendererType renderer;
        int iColor;
    };
    const Case cases[] = {{MVR_RENDERER_TYPE_GLES2, 0x010208}, {MVR_RENDERER_TYPE_D3D9, 0x080201},
                          {MVR_RENDERER_TYPE_D3D11, 0x010208}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        engine.m_RendererType = c.renderer;
        EXPECT_EQ(helper.EncodeSelectionIDAsVertexColor(5), c.iColor);
        // In order exactly when every element's colour is the first id plus its index.
        bool bSums = true;
        for (int i = 0; i < 10; ++i) bSums = bSums && helper.EncodeSelectionIDAsVertexColor(i) == 0x010203 + i;
        EXPECT_EQ(helper.EncodesIDsInOrder(), bSums);
    }
    // D3D9 drops byte 3.
    engine.m_RendererType = MVR_RENDERER_TYPE_D3D9;
    MVRSelectionHelper wide{Entity(1), 0x7F010203, 0x7F010204, 1};
    EXPECT_EQ(wide.EncodeSelectionIDAsVertexColor(0), 0x030201);
}

TEST(SelectionManagerLifetime, DeletingTheManagerClearsTheSingleton) {
    {
        MVRSelectionManager manager;
        manager.RegisterHelper(Entity(1), 3);   // deleted with the manager (the sanitizer sees it)
        EXPECT_EQ(MVRSelectionManager::GetInstance(), &manager);
    }
    EXPECT_EQ(MVRSelectionManager::GetInstance(), nullptr);
}

}  // namespace
