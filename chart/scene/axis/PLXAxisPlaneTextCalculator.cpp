/*
 * Turns one axis of one wall at a time into text positions: ProcessAxisPlane stores the params,
 * derives the screen angles, fills the label group of the mode and then places the title. That
 * order matters, because the helpers read m_Params and m_iCurrentMode, and the title is pushed out
 * past the labels that culling left. Groups and the pair matrix gather over a frame, so an axis
 * laid out later can give way to axes laid out before it, until Clear starts the next round.
 * Angles are taken with y negated, so a step along one adds the cosine to x and subtracts the sine
 * from y.
 */
#include "chart/scene/axis/PLXAxisPlaneTextCalculator.h"

#include <algorithm>
#include <cmath>

#include "chart/scene/axis/PLXAxisDescriptors.h"
#include "engine/MVRCamera.h"
#include "engine/MVRFont.h"

namespace {

const float kPi = 3.14159265358979f;
const float kHalfPi = kPi * 0.5f;

float DistanceSquared(const MVRVector2& a, const MVRVector2& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Unit length, or the vector as it is when it has no length.
MVRVector2 Normalised(const MVRVector2& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len > 0.0f) return MVRVector2(v.x / len, v.y / len);
    return v;
}

}  // namespace

PLXAxisPlaneTextCalculator::PLXAxisPlaneTextCalculator()
    : m_iCurrentMode(0), m_Params(), m_Title(0.0f, 0.0f, 0.0f, 0.0f), m_abPairTested() {}

// Must run before the axes of a new frame are laid out: CalculateMajorLabels appends to its group,
// and the culling relies on the index of an item being its major index.
void PLXAxisPlaneTextCalculator::Clear() {
    for (LabelsGroup& g : m_Groups) {
        g.m_uiStep = 1;
        g.m_uiFirst = 0;
        g.m_uiLast = 0;
        g.m_Items.clear();
    }
    for (auto& row : m_abPairTested)
        for (bool& b : row) b = false;
}

int PLXAxisPlaneTextCalculator::GetCalcMode(int iPlane, bool bSide, int iBasis) {
    if (iPlane < PLX_AXIS_PLANE_XY || iPlane > PLX_AXIS_PLANE_XZ) return 0;
    // Fills 0 to 11 without gaps, so the result can index groups, pair matrix and filters
    // directly. ZY, not side, second basis gives 4 + 2 + 1 = 7.
    return 4 * iPlane + (bSide ? 0 : 2) + (iBasis ? 1 : 0);
}

bool PLXAxisPlaneTextCalculator::CheckTextIsUpsideDown(bool bFarEdge, float fAngle) {
    const float fDegrees = fAngle * 180.0f / kPi;
    // Truncated toward zero, then into 0..359; a value beyond the int range
    // has no meaningful direction and counts as 0 degrees.
    long long d = std::isfinite(fDegrees) && std::fabs(fDegrees) < 1.0e15f ? static_cast<long long>(fDegrees) : 0;
    // The remainder keeps the sign: -90 stays -90 here and becomes 270 below, which lands in the
    // second near-vertical band.
    d %= 360;
    if (d < 0) d += 360;
    // The cosine changes sign at 90 and 270 degrees, so without these bands a small camera move
    // would flip near-vertical text over and back.
    if ((d >= 71 && d <= 109) || (d >= 251 && d <= 289)) return false;
    const float c = std::cos(fAngle);
    return bFarEdge ? c < 0.0f : c > 0.0f;
}

// Outside the near-vertical bands the result always has a cosine of zero or more. On the far edge
// an angle of pi is upside down and becomes 0; on the near edge pi is not, and becomes 2 pi, the
// same direction. The flag must come from CheckTextIsUpsideDown with the same edge and angle.
float PLXAxisPlaneTextCalculator::CorrectAutoRotationAngleConsideringFlipping(bool bFarEdge, bool bUpsideDown,
                                                                             float fAngle) {
    if (bFarEdge) return bUpsideDown ? fAngle - kPi : fAngle;
    return bUpsideDown ? fAngle : fAngle + kPi;
}

// Works in the wall's corner frame, whose x axis the renderer mirrors when the sign is positive.
// The factor -s undoes that mirror: with s = 1, w = 10 and b = 0.5 the result is x = -5, which the
// mirror turns into 5, the middle of the wall.
MVRVector2 PLXAxisPlaneTextCalculator::FindPositionOnAxis(const PLXTextRendererParams& p, float a, float b) {
    const float s = p.m_fMirrorSign;
    const float w = p.m_fWidth;
    const float h = p.m_fHeight;
    if (p.m_eBasis == PLX_AXIS_PLANE_TEXT_BASIS_FIRST) return MVRVector2(-s * w * b, p.m_bFarEdge ? h + a : -a);
    return MVRVector2(p.m_bFarEdge ? -s * (a + w) : s * a, h * b);
}

// Here t is a distance along the axis in plane units, not a fraction as in FindPositionOnAxis. The
// label starts beyond the outer end of the major tick by the text offset.
MVRVector2 PLXAxisPlaneTextCalculator::GetLabelPosXY(const PLXTextRendererParams& p, float t) {
    const float s = p.m_fMirrorSign;
    const float off = p.m_pAxisDesc->m_MajorTickStyle.m_fEnd + p.m_fTextOffset;
    if (p.m_eBasis == PLX_AXIS_PLANE_TEXT_BASIS_FIRST) return MVRVector2(-s * t, p.m_bFarEdge ? p.m_fHeight + off : -off);
    return MVRVector2(p.m_bFarEdge ? -s * (p.m_fWidth + off) : s * off, t);
}

MVRVector3 PLXAxisPlaneTextCalculator::TransformTextPositionIntoScreen(const PLXTextRendererParams& p,
                                                                      const MVRVector2& pt) {
    const MVRVector3 q = p.m_WorldMatrix.TransformPoint(MVRVector3(pt.x, pt.y, p.m_fVerticalOffset));
    int iX = 0;
    int iY = 0;
    float fDepth = 0.0f;
    // Without a camera every point comes out as 0, 0, 0. Both direction tests in ProcessAxisPlane
    // then fail and its fixed angles apply.
    if (p.m_pCamera) p.m_pCamera->TransformIntoScreenCoords(q, iX, iY, fDepth);
    return MVRVector3(static_cast<float>(iX), static_cast<float>(iY), fDepth);
}

float PLXAxisPlaneTextCalculator::GetLabelTextWidth(const std::vector<std::wstring>& labels,
                                                    const std::vector<std::wstring>& suffixes, unsigned uiIndex,
                                                    MVRFont* pFont) {
    if (!pFont || uiIndex >= labels.size()) return 0.0f;
    if (labels.size() == suffixes.size()) return pFont->GetTextWidth((labels[uiIndex] + suffixes[uiIndex]).c_str());
    return pFont->GetTextWidth(labels[uiIndex].c_str());
}

void PLXAxisPlaneTextCalculator::ProcessAxisPlane(const PLXTextRendererParams& params) {
    // Stored first, because CalculateAxisDirection and the layout steps below read m_Params and
    // not the argument.
    m_Params = params;
    m_iCurrentMode = GetCalcMode(params.m_ePlane, params.m_bSide, params.m_eBasis);

    float fAxisAngle = 0.0f;
    float fNormalAngle = 0.0f;
    if (params.m_bRotated) {
        const float h = params.m_fHeight;
        const float fTurn = params.m_bFarEdge ? kHalfPi : -kHalfPi;
        const bool bAxis =
            CalculateAxisDirection(FindPositionOnAxis(params, 0.0f, 0.0f), FindPositionOnAxis(params, 0.0f, 1.0f), fAxisAngle);
        // Runs from a point one wall height outside the edge to the edge itself, so the angle
        // points into the wall. The half turn added below for a far edge makes it point outward
        // there.
        const bool bNormal =
            CalculateAxisDirection(FindPositionOnAxis(params, h, 0.5f), FindPositionOnAxis(params, 0.0f, 0.5f), fNormalAngle);
        if (!bAxis && !bNormal) {
            // Nothing on screen gives a direction: a fixed axis angle, the
            // normal from it as when only the normal is degenerate.
            fAxisAngle = 0.0f;
            fNormalAngle = fAxisAngle + fTurn;
        } else if (!bAxis) {
            // An axis seen end on covers too few pixels to give an angle, so it takes the other
            // direction plus a quarter turn whose sign depends on the edge.
            fAxisAngle = fNormalAngle + fTurn;
        } else if (!bNormal) {
            fNormalAngle = fAxisAngle + fTurn;
        }
        if (params.m_bFarEdge) fNormalAngle += kPi;
    }
    // Labels come first: the title offset measures the widest label in the range that culling
    // leaves.
    CalculateMajorLabels(fAxisAngle, fNormalAngle);
    CalculateTitlePosition(fAxisAngle);
}

// Writes the angle in either case, but returns true only when the two points lie more than one
// pixel apart, counted as |dx| + |dy|. Screen positions are whole pixels, so a shorter distance
// would give a mostly arbitrary angle; the caller replaces it on false.
bool PLXAxisPlaneTextCalculator::CalculateAxisDirection(const MVRVector2& p0, const MVRVector2& p1,
                                                        float& fAngle) const {
    const MVRVector3 a = TransformTextPositionIntoScreen(m_Params, p0);
    const MVRVector3 b = TransformTextPositionIntoScreen(m_Params, p1);
    const MVRVector2 d = Normalised(MVRVector2(b.x - a.x, b.y - a.y));
    fAngle = std::atan2(-d.y, d.x);
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) > 1.0f;
}

void PLXAxisPlaneTextCalculator::CalculateMajorLabels(float fAxisAngle, float fNormalAngle) {
    const PLXAxisDescriptor& desc = *m_Params.m_pAxisDesc;
    const bool bFar = m_Params.m_bFarEdge;
    // Decided once for the whole axis, so that its labels all flip together.
    const bool bUpsideDown = CheckTextIsUpsideDown(bFar, fNormalAngle);
    LabelsGroup& group = m_Groups[m_iCurrentMode];

    for (unsigned i = 0; i < desc.m_afMajors.size(); ++i) {
        const MVRVector2 a = GetLabelPosXY(m_Params, desc.m_afMajors[i]);
        LabelsGroup::LabelsGroupItem item{};
        item.m_uiMajorIndex = i;
        item.m_fAngle = m_Params.m_bRotated ? CorrectAutoRotationAngleConsideringFlipping(bFar, bUpsideDown, fNormalAngle)
                                            : 0.0f;
        if (m_Params.m_bScreenSpace) {
            // The projected anchor is kept apart from the drawn position. Overlap tests compare
            // anchors, so the flip and the shift along the axis do not disturb the culling.
            const MVRVector3 s = TransformTextPositionIntoScreen(m_Params, a);
            MVRVector3 pos = s;
            if (m_Params.m_bRotated) {
                pos = TransformTextPositionIntoScreenFlippable(i, bUpsideDown, a);
                ShiftLabelAlongAxis(pos, fAxisAngle, bUpsideDown);
            }
            item.m_fX = pos.x;
            item.m_fY = pos.y;
            item.m_fZ = pos.z;
            item.m_fScreenX = s.x;
            item.m_fScreenY = s.y;
        } else {
            item.m_fX = a.x;
            item.m_fY = a.y;
            item.m_fZ = 0.0f;
        }
        group.m_Items.push_back(item);
    }
    // Needs the complete group, since the run from the last label and the count from the end
    // depend on its size.
    if (desc.m_bIsLabelCullingEnabled) CalculateLabelsOverlapFreeIterationRange();
}

MVRVector3 PLXAxisPlaneTextCalculator::TransformTextPositionIntoScreenFlippable(unsigned uiIndex, bool bFlipped,
                                                                               const MVRVector2& a) const {
    const MVRVector3 s = TransformTextPositionIntoScreen(m_Params, a);
    if (!bFlipped) return s;

    // Turned by pi, the text would grow away from its place: start it its
    // own width further out, along the wall's outward direction on screen.
    const PLXAxisDescriptor& desc = *m_Params.m_pAxisDesc;
    const float fWidth =
        GetLabelTextWidth(desc.m_astrMajorLabels, desc.m_astrMajorExpLabels, uiIndex, m_Params.m_pFont);
    const bool bFar = m_Params.m_bFarEdge;
    const float sign = m_Params.m_fMirrorSign;
    MVRVector2 b = a;
    if (m_Params.m_eBasis == PLX_AXIS_PLANE_TEXT_BASIS_SECOND) {
        // Both signs lead outward, matching FindPositionOnAxis: a near edge with a positive sign
        // has its outside at positive x, a far edge with the same sign at negative x. One whole
        // wall size is used just to get a long, steady direction on screen.
        b.x += ((bFar && sign > 0.0f) || (!bFar && sign <= 0.0f)) ? -m_Params.m_fWidth : m_Params.m_fWidth;
    } else {
        b.y += bFar ? m_Params.m_fHeight : -m_Params.m_fHeight;
    }
    const MVRVector3 pb = TransformTextPositionIntoScreen(m_Params, b);
    MVRVector2 d(pb.x - s.x, pb.y - s.y);
    const float len2 = d.x * d.x + d.y * d.y;
    // Scales the direction to the text width: (30, 40) has length 50, so a 40 pixel text moves by
    // (24, 32). A direction of one pixel or less is left unscaled, which avoids dividing by zero
    // and moves the label by no more than a pixel.
    if (len2 > 1.0f) {
        const float len = std::sqrt(len2);
        d = MVRVector2(d.x / len * fWidth, d.y / len * fWidth);
    }
    return MVRVector3(s.x + d.x, s.y + d.y, pb.z);
}

// Moves the label half a character height one way or the other along the axis. Each of the four
// conditions reverses the way once, so only their parity counts: a positive sign alone gives 1,
// hence +0.5, and a height of 16 moves it 8 pixels forward.
void PLXAxisPlaneTextCalculator::ShiftLabelAlongAxis(MVRVector3& pos, float fAxisAngle, bool bUpsideDown) const {
    const int odd = (m_Params.m_fMirrorSign > 0.0f ? 1 : 0) + (m_Params.m_eBasis == PLX_AXIS_PLANE_TEXT_BASIS_SECOND ? 1 : 0) +
                    (bUpsideDown ? 1 : 0) + (m_Params.m_bFarEdge ? 1 : 0);
    const float k = (odd % 2 == 1) ? 0.5f : -0.5f;
    const float c = m_Params.m_fCharacterHeight;
    pos.x += std::cos(fAxisAngle) * c * k;
    pos.y -= std::sin(fAxisAngle) * c * k;
}

void PLXAxisPlaneTextCalculator::CalculateTitlePosition(float fAxisAngle) {
    const float fTO = m_Params.m_pAxisDesc->m_fTitleOffset;
    const MVRVector2 e = FindPositionOnAxis(m_Params, fTO, 0.5f);
    m_Title = MVRVector4(e.x, e.y, fAxisAngle, 0.0f);
    // Outside screen space the title keeps its plane position and the axis angle; the steps below
    // work in pixels.
    if (!m_Params.m_bScreenSpace) return;

    MVRVector2 mid, dir, t;
    FindMiddleLabelPositionAndDirectionOnScreen(mid, dir, t);
    m_Title.x = t.x;
    m_Title.y = t.y;
    // The final angle must be known before the next steps, as the font height test and the
    // centring both read m_Title.z.
    if (m_Params.m_bRotated) RotateTitleTextIfUpsideDown();
    OffsetTitleByFontHeightIfItsUpTowardsAxis(dir);
    OffsetTitleByWidestLabelOnScreen(mid, dir, t);
    AlignCenterTitleTextOnScreen();
}

void PLXAxisPlaneTextCalculator::FindMiddleLabelPositionAndDirectionOnScreen(MVRVector2& mid, MVRVector2& dir,
                                                                             MVRVector2& t) const {
    const MVRVector3 m3 = TransformTextPositionIntoScreen(m_Params, FindPositionOnAxis(m_Params, 0.0f, 0.5f));
    const MVRVector3 t3 = TransformTextPositionIntoScreen(
        m_Params, FindPositionOnAxis(m_Params, m_Params.m_pAxisDesc->m_fTitleOffset, 0.5f));
    mid = MVRVector2(m3.x, m3.y);
    t = MVRVector2(t3.x, t3.y);
    dir = Normalised(MVRVector2(t.x - mid.x, t.y - mid.y));
}

void PLXAxisPlaneTextCalculator::RotateTitleTextIfUpsideDown() {
    const bool bFar = m_Params.m_bFarEdge;
    m_Title.z = CorrectAutoRotationAngleConsideringFlipping(bFar, CheckTextIsUpsideDown(bFar, m_Title.z), m_Title.z);
}

void PLXAxisPlaneTextCalculator::OffsetTitleByFontHeightIfItsUpTowardsAxis(const MVRVector2& dir) {
    const float th = m_Title.z;
    // The sum is the dot product of the outward direction with the text's up vector (sin, cos).
    // Below zero the glyphs grow towards the axis, so the title moves out by one character height.
    // At angle 0 with dir (0, -1) it is -1 and the title moves down.
    if (std::cos(th) * dir.y + std::sin(th) * dir.x < 0.0f) {
        m_Title.x += dir.x * m_Params.m_fCharacterHeight;
        m_Title.y += dir.y * m_Params.m_fCharacterHeight;
    }
}

void PLXAxisPlaneTextCalculator::OffsetTitleByWidestLabelOnScreen(const MVRVector2& mid, const MVRVector2& dir,
                                                                  const MVRVector2& t) {
    const PLXAxisDescriptor& desc = *m_Params.m_pAxisDesc;
    const LabelsGroup& g = m_Groups[m_iCurrentMode];
    const size_t n = g.m_Items.size();
    const size_t end = g.m_uiLast < n ? n - g.m_uiLast : 0;
    const size_t step = g.m_uiStep ? g.m_uiStep : 1;
    float fWidest = 0.0f;
    // Walks just the labels that culling leaves visible, so a wide hidden label does not push the
    // title out.
    for (size_t i = g.m_uiFirst; i < end; i += step) {
        const float w = GetLabelTextWidth(desc.m_astrMajorLabels, desc.m_astrMajorExpLabels, g.m_Items[i].m_uiMajorIndex,
                                          m_Params.m_pFont);
        if (w > fWidest) fWidest = w;
    }
    if (!(fWidest > 0.0f)) return;

    const float c = m_Params.m_fCharacterHeight;
    const MVRVector3 l3 =
        TransformTextPositionIntoScreen(m_Params, FindPositionOnAxis(m_Params, m_Params.m_fTextOffset, 0.5f));
    // The estimated outer end of the widest label plus half a character height of air.
    const MVRVector2 l(l3.x + dir.x * (fWidest + c * 0.5f), l3.y + dir.y * (fWidest + c * 0.5f));
    const float dL2 = DistanceSquared(mid, l);
    const float dT2 = DistanceSquared(mid, t);
    if (dT2 > dL2) return;
    // The title anchor lies closer to the axis than that label end. The push is the root of the
    // difference of squares, never less than the plain gap: for 50 and 30 pixels it is 40, which
    // puts the title at 70.
    const float e = std::sqrt(dL2 - dT2);
    if (e > 0.0f) {
        m_Title.x += dir.x * e;
        m_Title.y += dir.y * e;
    }
}

void PLXAxisPlaneTextCalculator::AlignCenterTitleTextOnScreen() {
    if (!m_Params.m_pFont) return;
    const float fWidth = m_Params.m_pFont->GetTextWidth(m_Params.m_pAxisDesc->m_strTitle.c_str());
    // Text starts at its anchor, so the anchor steps back half the text width along the final
    // angle.
    m_Title.x -= std::cos(m_Title.z) * fWidth * 0.5f;
    m_Title.y += std::sin(m_Title.z) * fWidth * 0.5f;
}

// ---- culling ----

bool PLXAxisPlaneTextCalculator::TestLabelsOverlap(const LabelsGroup::LabelsGroupItem& a,
                                                   const LabelsGroup::LabelsGroupItem& b, float fThreshold) {
    // The threshold is a squared distance, which spares the square root; a distance equal to it
    // does not count as an overlap here.
    return fThreshold > DistanceSquared(MVRVector2(a.m_fScreenX, a.m_fScreenY), MVRVector2(b.m_fScreenX, b.m_fScreenY));
}

// Returns the index of the first label clear of label 0, or the label count when none is. With
// anchors 8 pixels apart and a reach of 20, labels at 8 and 16 overlap and the one at 24 does not,
// so the step is 3.
unsigned PLXAxisPlaneTextCalculator::FindAscendingStep(float fThreshold) const {
    const auto& items = m_Groups[m_iCurrentMode].m_Items;
    unsigned f = 1;
    for (unsigned i = 1; i < items.size(); ++i) {
        if (!TestLabelsOverlap(items[i], items[0], fThreshold)) break;
        f = i + 1;
    }
    return f;
}

unsigned PLXAxisPlaneTextCalculator::FindDescendingStep(float fThreshold) const {
    const auto& items = m_Groups[m_iCurrentMode].m_Items;
    const int n = static_cast<int>(items.size());
    int e = n - 2;
    // The backward run also takes a distance equal to the threshold as an overlap.
    while (e >= 0) {
        const MVRVector2 a(items[n - 1].m_fScreenX, items[n - 1].m_fScreenY);
        const MVRVector2 b(items[e].m_fScreenX, items[e].m_fScreenY);
        if (DistanceSquared(a, b) > fThreshold) break;
        --e;
    }
    return static_cast<unsigned>(n - 1 - e);
}

void PLXAxisPlaneTextCalculator::CalculateLabelsOverlapFreeIterationRange() {
    LabelsGroup& group = m_Groups[m_iCurrentMode];
    if (!m_Params.m_bScreenSpace || group.m_Items.empty()) return;
    const unsigned n = static_cast<unsigned>(group.m_Items.size());
    const float c = m_Params.m_fCharacterHeight;
    // Squared reach of two character heights: a height of 10 gives 400, or 20 pixels.
    const float thr = 4.0f * c * c;
    const bool bSmooth = m_Params.m_pAxisDesc->m_bSmoothLabelOverlapAvoidance;

    // Projection can space labels unevenly, so both ends are measured and the tighter one decides.
    unsigned x = std::max(FindAscendingStep(thr), FindDescendingStep(thr));
    if (bSmooth) {
        const float fx = std::roundf(m_Filters[m_iCurrentMode].Filter(static_cast<float>(x)));
        x = fx > 0.0f ? static_cast<unsigned>(fx) : 0u;
    }
    // The next power of two; a step of 0 would never advance a walk, so
    // anything below 1 is 1.
    unsigned step = 1;
    while (step < x) step <<= 1;
    group.m_uiStep = step;

    unsigned first = 0;
    unsigned last = 0;
    // Runs after the step is stored, because it tests only the labels that this step would draw.
    // The halved threshold shortens the reach to about 1.41 character heights between different
    // axes.
    FindAdjacentOverlapFreeRange(thr * 0.5f, first, last);
    if (bSmooth) {
        const float ff = std::roundf(m_Filters[12 + m_iCurrentMode].Filter(static_cast<float>(first)));
        const float fl = std::roundf(m_Filters[24 + m_iCurrentMode].Filter(static_cast<float>(last)));
        // Limited to n while still a float, as converting a float beyond the unsigned range is
        // undefined.
        first = std::min(n, ff > 0.0f ? static_cast<unsigned>(std::min(ff, static_cast<float>(n))) : 0u);
        last = std::min(n, fl > 0.0f ? static_cast<unsigned>(std::min(fl, static_cast<float>(n))) : 0u);
    }
    // Rounded up to a multiple of the step, so the walk keeps hitting the same labels: first 3
    // with step 4 starts at 4. A start past the end simply draws nothing.
    group.m_uiFirst = (first + step - 1) / step * step;
    group.m_uiLast = last;
}

void PLXAxisPlaneTextCalculator::FindAdjacentOverlapFreeRange(float fThreshold, unsigned& uiFirst, unsigned& uiLast) {
    uiFirst = 0;
    uiLast = 0;
    const LabelsGroup& cur = m_Groups[m_iCurrentMode];
    const size_t n = cur.m_Items.size();
    std::vector<LabelsGroup::LabelsGroupItem> list;
    {
        const size_t end = cur.m_uiLast < n ? n - cur.m_uiLast : 0;
        for (size_t i = cur.m_uiFirst; i < end; i += cur.m_uiStep) list.push_back(cur.m_Items[i]);
    }
    if (list.empty()) return;

    for (int o = 0; o < kModes; ++o) {
        if (o == m_iCurrentMode || m_abPairTested[m_iCurrentMode][o]) continue;
        const LabelsGroup& other = m_Groups[o];
        const size_t on = other.m_Items.size();
        const size_t oend = other.m_uiLast < on ? on - other.m_uiLast : 0;
        // A group without visible labels is skipped before the pair is marked, so an axis laid out
        // later can still test against this one.
        if (!(other.m_uiFirst < oend)) continue;
        const size_t ostep = other.m_uiStep ? other.m_uiStep : 1;
        for (size_t j = other.m_uiFirst; j < oend && !list.empty(); j += ostep) {
            const LabelsGroup::LabelsGroupItem& p = other.m_Items[j];
            // Overlaps are trimmed from the two ends only, since the result is one unbroken range;
            // an overlap in the middle stays.
            size_t lead = 0;
            while (lead < list.size() && TestLabelsOverlap(list[lead], p, fThreshold)) ++lead;
            size_t trail = 0;
            while (trail < list.size() && TestLabelsOverlap(list[list.size() - 1 - trail], p, fThreshold)) ++trail;
            if (lead == list.size() || trail == list.size()) {
                list.clear();
            } else {
                // Both counts stopped at a label that does not overlap, so they never meet and at
                // least one label remains.
                list.erase(list.end() - static_cast<std::ptrdiff_t>(trail), list.end());
                list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(lead));
            }
        }
        // Marked both ways, so only the axis laid out later gives up labels for this pair.
        m_abPairTested[m_iCurrentMode][o] = true;
        m_abPairTested[o][m_iCurrentMode] = true;
        if (list.empty()) return;
    }
    uiFirst = list.front().m_uiMajorIndex;
    // Counted from the end: with 14 majors and a list trimmed to 4, 8, 12, first is 4 and last is
    // 14 - 1 - 12 = 1.
    uiLast = static_cast<unsigned>(n - 1 - list.back().m_uiMajorIndex);
}
