// The grid and free surface series called from C++ between a shut-down and
// the next start: a data update is refused with "the engine is not running"
// (as the scatter and line series refuse it) and changes nothing, whether
// the series built its mesh before the shut-down or never did; after the
// next start the same update builds the mesh.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChartEngineTestSupport.h"
#include "chart/scene/PLXFreeSurfaceSceneEntity.h"
#include "chart/scene/PLXGridMeshEntity.h"

namespace {

// A series of one kind: made, updated with a small grid, asked for its mesh.
struct SurfaceCase {
    const char* pName;
    std::function<PLXSceneEntity*()> make;
    std::function<void(PLXSceneEntity&)> update;
    std::function<const void*(PLXSceneEntity&)> mesh;
};

constexpr int kW = 4, kH = 3;

void UpdateGrid(PLXSceneEntity& e) {
    std::vector<float> heights(kW * kH, 1.0f);
    static_cast<PLXGridMeshEntity&>(e).UpdateMeshes(heights.data(), nullptr, nullptr, kW, kH, 1);
}

void UpdateFreeSurface(PLXSceneEntity& e) {
    std::vector<float> x, y(kW * kH, 0.0f), z, d(kW * kH, 0.0f);
    for (int j = 0; j < kH; ++j)
        for (int i = 0; i < kW; ++i) {
            x.push_back(10.0f * i);
            z.push_back(10.0f * j);
        }
    static_cast<PLXFreeSurfaceSceneEntity&>(e).UpdateMeshes(x.data(), y.data(), z.data(), d.data(), nullptr, kW,
                                                            kH);
}

const SurfaceCase kCases[] = {
    {"Grid", [] { return static_cast<PLXSceneEntity*>(new PLXGridMeshEntity()); }, UpdateGrid,
     [](PLXSceneEntity& e) -> const void* { return static_cast<PLXGridMeshEntity&>(e).GetGridMesh(); }},
    {"FreeSurface", [] { return static_cast<PLXSceneEntity*>(new PLXFreeSurfaceSceneEntity()); }, UpdateFreeSurface,
     [](PLXSceneEntity& e) -> const void* { return static_cast<PLXFreeSurfaceSceneEntity&>(e).GetFreeSurfaceMesh(); }},
};

class SurfaceAfterShutDown : public charttest::ChartEngineTest, public ::testing::WithParamInterface<SurfaceCase> {
protected:
    SurfaceAfterShutDown() : ChartEngineTest(64, 48) {}
    // The update's refusal text ("" when it passed).
    static std::string Refusal(const SurfaceCase& c, PLXSceneEntity& e) {
        try {
            c.update(e);
        } catch (const std::logic_error& error) {
            return error.what();
        }
        return "";
    }
};

TEST_P(SurfaceAfterShutDown, AnUpdateIsRefusedAndChangesNothingUntilTheNextStart) {
    const SurfaceCase& c = GetParam();
    PLXCallbacks* pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    MakeWorld(pCallbacks);
    std::unique_ptr<PLXSceneEntity> pBuilt(c.make()), pNew(c.make());
    m_pWorld->AddEntity(pBuilt.get());
    m_pWorld->AddEntity(pNew.get());
    c.update(*pBuilt);
    const void* pMesh = c.mesh(*pBuilt);
    ASSERT_NE(pMesh, nullptr);
    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Shutdown(), "");
    }
    // Kept from the gone session, and never built: both refused.
    EXPECT_EQ(Refusal(c, *pBuilt), "the engine is not running");
    EXPECT_EQ(c.mesh(*pBuilt), pMesh);
    EXPECT_EQ(Refusal(c, *pNew), "the engine is not running");
    EXPECT_EQ(c.mesh(*pNew), nullptr);

    pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    pCallbacks->SetActiveWorld(m_pWorld);
    ASSERT_EQ(Step(), "");
    EXPECT_EQ(Refusal(c, *pNew), "");
    EXPECT_NE(c.mesh(*pNew), nullptr);
    EXPECT_EQ(Refusal(c, *pBuilt), "");
    EXPECT_NE(c.mesh(*pBuilt), nullptr);
    ASSERT_EQ(Step(), "");
    m_pWorld->RemoveEntity(pBuilt.get());
    m_pWorld->RemoveEntity(pNew.get());
}

INSTANTIATE_TEST_SUITE_P(Series, SurfaceAfterShutDown, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SurfaceCase>& info) { return info.param.pName; });

}  // namespace
