// The axis box's border strips in a right-handed world, which mirrors z:
// what the camera sees there must be the mirror image, left to right, of the
// left-handed world seen from the mirrored camera. Each strip is culled so
// that its outer faces show in both worlds, so the border pixels (nothing
// else of the box is drawn) of the two frames lie at mirrored places.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ChartDrawTestSupport.h"
#include "chart/scene/PLXSceneWorld.h"
#include "chart/scene/axis/PLXAxisCubeEntity.h"
#include "engine/MVRCamera.h"
#include "engine/MVRText.h"

namespace {

using mvrtest::Caps;
using D = PLXImmediateDraw;

class AxisBordersMirror : public mvrtest::ChartToolkitTest {
protected:
    void SetUp() override {
        ChartToolkitTest::SetUp();
        MVRText::Initialize();
        m_World.Init();
        PLXSceneWorld::SetActiveWorld(&m_World);
        m_pCube = new PLXAxisCubeEntity();
        PLXAxisCubeDescriptor& d = m_pCube->GetDescriptor();
        for (PLXAxisDescriptor* a : {&d.m_xAxisDesc, &d.m_yAxisDesc, &d.m_zAxisDesc}) {
            a->m_bBandsEnabled = false;
            a->m_bMajorLinesEnabled = false;
            a->m_bMinorLinesEnabled = false;
            a->m_bMajorTicksEnabled = false;
            a->m_bLabelsEnabled = false;
            a->m_strTitle = L"";
            a->m_fBorderThickness = 12.0f;
            a->m_vBorderColor = MVRColor4(1.0f, 0.0f, 1.0f, 1.0f);
        }
        m_World.AddEntity(m_pCube);
    }
    void TearDown() override {
        m_World.ClearEntities();
        delete m_pCube;
        PLXSceneWorld::SetActiveWorld(nullptr);
        MVRText::Shutdown();
        ChartToolkitTest::TearDown();
    }
    // The pixels of a frame of the world (the toolkit's culling mode as the
    // chart callbacks set it for the world's handedness) seen from
    // (x, 160, z) towards (0, 100, 0).
    std::vector<uint8_t> Frame(bool bLeftHanded, float fX, float fZ) {
        m_World.SetLeftHanded(bLeftHanded);
        D::SetDefaultFaceCullingMode(!bLeftHanded);
        MVRCamera& cam = *m_World.GetMainCamera();
        for (int i = 0; i < 2; ++i) {
            m_World.Update(0.033f);
            cam.Init(MVRVector3(fX, 160.0f, fZ), 0.0f, 0.0f, 0.0f);
            cam.m_At = MVRVector3(0.0f, 100.0f, 0.0f);
            cam.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
            cam.SetAspectRatio(static_cast<float>(kWidth) / static_cast<float>(kHeight));
            cam.SetFovAngle(1.4f);
            cam.Activate();
            m_pCube->UpdateVisibility(&cam, 1);
            m_pDevice->m_ClearColor = MVRColor4(0.0f, 0.0f, 0.0f, 0.0f);
            m_pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
            D::BeginScene();
            m_World.DrawEntities(MVR_RENDER_PASS_FORWARD_LIGHTING, &cam);
            D::EndScene();
            glFinish();
        }
        std::vector<uint8_t> px(kWidth * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    static bool Drawn(const std::vector<uint8_t>& px, int x, int y) {
        const size_t i = static_cast<size_t>(y * kWidth + x) * 4;
        return px[i] > 8 || px[i + 1] > 8 || px[i + 2] > 8;
    }
    PLXSceneWorld m_World;
    PLXAxisCubeEntity* m_pCube = nullptr;
};

TEST_P(AxisBordersMirror, RightHandedBordersLieWhereTheLeftHandedOnesMirrorTo) {
    // Straight on and from either side, in front of and behind the box, so
    // that walls of every sign pair face the camera.
    for (float fX : {0.0f, 260.0f, -260.0f}) {
        for (float fZ : {-330.0f, 330.0f}) {
            SCOPED_TRACE(::testing::Message() << "from " << fX << ", " << fZ);
            const std::vector<uint8_t> right = Frame(false, fX, fZ);
            const std::vector<uint8_t> left = Frame(true, fX, -fZ);
            int iLeft = 0, iRight = 0, iDiffer = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const bool a = Drawn(right, x, y), b = Drawn(left, kWidth - 1 - x, y);
                    iRight += a;
                    iLeft += b;
                    iDiffer += a != b;
                }
            EXPECT_GT(iLeft, 100);
            // Edges may round apart by a pixel; whole strip faces may not.
            EXPECT_LT(iDiffer, iLeft / 8) << "left " << iLeft << ", right " << iRight;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, AxisBordersMirror, ::testing::Values(Caps::ES3, Caps::ES2), mvrtest::CapsParamName);

}  // namespace
