#pragma once

#include <string>
#include <vector>

#include "chart/scene/axis/PLXNormalDistributionFilter.h"
#include "foundation/MVRMatrix.h"
#include "foundation/MVRVector.h"

class MVRCamera;
class MVRFont;
struct PLXAxisDescriptor;

// The three planes of the axis box.
enum eAxisPlane : int {
    PLX_AXIS_PLANE_XY = 0,
    PLX_AXIS_PLANE_ZY = 1,
    PLX_AXIS_PLANE_XZ = 2,
};

// The two axes of a plane: X then Y for XY, Z then Y for ZY, X then Z for XZ.
enum ePLXAxisPlaneTextBasis : int {
    PLX_AXIS_PLANE_TEXT_BASIS_FIRST = 0,
    PLX_AXIS_PLANE_TEXT_BASIS_SECOND = 1,
};

// Everything the layout needs of one axis on one wall, filled by the text
// renderer for each axis it draws.
struct PLXTextRendererParams {
    MVRCamera* m_pCamera = nullptr;
    MVRMatrix4 m_WorldMatrix = MVRMatrix4();
    const PLXAxisDescriptor* m_pAxisDesc = nullptr;
    MVRFont* m_pFont = nullptr;
    bool m_bFarEdge = false;          // ticks and labels along the high edge
    float m_fMirrorSign = 0.0f;       // sign A x sign B of the wall
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fTextOffset = 0.0f;
    float m_fVerticalOffset = 0.0f;
    eAxisPlane m_ePlane = PLX_AXIS_PLANE_XY;
    bool m_bSide = false;
    ePLXAxisPlaneTextBasis m_eBasis = PLX_AXIS_PLANE_TEXT_BASIS_FIRST;
    float m_fCharacterHeight = 0.0f;
    bool m_bRotated = false;
    bool m_bBillboard = false;
    bool m_bScreenSpace = false;
};

// Places the titles and major labels of every axis on every wall of the box,
// and thins out labels that would overlap on screen. One instance serves all
// text renderers of a box; twelve label groups, one per calculation mode, hold
// the labels of the current frame, and three smoothing filters per mode carry
// the culling state from frame to frame.
class PLXAxisPlaneTextCalculator {
public:
    struct LabelsGroup {
        struct LabelsGroupItem {
            unsigned m_uiMajorIndex;
            float m_fX, m_fY, m_fZ;   // pixels and depth in screen space, else plane units and 0
            float m_fAngle;           // radians
            float m_fScreenX, m_fScreenY;   // the projected anchor (screen space only)
        };
        unsigned m_uiStep = 1;
        unsigned m_uiFirst = 0;
        unsigned m_uiLast = 0;
        std::vector<LabelsGroupItem> m_Items;
    };

    static const int kModes = 12;

    PLXAxisPlaneTextCalculator();
    ~PLXAxisPlaneTextCalculator() {}

    // Every group back to step 1, first 0, last 0 and no items, and the
    // pair-tested matrix cleared; filters and the last results stay.
    void Clear();
    // Lays out the title and labels of the axis the params describe: the
    // group of its mode and the title record hold the results afterwards.
    void ProcessAxisPlane(const PLXTextRendererParams& params);

    int GetCurrentMode() const { return m_iCurrentMode; }
    const PLXTextRendererParams& GetParams() const { return m_Params; }
    // x, y, angle and depth (always 0) of the title just laid out.
    const MVRVector4& GetTitle() const { return m_Title; }
    const LabelsGroup& GetLabelsGroup(int iMode) const { return m_Groups[iMode]; }

    // 4 x plane + (side ? 0 : 2) + basis; 0 for an unknown plane.
    static int GetCalcMode(int iPlane, bool bSide, int iBasis);
    // Near-vertical text (71 to 109 and 251 to 289 degrees) is never upside
    // down; otherwise by the sign of the cosine and the edge flag.
    static bool CheckTextIsUpsideDown(bool bFarEdge, float fAngle);
    static float CorrectAutoRotationAngleConsideringFlipping(bool bFarEdge, bool bUpsideDown, float fAngle);
    // The plane point at distance a outside the label edge, fraction b along the axis.
    static MVRVector2 FindPositionOnAxis(const PLXTextRendererParams& p, float a, float b);
    // The anchor of the label of the major at t.
    static MVRVector2 GetLabelPosXY(const PLXTextRendererParams& p, float t);
    // Pixel x, y (y from the bottom) and depth of a plane point.
    static MVRVector3 TransformTextPositionIntoScreen(const PLXTextRendererParams& p, const MVRVector2& pt);
    // The font's width of label i, with its suffix when both vectors have the
    // same size; 0 without a font or for an index past the labels.
    static float GetLabelTextWidth(const std::vector<std::wstring>& labels, const std::vector<std::wstring>& suffixes,
                                   unsigned uiIndex, MVRFont* pFont);

protected:
    bool CalculateAxisDirection(const MVRVector2& p0, const MVRVector2& p1, float& fAngle) const;
    void CalculateMajorLabels(float fAxisAngle, float fNormalAngle);
    void CalculateTitlePosition(float fAxisAngle);
    MVRVector3 TransformTextPositionIntoScreenFlippable(unsigned uiIndex, bool bFlipped, const MVRVector2& a) const;
    void ShiftLabelAlongAxis(MVRVector3& pos, float fAxisAngle, bool bUpsideDown) const;
    void FindMiddleLabelPositionAndDirectionOnScreen(MVRVector2& mid, MVRVector2& dir, MVRVector2& t) const;
    void RotateTitleTextIfUpsideDown();
    void OffsetTitleByFontHeightIfItsUpTowardsAxis(const MVRVector2& dir);
    void OffsetTitleByWidestLabelOnScreen(const MVRVector2& mid, const MVRVector2& dir, const MVRVector2& t);
    void AlignCenterTitleTextOnScreen();

    // Culling of the current mode's group.
    void CalculateLabelsOverlapFreeIterationRange();
    static bool TestLabelsOverlap(const LabelsGroup::LabelsGroupItem& a, const LabelsGroup::LabelsGroupItem& b,
                                  float fThreshold);
    unsigned FindAscendingStep(float fThreshold) const;
    unsigned FindDescendingStep(float fThreshold) const;
    void FindAdjacentOverlapFreeRange(float fThreshold, unsigned& uiFirst, unsigned& uiLast);

    int m_iCurrentMode;
    PLXTextRendererParams m_Params;
    MVRVector4 m_Title;
    LabelsGroup m_Groups[kModes];
    bool m_abPairTested[kModes][kModes];
    PLXNormalDistributionFilter<15, float> m_Filters[3 * kModes];   // step m, first 12 + m, last 24 + m
};
