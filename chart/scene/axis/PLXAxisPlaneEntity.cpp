/*
 * Hands one plane's state to the renderers of its two opposite walls. The constructor creates the
 * four children and registers them with the base class; later the public fields are filled from
 * outside, and UpdateVisibility copies them into the children before the base class pass runs. The
 * children therefore work with the field values of the latest UpdateVisibility. Descriptors and
 * fonts are passed on as plain pointers and are not owned here.
 */
#include "chart/scene/axis/PLXAxisPlaneEntity.h"

#include "chart/scene/axis/PLXAxisDescriptors.h"
#include "chart/scene/axis/PLXAxisPlaneLineRenderer.h"
#include "chart/scene/axis/PLXAxisPlaneTextRenderer.h"
#include "engine/MVRFont.h"

PLXAxisPlaneEntity::PLXAxisPlaneEntity(eAxisPlane plane, const PLXAxisCubeDescriptor& cube,
                                       PLXAxisPlaneTextCalculator& calculator)
    : m_ePlane(plane),
      m_pFirstAxisDesc(nullptr),
      m_pSecondAxisDesc(nullptr),
      m_pCubeDescriptor(&cube),
      m_pCalculator(&calculator),
      m_pFirstFont(nullptr),
      m_pSecondFont(nullptr),
      m_fWidth(1.0f),
      m_fHeight(1.0f),
      m_bFirstAxisEdge(false),
      m_bSecondAxisEdge(false),
      m_bFirstAxisLabels(true),
      m_bSecondAxisLabels(true),
      m_pPositiveWall(),
      m_pNegativeWall(),
      m_pPositiveText(),
      m_pNegativeText(),
      m_bPositiveFacing(true),
      m_bPositiveVisible(true),
      m_bNegativeFacing(true),
      m_bNegativeVisible(true),
      m_PositiveWallMatrix(MVRMatrix4::Identity),
      m_NegativeWallMatrix(MVRMatrix4::Identity),
      m_afRatio{1.0f, 1.0f},
      m_afScaleX{1.0f, 1.0f},
      m_afScaleY{1.0f, 1.0f} {
    // The base class gets plain pointers; the unique_ptr members keep the ownership. The flag
    // given to the text renderers is false for the positive wall and true for the negative one.
    m_pPositiveWall = std::make_unique<PLXAxisPlaneLineRenderer>();
    AddChildEntityInternal(m_pPositiveWall.get());
    m_pNegativeWall = std::make_unique<PLXAxisPlaneLineRenderer>();
    AddChildEntityInternal(m_pNegativeWall.get());
    m_pPositiveText = std::make_unique<PLXAxisPlaneTextRenderer>(plane, false, calculator);
    AddChildEntityInternal(m_pPositiveText.get());
    m_pNegativeText = std::make_unique<PLXAxisPlaneTextRenderer>(plane, true, calculator);
    AddChildEntityInternal(m_pNegativeText.get());
}

// The children in the order they were made.
PLXAxisPlaneEntity::~PLXAxisPlaneEntity() {
    // Without these resets the members would go in reverse order of declaration, the negative text
    // first.
    m_pPositiveWall.reset();
    m_pNegativeWall.reset();
    m_pPositiveText.reset();
    m_pNegativeText.reset();
}

// Reaches the two line renderers only. A wall's meshes come back with its next Update.
void PLXAxisPlaneEntity::DestroyMeshes() {
    m_pPositiveWall->DestroyMeshes();
    m_pNegativeWall->DestroyMeshes();
}

bool PLXAxisPlaneEntity::RequiresFontChange(const PLXTextStyle* pStyle, const MVRFont* pFont) const {
    // Has to come first, since both later tests read the font. pStyle is not tested and must not
    // be null.
    if (!pFont) return true;
    if (static_cast<float>(pFont->GetSize()) != pStyle->m_fSize) return true;
    return pFont->GetFaceName() != pStyle->m_strFont;
}

void PLXAxisPlaneEntity::UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) {
    // The negative wall gets the opposite first sign. The product of both signs is -1 for the
    // positive and 1 for the negative wall of XY and ZY, and the reverse for XZ. The line renderer
    // picks its culling by that product, and the side its border strips extend to by the first
    // sign.
    const float fSignA = m_ePlane == PLX_AXIS_PLANE_XY ? -1.0f : 1.0f;
    const float fSignB = m_ePlane == PLX_AXIS_PLANE_ZY ? -1.0f : 1.0f;
    const bool bBox = m_pCubeDescriptor->m_bIsAxisCubeVisible;

    struct Wall {
        PLXAxisPlaneLineRenderer* pLines;
        PLXAxisPlaneTextRenderer* pText;
        bool bDraw;
        float fSignA;
        const MVRMatrix4& matrix;
    };
    const Wall walls[2] = {
        {m_pPositiveWall.get(), m_pPositiveText.get(), bBox && m_bPositiveFacing, fSignA, m_PositiveWallMatrix},
        {m_pNegativeWall.get(), m_pNegativeText.get(), bBox && m_bNegativeFacing, -fSignA, m_NegativeWallMatrix},
    };
    for (const Wall& w : walls) {
        PLXAxisPlaneLineRenderer& l = *w.pLines;
        // The line renderer is held back by this flag, which its Render tests; the text renderer
        // is switched with SetVisible below.
        l.m_bDraw = w.bDraw;
        l.m_pFirstAxisDesc = m_pFirstAxisDesc;
        l.m_pSecondAxisDesc = m_pSecondAxisDesc;
        l.m_fWidth = m_fWidth;
        l.m_fHeight = m_fHeight;
        l.m_fSignA = w.fSignA;
        l.m_fSignB = fSignB;
        l.m_bFirstAxisEdge = m_bFirstAxisEdge;
        l.m_bSecondAxisEdge = m_bSecondAxisEdge;
        l.m_WallMatrix = w.matrix;

        PLXAxisPlaneTextRenderer& t = *w.pText;
        t.m_pFirstAxisDesc = m_pFirstAxisDesc;
        t.m_pSecondAxisDesc = m_pSecondAxisDesc;
        t.m_pFirstFont = m_pFirstFont;
        t.m_pSecondFont = m_pSecondFont;
        t.m_fWidth = m_fWidth;
        t.m_fHeight = m_fHeight;
        t.m_fSignA = w.fSignA;
        t.m_fSignB = fSignB;
        t.m_bFirstAxisEdge = m_bFirstAxisEdge;
        t.m_bSecondAxisEdge = m_bSecondAxisEdge;
        t.m_bFirstAxisLabels = m_bFirstAxisLabels;
        t.m_bSecondAxisLabels = m_bSecondAxisLabels;
        t.m_WallMatrix = w.matrix;
        t.SetVisible(w.bDraw);
    }
    m_pCalculator->Clear();
    PLXSceneEntity::UpdateVisibility(pCamera, uiMask);
}
