// The rendering pipeline and the pass base, on a recording device: run
// order, the lookup by type, disabled passes, Resize, the frame's bracket and
// hooks, the active effect forgotten after the frame, the swap switch, the
// viewport of a pass, and the GUI pass calling the engine callbacks.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/MVREngine.h"
#include "engine/MVREngineCallbacks.h"
#include "engine/MVRRenderPass.h"
#include "graphics/GraphicsTestDoubles.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderEffect.h"

namespace {

// Runs the rendering pipeline against a device that draws nothing, and checks the exact order of
// what happens in a frame. Device, passes, callbacks and engine hooks all append a line to this
// one log, so a test can compare a whole sequence across objects at once. SetUp empties it for
// each test, and a test with several phases clears it before the next one, since a leftover line
// would fail the comparison. Pass sizes come from a primary target that the fixture fakes and the
// tests resize.
std::vector<std::string> g_Log;

// Logs the device operations the pipeline and the passes bracket frames with.
class FrameDevice : public mvrtest::TestDevice {
public:
    void BeginScene() override { g_Log.push_back("BeginScene"); }
    void EndScene() override { g_Log.push_back("EndScene"); }
    void SwapBuffers() override { g_Log.push_back("SwapBuffers"); }
    void RestoreToPrimaryTarget() override { g_Log.push_back("RestoreToPrimaryTarget"); }
    // Only the rectangle is logged, not the depth range, so a full 800 x 600 target reads
    // "SetViewport 0 0 800 600".
    void SetViewport(const MVRViewPort& v) override {
        g_Log.push_back("SetViewport " + std::to_string(v.TopLeftX) + " " + std::to_string(v.TopLeftY) + " " +
                        std::to_string(v.Width) + " " + std::to_string(v.Height));
    }
};

// A pass that logs each call under its own name, so that several passes can be told apart in one
// log. Once added it belongs to the pipeline, which deletes it; the optional counter makes that
// deletion visible.
class RecordingPass : public MVRRenderPass {
public:
    RecordingPass(MVRRenderingPipeline* pPipeline, eMVRRenderPassType type, std::string strName, int* pDeleted)
        : MVRRenderPass(pPipeline, type), m_strName(std::move(strName)), m_pDeleted(pDeleted) {}
    ~RecordingPass() override {
        // The counter is written during destruction, so it must outlive the pipeline that owns the
        // pass.
        if (m_pDeleted) ++*m_pDeleted;
    }
    // std::to_string prints a float with six decimals, so 0.5 is logged as "0.500000".
    void Update(float fDeltaTime) override { g_Log.push_back(m_strName + " Update " + std::to_string(fDeltaTime)); }
    void SubmitRendering(std::vector<MVRSceneEntity*>& entities) override {
        g_Log.push_back(m_strName + " Submit " + std::to_string(entities.size()));
        // The hook runs after the pass has logged itself, so whatever it sets off appears later in
        // the log.
        if (m_OnSubmit) m_OnSubmit();
    }
    void OnResize(unsigned int w, unsigned int h) override {
        g_Log.push_back(m_strName + " Resize " + std::to_string(w) + " " + std::to_string(h));
    }
    std::string m_strName;
    int* m_pDeleted;
    std::function<void()> m_OnSubmit;
};

// The pipeline doubles as its own frame callback, but its hooks run only in tests that point
// m_pCallBack at it.
class TestPipeline : public MVRRenderingPipeline, public MVRRenderingPipelineCallBack {
public:
    void SetWorld(MVRSceneWorldInterface*) override {}
    void OnBeginScene() override { g_Log.push_back("OnBeginScene"); }
    void OnEndScene() override { g_Log.push_back("OnEndScene"); }
    // The returned pointer is borrowed: the pipeline deletes the pass, so it must not be used
    // after the pipeline is gone.
    RecordingPass* Add(eMVRRenderPassType type, const char* pName, int* pDeleted = nullptr) {
        RecordingPass* p = new RecordingPass(this, type, pName, pDeleted);
        AddRenderPass(type, p);
        return p;
    }
};

class Pipeline : public ::testing::Test {
protected:
    void SetUp() override {
        g_Log.clear();
        // The size is set before any test builds a pass, because a new pass takes its viewport
        // from the primary target.
        m_Target.m_iWidth = 800;
        m_Target.m_iHeight = 600;
        m_Device.SetPrimaryTarget(&m_Target);
    }
    void TearDown() override { m_Device.SetPrimaryTarget(nullptr); }

    MVRPrimaryTarget m_Target;
    FrameDevice m_Device;
};

using Log = std::vector<std::string>;

TEST_F(Pipeline, PassesRunInInsertionOrderAndDisabledOnesOnlyResize) {
    // Declared outside the inner block so that it can still be read after the pipeline has deleted
    // its passes.
    int iDeleted = 0;
    {
        TestPipeline pipeline;
        pipeline.m_pCallBack = &pipeline;
        pipeline.Add(MVR_RENDER_PASS_GUI, "a", &iDeleted);
        RecordingPass* pB = pipeline.Add(MVR_RENDER_PASS_DEPTH, "b", &iDeleted);
        pipeline.Add(MVR_RENDER_PASS_FORWARD_LIGHTING, "c", &iDeleted);
        pB->m_bEnabled = false;

        pipeline.Update(0.5f);
        EXPECT_EQ(g_Log, (Log{"a Update 0.500000", "c Update 0.500000"}));

        // A side of 0 reaches no pass; otherwise every pass, enabled or not.
        g_Log.clear();
        pipeline.Resize(0, 600);
        pipeline.Resize(800, 0);
        EXPECT_TRUE(g_Log.empty());
        pipeline.Resize(1024, 768);
        EXPECT_EQ(g_Log, (Log{"a Resize 1024 768", "b Resize 1024 768", "c Resize 1024 768"}));

        // A pass added during the frame runs in the same frame.
        g_Log.clear();
        // The entities are null because the recording passes only count them, which gives the 3 in
        // "a Submit 3".
        std::vector<MVRSceneEntity*> entities(3, nullptr);
        pipeline.m_Passes[0]->m_bEnabled = true;
        static_cast<RecordingPass*>(pipeline.m_Passes[0])->m_OnSubmit = [&pipeline, &iDeleted] {
            // The size check adds the pass only once: the list then holds 4. The addition happens
            // while SubmitPasses is walking m_Passes, so that loop must cope with the vector
            // growing and moving its storage.
            if (pipeline.m_Passes.size() == 3) pipeline.Add(MVR_RENDER_PASS_SKYBOX, "late", &iDeleted);
        };
        pipeline.SubmitPasses(entities);
        EXPECT_EQ(g_Log, (Log{"BeginScene", "OnBeginScene", "a Submit 3", "c Submit 3", "late Submit 3",
                              "OnEndScene", "EndScene", "SwapBuffers"}));
    }
    // Pass a, the disabled b, c and the one added in mid-frame are each deleted exactly once.
    EXPECT_EQ(iDeleted, 4);
}

TEST_F(Pipeline, ASecondPassOfATypeReplacesTheLookupWhileBothRun) {
    TestPipeline pipeline;
    EXPECT_EQ(pipeline.FindPassByType(MVR_RENDER_PASS_SELECTION), nullptr);
    RecordingPass* pFirst = pipeline.Add(MVR_RENDER_PASS_SELECTION, "first");
    EXPECT_EQ(pipeline.FindPassByType(MVR_RENDER_PASS_SELECTION), pFirst);
    RecordingPass* pSecond = pipeline.Add(MVR_RENDER_PASS_SELECTION, "second");
    EXPECT_EQ(pipeline.FindPassByType(MVR_RENDER_PASS_SELECTION), pSecond);
    // The lookup returns the newest pass of a type, but the earlier one stays in the list and goes
    // on running.
    EXPECT_EQ(pipeline.m_Passes.size(), 2u);
    std::vector<MVRSceneEntity*> none;
    pipeline.m_bSwapBuffers = false;
    pipeline.SubmitPasses(none);
    EXPECT_EQ(g_Log, (Log{"BeginScene", "first Submit 0", "second Submit 0", "EndScene"}));
}

TEST_F(Pipeline, TheFrameBracketAndTheActiveEffect) {
    // One combination of the pipeline's switches and the log that a frame without passes must
    // leave.
    struct Case {
        bool bBeginEnd, bSwap, bCallback;
        Log expected;
    };
    // The hooks belong to the scene bracket: with the bracket off they stay silent even when a
    // callback is set. The swap depends only on its own switch, so {false, true, true} logs just
    // "SwapBuffers".
    const Case cases[] = {
        {true, true, true, {"BeginScene", "OnBeginScene", "OnEndScene", "EndScene", "SwapBuffers"}},
        {true, false, true, {"BeginScene", "OnBeginScene", "OnEndScene", "EndScene"}},
        {true, true, false, {"BeginScene", "EndScene", "SwapBuffers"}},
        {false, true, true, {"SwapBuffers"}},
        {false, false, true, {}},
    };
    MVRShaderEffect effect;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bBeginEnd << c.bSwap << c.bCallback);
        g_Log.clear();
        TestPipeline pipeline;   // no passes
        pipeline.m_bBeginEndScene = c.bBeginEnd;
        pipeline.m_bSwapBuffers = c.bSwap;
        pipeline.m_pCallBack = c.bCallback ? &pipeline : nullptr;
        // Set afresh for each case, so that even the frame that logs nothing has to reset it to
        // null.
        m_Device.m_pActiveEffect = &effect;
        std::vector<MVRSceneEntity*> none;
        pipeline.SubmitPasses(none);
        EXPECT_EQ(g_Log, c.expected);
        EXPECT_EQ(m_Device.m_pActiveEffect, nullptr);
    }
}

TEST_F(Pipeline, AViewportCoversThePrimaryTarget) {
    TestPipeline pipeline;
    RecordingPass* pPass = pipeline.Add(MVR_RENDER_PASS_GUI, "a");
    EXPECT_EQ(pPass->m_pPipeline, &pipeline);
    EXPECT_TRUE(pPass->m_bEnabled);
    EXPECT_EQ(pPass->m_pWorld, nullptr);
    EXPECT_EQ(pPass->m_pCallback, nullptr);
    EXPECT_EQ(pPass->m_ViewPort.Width, 800);
    EXPECT_EQ(pPass->m_ViewPort.Height, 600);
    m_Target.m_iWidth = 320;
    m_Target.m_iHeight = 200;
    pPass->UpdateViewport();
    EXPECT_EQ(pPass->m_ViewPort.Width, 320);
    EXPECT_EQ(pPass->m_ViewPort.Height, 200);

    // Without a primary target: 1 x 1, and UpdateViewport leaves it alone.
    m_Device.SetPrimaryTarget(nullptr);
    // This pass has no pipeline to own it, so it lives on the stack and needs no deletion counter.
    RecordingPass lone(nullptr, MVR_RENDER_PASS_GUI, "lone", nullptr);
    EXPECT_EQ(lone.m_ViewPort.Width, 1);
    EXPECT_EQ(lone.m_ViewPort.Height, 1);
    MVRViewPort v;
    v.TopLeftX = 3;
    v.Width = 7;
    // A value other than the size, to show that the whole viewport is kept and not just its
    // rectangle.
    v.MaxDepth = 0.5f;
    lone.SetViewport(v);
    lone.UpdateViewport();
    EXPECT_EQ(lone.m_ViewPort.TopLeftX, 3);
    EXPECT_EQ(lone.m_ViewPort.Width, 7);
    EXPECT_EQ(lone.m_ViewPort.MaxDepth, 0.5f);
}

// ---------------------------------------------------------------------------
// The GUI pass and the engine callbacks

class InterfaceCallbacks : public MVREngineCallbacks {
public:
    void OnInitEngine(MVREngine*) override {}
    void OnInitGraphics() override {}
    void OnShutdownEngine(MVREngine*) override {}
    void OnUpdate(float) override {}
    void OnDrawFrame() override {}
    void OnDrawInterface() override { g_Log.push_back("OnDrawInterface"); }
    void OnTouchEvent(int, int, eMVRTouchEventType, int) override {}
    void OnTouchDelta(float, float, int) override {}
    void OnEvent(MVREvent&) override {}
    void OnFileSystemInitialized() override {}
};

// An engine that starts no services, holding the callbacks.
class HostEngine : public MVREngine {
public:
    // Takes the callbacks directly, as no start-up runs here that would supply them. The engine is
    // never handed to the pipeline: constructing it is enough for the GUI pass to reach its
    // callbacks.
    explicit HostEngine(MVREngineCallbacks* pCallbacks) { m_pCallbacks = pCallbacks; }
    int CreatePlatformWindow(const MVRWindowDescriptor&) override { return 0; }
};

TEST_F(Pipeline, TheGuiPassDrawsTheInterfaceOnThePrimaryTarget) {
    TestPipeline pipeline;
    MVRGuiPass* pGui = new MVRGuiPass(&pipeline);
    pipeline.AddRenderPass(MVR_RENDER_PASS_GUI, pGui);
    EXPECT_EQ(pGui->m_Type, MVR_RENDER_PASS_GUI);
    EXPECT_EQ(pGui->m_pWorld, nullptr);
    std::vector<MVRSceneEntity*> none;
    // With bracket and swap off, the log holds only what the GUI pass does itself.
    pipeline.m_bBeginEndScene = false;
    pipeline.m_bSwapBuffers = false;

    // Without an engine only the target and the viewport are set.
    pipeline.SubmitPasses(none);
    EXPECT_EQ(g_Log, (Log{"RestoreToPrimaryTarget", "SetViewport 0 0 800 600"}));

    HostEngine engine(new InterfaceCallbacks());
    // Changing the width between frames shows that the pass takes the target's current size: the
    // next viewport is 640 x 600, neither the old 800 nor the 1 x 1 passed to Resize.
    m_Target.m_iWidth = 640;
    pipeline.Resize(1, 1);   // nothing for this pass
    pipeline.Update(0.033f);
    g_Log.clear();
    pipeline.SubmitPasses(none);
    EXPECT_EQ(g_Log, (Log{"RestoreToPrimaryTarget", "SetViewport 0 0 640 600", "OnDrawInterface"}));
}

TEST_F(Pipeline, TheForwardPassWithoutAWorldRunsOnlyItsCallback) {
    // The hooks are declared before the pipeline, so they are destroyed after it and the pass
    // never holds a dangling callback.
    struct Hooks : MVRRenderPassCallBack {
        void OnUpdate(float f) override { g_Log.push_back("OnUpdate " + std::to_string(f)); }
        void OnSubmitRendering() override { g_Log.push_back("OnSubmitRendering"); }
    } hooks;
    TestPipeline pipeline;
    MVRForwardLightingPass* pForward = new MVRForwardLightingPass(&pipeline, nullptr);
    pipeline.AddRenderPass(MVR_RENDER_PASS_FORWARD_LIGHTING, pForward);
    pForward->SetCallback(&hooks);
    pipeline.m_bBeginEndScene = false;
    pipeline.m_bSwapBuffers = false;
    pipeline.Update(0.25f);
    std::vector<MVRSceneEntity*> none;
    pipeline.SubmitPasses(none);
    // The primary target is bound before the callback runs, so the callback can draw to it even
    // though there is no world to render.
    EXPECT_EQ(g_Log, (Log{"OnUpdate 0.250000", "RestoreToPrimaryTarget", "OnSubmitRendering"}));
    // OnResize sets the viewport's size; Update takes the target's again.
    pipeline.Resize(30, 20);
    EXPECT_EQ(pForward->m_ViewPort.Width, 30);
    EXPECT_EQ(pForward->m_ViewPort.Height, 20);
}

}  // namespace
