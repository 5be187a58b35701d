/*
 * Draws the titles and major labels of the two axes of one wall. Render builds the wall's matrix
 * on the world stack, sets the states and, if either axis needs it, switches to 2D pixel drawing.
 * RenderTitleAndLabels then fills the params for one axis, has the calculator lay it out and draws
 * the result at once, because the next layout overwrites the title and the current mode. States
 * and matrix stack are put back at the end of Render.
 */
#include "chart/scene/axis/PLXAxisPlaneTextRenderer.h"

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXSceneWorld.h"
#include "chart/scene/axis/PLXAxisDescriptors.h"
#include "engine/MVRCamera.h"
#include "engine/MVRFont.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRTextureManager.h"

// Keeps only the address of the calculator, which must therefore outlive this renderer.
PLXAxisPlaneTextRenderer::PLXAxisPlaneTextRenderer(eAxisPlane plane, bool bSide,
                                                   PLXAxisPlaneTextCalculator& calculator)
    : m_pFirstAxisDesc(nullptr),
      m_pSecondAxisDesc(nullptr),
      m_pFirstFont(nullptr),
      m_pSecondFont(nullptr),
      m_fWidth(0.0f),
      m_fHeight(0.0f),
      m_fSignA(0.0f),
      m_fSignB(0.0f),
      m_bFirstAxisEdge(false),
      m_bSecondAxisEdge(false),
      m_bFirstAxisLabels(false),
      m_bSecondAxisLabels(false),
      m_WallMatrix(MVRMatrix4::Identity),
      m_ePlane(plane),
      m_bSide(bSide),
      m_pCalculator(&calculator) {}

// One answer for the whole wall, as both axes are drawn inside the same 2D section. With
// alignments 0 and 3 both go to screen space, and the second axis loses its billboard.
bool PLXAxisPlaneTextRenderer::CheckTextIsScreenSpace() const {
    if (!m_pFirstAxisDesc) return false;
    if (m_pFirstAxisDesc->m_TextStyle.m_alignement < 2) return true;
    return m_pSecondAxisDesc && m_pSecondAxisDesc->m_TextStyle.m_alignement < 2;
}

bool PLXAxisPlaneTextRenderer::IsDepthEnabled() const {
    if (m_pFirstAxisDesc && m_pSecondAxisDesc)
        return !(m_pFirstAxisDesc->m_bDepthIgnoreEnabled && m_pSecondAxisDesc->m_bDepthIgnoreEnabled);
    if (m_pFirstAxisDesc) return !m_pFirstAxisDesc->m_bDepthIgnoreEnabled;
    if (m_pSecondAxisDesc) return !m_pSecondAxisDesc->m_bDepthIgnoreEnabled;
    return false;
}

int PLXAxisPlaneTextRenderer::GetKind() { return IsDepthEnabled() ? 0 : 2; }

void PLXAxisPlaneTextRenderer::Render() {
    const PLXAxisDescriptor* P = m_pFirstAxisDesc;
    const PLXAxisDescriptor* Q = m_pSecondAxisDesc;
    if (!IsVisible() || !P || !Q || !(P->m_bLabelsEnabled || Q->m_bLabelsEnabled)) return;
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRGlobalShaderConstants* g = MVRGlobalShaderConstants::ms_Singleton;
    if (!pDevice || !g) return;
    MVRMatrixStack& stack = g->m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    // Checked before anything is pushed, so an early return leaves the matrix and state stacks as
    // they were.
    if (stack.m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) return;

    if (MVRTextureManager::ms_Singleton)
        g->m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(MVRTextureManager::ms_Singleton->GetWhite());
    PLXImmediateDraw::PushRasterizerState(pDevice->m_RasterizerStates[2]);

    // Global scale, then the wall, the corner frame and, on walls whose text
    // would read backwards, the mirror.
    stack.m_Matrices[stack.m_iTop + 1] = MVRMatrix4::Identity;
    ++stack.m_iTop;
    PLXSceneWorld* pWorld = PLXSceneWorld::GetActiveWorld();
    const MVRVector3 scale = pWorld ? pWorld->GetGlobalScale() : MVRVector3(1.0f, 1.0f, 1.0f);
    stack.Top().Scale(scale.x, scale.y, scale.z);
    g->RefreshCommonShaderConstants();
    // Each new matrix is multiplied on the left and so acts on a point before those already there:
    // mirror, corner, wall, then global scale.
    stack.Top() = m_WallMatrix * stack.Top();
    g->RefreshCommonShaderConstants();
    MVRMatrix4 corner = MVRMatrix4::Identity;
    // Moves the origin from the centre of the wall to its corner, where the calculator's plane
    // coordinates start.
    corner.m[3][0] = -m_fWidth * 0.5f;
    corner.m[3][1] = -m_fHeight * 0.5f;
    stack.Top() = corner * stack.Top();
    g->RefreshCommonShaderConstants();
    // The same product goes to the calculator as the mirror sign, which negates x to match.
    // Changing one without the other would put the text outside the wall.
    if (m_fSignA * m_fSignB > 0.0f) {
        MVRMatrix4 mirror = MVRMatrix4::Identity;
        mirror.Scale(-1.0f, 1.0f, 1.0f);
        stack.Top() = mirror * stack.Top();
        g->RefreshCommonShaderConstants();
    }
    // Copied before the switch to 2D, so the layout projects with the wall's own frame whatever
    // the stack holds later.
    const MVRMatrix4 M = stack.Top();

    PLXImmediateDraw::PushDepthStencilState(pDevice->m_DepthStencilStates[IsDepthEnabled() ? 0 : 6]);
    PLXImmediateDraw::PushBlendState(pDevice->m_BlendStates[2]);

    const bool bScreen = CheckTextIsScreenSpace();
    if (bScreen) {
        const MVRPrimaryTarget* pTarget = pDevice->GetPrimaryTarget();
        pDevice->Begin2DMode(pTarget ? pTarget->m_iWidth : 1, pTarget ? pTarget->m_iHeight : 1, false);
    }
    if (P->m_bLabelsEnabled) RenderTitleAndLabels(M, PLX_AXIS_PLANE_TEXT_BASIS_FIRST);
    if (Q->m_bLabelsEnabled) RenderTitleAndLabels(M, PLX_AXIS_PLANE_TEXT_BASIS_SECOND);
    if (bScreen) pDevice->End2DMode();

    // Undoes the push above; the constants are refreshed again so that later draws do not see the
    // wall's matrix.
    if (stack.m_iTop > 0) --stack.m_iTop;
    g->RefreshCommonShaderConstants();
    PLXImmediateDraw::PopBlendState();
    PLXImmediateDraw::PopRasterizerState();
    PLXImmediateDraw::PopDepthStencilState();
}

void PLXAxisPlaneTextRenderer::RenderTitleAndLabels(const MVRMatrix4& M, ePLXAxisPlaneTextBasis basis) {
    const bool bFirst = basis == PLX_AXIS_PLANE_TEXT_BASIS_FIRST;
    const PLXAxisDescriptor* pDesc = bFirst ? m_pFirstAxisDesc : m_pSecondAxisDesc;
    MVRFont* pFont = bFirst ? m_pFirstFont : m_pSecondFont;
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // The layout measures with the font; without one there is nothing to draw.
    if (!pDesc || !pFont || !pDevice) return;
    const PLXAxisDescriptor& d = *pDesc;
    PLXSceneWorld* pWorld = PLXSceneWorld::GetActiveWorld();
    MVRCamera* pCamera = pWorld ? pWorld->GetMainCamera() : nullptr;
    const bool bScreen = CheckTextIsScreenSpace();

    PLXTextRendererParams p;
    p.m_pCamera = pCamera;
    p.m_WorldMatrix = M;
    p.m_pAxisDesc = pDesc;
    p.m_pFont = pFont;
    // The edge flag is inverted: a cleared flag puts the text along the high edge.
    p.m_bFarEdge = !(bFirst ? m_bFirstAxisEdge : m_bSecondAxisEdge);
    p.m_fMirrorSign = m_fSignA * m_fSignB;
    p.m_fWidth = m_fWidth;
    p.m_fHeight = m_fHeight;
    p.m_fTextOffset = d.m_fTextOffset;
    p.m_fVerticalOffset = m_fSignA * d.m_fVerticalOffset;
    p.m_ePlane = m_ePlane;
    p.m_bSide = m_bSide;
    p.m_eBasis = basis;
    // The digit zero stands for the height of all the text in shifts, overlap reach and title
    // offsets.
    p.m_fCharacterHeight = pFont->GetCharacterHeight('0');
    p.m_bRotated = d.m_TextStyle.m_alignement == 1;
    // Alignment 1 is below 2, so rotated text always comes with screen space, while a billboard is
    // possible only without it.
    p.m_bBillboard = d.m_TextStyle.m_alignement == 3 && !bScreen;
    p.m_bScreenSpace = bScreen;

    MVRVector3 side(1.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    if (pCamera) {
        MVRVector3 f, s, u;
        f.Subtract(pCamera->m_At, pCamera->m_Loc);
        f.Normalize();
        s.Cross(pCamera->m_Up, f);
        s.Normalize();
        // Crossing the view direction with the side vector gives an up vector square to both, even
        // when the camera's own up is tilted against the view. Without a camera the plain x and y
        // axes stay.
        u.Cross(f, s);
        u.Normalize();
        side = s;
        up = u;
    }

    // Runs even when the flag below turns drawing off. The labels of such an axis then still take
    // part in the overlap tests of later axes, and neither its title nor its labels appear.
    m_pCalculator->ProcessAxisPlane(p);
    PLXImmediateDraw::PushBlendState(pDevice->m_BlendStates[2]);
    if (!(bFirst ? m_bFirstAxisLabels : m_bSecondAxisLabels)) {
        PLXImmediateDraw::PopBlendState();
        return;
    }
    auto begin = [&]() {
        if (p.m_bBillboard) pFont->BeginBillboard(MVRVector3(-side.x, -side.y, -side.z), up);
        else pFont->Begin(p.m_bRotated);
    };
    const unsigned colour = d.m_TextStyle.m_uiARGBColor;

    const MVRVector4& t = m_pCalculator->GetTitle();
    begin();
    // The fourth value is the depth, always 0 for a title.
    pFont->RenderText(d.m_strTitle.c_str(), colour, t.x, t.y, MVRVector4(t.x, t.y, t.z, 0.0f));
    pFont->End();

    // Labels are matched to majors by index, so differing counts draw no labels at all; the title
    // is already drawn by then.
    if (!d.m_afMajors.empty() && d.m_astrMajorLabels.size() == d.m_afMajors.size()) {
        const bool bSuffixes = d.m_astrMajorExpLabels.size() == d.m_afMajors.size();
        const PLXAxisPlaneTextCalculator::LabelsGroup& g = m_pCalculator->GetLabelsGroup(m_pCalculator->GetCurrentMode());
        const size_t n = g.m_Items.size();
        // The last value counts hidden labels from the end: 14 items with 1 hidden stop before
        // index 13, and a count of 14 or more draws none. OffsetTitleByWidestLabelOnScreen walks
        // the same range, so the two must change together.
        const size_t end = g.m_uiLast < n ? n - g.m_uiLast : 0;
        // A step of 0 would never leave the loop.
        const size_t step = g.m_uiStep ? g.m_uiStep : 1;
        begin();
        for (size_t i = g.m_uiFirst; i < end; i += step) {
            const auto& item = g.m_Items[i];
            const unsigned k = item.m_uiMajorIndex;
            if (k >= d.m_astrMajorLabels.size()) continue;
            // The font takes the angle third and the depth fourth, the reverse of their order in
            // the item.
            const MVRVector4 v(item.m_fX, item.m_fY, item.m_fAngle, item.m_fZ);
            if (bSuffixes)
                pFont->RenderTextEx(d.m_astrMajorLabels[k].c_str(), d.m_astrMajorExpLabels[k].c_str(), colour, item.m_fX,
                                    item.m_fY, v);
            else
                pFont->RenderText(d.m_astrMajorLabels[k].c_str(), colour, item.m_fX, item.m_fY, v);
        }
        pFont->End();
    }
    PLXImmediateDraw::PopBlendState();
}
