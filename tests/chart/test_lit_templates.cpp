// The chart's template models drawn as instances (sphere markers of a
// scatter series, cube columns) on the ES 3 device and the ES 2 override, in
// a left-handed and a right-handed world: each instance shows its outer
// faces, so that the faces the camera sees are lit by a light that travels
// along the view and dark under one that travels toward the camera, as a
// model series' are in both worlds; and under the right-handed world's mirror the markers
// drawn one by one (no instancing) stand where the instanced ones do.
#include <gtest/gtest.h>

#include "ChartEngineTestSupport.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/scene/PLXColumnsSceneEntity.h"
#include "chart/scene/PLXModelSceneEntity.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "graphics/MVRLightTypes.h"

using namespace charttest;
using mvrtest::PixelAt;
using D = PLXImmediateDraw;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
constexpr int kWhite = static_cast<int>(0xFFFFFFFFu);

class LitTemplates : public ChartSeriesTest, public ::testing::WithParamInterface<bool> {
protected:
    LitTemplates() : ChartSeriesTest(kW, kH) {}
    void SetUp() override {
        ChartSeriesTest::SetUp();
        StartChart(GetParam() ? Es2Override() : nullptr, true);
    }
    void Light(float z) { m_pCallbacks->GetMainLight()->m_Direction = MVRVector4(0.0f, 0.0f, z, 0.0f); }
    Rgba At(float x, float y, float z) const {
        int iX = 0, iY = 0;
        Project(x, y, z, iX, iY);
        return PixelAt(iX, iY);
    }
    void Clear() {
        for (PLXSceneEntity* p : m_Series) {
            m_pWorld->RemoveEntity(p);
            delete p;
        }
        m_Series.clear();
    }
    // A white sphere marker of 90 at (50, 100, 150), a white cube column of
    // 60 at (150, 100, 150) around a red model cube of 20, and a white model
    // sphere of 90 at (250, 100, 150): all on the plane z = 0 of the box
    // frame, in front of the camera at z = -600.
    void AddShapes() {
        auto* pScatter = Add(new PLXPoint3DSceneEntity(), 3);
        pScatter->SetPointMarkerType(PLX_POINT_MARKER_TYPE_MESH);
        pScatter->SetPointMarkerMesh(D::GetTemplateMesh(PLX_MESH_SPHERE));
        pScatter->SetPointSize(90);
        pScatter->SetPointColor(kWhite);
        float x[1] = {50}, y[1] = {100}, z[1] = {150};
        pScatter->UpdateMeshes(x, y, z, nullptr, nullptr, 1);
        auto* pColumns = Add(new PLXColumnsSceneEntity(false), 4);
        pColumns->SetInstanceMesh(D::GetTemplateMesh(PLX_MESH_CUBE));
        pColumns->SetInstanceSize(60.0f);
        float cx[1] = {150}, cy[1] = {100}, cz[1] = {150};
        int colours[1] = {kWhite};
        pColumns->UpdateMeshes(cx, cy, cz, nullptr, colours, 1);
        auto* pInner = Add(new PLXModelSceneEntity("models//UnitCube.dae.mvn"), 5);
        pInner->SetScale(MVRVector3(20, 20, 20));
        pInner->SetPosition(MVRVector3(0, 100, 0));
        pInner->SetDiffuseColor(MVRColor4(1, 0, 0, 1));
        auto* pModel = Add(new PLXModelSceneEntity("models//UnitSphere.dae.mvn"), 6);
        pModel->SetScale(MVRVector3(90, 90, 90));
        pModel->SetPosition(MVRVector3(100, 100, 0));
    }
};

TEST_P(LitTemplates, InstancesShowTheirOuterFacesLitAsTheModelSeriesIs) {
    for (bool bLeftHanded : {true, false}) {
        SCOPED_TRACE(bLeftHanded ? "left-handed" : "right-handed");
        m_pWorld->SetLeftHanded(bLeftHanded);
        AddShapes();
        // Along the view: the faces in view turn against the light's travel.
        Light(1.0f);
        ASSERT_EQ(Step(), "");
        ASSERT_EQ(Step(), "");
        const Rgba marker = At(50, 100, 150), column = At(150, 100, 150), model = At(250, 100, 150);
        EXPECT_GT(marker.r, 200);
        EXPECT_GT(marker.b, 200);
        // The column's near face hides the red cube inside it.
        EXPECT_GT(column.g, 200);
        EXPECT_GT(column.b, 200);
        // The model series' near faces, under the mirror too.
        EXPECT_GT(model.r, 200);
        EXPECT_GT(model.g, 200);
        // Toward the camera: only the ambient light on the faces in view.
        Light(-1.0f);
        ASSERT_EQ(Step(), "");
        const Rgba darkMarker = At(50, 100, 150), darkColumn = At(150, 100, 150), darkModel = At(250, 100, 150);
        EXPECT_LT(darkMarker.r, 60);
        EXPECT_LT(darkColumn.g, 60);
        EXPECT_LT(darkColumn.r, 60);
        EXPECT_LT(darkModel.g, 60);
        Clear();
    }
}

TEST_P(LitTemplates, MarkersStandWhereTheirMirroredDataLies) {
    m_pWorld->SetLeftHanded(false);
    Light(1.0f);
    // Off the box's middle plane the mirror moves the marker: from z = 40
    // (110 towards the camera in the box frame) to 110 behind the plane.
    auto* pScatter = Add(new PLXPoint3DSceneEntity(), 3);
    pScatter->SetPointMarkerType(PLX_POINT_MARKER_TYPE_MESH);
    pScatter->SetPointMarkerMesh(D::GetTemplateMesh(PLX_MESH_SPHERE));
    pScatter->SetPointSize(30);
    pScatter->SetPointColor(kWhite);
    float x[1] = {30}, y[1] = {30}, z[1] = {40};
    pScatter->UpdateMeshes(x, y, z, nullptr, nullptr, 1);
    ASSERT_EQ(Step(), "");
    ASSERT_EQ(Step(), "");
    const Rgba background = PixelAt(1, 1);
    EXPECT_NE(At(30, 30, 40), background);
    // Where the unmirrored data would lie: nothing.
    EXPECT_EQ(At(30, 30, 260), background);
}

INSTANTIATE_TEST_SUITE_P(Devices, LitTemplates, ::testing::Values(false, true));

}  // namespace
