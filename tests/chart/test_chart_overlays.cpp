// The frame-rate and gizmo overlays with the chart callbacks started the way
// Java starts them: switches and override, font keeping and renewal, colour
// words, and their pixels in 2D mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../engine/EngineTestSupport.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXOverlayEntities.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRCamera.h"
#include "engine/MVRFont.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"

namespace {

// Draws each of the two overlay entities alone into a 64 x 64 target and judges it by the pixels
// read back, or by the text calls a recording font receives. The fixture starts the callbacks by
// class name, makes a world with a turned camera and sets it active; a test then flips a callbacks
// switch or the entity's override and calls Draw. Counting pixels by colour shows whether and
// where something appeared. Comparing the font pointer across setters and draws shows when a font
// is kept, dropped or made anew.
const char* const kPackages[] = {"PLXAssets.android.pkg", "MVRAssets.android.pkg"};

// RGBA bytes, four a pixel, with the bottom row first as glReadPixels delivers them.
struct Image {
    std::vector<uint8_t> px;
    // The rectangle is half-open and isn't checked against the 64 x 64 bounds. Pixel (3, 2) starts
    // at byte (2 * 64 + 3) * 4 = 524.
    int Count(bool (*pred)(const uint8_t*), int x0 = 0, int y0 = 0, int x1 = 64, int y1 = 64) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pred(&px[(y * 64 + x) * 4])) ++n;
        return n;
    }
};
// The gap between 60 and 120 keeps the three colour tests exclusive: white, grey and weakly
// blended edge pixels count as none of them.
bool Red(const uint8_t* p) { return p[0] > 120 && p[1] < 60 && p[2] < 60; }
bool Green(const uint8_t* p) { return p[1] > 120 && p[0] < 60 && p[2] < 60; }
bool Blue(const uint8_t* p) { return p[2] > 120 && p[0] < 60 && p[1] < 60; }
// Catches what the colour tests leave out, such as dim edges and white, so a count of 0 means the
// black clear colour is practically untouched.
bool Lit(const uint8_t* p) { return p[0] > 40 || p[1] > 40 || p[2] > 40; }

class ChartOverlays : public enginetest::EngineTest {
protected:
    // Runs once, ahead of the first SetUp, so both packages are registered under their bare names
    // before the engine starts.
    static void SetUpTestSuite() {
        for (const char* pName : kPackages)
            ASSERT_TRUE(mvrtest::RegisterFileAsBuffer(pName, mvrtest::BuiltPackagePath(pName)));
    }
    void SetUp() override {
        enginetest::EngineTest::SetUp();
        mvrtest::LogCapture quiet;
        // Init answers an empty string on success. A failure stops here, because the steps below
        // need the callbacks.
        ASSERT_EQ(m_Java.Init(64, 64, "PLXCallbacks"), "");
        m_pCallbacks = PLXCallbacks::GetCallBacks();
        ASSERT_NE(m_pCallbacks, nullptr);
        m_pWorld = new PLXSceneWorld();
        m_pWorld->Init();
        PLXSceneWorld::SetActiveWorld(m_pWorld);
        MVRCamera& cam = *m_pWorld->GetMainCamera();
        // A camera turned off the world's axes gives all three gizmo lines some length on screen;
        // looking straight along Z would shrink the blue one to a point.
        cam.Init(MVRVector3(0.0f, 0.0f, -10.0f), 0.6f, 0.4f, 0.0f);
        cam.ComputeMatrices();
    }
    void TearDown() override {
        // The active pointer is cleared before the delete so that it never dangles, and the world
        // goes while the engine is still up. After a failed SetUp the world may be null, which
        // delete accepts.
        PLXSceneWorld::SetActiveWorld(nullptr);
        delete m_pWorld;
        enginetest::EngineTest::TearDown();
    }
    // Draws the entity the way the world's HUD drawing does (2D mode, no
    // depth) on a cleared target and reads it back.
    Image Draw(PLXSceneEntity& e) {
        MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
        // Tests compare whole pictures byte for byte, so dithering must not vary the colours.
        glDisable(GL_DITHER);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        PLXImmediateDraw::BeginScene();
        // What the pipeline sets around a frame: the screen size for the
        // lines effect, and both windings drawn.
        MVRGlobalShaderConstants::ms_Singleton->m_Constants[MVR_GSC_SCREEN_SIZE].Set(
            MVRVector4(64.0f, 64.0f, 1.0f / 64.0f, 1.0f / 64.0f));
        // Both states are popped in reverse order before EndScene, so Draw leaves the stacks as it
        // found them and can be called repeatedly in one test.
        PLXImmediateDraw::PushRasterizerState(pDevice->m_RasterizerStates[2]);
        PLXImmediateDraw::PushDepthStencilState(pDevice->m_DepthStencilStates[6]);
        // The 2D size equals the target's, so one unit is one pixel and the distances set on an
        // overlay can be read as pixel counts.
        pDevice->Begin2DMode(64, 64, false);
        e.Render();
        pDevice->End2DMode();
        PLXImmediateDraw::PopDepthStencilState();
        PLXImmediateDraw::PopRasterizerState();
        PLXImmediateDraw::EndScene();
        glFinish();
        Image img;
        img.px.resize(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, img.px.data());
        return img;
    }
    PLXCallbacks* m_pCallbacks = nullptr;
    PLXSceneWorld* m_pWorld = nullptr;
};

// Records the texts an overlay hands its font, with the world matrix's
// translation at that moment.
class RecordingFont : public MVRPlatformFont {
public:
    struct Call {
        std::string text;
        unsigned colour;
        float x, y;
        MVRVector3 origin;
    };
    std::vector<Call> calls;
    // The matrix has to be read during the call: the overlay moves the world matrix between
    // labels, and after Draw their places could no longer be told apart. The translation sits in
    // row 3, and a null text is kept as an empty string.
    void Record(const char* t, unsigned c, float x, float y) {
        const MVRMatrix4& top = MVRGlobalShaderConstants::ms_Singleton->m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top();
        calls.push_back({t ? t : "", c, x, y, MVRVector3(top.m[3][0], top.m[3][1], top.m[3][2])});
    }
    void RenderText(const char* t, unsigned c, float x, float y, const MVRVector4&) override { Record(t, c, x, y); }
    void RenderTextEx(const char* t, const char*, unsigned c, float x, float y, const MVRVector4&) override {
        Record(t, c, x, y);
    }
    // Wide-character text isn't recorded, so an overlay using it would show up as missing calls in
    // the size checks.
    void RenderText(const wchar_t*, unsigned, float, float, float, float, const MVRVector4&) override {}
    void RenderTextEx(const wchar_t*, const wchar_t*, unsigned, float, float, const MVRVector4&) override {}
    void Begin(bool) override {}
    void BeginBillboard(const MVRVector3&, const MVRVector3&) override {}
    void End() override {}
    float GetTextWidth(const char*) override { return 0.0f; }
    float GetTextWidth(const wchar_t*) override { return 0.0f; }
    float GetCharacterWidth(char) override { return 0.0f; }
    float GetCharacterWidth(wchar_t) override { return 0.0f; }
    float GetCharacterHeight(char) override { return 0.0f; }
    float GetCharacterHeight(wchar_t) override { return 0.0f; }
    MVRTexture* GetTexture(unsigned) override { return nullptr; }
    void SetPolygonSize(float) override {}
    float GetPolygonSize() override { return 0.0f; }
};

// A font whose drawing is recorded.
MVRFont* RecordingOverlayFont(RecordingFont*& pRecorder) {
    MVRFont* pFont = new MVRFont("arial", 8);
    pRecorder = new RecordingFont();
    // The font owns the recorder from here on; the caller's pointer is valid only as long as the
    // font lives.
    pFont->m_pPlatformFont.reset(pRecorder);
    return pFont;
}

TEST(OverlayWords, ColourWordsAndFontSizes) {
    EXPECT_EQ(PLXOverlayColorWord(MVRColor3(1, 0, 0)), 0xFFFF0000u);
    EXPECT_EQ(PLXOverlayColorWord(MVRColor3(0, 0, 1)), 0xFF0000FFu);
    // Channels are clamped to 0..1, scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so
    // 7F, 2.0 gives FF, -1.0 gives 00. Alpha is FF.
    EXPECT_EQ(PLXOverlayColorWord(MVRColor3(0.5f, 2.0f, -1.0f)), 0xFF7FFF00u);
    EXPECT_EQ(PLXOverlayFontPixelSize(0), 1u);
    EXPECT_EQ(PLXOverlayFontPixelSize(32), 32u);
    EXPECT_EQ(PLXOverlayFontPixelSize(100000), 256u);
}

TEST_F(ChartOverlays, FrameCounterDrawsOnlyWithItsSwitch) {
    PLXFpsEntity fps;
    EXPECT_EQ(fps.GetKind(), 3);
    fps.SetTextColor(1.0f, 0.0f, 0.0f);
    // With the switch off, Draw must not even make the font; it is made by the first draw that
    // needs it.
    Image off = Draw(fps);
    EXPECT_EQ(fps.m_pFont, nullptr);
    EXPECT_EQ(off.Count(Lit), 0);

    m_pCallbacks->SetDrawFps(true);
    Image on = Draw(fps);
    ASSERT_NE(fps.m_pFont, nullptr);
    EXPECT_EQ(fps.m_pFont->GetSize(), 32u);
    EXPECT_GT(on.Count(Red, 0, 0, 40, 40), 5);   // digits at the 2D origin, in red
    EXPECT_EQ(on.Count(Green) + on.Count(Blue), 0);

    // Setting the size and name the font already has must keep it, and a colour change needs no
    // new font.
    MVRFont* pFont = fps.m_pFont.get();
    fps.SetFontSize(32);
    fps.SetFontName("arial");
    fps.SetTextColor(MVRColor3(0, 1, 0));
    EXPECT_EQ(fps.m_pFont.get(), pFont);
    fps.SetFontSize(0);   // held to 1 when the font is made
    EXPECT_EQ(fps.m_pFont, nullptr);
    Draw(fps);
    ASSERT_NE(fps.m_pFont, nullptr);
    EXPECT_EQ(fps.m_pFont->GetSize(), 1u);
    fps.SetFontName("serif");
    EXPECT_EQ(fps.m_pFont, nullptr);
    // With the font already dropped, a restart has to cope with a null pointer and must not make a
    // new one.
    fps.OnEngineRestart();
    EXPECT_EQ(fps.m_pFont, nullptr);
}

TEST_F(ChartOverlays, GizmoDrawsItsThreeAxesNearTheCorner) {
    PLXXyzGizmoEntity gizmo;
    EXPECT_FALSE(gizmo.GetOverrideEnableGizmo());
    gizmo.SetLabelsFontSize(6);
    Image off = Draw(gizmo);
    EXPECT_EQ(gizmo.m_pFont, nullptr);
    EXPECT_EQ(off.Count(Lit), 0);

    gizmo.SetCornerDistance(30.0f);
    gizmo.SetAxisLength(20.0f);
    gizmo.SetOverrideEnableGizmo(true);
    Image a = Draw(gizmo);
    EXPECT_NE(gizmo.m_pFont, nullptr);
    EXPECT_GT(a.Count(Red), 5);
    EXPECT_GT(a.Count(Green), 5);
    EXPECT_GT(a.Count(Blue), 3);
    // The tripod stands at (30, 30). Pixel (7, 7), the block's nearest, is about 32 away, while
    // lines reach 20 and labels start at 20 + 6 = 26.
    EXPECT_EQ(a.Count(Lit, 0, 0, 8, 8), 0);   // nothing far from the tripod

    // The switch draws it too.
    gizmo.SetOverrideEnableGizmo(false);
    m_pCallbacks->SetDrawXyzGizmo(true);
    Image s = Draw(gizmo);
    EXPECT_EQ(s.px, a.px);

    // Moving the camera without turning it changes nothing.
    MVRCamera& cam = *m_pWorld->GetMainCamera();
    cam.m_Loc = MVRVector3(40.0f, -7.0f, 3.0f);
    // m_Loc is written directly, so the vectors and matrices are recomputed before drawing;
    // otherwise the comparison would not test the move.
    cam.ComputeVectorsFromAngles();
    cam.ComputeMatrices();
    Image moved = Draw(gizmo);
    EXPECT_EQ(moved.px, a.px);

    // A right-handed world mirrors Z: the blue line moves.
    m_pWorld->SetLeftHanded(false);
    m_pWorld->Update(0.0f);
    // The camera is still at its moved place, but that gave the same pixels as the first picture,
    // so a difference now comes from the mirroring.
    Image mirrored = Draw(gizmo);
    EXPECT_NE(mirrored.px, a.px);
    EXPECT_GT(mirrored.Count(Blue), 3);

    // Despite its name, the overload taking a colour sets it; the one without arguments reads it
    // back.
    gizmo.GetLabelZColor(MVRColor3(1, 1, 0));
    EXPECT_EQ(gizmo.GetLabelZColor().r, 1.0f);
    EXPECT_EQ(gizmo.GetLabelZColor().g, 1.0f);
    EXPECT_EQ(gizmo.GetLabelZColor().b, 0.0f);
    MVRFont* pFont = gizmo.m_pFont.get();
    gizmo.SetLabelsFontSize(6);
    gizmo.SetLabelsFontName("arial");
    EXPECT_EQ(gizmo.m_pFont.get(), pFont);
    gizmo.SetLabelsFontSize(7);
    EXPECT_EQ(gizmo.m_pFont, nullptr);
}

TEST_F(ChartOverlays, OverlayTextsAndTheirPlaces) {
    PLXFpsEntity fps;
    RecordingFont* pFpsRecorder = nullptr;
    // A font put in beforehand is used as it is, since Draw makes one only when none is there.
    fps.m_pFont.reset(RecordingOverlayFont(pFpsRecorder));
    fps.SetTextColor(1.0f, 0.0f, 0.0f);
    m_pCallbacks->SetDrawFps(true);
    Draw(fps);
    ASSERT_EQ(pFpsRecorder->calls.size(), 1u);
    const RecordingFont::Call& c = pFpsRecorder->calls[0];
    EXPECT_EQ(c.colour, 0xFFFF0000u);
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.y, 0.0f);
    ASSERT_FALSE(c.text.empty());
    EXPECT_EQ(c.text.find_first_not_of("0123456789"), std::string::npos) << c.text;

    PLXXyzGizmoEntity gizmo;
    RecordingFont* pRecorder = nullptr;
    gizmo.m_pFont.reset(RecordingOverlayFont(pRecorder));
    gizmo.SetOverrideEnableGizmo(true);
    gizmo.SetLabelZColor(0.0f, 0.0f, 1.0f);
    Draw(gizmo);
    ASSERT_EQ(pRecorder->calls.size(), 3u);
    const auto& x = pRecorder->calls[0];
    const auto& y = pRecorder->calls[1];
    const auto& z = pRecorder->calls[2];
    EXPECT_EQ(x.text, "X");
    EXPECT_EQ(x.x, 38.0f);   // font size 8 + axis length 30
    EXPECT_EQ(x.y, 0.0f);
    EXPECT_EQ(x.colour, 0xFFFF0000u);
    EXPECT_EQ(y.text, "Y");
    EXPECT_EQ(y.x, 0.0f);
    EXPECT_EQ(y.y, 38.0f);
    EXPECT_EQ(z.text, "Z");
    EXPECT_EQ(z.colour, 0xFF0000FFu);
    // The Z label's frame moved 38 units along the tripod's third axis.
    const MVRMatrix4& view = m_pWorld->GetMainCamera()->GetViewMatrix();
    // Subtracting the X label's origin cancels the corner point and leaves only the Z label's own
    // shift.
    const MVRVector3 d(z.origin.x - x.origin.x, z.origin.y - x.origin.y, z.origin.z - x.origin.z);
    // Row 2 of the view matrix is the world's Z axis as the camera sees it. Depth is checked only
    // through the length below, which leaves its sign open.
    EXPECT_NEAR(d.x, 38.0f * view.m[2][0], 1e-3f);
    EXPECT_NEAR(d.y, 38.0f * view.m[2][1], 1e-3f);
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 38.0f, 1e-3f);
    // X and Y labels in the frame around the corner point (50, 50).
    EXPECT_NEAR(x.origin.x, 50.0f, 1e-4f);
    EXPECT_NEAR(x.origin.y, 50.0f, 1e-4f);
    EXPECT_NEAR(x.origin.z, 0.0f, 1e-4f);
}

}  // namespace
