// The profiling manager: named timers, the per-frame reset that the engine's
// step runs, the overlay that Write draws with the default font, and its
// deletion with the engine.
#include <set>

#include "EngineTestSupport.h"
#include "engine/MVRProfilingManager.h"
#include "engine/MVRText.h"
#include "engine/MVRTextureFont.h"
#include "reflection/MVRRegistration.h"

using enginetest::TestRecordingCallbacks;

MVR_DEFINE_NO_MEMBERS(TestRecordingCallbacks, TestRecordingCallbacks)
MVR_REGISTER_CORE_CLASS(TestRecordingCallbacks, MVR_INIT_ORDER_Unlisted)

namespace {

TEST(ProfilingTimers, NestedBeginsOfOneNameAreRefused) {
    MVRProfilingManager manager;
    MVRProfilingTimer* pDraw = manager.BeginTimer("draw");
    ASSERT_NE(pDraw, nullptr);
    EXPECT_EQ(manager.BeginTimer("draw"), nullptr);
    manager.EndTimer(nullptr);   // what the refused Begin gave: harmless
    EXPECT_TRUE(pDraw->m_Timer.m_bRunning);
    manager.EndTimer(pDraw);
    EXPECT_EQ(pDraw->m_iCallCount, 1);
    EXPECT_EQ(manager.BeginTimer("draw"), pDraw);
    manager.EndTimer(pDraw);
    manager.RegisterTimer("draw");
    manager.UnregisterTimer("draw");
    ASSERT_EQ(manager.m_Timers.size(), 1u);
    EXPECT_EQ(manager.m_TimersByName.at("draw"), pDraw);
    manager.Reset();
    EXPECT_EQ(pDraw->m_iLastCount, 2);
    EXPECT_EQ(pDraw->m_iCallCount, 0);
    // Without a graphics device there is nothing to draw on.
    manager.Write();
}

class Profiling : public enginetest::EngineTest {};

TEST_F(Profiling, StepResetsTheTimersAndWriteDrawsALinePerUsedTimer) {
    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Init(800, 600, "TestRecordingCallbacks"), "");
    }
    MVRProfilingManager* pManager = new MVRProfilingManager();
    for (int i = 0; i < 2; ++i) pManager->EndTimer(pManager->BeginTimer("draw"));
    pManager->EndTimer(pManager->BeginTimer("update"));
    pManager->RegisterTimer("idle");   // not used: no line
    EXPECT_EQ(m_Java.Step(), "");
    EXPECT_EQ(pManager->m_TimersByName.at("draw")->m_iLastCount, 2);

    MVRText::SetSize(16.0f);
    MVRText::SetColor(MVRColor3(0.0f, 1.0f, 0.0f));
    pManager->Write();
    // The overlay is the default font's batch, white, 32 pixels, one line
    // every 32 pixels down from the target's height less 128.
    const MVRTextureFont& font = *MVRText::m_pDefaultFont;
    const MVRTextureFont::TextVertex* pVertices =
        reinterpret_cast<const MVRTextureFont::TextVertex*>(font.m_CPUMesh.m_pVertexData);
    std::vector<float> rows;
    std::vector<std::string> lines;
    for (unsigned i = 0; i < font.m_CPUMesh.m_uiVertexCount; ++i) {
        const MVRTextureFont::TextVertex& v = pVertices[i];
        if (v.m_fCorner != 0.0f) continue;
        if (rows.empty() || rows.back() != v.m_fY) {
            rows.push_back(v.m_fY);
            lines.emplace_back();
        }
        lines.back() += static_cast<char>(static_cast<int>(v.m_fGlyphIndex) + 32);
        EXPECT_EQ(v.m_fGlyphSize, 32.0f);
        EXPECT_EQ(v.m_uiColor, 0xFFFFFFFFu);
    }
    EXPECT_EQ(rows, (std::vector<float>{472.0f, 440.0f, 408.0f}));
    ASSERT_EQ(lines.size(), 3u);
    // "%s : %f ( %d calls )" with the milliseconds of the last frame.
    EXPECT_EQ(lines[0].rfind("draw : ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 11), "( 2 calls )") << lines[0];
    EXPECT_EQ(lines[1].rfind("update : ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 11), "( 1 calls )") << lines[1];
    EXPECT_EQ(lines[2], "FPS 0");
    // The caller's size and colour come back.
    EXPECT_EQ(MVRText::GetSize(), 16.0f);
    EXPECT_EQ(MVRText::GetColor().g, 1.0f);
    EXPECT_EQ(MVRText::GetColor().r, 0.0f);

    // The engine deletes the manager when it goes.
    mvrtest::LogCapture quiet;
    m_Java.Shutdown();
    EXPECT_EQ(MVRProfilingManager::ms_Singleton, nullptr);
}

}  // namespace
