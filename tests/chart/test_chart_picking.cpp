// Picking through the chart: a frame drawn with the selection pass enabled,
// then the queries — the 64-bit id under a pixel (y from the top edge), the
// selection record with height-map cells, the distinct records of a block,
// the height-map indices — and what they answer without a pass, a manager
// or a picking frame.
#include <gtest/gtest.h>

#include <vector>

#include "ChartDrawTestSupport.h"
#include "ChartEngineTestSupport.h"
#include "graphics/MVRTexture.h"

using charttest::QuadsEntity;
using D = PLXImmediateDraw;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Pixel (x, y) of a quad drawn at GL row yGL, in the queries' terms (y from the top).
int TopY(int iGLRow) { return kHeight - 1 - iGLRow; }

// An engine entity that is not a chart entity: only its id range matters.
class EngineEntity : public MVRSceneEntity {
public:
    void Update(float) override {}
    void Draw(eMVRRenderPassType) override {}
    void DrawRaw(eMVRRenderPassType) override {}
    void DebugRender() override {}
    void UpdateVisibility(MVRCamera*, unsigned int) override {}
};

class ChartPicking : public charttest::ChartEngineTest {
protected:
    ChartPicking() : ChartEngineTest(kWidth, kHeight) {}
    void SetUp() override {
        ChartEngineTest::SetUp();
        PLXCallbacks* pCallbacks = Start();
        ASSERT_NE(pCallbacks, nullptr);
        MakeWorld(pCallbacks);
    }
    // Element i of this entity is the 10 x 10 quad at (20 i, 0) from the bottom-left.
    static std::vector<QuadsEntity::Quad> Row(int iCount, float fY = 0.0f) {
        std::vector<QuadsEntity::Quad> quads;
        for (int i = 0; i < iCount; ++i)
            quads.push_back({20.0f * i, fY, 20.0f * i + 10.0f, fY + 10.0f});
        return quads;
    }
    void PickingFrame() {
        D::SetIsEnabledSelectionPass(true);
        ASSERT_EQ(Step(), "");
    }
};

TEST_F(ChartPicking, SelectionIdIsTheEntityIdAndTheElementIndex) {
    QuadsEntity series(42, Row(6));
    m_pWorld->AddEntity(&series);
    EXPECT_EQ(D::GetSelectionID(85, TopY(5)), 0);   // no picking frame yet
    PickingFrame();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(D::GetSelectionID(20 * i + 5, TopY(5)), (42LL << 32) | i);
    }
    EXPECT_EQ(D::GetSelectionID(15, TopY(5)), 0);         // between the quads
    EXPECT_EQ(D::GetSelectionID(85, 5), 0);               // y counts from the top: the top row is empty
    EXPECT_EQ(D::GetSelectionID(-1, TopY(5)), 0);
    EXPECT_EQ(D::GetSelectionID(5, -3), 0);
    EXPECT_EQ(D::GetSelectionID(100000, 100000), 0);

    short i = -1, j = -1;
    EXPECT_FALSE(D::GetHeightmapIndices(15, TopY(5), i, j));
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(D::GetHeightmapIndices(85, TopY(5), i, j));   // element 4: column 0, row 4
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 4);
    m_pWorld->RemoveEntity(&series);
}

TEST_F(ChartPicking, IdsOfOtherEntitiesAndHeightmapIndicesInTheLowWord) {
    EngineEntity other;
    MVRSelectionHelper* pOther = MVRSelectionManager::ms_Singleton->RegisterHelper(&other, 3);
    // A chart entity with room for the id of cell (3, 7) of a height map.
    const int iCell = D::EncodeHeightmapIndices(3, 7);
    QuadsEntity grid(9, Row(2), iCell + 1);
    grid.m_aiElements = {iCell, 0};
    grid.m_aiRawIds = {grid.GetSelectionHelper()->EncodeSelectionID(iCell), pOther->EncodeSelectionID(2)};
    m_pWorld->AddEntity(&grid);
    PickingFrame();
    EXPECT_EQ(D::GetSelectionID(5, TopY(5)), (9LL << 32) | iCell);
    short i = 0, j = 0;
    EXPECT_TRUE(D::GetHeightmapIndices(5, TopY(5), i, j));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(j, 7);
    // Another entity's id comes back as the raw selection id.
    EXPECT_EQ(D::GetSelectionID(25, TopY(5)), static_cast<long long>(pOther->EncodeSelectionID(2)));
    const PLXSelectionInfo info = D::GetSelectionInfo(25, TopY(5));
    EXPECT_EQ(info.m_pEntity, &other);
    EXPECT_EQ(info.m_uiSelectionIndex, 3u);
    MVRSelectionManager::ms_Singleton->UnregisterHelper(pOther);
    m_pWorld->RemoveEntity(&grid);
}

TEST_F(ChartPicking, SelectionInfoWithAndWithoutAHeightMap) {
    QuadsEntity points(3, Row(10));
    QuadsEntity grid(4, Row(10, 100));
    QuadsEntity thin(5, Row(10, 200));
    float heights[15] = {};
    MVRVector4 params;
    grid.m_pHeightMap = D::CreateHeightmapTexture(5, 3, heights, params);   // 4 cells a row
    thin.m_pHeightMap = D::CreateHeightmapTexture(1, 15, heights, params);  // no cells
    ASSERT_NE(grid.m_pHeightMap, nullptr);
    ASSERT_EQ(grid.m_pHeightMap->GetWidth(), 5u);
    for (QuadsEntity* p : {&points, &grid, &thin}) m_pWorld->AddEntity(p);
    PickingFrame();

    struct Case {
        int iX, iGLRow;
        MVRSceneEntity* pEntity;
        unsigned uiIndex, uiI, uiJ;
    };
    const std::vector<Case> cases = {
        {15, 5, nullptr, 0, 0, 0},      // background: all zero
        {85, 5, &points, 5, 0, 0},      // element 4, no height map
        {185, 105, &grid, 10, 1, 2},    // element 9 of a 5-texel-wide map
        {45, 105, &grid, 3, 2, 0},
        {185, 205, &thin, 10, 0, 0},    // a map 1 texel wide: both 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iX * 1000 + c.iGLRow);
        const PLXSelectionInfo info = D::GetSelectionInfo(c.iX, TopY(c.iGLRow));
        EXPECT_EQ(info.m_pEntity, c.pEntity);
        EXPECT_EQ(info.m_uiSelectionIndex, c.uiIndex);
        EXPECT_EQ(info.m_uiHeightMapIndexI, c.uiI);
        EXPECT_EQ(info.m_uiHeightMapIndexJ, c.uiJ);
    }
    for (QuadsEntity* p : {&points, &grid, &thin}) m_pWorld->RemoveEntity(p);
    delete grid.m_pHeightMap;
    delete thin.m_pHeightMap;
}

TEST_F(ChartPicking, GatherSelectionInfoRectGivesDistinctRecordsInIdOrder) {
    // Quads at x 20..30 (element 2) and 40..50 (element 0), GL rows 50..59.
    QuadsEntity e(11, {{20, 50, 30, 60}, {40, 50, 50, 60}}, 3);
    e.m_aiElements = {2, 0};
    m_pWorld->AddEntity(&e);
    PickingFrame();

    // A block over both quads and the gap between them: background first,
    // then the entity's elements 0 and 2 as indices 1 and 3.
    std::vector<PLXSelectionInfo> out(5, PLXSelectionInfo{&e, 99, 99, 99});
    D::GatherSelectionInfoRect(20, TopY(59), 30, 10, out);
    ASSERT_EQ(out.size(), 3u);
    const PLXSelectionInfo want[3] = {{nullptr, 1, 0, 0}, {&e, 1, 0, 0}, {&e, 3, 0, 0}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(out[k].m_pEntity, want[k].m_pEntity);
        EXPECT_EQ(out[k].m_uiSelectionIndex, want[k].m_uiSelectionIndex);
        EXPECT_EQ(out[k].m_uiHeightMapIndexI + out[k].m_uiHeightMapIndexJ, 0u);
    }
    // One quad alone: one record.
    D::GatherSelectionInfoRect(20, TopY(59), 10, 10, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_uiSelectionIndex, 3u);

    // Java's sizes are clamped to the image (no block of 2^30 x 2^30 ids is
    // made); sizes <= 0 give nothing.
    D::GatherSelectionInfoRect(0, 0, 1 << 30, 1 << 30, out);
    EXPECT_EQ(out.size(), 3u);
    D::GatherSelectionInfoRect(40, TopY(59), 1 << 30, 1 << 30, out);
    EXPECT_EQ(out.size(), 2u);   // background and element 0
    for (const auto& size : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {-4, 5}, {5, -1}}) {
        std::vector<PLXSelectionInfo> none(2, PLXSelectionInfo{&e, 1, 0, 0});
        D::GatherSelectionInfoRect(20, TopY(59), size.first, size.second, none);
        EXPECT_TRUE(none.empty());
    }
    m_pWorld->RemoveEntity(&e);
}

TEST_F(ChartPicking, WithoutAPassOrManagerTheQueriesAnswerNothing) {
    QuadsEntity e(1, Row(1));
    m_pWorld->AddEntity(&e);
    PickingFrame();
    ASSERT_NE(D::GetSelectionID(5, TopY(5)), 0);
    // Without a manager: the raw pixel, an empty record, no records (and
    // the entity answers no helper: none is registered anywhere).
    const MVRSelectionHelper* pHelper = e.GetSelectionHelper();
    ASSERT_NE(pHelper, nullptr);
    MVRSelectionManager* pManager = MVRSelectionManager::ms_Singleton;
    MVRSelectionManager::ms_Singleton = nullptr;
    EXPECT_EQ(e.GetSelectionHelper(), nullptr);
    const long long raw = D::GetSelectionID(5, TopY(5));
    EXPECT_EQ(raw, static_cast<long long>(pHelper->EncodeSelectionID(0)));
    EXPECT_EQ(D::GetSelectionInfo(5, TopY(5)).m_pEntity, nullptr);
    EXPECT_EQ(D::GetSelectionInfo(5, TopY(5)).m_uiSelectionIndex, 0u);
    std::vector<PLXSelectionInfo> out(1, PLXSelectionInfo{nullptr, 7, 0, 0});
    D::GatherSelectionInfoRect(0, TopY(9), 10, 10, out);
    EXPECT_TRUE(out.empty());
    MVRSelectionManager::ms_Singleton = pManager;
    m_pWorld->RemoveEntity(&e);
    Stop();
    // Without an engine: 0, false, all zero, out untouched.
    EXPECT_EQ(D::GetSelectionID(5, 5), 0);
    short i = 4, j = 4;
    EXPECT_FALSE(D::GetHeightmapIndices(5, 5, i, j));
    EXPECT_EQ(i, 4);
    EXPECT_EQ(D::GetSelectionInfo(5, 5).m_uiSelectionIndex, 0u);
    std::vector<PLXSelectionInfo> kept(1, PLXSelectionInfo{nullptr, 7, 0, 0});
    D::GatherSelectionInfoRect(0, 0, 4, 4, kept);
    EXPECT_EQ(kept.size(), 1u);
}

// On an ES 2 device the depth pass runs first; picking and the frame's
// pixels are the same.
TEST_F(ChartPicking, PickingOnAnEs2Device) {
    Stop();
    PLXCallbacks* pCallbacks = Start(mvrtest::OverrideFor(mvrtest::Caps::ES2));
    ASSERT_NE(pCallbacks, nullptr);
    ASSERT_NE(static_cast<PLXRenderingPipeline*>(pCallbacks->GetRenderingPipeline())->GetDepthPass(), nullptr);
    MakeWorld(pCallbacks);
    QuadsEntity series(6, Row(3, 100));
    m_pWorld->AddEntity(&series);
    ASSERT_EQ(Step(), "");
    const std::vector<uint8_t> plain = Frame();
    PickingFrame();
    EXPECT_EQ(Frame(), plain);
    EXPECT_EQ(D::GetSelectionID(45, TopY(105)), (6LL << 32) | 2);
    EXPECT_EQ(D::GetSelectionID(45, TopY(125)), 0);
    m_pWorld->RemoveEntity(&series);
}

// Java keeps its entities past shut-down, which deletes the manager and its
// helpers: destroying the entity afterwards touches no freed helper.
TEST_F(ChartPicking, EntitiesOutliveTheSelectionManager) {
    QuadsEntity* pEntity = new QuadsEntity(2, Row(2));
    ASSERT_NE(pEntity->GetSelectionHelper(), nullptr);
    m_pWorld->AddEntity(pEntity);
    PickingFrame();
    m_pWorld->RemoveEntity(pEntity);
    Stop();
    delete pEntity;   // ASan reports any use of the freed helper

    // And with a manager alive, the entity's destruction gives its range back.
    ASSERT_NE(Start(), nullptr);
    QuadsEntity* pSecond = new QuadsEntity(3, Row(4));
    ASSERT_EQ(MVRSelectionManager::ms_Singleton->m_Helpers.size(), 1u);
    delete pSecond;
    EXPECT_TRUE(MVRSelectionManager::ms_Singleton->m_Helpers.empty());
}

}  // namespace
