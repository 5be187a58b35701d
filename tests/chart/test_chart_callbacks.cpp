// The chart callbacks as Java starts them: init with the type name
// "PLXCallbacks" through the MalvornJNILIB natives, frames with and without
// an active world, the main light, face culling from the handedness, the
// refused resizes, shut-down and a second start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine/EngineTestSupport.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXRenderingPipeline.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRLightingManager.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRLightTypes.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRRegistration.h"

using enginetest::TestRecordingCallbacks;

// Registering the recording class under its own name is what lets a test below start the engine
// with a callbacks class that is not PLXCallbacks.
MVR_DEFINE_NO_MEMBERS(TestRecordingCallbacks, TestRecordingCallbacks)
MVR_REGISTER_CORE_CLASS(TestRecordingCallbacks, MVR_INIT_ORDER_Unlisted)

namespace {

const char* const kPackages[] = {"PLXAssets.android.pkg", "MVRAssets.android.pkg"};

// ASSERT_TRUE returns from this function only: if the first package fails, the second is not
// registered, and the caller still carries on with the failure recorded.
void RegisterPackages() {
    for (const char* pName : kPackages)
        ASSERT_TRUE(mvrtest::RegisterFileAsBuffer(pName, mvrtest::BuiltPackagePath(pName)));
}

// An entity of a chosen kind that counts its updates.
class CountingEntity : public PLXSceneEntity {
public:
    void Update(float) override { ++m_iUpdates; }
    int m_iUpdates = 0;
};

class ChartCallbacks : public enginetest::EngineTest {
protected:
    // Runs once for the whole suite, not before each test, so a test that unregisters a package
    // has to register it again, as the mount test at the end does.
    static void SetUpTestSuite() { RegisterPackages(); }

    // The result is null both when the start fails and when the engine runs with another callbacks
    // class. Init is checked with EXPECT because ASSERT cannot be used in a function that returns
    // a value, so callers test the pointer themselves.
    PLXCallbacks* Start(const char* pName = "PLXCallbacks", int iWidth = 64, int iHeight = 64) {
        mvrtest::LogCapture quiet;
        EXPECT_EQ(m_Java.Init(iWidth, iHeight, pName), "");
        return PLXCallbacks::GetCallBacks();
    }
    // Returns the error text instead of checking it, so that a failure is reported at the caller's
    // line; the empty string means the frame went through.
    std::string Step() {
        mvrtest::LogCapture quiet;
        return m_Java.Step();
    }
    void Stop() {
        mvrtest::LogCapture quiet;
        EXPECT_EQ(m_Java.Shutdown(), "");
    }
};

TEST_F(ChartCallbacks, StartByNameInitialisesTheToolkitLightAndFlags) {
    EXPECT_EQ(PLXCallbacks::GetCallBacks(), nullptr);   // no engine
    PLXCallbacks* pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    EXPECT_EQ(MVREngine::ms_Singleton->m_pCallbacks, pCallbacks);
    // The whole constructor ran.
    EXPECT_EQ(pCallbacks->GetActiveWorld(), nullptr);
    EXPECT_FALSE(pCallbacks->GetDrawFps());
    EXPECT_FALSE(pCallbacks->GetDrawXyzGizmo());

    EXPECT_NE(PLXImmediateDraw::GetDefaultVertexDeclaration(), nullptr);   // toolkit started
    MVRLightingManager* pLighting = MVRLightingManager::ms_Singleton;
    ASSERT_NE(pLighting, nullptr);
    // Only this one bit is compared, so other removed flags may be set without failing the test.
    EXPECT_EQ(pLighting->m_uiRemovedShaderFlags & 0x1000000u, 0x1000000u);
    MVRDirectionalLight* pLight = pCallbacks->GetMainLight();
    ASSERT_NE(pLight, nullptr);
    EXPECT_EQ(pLight->m_Direction.x, 1.0f);
    EXPECT_EQ(pLight->m_Direction.y, 0.0f);
    EXPECT_EQ(pLight->m_Direction.z, 0.0f);
    // The four channels are summed as a short check for opaque white: 1 + 1 + 1 + 1 = 4, which is
    // exact in float.
    EXPECT_EQ(pLight->m_Color.r + pLight->m_Color.g + pLight->m_Color.b + pLight->m_Color.a, 4.0f);
    EXPECT_EQ(PLXCallbacks::IsVertexTexturesSupported(),
              MVRGraphicsSubSystem::ms_Singleton->m_bVertexTexturesSupported);

    // Frames without an active world skip the world.
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Step(), "");

    pCallbacks->SetDrawFps(true);
    pCallbacks->SetDrawXyzGizmo(true);
    EXPECT_TRUE(pCallbacks->GetDrawFps());
    EXPECT_TRUE(pCallbacks->GetDrawXyzGizmo());
    Stop();
    EXPECT_EQ(PLXCallbacks::GetCallBacks(), nullptr);
    EXPECT_EQ(PLXImmediateDraw::GetDefaultVertexDeclaration(), nullptr);   // toolkit shut down

    // A second session starts afresh.
    pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    // The declaration was null after the first Stop, so a non-null one here shows that the toolkit
    // is started per session and not once per process.
    EXPECT_NE(PLXImmediateDraw::GetDefaultVertexDeclaration(), nullptr);
    EXPECT_NE(pCallbacks->GetMainLight(), nullptr);
    EXPECT_EQ(Step(), "");
    Stop();
}

TEST_F(ChartCallbacks, UpdateResetsTheLightAndCullsFromTheHandedness) {
    PLXCallbacks* pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    // The world and the entity live on the stack, so both are detached before Stop and no later
    // frame or shut-down can reach them after the test returns.
    PLXSceneWorld world;
    world.Init();
    CountingEntity entity;
    world.AddEntity(&entity);
    pCallbacks->SetActiveWorld(&world);
    EXPECT_EQ(pCallbacks->GetActiveWorld(), &world);
    EXPECT_EQ(PLXSceneWorld::GetActiveWorld(), &world);

    // These channels add up to about 1, so the sum of 4 after the step can only come from the
    // frame writing the light again.
    pCallbacks->GetMainLight()->m_Color = MVRColor4(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(Step(), "");
    const MVRColor4& c = pCallbacks->GetMainLight()->m_Color;
    EXPECT_EQ(c.r + c.g + c.b + c.a, 4.0f);
    EXPECT_EQ(entity.m_iUpdates, 1);
    EXPECT_FALSE(PLXImmediateDraw::m_bIsDefaultCullingBackFace);   // left-handed: front faces

    // The culling flag is read only after the next step, because the frame is what carries the
    // handedness over to the immediate drawing.
    world.SetLeftHanded(false);
    EXPECT_EQ(Step(), "");
    EXPECT_TRUE(PLXImmediateDraw::m_bIsDefaultCullingBackFace);
    EXPECT_EQ(entity.m_iUpdates, 2);

    world.RemoveEntity(&entity);
    pCallbacks->SetActiveWorld(nullptr);
    EXPECT_EQ(Step(), "");
    Stop();
}

TEST_F(ChartCallbacks, ADestroyedWorldStopsBeingTheActiveOne) {
    PLXCallbacks* pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    PLXSceneWorld* pWorld = new PLXSceneWorld();
    pWorld->Init();
    pCallbacks->SetActiveWorld(pWorld);
    // One frame runs with the world first, giving the passes the chance to take its pointer;
    // otherwise the null checks after the delete would prove little.
    EXPECT_EQ(Step(), "");
    delete pWorld;
    EXPECT_EQ(pCallbacks->GetActiveWorld(), nullptr);
    EXPECT_EQ(PLXSceneWorld::GetActiveWorld(), nullptr);
    // The passes lost it too.
    MVRRenderingPipeline* pPipeline = pCallbacks->GetRenderingPipeline();
    ASSERT_NE(pPipeline, nullptr);
    for (MVRRenderPass* pPass : pPipeline->m_Passes) EXPECT_EQ(pPass->m_pWorld, nullptr) << pPass->GetType();
    EXPECT_EQ(Step(), "");   // the next frame has no world
    Stop();
}

TEST_F(ChartCallbacks, ResizeRefusesSizesThatCannotBeAnImage) {
    PLXCallbacks* pCallbacks = Start();
    ASSERT_NE(pCallbacks, nullptr);
    struct Case {
        int iWidth, iHeight;
    };
    // Zero and negative values are tried on each side with the other side valid, so both sides
    // need their own check. In the last case both sides are positive, but the product is
    // 1,600,000,000 pixels, so the sign alone is not enough.
    for (const Case& c : std::vector<Case>{{0, 10}, {10, 0}, {-1, 5}, {5, -7}, {40000, 40000}}) {
        mvrtest::LogCapture log;
        pCallbacks->OnResize(c.iWidth, c.iHeight);
        const std::string strWant =
            "PLXCallbacks::OnResize: refused size " + std::to_string(c.iWidth) + " x " + std::to_string(c.iHeight);
        // Comparing the whole list demands exactly one line for each refusal, since the capture is
        // new in every round.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{strWant});
    }
    {
        mvrtest::LogCapture log;
        // A valid size after five refusals is accepted silently, so a refusal leaves nothing
        // behind that blocks later resizes.
        pCallbacks->OnResize(320, 240);
        EXPECT_TRUE(log.Lines().empty());
    }
    Stop();
}

TEST_F(ChartCallbacks, GetCallBacksIsNullForAnotherCallbacksClass) {
    Start("TestRecordingCallbacks");
    ASSERT_NE(MVREngine::ms_Singleton, nullptr);
    ASSERT_NE(MVREngine::ms_Singleton->m_pCallbacks, nullptr);
    // The engine does hold callbacks here, so the null comes from their type and not from a
    // missing engine.
    EXPECT_EQ(PLXCallbacks::GetCallBacks(), nullptr);
    Stop();
}

// The packages are mounted chart package first: with neither registered,
// the file system reports them missing in that order.
TEST(ChartCallbacksMount, ChartPackageFirstThenEnginePackage) {
    // No engine runs in this test, so it starts and shuts down the file system itself.
    MVRFileSystem::InitFileSystem();
    for (const char* pName : kPackages) MVRFileSystem::UnregisterBufferFileStream(pName);
    std::vector<std::string> missing;
    {
        mvrtest::LogCapture log;
        PLXCallbacks callbacks;
        callbacks.OnFileSystemInitialized();
        // Other log lines are skipped, and the matching ones keep the order in which they were
        // logged, which is the mount order under test.
        for (const std::string& strLine : log.Lines())
            if (strLine.find("doesn't exist") != std::string::npos) missing.push_back(strLine);
    }
    EXPECT_EQ(missing, (std::vector<std::string>{"Package PLXAssets.android.pkg doesn't exist",
                                                 "Package MVRAssets.android.pkg doesn't exist"}));
    MVRFileSystem::ShutdownFileSystem();
    // Puts back what the test removed, because the suite's set-up will not run again for tests
    // that come later in the process.
    RegisterPackages();
}

TEST(ChartCallbacksRegistration, WithoutAnEngineResizeAndFramesDoNothing) {
    PLXCallbacks callbacks;   // before OnInitEngine: no pipeline, no device
    callbacks.OnResize(100, 100);
    callbacks.OnUpdate(0.033f);
    callbacks.OnDrawFrame();
    callbacks.OnDrawInterface();
    EXPECT_EQ(callbacks.GetRenderingPipeline(), nullptr);
    EXPECT_FALSE(PLXCallbacks::IsVertexTexturesSupported());
}

TEST(ChartCallbacksRegistration, CreatedByNameWithTheWholeConstructor) {
    MVRDataType* pType = MVRDatabaseSystem::GetDataType("PLXCallbacks");
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(MVRDatabaseSystem::GetReflectedTypesMap()->at("PLXCallbacks"), 0u);   // the first registration
    MVRExposedObject* pObject = MVRDatabaseSystem::CreateExposedObject("PLXCallbacks");
    PLXCallbacks* pCallbacks = dynamic_cast<PLXCallbacks*>(pObject);
    ASSERT_NE(pCallbacks, nullptr);
    EXPECT_EQ(pCallbacks->GetActiveWorld(), nullptr);
    // Creation by name runs only the constructor; the light and the pipeline stay null until the
    // engine initialises the callbacks.
    EXPECT_EQ(pCallbacks->GetMainLight(), nullptr);
    EXPECT_EQ(pCallbacks->GetRenderingPipeline(), nullptr);
    EXPECT_FALSE(pCallbacks->GetDrawFps());
    EXPECT_FALSE(pCallbacks->GetDrawXyzGizmo());
    // No engine took this object, so the test has to delete it.
    delete pCallbacks;
}

}  // namespace
