// The axis box and its planes: children, sizes and wall placement, when the
// walls are re-placed, facing flags from the camera, fonts kept or renewed,
// wall flags from Java, label flags from the draw-labels modes and the
// descriptor dump.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ChartDrawTestSupport.h"
#include "chart/scene/PLXSceneWorld.h"
#include "chart/scene/axis/PLXAxisCubeEntity.h"
#include "chart/scene/axis/PLXAxisPlaneCalculator.h"
#include "chart/scene/axis/PLXAxisPlaneEntity.h"
#include "chart/scene/axis/PLXAxisPlaneLineRenderer.h"
#include "chart/scene/axis/PLXAxisPlaneTextRenderer.h"
#include "engine/MVRCamera.h"
#include "engine/MVRFont.h"
#include "support/LogCapture.h"

namespace {

using mvrtest::Caps;

// Drives an axis box through descriptor edits, updates, camera views and a render, and checks what
// reaches its three planes. The tests edit the cube's own descriptor in place, then call Update,
// which takes up sizes, wall placement and fonts. UpdateVisibility comes after it with a camera
// and passes facing, edge, label and draw flags down to the planes' wall and text renderers. The
// cube is not handed a world, so the fixture makes one active before a test body builds its cube.
// This subclass counts wall placements and still carries them out, so that tests can tell a
// skipped placement from a repeated one.
class CountingCube : public PLXAxisCubeEntity {
public:
    void UpdateTransforms() override {
        ++iTransforms;
        PLXAxisCubeEntity::UpdateTransforms();
    }
    int iTransforms = 0;
};

class AxisCubeTest : public mvrtest::ChartDrawTest {
protected:
    // The toolkit has to run before a test builds a cube, because the cube makes its fonts at
    // construction when a device exists. The world starts left-handed, and tests that need the
    // other case switch it themselves.
    void SetUp() override {
        StartToolkit(Caps::ES3);
        m_World.Init();
        m_World.SetLeftHanded(true);
        PLXSceneWorld::SetActiveWorld(&m_World);
    }
    // The active world is a plain pointer to a fixture member, so it is cleared before the fixture
    // goes away and the pointer would dangle.
    void TearDown() override {
        PLXSceneWorld::SetActiveWorld(nullptr);
        StopToolkit();
    }
    // Writes the camera fields directly, with the origin as target and y as up, so the viewing
    // direction follows from the position alone.
    void LookFrom(const MVRVector3& loc) {
        m_Camera.m_Loc = loc;
        m_Camera.m_At = MVRVector3(0.0f, 0.0f, 0.0f);
        m_Camera.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
    }
    PLXSceneWorld m_World;
    MVRCamera m_Camera;
};

TEST_F(AxisCubeTest, ChildrenInOrderAndWallsPlacedByTheFirstUpdate) {
    CountingCube cube;
    // Asserted rather than expected, since the lines below index the children.
    ASSERT_EQ(cube.GetChildrenCountInternal(), 3u);
    EXPECT_EQ(cube.GetChildInternal(0), cube.GetPlaneXZEntity());
    EXPECT_EQ(cube.GetChildInternal(1), cube.GetPlaneZYEntity());
    EXPECT_EQ(cube.GetChildInternal(2), cube.GetPlaneXYEntity());
    PLXAxisPlaneEntity* xy = cube.GetPlaneXYEntity();
    ASSERT_EQ(xy->GetChildrenCountInternal(), 4u);
    EXPECT_EQ(xy->GetChildInternal(0), xy->m_pPositiveWall.get());
    EXPECT_EQ(xy->GetChildInternal(1), xy->m_pNegativeWall.get());
    EXPECT_EQ(xy->GetChildInternal(2), xy->m_pPositiveText.get());
    EXPECT_EQ(xy->GetChildInternal(3), xy->m_pNegativeText.get());
    EXPECT_FALSE(xy->m_pPositiveText->m_bSide);
    EXPECT_TRUE(xy->m_pNegativeText->m_bSide);

    // Sizes stay 0 until the first Update copies the axis ranges from the descriptor.
    EXPECT_EQ(cube.GetSizeX(), 0.0f);
    // Y gets 100 while X and Z keep their default of 250, so a plane that took the wrong axis for
    // its height would show up below.
    cube.GetDescriptor().m_yAxisDesc.m_fRangeSize = 100.0f;
    cube.Update(0.0f);
    EXPECT_EQ(cube.iTransforms, 1);
    EXPECT_EQ(cube.GetSizeX(), 250.0f);
    EXPECT_EQ(cube.GetSizeY(), 100.0f);
    EXPECT_EQ(cube.GetSizeZ(), 250.0f);
    // A separate calculator given the same three sizes supplies the expected matrix. Both sides
    // run the same arithmetic, so the elements can be compared exactly.
    PLXAxisPlaneCalculator calc;
    calc.SetSize(250.0f, 100.0f, 250.0f);
    MVRMatrix4 expected;
    calc.ApplyTransformNegativeZY(expected);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(cube.GetPlaneZYEntity()->m_NegativeWallMatrix.m[r][c], expected.m[r][c]);
    // A plane's height is the size of its second axis: Z for XZ, giving 250, and Y for ZY, giving
    // 100.
    EXPECT_EQ(cube.GetPlaneXZEntity()->m_fHeight, 250.0f);
    EXPECT_EQ(cube.GetPlaneZYEntity()->m_fHeight, 100.0f);
    // Planes carry their axes: XY (X, Y), ZY (Z, Y), XZ (X, Z).
    EXPECT_EQ(cube.GetPlaneZYEntity()->m_pFirstAxisDesc, &cube.GetDescriptor().m_zAxisDesc);
    EXPECT_EQ(cube.GetPlaneXZEntity()->m_pSecondAxisDesc, &cube.GetDescriptor().m_zAxisDesc);
    EXPECT_EQ(cube.GetPlaneZYEntity()->m_pFirstFont, cube.GetFontZ());
    EXPECT_EQ(cube.GetPlaneXYEntity()->m_pSecondFont, cube.GetFontY());
}

TEST_F(AxisCubeTest, WallsAreReplacedForSizesAndHandednessOnly) {
    CountingCube cube;
    cube.Update(0.0f);
    // Nothing changed since the first Update, so the count stays at 1.
    cube.Update(0.0f);
    EXPECT_EQ(cube.iTransforms, 1);
    // Title and band colour do not move a wall, so editing them must not cost a new placement.
    cube.GetDescriptor().m_xAxisDesc.m_strTitle = L"time";
    cube.GetDescriptor().m_xAxisDesc.m_vBandColor = MVRColor4(0, 1, 0, 1);
    cube.Update(0.0f);
    EXPECT_EQ(cube.iTransforms, 1);
    // Handedness belongs to the world and not to the descriptor, so the cube has to notice this
    // change without any edit of its own.
    m_World.SetLeftHanded(false);
    cube.Update(0.0f);
    EXPECT_EQ(cube.iTransforms, 2);
    cube.GetDescriptor().m_zAxisDesc.m_fRangeSize = 300.0f;
    cube.Update(0.0f);
    EXPECT_EQ(cube.iTransforms, 3);
    cube.GetDescriptor().m_zAxisDesc.m_fRangeSize = std::numeric_limits<float>::quiet_NaN();
    cube.Update(0.0f);
    cube.Update(0.0f);
    EXPECT_EQ(cube.iTransforms, 5);   // a NaN size is never equal to the stored one

    // A hidden box changes nothing.
    cube.GetDescriptor().m_zAxisDesc.m_fRangeSize = 200.0f;
    // The new size of 200 differs from the stored NaN and would place the walls again, but a
    // hidden box skips that work and the count stays at 5.
    cube.GetDescriptor().m_bIsAxisCubeVisible = false;
    MVRFont* pFont = cube.GetFontX();
    // Size 12 would renew the font of a visible box. Here the old pointer and its size of 6 must
    // both survive.
    cube.GetDescriptor().m_xAxisDesc.m_TextStyle.m_fSize = 12.0f;
    cube.Update(0.0f);
    EXPECT_EQ(cube.iTransforms, 5);
    EXPECT_EQ(cube.GetFontX(), pFont);
    EXPECT_EQ(cube.GetFontX()->GetSize(), 6u);
}

TEST_F(AxisCubeTest, FacingFlagsFollowTheViewingDirection) {
    for (bool left : {true, false}) {
        // Set before the cube is built, so its first placement already uses this handedness.
        m_World.SetLeftHanded(left);
        PLXAxisCubeEntity cube;
        cube.Update(0.0f);
        LookFrom(MVRVector3(0.0f, 100.0f, -500.0f));
        cube.UpdateVisibility(&m_Camera, 0xFFFFFFFFu);
        // The walls come in pairs for ZY, XY and XZ, and one of each pair faces the camera.
        // Changing handedness swaps the XY pair, walls 2 and 3, while the other four keep their
        // flags.
        const bool expected[6] = {true, false, left, !left, false, true};
        for (int w = 0; w < 6; ++w) {
            EXPECT_EQ(cube.IsWallVisible(static_cast<eAxisCubePlane>(w)), expected[w]) << "wall " << w << left;
            EXPECT_EQ(cube.m_abVisible[w], expected[w]);   // mode 0 copies them
        }
        // The planes' wall renderers draw the facing walls; texts go with them.
        PLXAxisPlaneEntity* xz = cube.GetPlaneXZEntity();
        EXPECT_FALSE(xz->m_pPositiveWall->m_bDraw);
        EXPECT_TRUE(xz->m_pNegativeWall->m_bDraw);
        EXPECT_FALSE(xz->m_pPositiveText->IsVisible());
        EXPECT_TRUE(xz->m_pNegativeText->IsVisible());
        // Edge flags: XY first axis by the top's flag, second by wall 1's.
        EXPECT_FALSE(cube.GetPlaneXYEntity()->m_bFirstAxisEdge);
        EXPECT_FALSE(cube.GetPlaneXYEntity()->m_bSecondAxisEdge);
        // Takes the same value as wall 2 in both passes, so this edge changes sides with
        // handedness.
        EXPECT_EQ(cube.GetPlaneZYEntity()->m_bSecondAxisEdge, left);
    }
}

TEST_F(AxisCubeTest, PlaneSignsAndAHiddenBoxHideEveryRenderer) {
    PLXAxisCubeEntity cube;
    cube.Update(0.0f);
    LookFrom(MVRVector3(0.0f, 100.0f, -500.0f));
    cube.UpdateVisibility(&m_Camera, 0xFFFFFFFFu);
    PLXAxisPlaneEntity* zy = cube.GetPlaneZYEntity();
    // The two ZY walls differ in sign A, +1 against -1, and share -1 for B.
    EXPECT_EQ(zy->m_pPositiveWall->m_fSignA, 1.0f);
    EXPECT_EQ(zy->m_pPositiveWall->m_fSignB, -1.0f);
    EXPECT_EQ(zy->m_pNegativeWall->m_fSignA, -1.0f);
    EXPECT_EQ(zy->m_pNegativeWall->m_fSignB, -1.0f);
    // The positive side of XY has -1 for A where the positive ZY wall has +1, so the sign depends
    // on the plane as well as on the side.
    EXPECT_EQ(cube.GetPlaneXYEntity()->m_pPositiveText->m_fSignA, -1.0f);

    cube.GetDescriptor().m_bIsAxisCubeVisible = false;
    // No Update runs in between: UpdateVisibility reads the descriptor's flag itself and switches
    // off both walls and both texts of the planes.
    cube.UpdateVisibility(&m_Camera, 0xFFFFFFFFu);
    for (PLXAxisPlaneEntity* p : {cube.GetPlaneXYEntity(), cube.GetPlaneZYEntity(), cube.GetPlaneXZEntity()}) {
        EXPECT_FALSE(p->m_pPositiveWall->m_bDraw);
        EXPECT_FALSE(p->m_pNegativeWall->m_bDraw);
        EXPECT_FALSE(p->m_pPositiveText->IsVisible());
        EXPECT_FALSE(p->m_pNegativeText->IsVisible());
    }
    // After DestroyMeshes the walls have no meshes until their next Update.
    cube.GetDescriptor().m_bIsAxisCubeVisible = true;
    // The order matters. This Update still sees the draw flags cleared by the hidden pass,
    // UpdateVisibility then turns the facing walls on, and the second Update runs with them on,
    // after which the border mesh must exist.
    cube.Update(0.0f);
    cube.UpdateVisibility(&m_Camera, 0xFFFFFFFFu);
    cube.Update(0.0f);
    EXPECT_NE(zy->m_pPositiveWall->m_apMeshes[PLXAxisPlaneLineRenderer::SLOT_BORDER_FIRST], nullptr);
    cube.DestroyMeshes();
    EXPECT_EQ(zy->m_pPositiveWall->m_apMeshes[PLXAxisPlaneLineRenderer::SLOT_BORDER_FIRST], nullptr);
}

TEST_F(AxisCubeTest, DrawLabelsModesChooseTheAxes) {
    PLXAxisCubeEntity cube;
    cube.Update(0.0f);
    LookFrom(MVRVector3(0.0f, 100.0f, -500.0f));
    struct Case { int mode; bool first; bool second; };
    // Mode 0 labels both axes, 1 neither, 2 the first and 3 the second. An unknown mode such as 7
    // labels neither. On the ZY plane the first axis is Z and the second is Y.
    const std::vector<Case> cases = {{0, true, true}, {1, false, false}, {2, true, false}, {3, false, true}, {7, false, false}};
    // One cube goes through all modes, so the flags have to be worked out afresh, including back
    // on after mode 1 cleared them.
    for (const Case& c : cases) {
        cube.GetDescriptor().m_eZyPlaneDrawLabelsMode = c.mode;
        cube.UpdateVisibility(&m_Camera, 0xFFFFFFFFu);
        EXPECT_EQ(cube.GetPlaneZYEntity()->m_pPositiveText->m_bFirstAxisLabels, c.first) << c.mode;
        EXPECT_EQ(cube.GetPlaneZYEntity()->m_pPositiveText->m_bSecondAxisLabels, c.second) << c.mode;
        // The XY plane has a mode of its own, still 0, and must not follow the ZY setting.
        EXPECT_TRUE(cube.GetPlaneXYEntity()->m_bFirstAxisLabels);
    }
}

TEST_F(AxisCubeTest, FontsAreRenewedOnlyForAnotherSizeOrName) {
    PLXAxisCubeEntity cube;
    ASSERT_NE(cube.GetFontX(), nullptr);   // a device exists: made at construction
    // A reference into the cube's descriptor, so the edits below reach the cube without a setter
    // call.
    PLXTextStyle& style = cube.GetDescriptor().m_xAxisDesc.m_TextStyle;
    // Font sizes are whole pixels and the fraction is cut off: 6.9 gives 6, which matches the
    // existing font, while 7.0 gives 7 and needs a new one.
    style.m_fSize = 6.9f;
    cube.Update(0.0f);
    EXPECT_EQ(cube.GetFontX()->GetSize(), 6u);
    EXPECT_FALSE(PLXAxisCubeEntity::RequiresFontChange(&style, cube.GetFontX()));
    style.m_fSize = 7.0f;
    EXPECT_TRUE(PLXAxisCubeEntity::RequiresFontChange(&style, cube.GetFontX()));
    cube.Update(0.0f);
    EXPECT_EQ(cube.GetFontX()->GetSize(), 7u);
    style.m_strFont = "serif";
    cube.Update(0.0f);
    EXPECT_EQ(cube.GetFontX()->GetFaceName(), "serif");
    // The plane has to be handed the new font as well, or it would go on using the one the cube
    // replaced.
    EXPECT_EQ(cube.GetPlaneXYEntity()->m_pFirstFont, cube.GetFontX());
    // A restart drops the fonts and clears the pointers down to the text renderers. The style
    // stays in the descriptor, so the next Update makes the font again at size 7.
    cube.OnEngineRestart();
    EXPECT_EQ(cube.GetFontX(), nullptr);
    EXPECT_EQ(cube.GetPlaneXYEntity()->m_pPositiveText->m_pFirstFont, nullptr);
    cube.Update(0.0f);
    ASSERT_NE(cube.GetFontX(), nullptr);
    EXPECT_EQ(cube.GetFontX()->GetSize(), 7u);

    // Sizes from Java are held to 1..256, and the held size is what is
    // compared, so such a font is made once and kept.
    struct Case { float size; unsigned pixels; };
    const std::vector<Case> cases = {
        {std::numeric_limits<float>::quiet_NaN(), 1}, {0.0f, 1}, {0.5f, 1}, {-3.0f, 1}, {300.0f, 256},
        {std::numeric_limits<float>::infinity(), 256}, {256.0f, 256}, {1.0f, 1}};
    for (const Case& c : cases) {
        style.m_fSize = c.size;
        cube.Update(0.0f);
        EXPECT_EQ(cube.GetFontX()->GetSize(), c.pixels) << c.size;
        // With 300 the font is made at 256. Comparing the raw 300 with 256 would never match and
        // would renew the font on each Update.
        EXPECT_FALSE(PLXAxisCubeEntity::RequiresFontChange(&style, cube.GetFontX())) << c.size;
    }
    // The plane's own test compares the float size as it is.
    PLXTextStyle frac;
    frac.m_fSize = 6.5f;
    // The face name equals the style's default, so the size alone decides the checks that follow.
    MVRFont six("arial", 6);
    // Here 6.5 against 6 is a change, whereas the cube's test would cut 6.5 down to 6 and keep the
    // font.
    EXPECT_TRUE(cube.GetPlaneXYEntity()->RequiresFontChange(&frac, &six));
    frac.m_fSize = 6.0f;
    EXPECT_FALSE(cube.GetPlaneXYEntity()->RequiresFontChange(&frac, &six));
    // A missing font counts as a change whatever the style says.
    EXPECT_TRUE(cube.GetPlaneXYEntity()->RequiresFontChange(&frac, nullptr));
}

TEST_F(AxisCubeTest, WallFlagsFromJavaStayInRange) {
    PLXAxisCubeEntity cube;
    LookFrom(MVRVector3(0.0f, 100.0f, -500.0f));
    cube.GetDescriptor().m_ePlaneVisibilityMode = 2;
    cube.Update(0.0f);
    cube.SetWallVisible(PLX_AXIS_CUBE_PLANE_ZY_NEGATIVE, false);
    cube.UpdateVisibility(&m_Camera, 0xFFFFFFFFu);
    EXPECT_FALSE(cube.m_abVisible[1]);    // kept in mode 2
    EXPECT_FALSE(cube.GetPlaneZYEntity()->m_bNegativeVisible);
    // Clears the stored flag, while IsWallVisible reads the facing flag worked out from the
    // camera, so the answer stays true.
    cube.SetWallVisible(PLX_AXIS_CUBE_PLANE_ZY_POSITIVE, false);
    EXPECT_TRUE(cube.IsWallVisible(PLX_AXIS_CUBE_PLANE_ZY_POSITIVE));   // the facing flag answers
    bool before[6];
    std::copy(cube.m_abVisible, cube.m_abVisible + 6, before);
    // Values just outside 0 to 5 and one far beyond: setting them must leave the six stored flags
    // alone, and asking for them answers false.
    for (int bad : {-1, 6, 1000}) {
        cube.SetWallVisible(static_cast<eAxisCubePlane>(bad), true);
        EXPECT_FALSE(cube.IsWallVisible(static_cast<eAxisCubePlane>(bad)));
    }
    EXPECT_TRUE(std::equal(before, before + 6, cube.m_abVisible));
}

TEST_F(AxisCubeTest, ScreenTestReportsClockwiseWalls) {
    PLXAxisCubeEntity cube;
    cube.GetDescriptor().m_ePlaneVisibilityMode = 1;
    cube.Update(0.0f);
    m_Camera.Init(MVRVector3(0.0f, 100.0f, -500.0f), 0.0f, 0.0f, 0.0f);
    // Target and position share the height 100, so the view is level and runs straight along z.
    m_Camera.m_At = MVRVector3(0.0f, 100.0f, 0.0f);
    m_Camera.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
    cube.UpdateVisibility(&m_Camera, 0xFFFFFFFFu);
    // Looking along +z at the box: exactly one of the two XY walls turns clockwise.
    EXPECT_NE(cube.m_abVisible[2], cube.m_abVisible[3]);
    const float r = cube.GetPlaneXYEntity()->m_afRatio[0];
    EXPECT_GT(r, 0.0f);
    EXPECT_LE(r, 1.0f);
    // A right triangle with legs 4 and 3 has area 4 * 3 / 2 = 6.
    EXPECT_NEAR(CalculateTriangleArea(0, 0, 4, 0, 0, 3), 6.0f, 1e-4f);
}

TEST_F(AxisCubeTest, DebugDescriptorPrintsFifteenLines) {
    PLXAxisCubeEntity cube;
    cube.GetDescriptor().m_xAxisDesc.SetMajors({12.5f, 40.0f});
    cube.GetDescriptor().m_yAxisDesc.m_strTitle = L"height";
    cube.GetDescriptor().m_zAxisDesc.m_TextStyle.SetAlignment(3);
    cube.GetDescriptor().m_yAxisDesc.m_bBandsEnabled = false;
    // Capturing starts after the setup, right before the dump, so the exact comparison covers the
    // dump's own lines.
    mvrtest::LogCapture log;
    cube.DebugDescriptor();
    // Four fields for three axes make 12 lines, and the X major count with its two values brings
    // them to 15.
    const std::vector<std::string> expected = {
        "x axis title = unnamed axis", "y axis title = height", "z axis title = unnamed axis",
        "x offset = 50.000000", "y offset = 50.000000", "z offset = 50.000000",
        "x draw Bands = 1", "y draw Bands = 0", "z draw Bands = 1",
        "x label style alignment = 0", "y label style alignment = 0", "z label style alignment = 3",
        "X MAJORS = 2", "major = 12.500000", "major = 40.000000"};
    EXPECT_EQ(log.Lines(), expected);
}

// Copies the four published floats out, so the result does not change when the uniform is written
// again.
std::vector<float> OffsetSize() {
    const float* p = static_cast<const float*>(PLXImmediateDraw::m_pWorldXZOffsetSize->GetRawData());
    return std::vector<float>(p, p + 4);
}

TEST_F(AxisCubeTest, RenderPublishesTheFloorOnlyWhenShown) {
    PLXAxisCubeEntity cube;
    cube.GetDescriptor().m_zAxisDesc.m_fRangeSize = 100.0f;
    cube.Update(0.0f);
    EXPECT_EQ(cube.GetKind(), 0);
    cube.Render();
    // The floor is centred on the origin: offsets are minus half the sizes, -250 / 2 = -125 and
    // -100 / 2 = -50, followed by the sizes 250 and 100.
    EXPECT_EQ(OffsetSize(), (std::vector<float>{-125.0f, -50.0f, 250.0f, 100.0f}));
    // Marker values that no floor here would produce, so a hidden box that still published would
    // be noticed.
    PLXImmediateDraw::SetWorldXZOffsetSize(MVRVector4(1.0f, 2.0f, 3.0f, 4.0f));
    cube.GetDescriptor().m_bIsAxisCubeVisible = false;
    cube.Render();
    EXPECT_EQ(OffsetSize(), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    const MVRVector3 p = cube.TransformCoordinateToWorld(MVRVector3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(p.y, 2.0f);
}

}  // namespace
