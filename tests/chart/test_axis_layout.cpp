// The axis records and the label layout: descriptor defaults and copies,
// calculation modes, angle rules, plane anchors, overlap culling against the
// own and the other axes' labels, and the smoothing filter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/scene/axis/PLXAxisDescriptors.h"
#include "chart/scene/axis/PLXAxisPlaneTextCalculator.h"
#include "chart/scene/axis/PLXNormalDistributionFilter.h"

namespace {

const float kPi = 3.14159265358979f;

// --- Descriptors -------------------------------------------------------------

void ExpectColor(const MVRColor4& c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

TEST(AxisDescriptors, DefaultsDescribeAVisibleBoxWithRedBands) {
    const PLXAxisCubeDescriptor cube;
    EXPECT_TRUE(cube.m_bIsAxisCubeVisible);
    EXPECT_EQ(cube.m_ePlaneVisibilityMode, 0);
    EXPECT_EQ(cube.m_eZxPlaneDrawLabelsMode, 0);
    EXPECT_EQ(cube.m_eXyPlaneDrawLabelsMode, 0);
    EXPECT_EQ(cube.m_eZyPlaneDrawLabelsMode, 0);
    for (const PLXAxisDescriptor* d : {&cube.m_xAxisDesc, &cube.m_yAxisDesc, &cube.m_zAxisDesc}) {
        EXPECT_EQ(d->m_strTitle, L"unnamed axis");
        EXPECT_FLOAT_EQ(d->m_fRangeSize, 250.0f);
        EXPECT_TRUE(d->m_afMajors.empty());
        EXPECT_TRUE(d->m_bMajorLinesEnabled);
        EXPECT_TRUE(d->m_bMinorLinesEnabled);
        EXPECT_TRUE(d->m_bMajorTicksEnabled);
        EXPECT_FALSE(d->m_bMinorTicksEnabled);
        EXPECT_TRUE(d->m_bBandsEnabled);
        EXPECT_FALSE(d->m_bBackgroundEnabled);
        EXPECT_TRUE(d->m_bLabelsEnabled);
        EXPECT_FALSE(d->m_bDepthIgnoreEnabled);
        EXPECT_EQ(d->m_uiAxisBandStyle, 1u);
        EXPECT_FLOAT_EQ(d->m_fTextOffset, 25.0f);
        EXPECT_FLOAT_EQ(d->m_fTitleOffset, 50.0f);
        EXPECT_FLOAT_EQ(d->m_fVerticalOffset, 0.0f);
        EXPECT_FLOAT_EQ(d->m_fBorderThickness, 5.0f);
        ExpectColor(d->m_vBandColor, 1, 0, 0, 1);
        ExpectColor(d->m_vBackgroundColor, 1, 1, 1, 1);
        ExpectColor(d->m_vBorderColor, 0.5f, 0.5f, 0.5f, 1);
        EXPECT_TRUE(d->m_bSmoothLabelOverlapAvoidance);
        EXPECT_TRUE(d->m_bIsLabelCullingEnabled);
    }
    const PLXTextStyle text;
    EXPECT_EQ(text.m_strFont, "arial");
    EXPECT_FLOAT_EQ(text.m_fSize, 6.0f);
    EXPECT_FLOAT_EQ(text.m_fDpiScaling, 1.0f);
    EXPECT_EQ(text.m_uiARGBColor, 0xFFFFFFFFu);
    EXPECT_EQ(text.GetAlignment(), 0);
    const PLXTickStyle tick;
    ExpectColor(tick.m_vStrokeColor, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ(tick.m_fStrokeThickness, 1.0f);
    EXPECT_FLOAT_EQ(tick.m_fStart, 0.0f);
    EXPECT_FLOAT_EQ(tick.m_fEnd, 10.0f);
}

PLXAxisDescriptor ChangedDescriptor() {
    PLXAxisDescriptor d;
    d.m_strTitle = L"price";
    d.m_fRangeSize = 100.0f;
    d.SetMajors({10.0f, 20.0f});
    d.SetMinors({5.0f});
    d.SetMajorLabels({L"10", L"20"});
    d.m_astrMajorExpLabels = {L"e1", L"e2"};
    d.m_MajorTickStyle.m_fEnd = 4.0f;
    d.m_MinorLineStyle.m_vStrokeColor = MVRColor4(0.25f, 0.5f, 0.75f, 1.0f);
    d.m_bBackgroundEnabled = true;
    d.m_bIsLabelCullingEnabled = false;
    d.m_fVerticalOffset = 3.0f;
    d.m_TextStyle.m_strFont = "mono";
    d.m_TextStyle.SetAlignment(3);
    d.m_vBorderColor = MVRColor4(0.0f, 1.0f, 0.0f, 1.0f);
    return d;
}

void ExpectSameDescriptor(const PLXAxisDescriptor& a, const PLXAxisDescriptor& b) {
    EXPECT_EQ(a.m_strTitle, b.m_strTitle);
    EXPECT_EQ(a.m_fRangeSize, b.m_fRangeSize);
    EXPECT_EQ(a.m_afMajors, b.m_afMajors);
    EXPECT_EQ(a.m_afMinors, b.m_afMinors);
    EXPECT_EQ(a.m_astrMajorLabels, b.m_astrMajorLabels);
    EXPECT_EQ(a.m_astrMajorExpLabels, b.m_astrMajorExpLabels);
    EXPECT_EQ(a.m_MajorTickStyle.m_fEnd, b.m_MajorTickStyle.m_fEnd);
    EXPECT_EQ(a.m_MinorLineStyle.m_vStrokeColor.b, b.m_MinorLineStyle.m_vStrokeColor.b);
    EXPECT_EQ(a.m_bBackgroundEnabled, b.m_bBackgroundEnabled);
    EXPECT_EQ(a.m_bIsLabelCullingEnabled, b.m_bIsLabelCullingEnabled);
    EXPECT_EQ(a.m_fVerticalOffset, b.m_fVerticalOffset);
    EXPECT_EQ(a.m_TextStyle.m_strFont, b.m_TextStyle.m_strFont);
    EXPECT_EQ(a.m_TextStyle.m_alignement, b.m_TextStyle.m_alignement);
    EXPECT_EQ(a.m_vBorderColor.g, b.m_vBorderColor.g);
}

TEST(AxisDescriptors, CopiesTakeEveryFieldAndSelfCopiesChangeNothing) {
    const PLXAxisDescriptor source = ChangedDescriptor();
    PLXAxisDescriptor copy;
    copy = source;
    ExpectSameDescriptor(copy, source);

    PLXAxisDescriptor self = ChangedDescriptor();
    PLXAxisDescriptor& alias = self;
    self = alias;
    ExpectSameDescriptor(self, source);
    self.SetMajors(self.m_afMajors);
    self.SetMinors(self.m_afMinors);
    self.SetMajorLabels(self.m_astrMajorLabels);
    ExpectSameDescriptor(self, source);

    PLXAxisCubeDescriptor cube;
    cube.SetYAxisDesc(source);
    ExpectSameDescriptor(cube.m_yAxisDesc, source);
    EXPECT_EQ(cube.m_xAxisDesc.m_strTitle, L"unnamed axis");

    PLXTextStyle style;
    style.m_strFont = "serif";
    style.m_fSize = 9.5f;
    style.m_fDpiScaling = 2.0f;
    style.m_uiARGBColor = 0xFF102030u;
    style.m_alignement = 1;
    PLXAxisDescriptor d;
    d.SetTextStyle(style);
    EXPECT_EQ(d.m_TextStyle.m_strFont, "serif");
    EXPECT_FLOAT_EQ(d.m_TextStyle.m_fSize, 9.5f);
    EXPECT_FLOAT_EQ(d.m_TextStyle.m_fDpiScaling, 2.0f);
    EXPECT_EQ(d.m_TextStyle.m_uiARGBColor, 0xFF102030u);
    EXPECT_EQ(d.m_TextStyle.m_alignement, 1);
}

// --- Mode numbers and angle rules --------------------------------------------

TEST(LabelLayout, CalculationModesNumberPlaneSideAndBasis) {
    struct Case { int plane; bool side; int basis; int mode; };
    const std::vector<Case> cases = {
        {PLX_AXIS_PLANE_ZY, false, 1, 7}, {PLX_AXIS_PLANE_XZ, true, 0, 8}, {PLX_AXIS_PLANE_XY, true, 0, 0},
        {PLX_AXIS_PLANE_XY, false, 1, 3}, {PLX_AXIS_PLANE_XZ, false, 1, 11}, {5, true, 1, 0}, {-1, false, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLXAxisPlaneTextCalculator::GetCalcMode(c.plane, c.side, c.basis), c.mode)
            << c.plane << " " << c.side << " " << c.basis;
}

TEST(LabelLayout, UpsideDownTestAndAngleCorrection) {
    struct Case { bool far; float angle; bool upsideDown; };
    const std::vector<Case> cases = {
        {true, 1.58f, false}, {false, 1.58f, false},   // near vertical: never turned
        {true, 3.0f, true},   {false, 3.0f, false},    // cos < 0
        {true, 0.2f, false},  {false, 0.2f, true},     // cos > 0
        {false, -0.2f, true}, {true, 4.5f, false},     // -11 degrees wraps to 349; 257 degrees is vertical
        {true, 2.0f * kPi + 3.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLXAxisPlaneTextCalculator::CheckTextIsUpsideDown(c.far, c.angle), c.upsideDown)
            << c.far << " " << c.angle;

    using C = PLXAxisPlaneTextCalculator;
    EXPECT_FLOAT_EQ(C::CorrectAutoRotationAngleConsideringFlipping(true, true, 3.0f), 3.0f - kPi);
    EXPECT_FLOAT_EQ(C::CorrectAutoRotationAngleConsideringFlipping(true, false, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(C::CorrectAutoRotationAngleConsideringFlipping(false, false, 0.5f), 0.5f + kPi);
    EXPECT_FLOAT_EQ(C::CorrectAutoRotationAngleConsideringFlipping(false, true, 0.5f), 0.5f);
}

// --- Plane placement (text in the wall's plane) -------------------------------

PLXTextRendererParams PlaneParams(const PLXAxisDescriptor& d, int basis, bool far, float sign) {
    PLXTextRendererParams p;
    p.m_pAxisDesc = &d;
    p.m_eBasis = static_cast<ePLXAxisPlaneTextBasis>(basis);
    p.m_bFarEdge = far;
    p.m_fMirrorSign = sign;
    p.m_fWidth = 200.0f;
    p.m_fHeight = 250.0f;
    p.m_fTextOffset = d.m_fTextOffset;
    p.m_ePlane = PLX_AXIS_PLANE_XY;
    p.m_bSide = true;
    return p;
}

TEST(LabelLayout, PlaneModeKeepsPlaneAnchorsAndTheTitleMidway) {
    PLXAxisDescriptor d;
    d.SetMajors({40.0f, 120.0f});
    d.m_TextStyle.SetAlignment(2);

    struct Case { int basis; bool far; float sign; float x40, y40, titleX, titleY; };
    const std::vector<Case> cases = {
        {0, false, -1.0f, 40.0f, -35.0f, 100.0f, -50.0f},
        {0, true, -1.0f, 40.0f, 285.0f, 100.0f, 300.0f},
        {0, true, 1.0f, -40.0f, 285.0f, -100.0f, 300.0f},
        {1, false, -1.0f, -35.0f, 40.0f, -50.0f, 125.0f},
        {1, true, -1.0f, 235.0f, 40.0f, 250.0f, 125.0f},
    };
    for (const Case& c : cases) {
        PLXAxisPlaneTextCalculator calc;
        calc.ProcessAxisPlane(PlaneParams(d, c.basis, c.far, c.sign));
        const int mode = PLXAxisPlaneTextCalculator::GetCalcMode(PLX_AXIS_PLANE_XY, true, c.basis);
        EXPECT_EQ(calc.GetCurrentMode(), mode);
        const auto& g = calc.GetLabelsGroup(mode);
        ASSERT_EQ(g.m_Items.size(), 2u);
        EXPECT_EQ(g.m_Items[0].m_uiMajorIndex, 0u);
        EXPECT_EQ(g.m_Items[1].m_uiMajorIndex, 1u);
        EXPECT_FLOAT_EQ(g.m_Items[0].m_fX, c.x40) << c.basis << c.far << c.sign;
        EXPECT_FLOAT_EQ(g.m_Items[0].m_fY, c.y40) << c.basis << c.far << c.sign;
        EXPECT_FLOAT_EQ(g.m_Items[0].m_fZ, 0.0f);
        EXPECT_FLOAT_EQ(g.m_Items[0].m_fAngle, 0.0f);
        // Not screen space: no culling, every label drawn.
        EXPECT_EQ(g.m_uiStep, 1u);
        EXPECT_EQ(g.m_uiFirst, 0u);
        EXPECT_EQ(g.m_uiLast, 0u);
        EXPECT_FLOAT_EQ(calc.GetTitle().x, c.titleX);
        EXPECT_FLOAT_EQ(calc.GetTitle().y, c.titleY);
        EXPECT_FLOAT_EQ(calc.GetTitle().z, 0.0f);
        EXPECT_FLOAT_EQ(calc.GetTitle().w, 0.0f);
    }
}

TEST(LabelLayout, NoMajorsLeaveTheGroupEmptyAndClearResetsGroups) {
    PLXAxisDescriptor none;
    PLXAxisPlaneTextCalculator calc;
    PLXTextRendererParams p = PlaneParams(none, 0, false, -1.0f);
    p.m_bScreenSpace = true;   // culling runs and returns at once
    calc.ProcessAxisPlane(p);
    EXPECT_TRUE(calc.GetLabelsGroup(0).m_Items.empty());
    EXPECT_EQ(calc.GetLabelsGroup(0).m_uiStep, 1u);

    PLXAxisDescriptor two;
    two.SetMajors({1.0f, 2.0f});
    calc.ProcessAxisPlane(PlaneParams(two, 0, false, -1.0f));
    calc.ProcessAxisPlane(PlaneParams(two, 0, false, -1.0f));
    EXPECT_EQ(calc.GetLabelsGroup(0).m_Items.size(), 4u);   // a group gathers until the frame's Clear
    calc.Clear();
    EXPECT_TRUE(calc.GetLabelsGroup(0).m_Items.empty());
}

TEST(LabelLayout, BothScreenDirectionsDegenerateGiveAFixedAxisAngle) {
    // Without a camera every point projects to the same pixel: the axis
    // angle is 0 and the normal is a quarter turn from it (plus a half turn
    // with the far-edge flag), as when only the normal is degenerate.
    PLXAxisDescriptor d;
    d.SetMajors({40.0f});
    d.m_TextStyle.SetAlignment(1);
    for (bool far : {false, true}) {
        PLXTextRendererParams p = PlaneParams(d, 0, far, -1.0f);
        p.m_bRotated = true;
        p.m_bScreenSpace = true;
        PLXAxisPlaneTextCalculator calc;
        calc.ProcessAxisPlane(p);
        const float normal = far ? kPi / 2.0f + kPi : -kPi / 2.0f;
        const bool upside = PLXAxisPlaneTextCalculator::CheckTextIsUpsideDown(far, normal);
        const float expected = PLXAxisPlaneTextCalculator::CorrectAutoRotationAngleConsideringFlipping(far, upside, normal);
        ASSERT_EQ(calc.GetLabelsGroup(calc.GetCurrentMode()).m_Items.size(), 1u);
        EXPECT_FLOAT_EQ(calc.GetLabelsGroup(calc.GetCurrentMode()).m_Items[0].m_fAngle, expected) << far;
        EXPECT_TRUE(std::isfinite(calc.GetTitle().x));
        EXPECT_FLOAT_EQ(calc.GetTitle().z, 0.0f);
    }
}

// --- Culling -----------------------------------------------------------------

// Gives the culling labels at chosen screen positions.
class CullingCalculator : public PLXAxisPlaneTextCalculator {
public:
    explicit CullingCalculator(const PLXAxisDescriptor& d) {
        m_Params.m_pAxisDesc = &d;
        m_Params.m_bScreenSpace = true;
        m_Params.m_fCharacterHeight = 8.0f;
    }
    // Fills the group of a mode with labels at (x0 + i * dx, y) and culls it.
    void Cull(int iMode, const std::vector<float>& xs, float fY = 100.0f) {
        m_iCurrentMode = iMode;
        LabelsGroup& g = m_Groups[iMode];
        for (unsigned i = 0; i < xs.size(); ++i)
            g.m_Items.push_back({i, xs[i], fY, 0.0f, 0.0f, xs[i], fY});
        CalculateLabelsOverlapFreeIterationRange();
    }
    bool PairTested(int a, int b) const { return m_abPairTested[a][b]; }
    std::vector<unsigned> Drawn(int iMode) const {
        const LabelsGroup& g = m_Groups[iMode];
        std::vector<unsigned> out;
        for (size_t i = g.m_uiFirst; i + g.m_uiLast < g.m_Items.size(); i += g.m_uiStep)
            out.push_back(g.m_Items[i].m_uiMajorIndex);
        return out;
    }
};

std::vector<float> Spaced(unsigned n, float dx, float x0 = 0.0f) {
    std::vector<float> xs;
    for (unsigned i = 0; i < n; ++i) xs.push_back(x0 + dx * static_cast<float>(i));
    return xs;
}

TEST(LabelCulling, StepIsThePowerOfTwoOfTheLongerOverlapRun) {
    PLXAxisDescriptor d;
    d.m_bSmoothLabelOverlapAvoidance = false;
    struct Case { std::vector<float> xs; unsigned step; unsigned first; unsigned last; };
    const std::vector<Case> cases = {
        // 10 px apart with c = 8 (overlap below 16 px): two labels both
        // overlap the first, so the step is n's power of two; with more of
        // them only the first two lie within 16 px, and every second label is
        // kept.
        {Spaced(2, 10.0f), 2, 0, 1},    // label 1 is off the grid of step 2: left out at the end
        {Spaced(5, 10.0f), 2, 0, 0},
        {Spaced(9, 5.0f), 4, 0, 0},     // 0, 5, 10, 15 within 16 px of the first: run 4
        {Spaced(6, 40.0f), 1, 0, 0},    // no overlaps
        {Spaced(1, 10.0f), 1, 0, 0},
        // forward run 1, backward run 3 (the last overlaps two before it): step 4
        {{0.0f, 40.0f, 90.0f, 95.0f, 100.0f}, 4, 0, 0},
        // exactly 16 px: no overlap going forward, an overlap going backward
        {{0.0f, 16.0f}, 2, 0, 1},
    };
    for (const Case& c : cases) {
        CullingCalculator calc(d);
        calc.Cull(0, c.xs);
        const auto& g = calc.GetLabelsGroup(0);
        EXPECT_EQ(g.m_uiStep, c.step) << c.xs.size();
        EXPECT_EQ(g.m_uiFirst, c.first);
        EXPECT_EQ(g.m_uiLast, c.last);
    }
}

TEST(LabelCulling, OtherAxesTrimTheEndsOncePerPairAndNeverEverything) {
    PLXAxisDescriptor d;
    d.m_bSmoothLabelOverlapAvoidance = false;
    CullingCalculator calc(d);
    // Mode 0 holds labels at 0 and 400; mode 5 puts one label onto each
    // (within 2c^2 = 128, i.e. about 11 px): removing both would leave
    // nothing, so nothing is trimmed.
    calc.Cull(0, {0.0f, 400.0f});
    calc.Cull(5, {5.0f, 395.0f});
    EXPECT_TRUE(calc.PairTested(5, 0));
    EXPECT_TRUE(calc.PairTested(0, 5));
    EXPECT_EQ(calc.GetLabelsGroup(5).m_uiFirst, 0u);   // mode 5's own labels all overlap mode 0's: kept
    EXPECT_EQ(calc.GetLabelsGroup(5).m_uiLast, 0u);

    // A third axis whose end labels lie on mode 0's two labels loses them.
    calc.Cull(9, Spaced(5, 100.0f, 3.0f));
    EXPECT_EQ(calc.Drawn(9), (std::vector<unsigned>{1, 2, 3}));

    // Once a pair was trimmed, a second pass in the same frame starts from
    // the trimmed range and trims no further.
    calc.Cull(9, {});
    EXPECT_EQ(calc.Drawn(9), (std::vector<unsigned>{1, 2, 3}));
    // After Clear a frame starts anew.
    calc.Clear();
    EXPECT_FALSE(calc.PairTested(0, 5));
    calc.Cull(2, Spaced(4, 100.0f));
    calc.Cull(3, Spaced(4, 100.0f, 2.0f));   // every label sits on one of mode 2's
    EXPECT_EQ(calc.Drawn(3), (std::vector<unsigned>{0, 1, 2, 3}));
}

TEST(LabelCulling, SmoothingFiltersTheStepOverFrames) {
    PLXAxisDescriptor d;   // smoothing on
    CullingCalculator calc(d);
    // Four frames of 40 px labels: the step stays 1.
    for (int frame = 0; frame < 4; ++frame) {
        calc.Clear();
        calc.Cull(4, Spaced(6, 40.0f));
        EXPECT_EQ(calc.GetLabelsGroup(4).m_uiStep, 1u);
    }
    // The first frame of heavy overlap (run 6) is damped by the history of 1s.
    calc.Clear();
    calc.Cull(4, Spaced(6, 5.0f));
    const unsigned damped = calc.GetLabelsGroup(4).m_uiStep;
    EXPECT_LT(damped, 4u);
    // Without smoothing the same labels step by 4 at once.
    PLXAxisDescriptor sharp;
    sharp.m_bSmoothLabelOverlapAvoidance = false;
    CullingCalculator direct(sharp);
    direct.Cull(4, Spaced(6, 5.0f));
    EXPECT_EQ(direct.GetLabelsGroup(4).m_uiStep, 4u);
    // First is always a multiple of the step.
    EXPECT_EQ(calc.GetLabelsGroup(4).m_uiFirst % damped, 0u);
}

// --- Filter ------------------------------------------------------------------

TEST(SmoothingFilter, ConstantInputLagsThenClimbsBack) {
    PLXNormalDistributionFilter<15, float> f;
    const std::vector<float> expected = {3.0f, 3.0f, 2.10f, 2.02f, 1.99f, 1.97f, 1.96f, 1.96f, 2.40f};
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) out.push_back(f.Filter(3.0f));
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(out[i], expected[i], 0.006f) << "call " << i + 1;
    EXPECT_NEAR(out[19], 2.57f, 0.01f);
    EXPECT_EQ(f.GetWindow(), 15u);

    PLXNormalDistributionFilter<15, float> one;
    for (int i = 0; i < 20; ++i) {
        const float y = one.Filter(1.0f);
        EXPECT_GE(y, 0.65f) << i;
        EXPECT_LE(y, 1.0f + 1e-6f) << i;
        EXPECT_EQ(std::roundf(y), 1.0f);
    }

    PLXNormalDistributionFilter<15, float> two;
    EXPECT_FLOAT_EQ(two.Filter(4.0f), 4.0f);
    EXPECT_NEAR(two.Filter(2.0f), 2.85f, 0.005f);
}

TEST(SmoothingFilter, KernelIsSymmetricNormalisedAndPeaked) {
    float k[15];
    CalculateKernel<float>(k, 15, 1.0f);
    float sum = 0.0f;
    for (int j = 0; j < 15; ++j) {
        sum += k[j];
        EXPECT_NEAR(k[j], k[14 - j], 1e-7f);
        if (j != 7) {
            EXPECT_LT(k[j], k[7]);
        }
    }
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    // exp(-(j - 7)^2 / 7) relative to the centre.
    EXPECT_NEAR(k[6] / k[7], std::exp(-1.0f / 7.0f), 1e-5f);
    float k3[3];
    CalculateKernel<float>(k3, 3, 1.0f);
    EXPECT_NEAR(k3[1], 0.576f, 0.001f);
    EXPECT_NEAR(k3[0], 0.212f, 0.001f);
}

}  // namespace
