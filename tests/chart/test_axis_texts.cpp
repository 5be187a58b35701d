// The title and label renderer against a recording font: which texts are
// drawn with which call, in 2D mode or not, under which depth state, and the
// kind the world sorts it by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChartDrawTestSupport.h"
#include "chart/scene/axis/PLXAxisDescriptors.h"
#include "chart/scene/axis/PLXAxisPlaneTextRenderer.h"
#include "engine/MVRFont.h"

namespace {

using mvrtest::Caps;

// Records every text with the state it was drawn under.
class RecordingFont : public MVRPlatformFont {
public:
    // One recorded draw call. The flag ex tells the call that takes a suffix from the plain one,
    // pDepth is the state object current at that moment and is compared by address, and v is the
    // vector passed with the text, whose x and y the last test reads as anchors.
    struct Call {
        std::wstring text;
        std::wstring suffix;
        bool ex;
        bool in2D;
        MVRDepthStencilState* pDepth;
        MVRVector4 v;
    };
    std::vector<Call> calls;
    int iBegins = 0;
    int iBillboards = 0;
    // Height of the projection stack before any text is drawn. It has to be read after the toolkit
    // has started, since In2D counts only what lies above it.
    int iProjectionBase = 0;

    // Infers 2D mode from the matrix stack instead of asking the renderer: a projection pushed on
    // top of the baseline means screen space. With a baseline of 0, a top of 1 during the call
    // gives true.
    bool In2D() const {
        return MVRGlobalShaderConstants::ms_Singleton->m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].m_iTop > iProjectionBase;
    }
    // A null text or suffix is stored as an empty string, because building a std::wstring from a
    // null pointer is undefined. State is sampled here, inside the draw call, as the renderer may
    // restore it right afterwards.
    void Record(const wchar_t* t, const wchar_t* s, bool ex, const MVRVector4& v) {
        calls.push_back({t ? t : L"", s ? s : L"", ex, In2D(), PLXImmediateDraw::GetDepthStencilState(), v});
    }
    // Narrow strings are not recorded, so a text sent through these two overloads would be absent
    // from calls and break the counts in the tests.
    void RenderText(const char*, unsigned, float, float, const MVRVector4&) override {}
    void RenderTextEx(const char*, const char*, unsigned, float, float, const MVRVector4&) override {}
    void RenderText(const wchar_t* t, unsigned, float, float, float, float, const MVRVector4& v) override {
        Record(t, nullptr, false, v);
    }
    void RenderTextEx(const wchar_t* t, const wchar_t* s, unsigned, float, float, const MVRVector4& v) override {
        Record(t, s, true, v);
    }
    void Begin(bool) override { ++iBegins; }
    void BeginBillboard(const MVRVector3&, const MVRVector3&) override { ++iBillboards; }
    void End() override {}
    // Fixed metrics, 6 per character and 8 in height, keep the layout independent of a real font:
    // "100" measures 18. A null string measures 0.
    float GetTextWidth(const char* p) override { return p ? 6.0f * static_cast<float>(std::strlen(p)) : 0.0f; }
    float GetTextWidth(const wchar_t* p) override { return p ? 6.0f * static_cast<float>(std::wcslen(p)) : 0.0f; }
    float GetCharacterWidth(char) override { return 6.0f; }
    float GetCharacterWidth(wchar_t) override { return 6.0f; }
    float GetCharacterHeight(char) override { return 8.0f; }
    float GetCharacterHeight(wchar_t) override { return 8.0f; }
    MVRTexture* GetTexture(unsigned) override { return nullptr; }
    void SetPolygonSize(float) override {}
    float GetPolygonSize() override { return 0.0f; }
};

class AxisTextTest : public mvrtest::ChartDrawTest {
protected:
    void SetUp() override {
        StartToolkit(Caps::ES3);
        m_pFont = new MVRFont("arial", 6);
        m_pRecorder = new RecordingFont();
        // The font takes ownership of the recorder here. m_pRecorder stays as a plain view of it,
        // is valid only as long as m_pFont lives and must not be deleted separately.
        m_pFont->m_pPlatformFont.reset(m_pRecorder);
        m_pRecorder->iProjectionBase = Globals().m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].m_iTop;
        for (PLXAxisDescriptor* d : {&m_P, &m_Q}) {
            // Switched off so that the tests can count on one call for each label.
            d->m_bIsLabelCullingEnabled = false;
            d->SetMajors({50.0f, 100.0f});
            d->SetMajorLabels({L"50", L"100"});
        }
        m_P.m_strTitle = L"first";
        m_Q.m_strTitle = L"second";
        m_pText = new PLXAxisPlaneTextRenderer(PLX_AXIS_PLANE_XY, false, m_Calc);
        m_pText->m_pFirstAxisDesc = &m_P;
        m_pText->m_pSecondAxisDesc = &m_Q;
        m_pText->m_pFirstFont = m_pFont;
        m_pText->m_pSecondFont = m_pFont;
        m_pText->m_fWidth = 250.0f;
        m_pText->m_fHeight = 250.0f;
        m_pText->m_fSignA = -1.0f;
        m_pText->m_fSignB = 1.0f;
        m_pText->m_bFirstAxisLabels = true;
        m_pText->m_bSecondAxisLabels = true;
        m_pText->SetVisible(true);
    }
    // The renderer goes first because it points at the font, and both go before the toolkit stops.
    // Deleting the font also ends the recorder.
    void TearDown() override {
        delete m_pText;
        delete m_pFont;
        StopToolkit();
    }
    // Sets the placement mode of the first and the second axis. In the cases below, modes 0 and 1
    // lead to screen space, while 2 and 3 do not.
    void SetModes(int first, int second) {
        m_P.m_TextStyle.SetAlignment(first);
        m_Q.m_TextStyle.SetAlignment(second);
    }
    // Joins each text with its suffix in drawing order; a plain call has an empty suffix and
    // yields just its text.
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> out;
        for (const auto& c : m_pRecorder->calls) out.push_back(c.text + c.suffix);
        return out;
    }

    // The renderer holds raw pointers to both descriptors, so it has to be deleted in TearDown,
    // before these members are destroyed.
    PLXAxisDescriptor m_P, m_Q;
    PLXAxisPlaneTextCalculator m_Calc;
    PLXAxisPlaneTextRenderer* m_pText = nullptr;
    MVRFont* m_pFont = nullptr;
    RecordingFont* m_pRecorder = nullptr;
};

TEST_F(AxisTextTest, PlacementModesChooseScreenSpaceAndKind) {
    struct Case { int first, second; bool depthIgnoreP, depthIgnoreQ; bool in2D; int kind; };
    // One axis in mode 0 or 1 is enough to put all six texts into 2D, those of the other axis
    // included. Kind 2 needs depth ignore on both axes: the last row sets it on the first alone
    // and still expects 0.
    const std::vector<Case> cases = {
        {2, 2, false, false, false, 0},
        {0, 2, false, false, true, 0},
        {2, 1, false, false, true, 0},
        {3, 3, false, false, false, 0},
        {2, 2, true, true, false, 2},
        {2, 2, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SetModes(c.first, c.second);
        m_P.m_bDepthIgnoreEnabled = c.depthIgnoreP;
        m_Q.m_bDepthIgnoreEnabled = c.depthIgnoreQ;
        m_pRecorder->calls.clear();
        // Clears what the calculator gathered for the previous case, so that each row is laid out
        // afresh.
        m_Calc.Clear();
        m_pText->Render();
        EXPECT_EQ(m_pText->GetKind(), c.kind);
        EXPECT_EQ(m_pText->CheckTextIsScreenSpace(), c.in2D);
        ASSERT_EQ(m_pRecorder->calls.size(), 6u);   // two titles, four labels
        MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
        // Kind 2 goes with the device's depth state 6, the other rows with state 0. The comparison
        // is by address, so an equal copy of the state would not pass.
        MVRDepthStencilState* pExpected = &pDevice->m_DepthStencilStates[c.kind == 2 ? 6 : 0];
        for (const auto& call : m_pRecorder->calls) {
            EXPECT_EQ(call.in2D, c.in2D) << c.first << c.second;
            EXPECT_EQ(call.pDepth, pExpected);
        }
    }
    // Billboards only for mode 3 without a screen-space axis.
    SetModes(3, 3);
    // The {3, 3} row of the loop has already added to this counter, so it starts again from 0.
    m_pRecorder->iBillboards = 0;
    m_pText->Render();
    EXPECT_EQ(m_pRecorder->iBillboards, 4);
    // A single screen-space axis turns billboards off for the whole plane, also for the axis that
    // stays in mode 3.
    SetModes(3, 0);
    m_pRecorder->iBillboards = 0;
    m_pText->Render();
    EXPECT_EQ(m_pRecorder->iBillboards, 0);
}

TEST_F(AxisTextTest, LabelFlagsAndSuffixesDecideWhatIsDrawn) {
    SetModes(2, 2);
    m_pText->m_bFirstAxisLabels = false;
    m_pText->m_bSecondAxisLabels = false;
    m_pText->Render();
    // The label flags of the plane gate the titles too: with both off, not even "first" and
    // "second" are drawn.
    EXPECT_TRUE(m_pRecorder->calls.empty());

    m_pText->m_bSecondAxisLabels = true;
    m_Q.m_bLabelsEnabled = true;
    // The first axis now has its plane flag set but its descriptor flag clear. Both are needed, so
    // its title and labels stay away.
    m_P.m_bLabelsEnabled = false;
    m_pText->m_bFirstAxisLabels = true;
    m_Calc.Clear();   // as every plane's visibility pass does each frame
    m_pText->Render();
    // The title comes before its labels, and the labels follow the order of the majors. The index
    // checks further down rely on calls[0] being the title.
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"second", L"50", L"100"}));

    // Eight majors with eight suffixes: labels with their suffix; seven
    // suffixes: plain labels.
    std::vector<float> majors;
    std::vector<std::wstring> labels, suffixes;
    // Majors run from 20 to 160, all inside the 250 units of the wall, with labels "0" to "7" and
    // suffixes "e0" to "e7".
    for (int i = 0; i < 8; ++i) {
        majors.push_back(20.0f * static_cast<float>(i + 1));
        labels.push_back(std::to_wstring(i));
        suffixes.push_back(L"e" + std::to_wstring(i));
    }
    m_Q.SetMajors(majors);
    m_Q.SetMajorLabels(labels);
    m_Q.m_astrMajorExpLabels = suffixes;
    m_pRecorder->calls.clear();
    m_Calc.Clear();
    m_pText->Render();
    ASSERT_EQ(m_pRecorder->calls.size(), 9u);
    for (int i = 0; i < 8; ++i) {
        // Index i + 1 skips the title, so label i is matched with suffix i.
        EXPECT_TRUE(m_pRecorder->calls[i + 1].ex);
        EXPECT_EQ(m_pRecorder->calls[i + 1].suffix, suffixes[i]);
    }
    m_Q.m_astrMajorExpLabels.pop_back();
    m_pRecorder->calls.clear();
    m_Calc.Clear();
    m_pText->Render();
    ASSERT_EQ(m_pRecorder->calls.size(), 9u);
    // Seven suffixes for eight labels drop the suffix from all eight, not just from the last one.
    // The loop starts at 1 to pass over the title.
    for (int i = 1; i < 9; ++i) EXPECT_FALSE(m_pRecorder->calls[i].ex);

    // One label fewer than majors: the title alone.
    m_Q.m_astrMajorLabels.pop_back();
    m_pRecorder->calls.clear();
    m_Calc.Clear();
    m_pText->Render();
    // With seven labels for eight majors none of the seven is drawn, as they could no longer be
    // paired by index.
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"second"}));
}

TEST_F(AxisTextTest, NothingWhenHiddenOrWithoutDescriptors) {
    m_pText->SetVisible(false);
    m_pText->Render();
    EXPECT_TRUE(m_pRecorder->calls.empty());
    m_pText->SetVisible(true);
    // One missing descriptor is enough to draw nothing, even though the first is still set.
    // Visibility is back on by now, so the empty result comes from the null pointer alone.
    m_pText->m_pSecondAxisDesc = nullptr;
    m_pText->Render();
    EXPECT_TRUE(m_pRecorder->calls.empty());
    EXPECT_EQ(m_pText->GetKind(), 0);
    m_P.m_bDepthIgnoreEnabled = true;
    // With no second descriptor the first decides alone, whereas with two present both must ignore
    // depth. GetKind therefore has to check the pointer before reading the flag.
    EXPECT_EQ(m_pText->GetKind(), 2);
}

TEST_F(AxisTextTest, PlaneTextKeepsPlaneAnchorsInTheVector) {
    SetModes(2, 2);
    // Leaves three calls, all of the first axis: its title at index 0, then the labels of majors
    // 50 and 100.
    m_Q.m_bLabelsEnabled = false;
    const int top = Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD].m_iTop;
    MVRBlendState* pBlend = PLXImmediateDraw::GetBlendState();
    m_pText->Render();
    ASSERT_EQ(m_pRecorder->calls.size(), 3u);
    // First axis, low edge flag clear: far edge, labels at y = h + E + T.
    EXPECT_FLOAT_EQ(m_pRecorder->calls[1].v.y, 285.0f);
    EXPECT_FLOAT_EQ(m_pRecorder->calls[1].v.x, 50.0f);   // mirror sign -1: x = t
    // With h = 250 the labels stand 35 beyond the edge and the title 50.
    EXPECT_FLOAT_EQ(m_pRecorder->calls[0].v.y, 300.0f);  // title at h + TO
    EXPECT_EQ(Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD].m_iTop, top);
    EXPECT_EQ(PLXImmediateDraw::GetBlendState(), pBlend);
}

}  // namespace
