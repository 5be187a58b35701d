#pragma once

#include "chart/scene/PLXSceneEntity.h"
#include "chart/scene/axis/PLXAxisPlaneTextCalculator.h"
#include "foundation/MVRMatrix.h"

class MVRFont;
struct PLXAxisDescriptor;

// The titles and major labels of the two axes of one plane, on the side of
// one wall. The layout comes from the box's shared calculator; this entity
// sets up matrices and states and draws what the calculator placed, in
// screen space, in the wall's plane or as billboards. Its plane entity fills
// every field but the last three each frame and makes it visible exactly
// when its wall is drawn.
class PLXAxisPlaneTextRenderer : public PLXSceneEntity {
public:
    PLXAxisPlaneTextRenderer(eAxisPlane plane, bool bSide, PLXAxisPlaneTextCalculator& calculator);
    ~PLXAxisPlaneTextRenderer() override {}

    void Render() override;
    // 0 with depth, 2 (drawn without depth by the GUI pass) when both axes ignore depth.
    int GetKind() override;

    // Screen space when either axis places its text in mode 0 or 1.
    bool CheckTextIsScreenSpace() const;
    bool IsDepthEnabled() const;
    void RenderTitleAndLabels(const MVRMatrix4& M, ePLXAxisPlaneTextBasis basis);

    const PLXAxisDescriptor* m_pFirstAxisDesc;
    const PLXAxisDescriptor* m_pSecondAxisDesc;
    MVRFont* m_pFirstFont;
    MVRFont* m_pSecondFont;
    float m_fWidth;
    float m_fHeight;
    float m_fSignA;
    float m_fSignB;
    bool m_bFirstAxisEdge;
    bool m_bSecondAxisEdge;
    bool m_bFirstAxisLabels;
    bool m_bSecondAxisLabels;
    MVRMatrix4 m_WallMatrix;
    eAxisPlane m_ePlane;
    bool m_bSide;
    PLXAxisPlaneTextCalculator* m_pCalculator;
};
