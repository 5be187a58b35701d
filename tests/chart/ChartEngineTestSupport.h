// The chart as Java runs it, for the chart tests that need the whole engine:
// a headless context of the test's size, the packages the build made
// registered as buffers, the engine started through the MalvornJNILIB
// natives with the type name "PLXCallbacks", and entities that draw quads
// and their selection ids through the chart toolkit.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine/EngineTestSupport.h"
#include "ChartDrawTestSupport.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXRenderingPipeline.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRSelectionManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/GLES2TestSupport.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"

namespace charttest {

using mvrtest::Rgba;

inline void RegisterPackagesOnce() {
    static bool s_bDone = false;
    if (s_bDone) return;
    ASSERT_TRUE(mvrtest::RegisterBuiltPackages());
    s_bDone = true;
}

// Quads in pixels of a target whose camera maps one world unit to one pixel
// with the origin at the bottom-left corner. Element i is quad i; its forward
// colour is m_Colour, its selection id the helper's id of element i (or
// m_aiRawIds[i] when given).
class QuadsEntity : public PLXSceneEntity {
public:
    struct Quad {
        float x0, y0, x1, y1;
    };
    QuadsEntity(int iEntityId, std::vector<Quad> quads, int iIdCount = -1) : m_Quads(std::move(quads)) {
        SetEntityId(iEntityId);
        if (MVRSelectionManager* pManager = MVRSelectionManager::ms_Singleton)
            m_pSelectionHelper =
                pManager->RegisterHelper(this, iIdCount >= 0 ? iIdCount : static_cast<int>(m_Quads.size()));
    }
    MVRTexture* GetHeightMap() override { return m_pHeightMap; }
    // Both windings are drawn: culling is the subject of none of these tests.
    static void PushNoCulling() {
        PLXImmediateDraw::PushRasterizerState(MVRGraphicsSubSystem::ms_Singleton->m_RasterizerStates[2]);
    }
    // Plain colours: white material and texture, full ambient light.
    void Render() override {
        PLXImmediateDraw::SetDefaultMaterial();
        MVRGlobalShaderConstants::ms_Singleton->m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(
            MVRTextureManager::ms_Singleton->GetWhite());
        PLXImmediateDraw::SetLitAmbientColorConstant(MVRVector3(1.0f, 1.0f, 1.0f));
        PushNoCulling();
        for (const Quad& q : m_Quads) {
            PLXImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
            PLXImmediateDraw::Color4f(m_Colour[0], m_Colour[1], m_Colour[2], 1.0f);
            Corners(q);
            PLXImmediateDraw::End();
        }
        PLXImmediateDraw::PopRasterizerState();
    }
    void RenderRaw() override {
        if (!m_pSelectionHelper) return;
        PushNoCulling();
        for (size_t i = 0; i < m_Quads.size(); ++i) {
            const int iElement = i < m_aiElements.size() ? m_aiElements[i] : static_cast<int>(i);
            const int iId = i < m_aiRawIds.size() ? m_aiRawIds[i] : m_pSelectionHelper->EncodeSelectionID(iElement);
            PLXImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
            PLXImmediateDraw::SelectionColor(PLXImmediateDraw::EncodeSelectionId(0, iId));
            Corners(m_Quads[i]);
            PLXImmediateDraw::End(PLXImmediateDraw::GetSelectionShader());
        }
        PLXImmediateDraw::PopRasterizerState();
    }
    static void Corners(const Quad& q) {
        PLXImmediateDraw::Vertex3f(q.x0, q.y0, 100.0f);
        PLXImmediateDraw::Vertex3f(q.x1, q.y0, 100.0f);
        PLXImmediateDraw::Vertex3f(q.x0, q.y1, 100.0f);
        PLXImmediateDraw::Vertex3f(q.x1, q.y1, 100.0f);
    }

    std::vector<Quad> m_Quads;
    std::vector<int> m_aiElements;   // element drawn by quad i (default i)
    std::vector<int> m_aiRawIds;     // selection-manager id drawn by quad i (default: the helper's)
    float m_Colour[3] = {0.0f, 1.0f, 0.0f};
    MVRTexture* m_pHeightMap = nullptr;
};

class ChartEngineTest : public ::testing::Test {
protected:
    ChartEngineTest(int iWidth, int iHeight) : m_iWidth(iWidth), m_iHeight(iHeight) {}

    void SetUp() override {
        RegisterPackagesOnce();
        ASSERT_TRUE(m_Context.Create(m_iWidth, m_iHeight));
        mvrtest::PinDriverLibraries();
        mvrtest::LogCapture quiet;
        m_Java.Step();   // loads the library into the JVM
    }
    void TearDown() override {
        Stop();
        EXPECT_EQ(MVREngine::ms_Singleton, nullptr);
        m_Context.Destroy();
    }

    // The engine on this target (the probe override, when given, only while
    // the device is made), a chart world with a camera of one unit a pixel.
    PLXCallbacks* Start(const MVRGLES2ProbeOverride* pOverride = nullptr) {
        {
            mvrtest::LogCapture quiet;
            MVRGLES2GraphicsSubSystem::SetProbeOverride(pOverride);
            EXPECT_EQ(m_Java.Init(m_iWidth, m_iHeight, "PLXCallbacks"), "");
            MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        }
        glDisable(GL_DITHER);
        return PLXCallbacks::GetCallBacks();
    }
    void MakeWorld(PLXCallbacks* pCallbacks) {
        m_pWorld = new PLXSceneWorld();
        m_pWorld->Init();
        MVRCamera& camera = *m_pWorld->GetMainCamera();
        camera.m_ProjectionMode = CAMERA_PROJECTIONMODE_ORTHOGONAL;
        camera.m_fOrthoWidth = static_cast<float>(m_iWidth);
        camera.m_fOrthoHeight = static_cast<float>(m_iHeight);
        camera.m_Loc = MVRVector3(m_iWidth / 2.0f, m_iHeight / 2.0f, 0.0f);
        camera.m_At = MVRVector3(m_iWidth / 2.0f, m_iHeight / 2.0f, 1.0f);
        camera.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
        camera.m_fFarClip = 1000.0f;
        pCallbacks->SetActiveWorld(m_pWorld);
    }
    std::string Step() {
        mvrtest::LogCapture quiet;
        return m_Java.Step();
    }
    void Stop() {
        if (!MVREngine::ms_Singleton) return;
        mvrtest::LogCapture quiet;
        EXPECT_EQ(m_Java.Shutdown(), "");
        delete m_pWorld;
        m_pWorld = nullptr;
    }
    std::vector<uint8_t> Frame() const {
        std::vector<uint8_t> pixels(static_cast<size_t>(m_iWidth) * m_iHeight * 4);
        glReadPixels(0, 0, m_iWidth, m_iHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    int m_iWidth, m_iHeight;
    mvrtest::EGLTestContext m_Context;
    enginetest::JavaEngine m_Java;
    PLXSceneWorld* m_pWorld = nullptr;
};

// A device that reports an ES 2 context: no instancing, no float or vertex
// textures.
inline const MVRGLES2ProbeOverride* Es2Override() { return mvrtest::OverrideFor(mvrtest::Caps::ES2); }

// The two GL paths a chart test runs on, as a test parameter: the context's
// own ES 3 and the ES 2 override.
struct PathCase {
    const char* pName;
    const MVRGLES2ProbeOverride* (*pOverride)();
};
inline const MVRGLES2ProbeOverride* NoOverride() { return nullptr; }
inline const PathCase kPaths[] = {{"Es3", &NoOverride}, {"Es2", &Es2Override}};
// The path's name as the instantiated test's suffix.
inline std::string PathName(const ::testing::TestParamInfo<PathCase>& info) { return info.param.pName; }

// The same with vertex textures (packed height maps).
inline const MVRGLES2ProbeOverride* Es2VertexTexturesOverride() {
    return mvrtest::OverrideFor(mvrtest::Caps::ES2_VERTEX_TEX);
}

// A chart started through the Java entries with a world whose perspective
// camera stands in front of the chart box (300 x 200 x 300), and the series
// the test adds (deleted at the end).
class ChartSeriesTest : public ChartEngineTest {
protected:
    ChartSeriesTest(int iWidth, int iHeight) : ChartEngineTest(iWidth, iHeight) {}

    // bGreyBackground: a grey clear colour, so that dark and black pixels show.
    void StartChart(const MVRGLES2ProbeOverride* pOverride, bool bGreyBackground) {
        m_pCallbacks = Start(pOverride);
        ASSERT_NE(m_pCallbacks, nullptr);
        m_pWorld = new PLXSceneWorld();
        m_pWorld->Init();
        Look(MVRVector3(0.0f, 100.0f, -600.0f), MVRVector3(0.0f, 100.0f, 0.0f));
        m_pCallbacks->SetActiveWorld(m_pWorld);
        if (bGreyBackground)
            static_cast<PLXRenderingPipeline*>(m_pCallbacks->GetRenderingPipeline())
                ->SetClearColor(0.25f, 0.25f, 0.25f, 1.0f);
    }
    void Look(const MVRVector3& from, const MVRVector3& at) {
        MVRCamera& camera = *m_pWorld->GetMainCamera();
        camera.m_ProjectionMode = CAMERA_PROJECTIONMODE_PERSPECTIVE;
        camera.m_Loc = from;
        camera.m_At = at;
        camera.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
        camera.m_fFovAngle = 3.14159265f / 3.0f;
        camera.m_fNearClip = 10.0f;
        camera.m_fFarClip = 4000.0f;
    }
    void TearDown() override {
        for (PLXSceneEntity* p : m_Series) {
            if (m_pWorld) m_pWorld->RemoveEntity(p);
            delete p;
        }
        m_Series.clear();
        ChartEngineTest::TearDown();
    }
    template <class T>
    T* Add(T* p, int iId) {
        p->SetEntityId(iId);
        m_pWorld->AddEntity(p);
        m_Series.push_back(p);
        return p;
    }
    // The pixel a data point lands on (x from the left, y from the bottom).
    void Project(float x, float y, float z, int& iX, int& iY) const {
        const MVRVector3 scale = m_pWorld->GetGlobalScale();
        float fDepth = 0.0f;
        m_pWorld->GetMainCamera()->TransformIntoScreenCoords(
            MVRVector3((x - 150.0f) * scale.x, y * scale.y, (z - 150.0f) * scale.z), iX, iY, fDepth);
    }

    PLXCallbacks* m_pCallbacks = nullptr;
    std::vector<PLXSceneEntity*> m_Series;
};

}  // namespace charttest
