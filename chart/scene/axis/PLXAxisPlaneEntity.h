#pragma once

#include <memory>

#include "chart/scene/PLXSceneEntity.h"
#include "chart/scene/axis/PLXAxisPlaneTextCalculator.h"
#include "foundation/MVRMatrix.h"

class MVRFont;
class PLXAxisPlaneLineRenderer;
class PLXAxisPlaneTextRenderer;
struct PLXAxisCubeDescriptor;
struct PLXAxisDescriptor;
struct PLXTextStyle;

// One of the three planes of the axis box. It carries what its two walls
// need (descriptors, fonts, size, wall matrices and the flags the box
// computes) and owns their four drawing children: a wall renderer and a text
// renderer for each wall. Its own work is passing that state on in
// UpdateVisibility.
class PLXAxisPlaneEntity : public PLXSceneEntity {
public:
    PLXAxisPlaneEntity(eAxisPlane plane, const PLXAxisCubeDescriptor& cube, PLXAxisPlaneTextCalculator& calculator);
    ~PLXAxisPlaneEntity() override;

    void UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) override;
    void DestroyMeshes();
    // True without a font, for a size other than the style's (a fractional
    // style size always differs) or another face name.
    bool RequiresFontChange(const PLXTextStyle* pStyle, const MVRFont* pFont) const;

    eAxisPlane m_ePlane;
    const PLXAxisDescriptor* m_pFirstAxisDesc;
    const PLXAxisDescriptor* m_pSecondAxisDesc;
    const PLXAxisCubeDescriptor* m_pCubeDescriptor;
    PLXAxisPlaneTextCalculator* m_pCalculator;
    MVRFont* m_pFirstFont;
    MVRFont* m_pSecondFont;
    float m_fWidth;
    float m_fHeight;
    bool m_bFirstAxisEdge;
    bool m_bSecondAxisEdge;
    bool m_bFirstAxisLabels;
    bool m_bSecondAxisLabels;
    std::unique_ptr<PLXAxisPlaneLineRenderer> m_pPositiveWall;
    std::unique_ptr<PLXAxisPlaneLineRenderer> m_pNegativeWall;
    std::unique_ptr<PLXAxisPlaneTextRenderer> m_pPositiveText;
    std::unique_ptr<PLXAxisPlaneTextRenderer> m_pNegativeText;
    bool m_bPositiveFacing;
    bool m_bPositiveVisible;
    bool m_bNegativeFacing;
    bool m_bNegativeVisible;
    MVRMatrix4 m_PositiveWallMatrix;
    MVRMatrix4 m_NegativeWallMatrix;
    // The screen-space test outputs per wall (positive, negative); stored only.
    float m_afRatio[2];
    float m_afScaleX[2];
    float m_afScaleY[2];
};
