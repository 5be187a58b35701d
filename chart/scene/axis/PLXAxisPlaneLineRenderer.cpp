/*
 * Draws one wall of the axis box: border strips, backgrounds, bands, gridlines and ticks. Update
 * sets the materials and has BuildMeshes fill the empty mesh slots; Render draws the filled ones
 * in a fixed order under the wall's matrix. The strips are centred on the wall, while everything
 * else starts at its corner, and Render shifts the world matrix between the two frames. Sizes,
 * positions and line styles are baked into the meshes, so changing them takes DestroyMeshes and
 * another Update, while border, band and background colours need no rebuild.
 */
#include "chart/scene/axis/PLXAxisPlaneLineRenderer.h"

#include <vector>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXTransformStack.h"
#include "chart/scene/axis/PLXAxisDescriptors.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTextureManager.h"

namespace {

// Update later replaces all three values for borders and lines, but only the diffuse colour for
// bands and backgrounds, which keep the specular values set here.
MVRMaterial DefaultMaterial() {
    MVRMaterial m;
    m.m_vDiffuseColor = MVRVector4(1.0f, 1.0f, 1.0f, 1.0f);
    m.m_vSpecularColor = MVRVector4(0.4f, 0.4f, 0.4f, 1.0f);
    m.m_vSpecularPowerBumpiness = MVRVector2(64.0f, 0.5f);
    return m;
}

MVRVector4 ToVector(const MVRColor4& c) { return MVRVector4(c.r, c.g, c.b, c.a); }

// The shiny white-ish material of strips and lines, in a given colour.
void SetLineLikeMaterial(MVRMaterial& m, const MVRVector4& diffuse) {
    m.m_vDiffuseColor = diffuse;
    m.m_vSpecularColor = MVRVector4(0.24f, 0.2f, 0.22f, 1.0f);
    m.m_vSpecularPowerBumpiness = MVRVector2(1024.0f, 1.0f);
}

void ApplyMaterial(const MVRMaterial& m) {
    if (MVRGlobalShaderConstants::ms_Singleton) MVRGlobalShaderConstants::ms_Singleton->SetMaterial(m);
}

void Refresh() {
    if (MVRGlobalShaderConstants::ms_Singleton) MVRGlobalShaderConstants::ms_Singleton->RefreshCommonShaderConstants();
}

// Pushes a copy of the world top, then top = pre x top; false on a full stack.
bool PushWorld(const MVRMatrix4& pre) { return PLXPushTransform(PLXWorldMatrixStack(), pre); }

// Call it only after a PushWorld that returned true; a failed push leaves nothing to pop.
void PopWorld() { PLXPopTransform(PLXWorldMatrixStack()); }

// The textured effect, or its untextured twin when the white texture is
// bound and the twin was loaded.
MVRShaderEffect* ShaderFor(bool bWhite, MVRShaderEffect* pTextured, MVRShaderEffect* pPlain) {
    // A missing twin falls back to the textured effect; if that is null too, ActivateAndRender
    // skips the draw.
    return bWhite && pPlain ? pPlain : pTextured;
}

void ActivateAndRender(MVRShaderEffect* pEffect, MVRMesh* pMesh) {
    if (!pEffect || !pMesh) return;
    pEffect->Activate();
    pMesh->Render();
}

// One segment per position, in the corner frame.
MVRIndexedMesh* BuildLines(const PLXTickStyle& style, const std::vector<float>& positions, bool bAlongX, float fFrom,
                           float fTo) {
    // With bAlongX, positions 2 and 4 and a range from 0 to 10 give the segments (2, 0) to (2, 10)
    // and (4, 0) to (4, 10); otherwise x and y change places. The stroke colour goes into the
    // mesh, and the caller takes over the result.
    PLXImmediateDraw::BeginLines(style.m_fStrokeThickness, true);
    const float colour[4] = {style.m_vStrokeColor.r, style.m_vStrokeColor.g, style.m_vStrokeColor.b,
                             style.m_vStrokeColor.a};
    PLXImmediateDraw::LineColor4fv(colour);
    for (float t : positions) {
        if (bAlongX) {
            PLXImmediateDraw::LineVertex3f(t, fFrom, 0.0f);
            PLXImmediateDraw::LineVertex3f(t, fTo, 0.0f);
        } else {
            PLXImmediateDraw::LineVertex3f(fFrom, t, 0.0f);
            PLXImmediateDraw::LineVertex3f(fTo, t, 0.0f);
        }
    }
    return PLXImmediateDraw::CreateLinesMesh();
}

// Rectangles between every odd breakpoint and the next one, breakpoints
// (0, majors..., fEnd); bAlongX: the rectangles span the whole height.
MVRMesh* BuildBands(const std::vector<float>& majors, float fEnd, float fOther, bool bAlongX) {
    // For majors 2, 4, 6 and an end of 8 the breakpoints are 0, 2, 4, 6, 8, which gives bands from
    // 2 to 4 and from 6 to 8. The majors are used as given, without sorting, so they are expected
    // in ascending order.
    std::vector<float> r;
    r.reserve(majors.size() + 2);
    r.push_back(0.0f);
    r.insert(r.end(), majors.begin(), majors.end());
    r.push_back(fEnd);
    PLXImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    PLXImmediateDraw::Color4fv(white);
    auto v = [bAlongX](float a, float b) {
        if (bAlongX) PLXImmediateDraw::Vertex3f(a, b, 0.0f);
        else PLXImmediateDraw::Vertex3f(b, a, 0.0f);
    };
    // The test on i + 1 drops a last breakpoint without a partner: majors 2, 4 and an end of 6
    // fill only 2 to 4.
    for (size_t i = 1; i + 1 < r.size(); i += 2) {
        v(r[i], 0.0f);
        v(r[i + 1], 0.0f);
        v(r[i + 1], fOther);
        v(r[i + 1], fOther);
        v(r[i], fOther);
        v(r[i], 0.0f);
    }
    return PLXImmediateDraw::CreateMesh();
}

}  // namespace

PLXAxisPlaneLineRenderer::PLXAxisPlaneLineRenderer()
    : m_FirstBorderMaterial(DefaultMaterial()),
      m_SecondBorderMaterial(DefaultMaterial()),
      m_LinesMaterial(DefaultMaterial()),
      m_apMeshes(),
      m_FirstTickMatrix(MVRMatrix4::Identity),
      m_SecondTickMatrix(MVRMatrix4::Identity),
      m_bNeedsUpdate(true),
      m_BandMaterial(DefaultMaterial()),
      m_BackgroundMaterial(DefaultMaterial()),
      m_pFirstAxisDesc(nullptr),
      m_pSecondAxisDesc(nullptr),
      m_fWidth(0.0f),
      m_fHeight(0.0f),
      m_fSignA(0.0f),
      m_fSignB(0.0f),
      m_bFirstAxisEdge(false),
      m_bSecondAxisEdge(false),
      m_WallMatrix(MVRMatrix4::Identity),
      m_bDraw(false) {}

PLXAxisPlaneLineRenderer::~PLXAxisPlaneLineRenderer() { DestroyMeshes(); }

// Leaves m_bNeedsUpdate alone, so once Render has cleared it, the meshes come back through the
// next Update call rather than from Render.
void PLXAxisPlaneLineRenderer::DestroyMeshes() {
    for (std::unique_ptr<MVRMesh>& p : m_apMeshes) p.reset();
}

void PLXAxisPlaneLineRenderer::OnEngineRestart() { DestroyMeshes(); }

// Does nothing until both descriptors are set. Repeated calls are cheap on meshes: the materials
// are written anew, but filled slots are skipped.
void PLXAxisPlaneLineRenderer::Update(float /*fDeltaTime*/) {
    const PLXAxisDescriptor* P = m_pFirstAxisDesc;
    const PLXAxisDescriptor* Q = m_pSecondAxisDesc;
    if (!P || !Q) return;
    SetLineLikeMaterial(m_FirstBorderMaterial, ToVector(P->m_vBorderColor));
    SetLineLikeMaterial(m_SecondBorderMaterial, ToVector(Q->m_vBorderColor));
    m_BackgroundMaterial.m_vDiffuseColor = MVRVector4(1.0f, 1.0f, 1.0f, 1.0f);
    m_BandMaterial.m_vDiffuseColor = MVRVector4(1.0f, 1.0f, 1.0f, 1.0f);
    // White because the stroke colours are already in the line vertices.
    SetLineLikeMaterial(m_LinesMaterial, MVRVector4(1.0f, 1.0f, 1.0f, 1.0f));
    BuildMeshes();
}

// Both descriptors must be set. A part that is disabled or has no positions leaves its slot empty,
// which Render takes as nothing to draw. Switching it on later takes effect at the next Update;
// switching lines, ticks or bands off needs DestroyMeshes, since Render does not test their flags.
void PLXAxisPlaneLineRenderer::BuildMeshes() {
    const PLXAxisDescriptor& P = *m_pFirstAxisDesc;
    const PLXAxisDescriptor& Q = *m_pSecondAxisDesc;
    const float w = m_fWidth;
    const float h = m_fHeight;
    const float hw = w * 0.5f;
    const float hh = h * 0.5f;
    std::unique_ptr<MVRMesh>* m = m_apMeshes;

    if (!m[SLOT_BORDER_FIRST]) {
        // The strips run from the wall plane to d, which points away from the box with the signs
        // the plane entity sets. A thickness of 0.5 gives d = 0.5 on the XY wall at z = +sz/2
        // (sign -1) and d = -0.5 on the one at z = -sz/2 (sign 1). A thickness of 0 builds flat
        // triangles that Render skips.
        const float d = -(P.m_fBorderThickness * m_fSignA);
        PLXImmediateDraw::BeginLit(MVR_RENDER_MODE_TRIANGLE_LIST);
        PLXImmediateDraw::LitColor3f(1.0f, 1.0f, 1.0f);
        PLXImmediateDraw::LitNormal3f(-1.0f, 0.0f, 0.0f);
        const float left[6][3] = {{-hw, -hh, d}, {-hw, -hh, 0}, {-hw, hh, d}, {-hw, hh, d}, {-hw, -hh, 0}, {-hw, hh, 0}};
        for (const auto& v : left) PLXImmediateDraw::LitVertex3fv(v);
        PLXImmediateDraw::LitNormal3f(1.0f, 0.0f, 0.0f);
        const float right[6][3] = {{hw, hh, d}, {hw, hh, 0}, {hw, -hh, d}, {hw, hh, 0}, {hw, -hh, 0}, {hw, -hh, d}};
        for (const auto& v : right) PLXImmediateDraw::LitVertex3fv(v);
        m[SLOT_BORDER_FIRST].reset(PLXImmediateDraw::CreateLitMesh());
    }
    if (!m[SLOT_BORDER_SECOND]) {
        // The second axis runs along local y, so its strips close the two ends of that direction,
        // with its own thickness.
        const float d = -(Q.m_fBorderThickness * m_fSignA);
        PLXImmediateDraw::BeginLit(MVR_RENDER_MODE_TRIANGLE_LIST);
        PLXImmediateDraw::LitColor3f(1.0f, 1.0f, 1.0f);
        PLXImmediateDraw::LitNormal3f(0.0f, 1.0f, 0.0f);
        const float top[6][3] = {{-hw, hh, d}, {-hw, hh, 0}, {hw, hh, d}, {hw, hh, d}, {-hw, hh, 0}, {hw, hh, 0}};
        for (const auto& v : top) PLXImmediateDraw::LitVertex3fv(v);
        PLXImmediateDraw::LitNormal3f(0.0f, -1.0f, 0.0f);
        const float bottom[6][3] = {{-hw, -hh, d}, {hw, -hh, d}, {-hw, -hh, 0}, {-hw, -hh, 0}, {hw, -hh, d}, {hw, -hh, 0}};
        for (const auto& v : bottom) PLXImmediateDraw::LitVertex3fv(v);
        m[SLOT_BORDER_SECOND].reset(PLXImmediateDraw::CreateLitMesh());
    }
    // From here on the geometry is in the corner frame, 0 to w and 0 to h. Both axes get the same
    // full quad; the material colour tells them apart when drawn.
    for (int i = 0; i < 2; ++i) {
        const int slot = SLOT_BACKGROUND_FIRST + i;
        if (m[slot] || !(i == 0 ? P : Q).m_bBackgroundEnabled) continue;
        PLXImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        PLXImmediateDraw::Color4fv(white);
        const float quad[6][3] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {w, h, 0}, {0, h, 0}, {0, 0, 0}};
        for (const auto& v : quad) PLXImmediateDraw::Vertex3fv(v);
        m[slot].reset(PLXImmediateDraw::CreateMesh());
    }
    if (!m[SLOT_BANDS_FIRST] && P.m_bBandsEnabled && !P.m_afMajors.empty())
        m[SLOT_BANDS_FIRST].reset(BuildBands(P.m_afMajors, w, h, true));
    if (!m[SLOT_BANDS_SECOND] && Q.m_bBandsEnabled && !Q.m_afMajors.empty())
        m[SLOT_BANDS_SECOND].reset(BuildBands(Q.m_afMajors, h, w, false));

    struct LinesSlot {
        int slot;
        bool enabled;
        const PLXTickStyle& style;
        const std::vector<float>& positions;
        bool alongX;
        bool tick;
    };
    const LinesSlot lines[] = {
        {SLOT_MAJOR_LINES_FIRST, P.m_bMajorLinesEnabled, P.m_MajorLineStyle, P.m_afMajors, true, false},
        {SLOT_MAJOR_LINES_SECOND, Q.m_bMajorLinesEnabled, Q.m_MajorLineStyle, Q.m_afMajors, false, false},
        {SLOT_MINOR_LINES_FIRST, P.m_bMinorLinesEnabled, P.m_MinorLineStyle, P.m_afMinors, true, false},
        {SLOT_MINOR_LINES_SECOND, Q.m_bMinorLinesEnabled, Q.m_MinorLineStyle, Q.m_afMinors, false, false},
        {SLOT_MAJOR_TICKS_FIRST, P.m_bMajorTicksEnabled, P.m_MajorTickStyle, P.m_afMajors, true, true},
        {SLOT_MAJOR_TICKS_SECOND, Q.m_bMajorTicksEnabled, Q.m_MajorTickStyle, Q.m_afMajors, false, true},
        {SLOT_MINOR_TICKS_FIRST, P.m_bMinorTicksEnabled, P.m_MinorTickStyle, P.m_afMinors, true, true},
        {SLOT_MINOR_TICKS_SECOND, Q.m_bMinorTicksEnabled, Q.m_MinorTickStyle, Q.m_afMinors, false, true},
    };
    for (const LinesSlot& l : lines) {
        if (m[l.slot] || !l.enabled || l.positions.empty()) continue;
        // Gridlines cross the whole wall, while ticks are built around 0 of the other direction
        // and brought to their wall edge by the tick matrices in Render.
        const float from = l.tick ? l.style.m_fStart : 0.0f;
        const float to = l.tick ? l.style.m_fEnd : (l.alongX ? h : w);
        m[l.slot].reset(BuildLines(l.style, l.positions, l.alongX, from, to));
    }
}

// Draws nothing if the mesh, the effect or the device is missing. With instancing, a shared quad
// is drawn once for each vertex in the line mesh's buffer; otherwise the mesh is rendered
// directly.
void PLXAxisPlaneLineRenderer::DrawLinesMesh(MVRIndexedMesh* pMesh) {
    MVRShaderEffect* pEffect = PLXImmediateDraw::GetAntiAliasLinesShader();
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (!pMesh || !pEffect || !pDevice) return;
    pEffect->Activate();
    if (pDevice->m_bInstancingSupported) {
        MVRIndexedMesh* pQuad = PLXImmediateDraw::GetLinesQuadMesh();
        MVRVertexDeclaration* pCompound = PLXImmediateDraw::GetCompoundLinesVertexDeclaration();
        if (!pQuad || !pCompound) return;
        pQuad->RenderInstances(*pMesh, *pCompound, static_cast<int>(pMesh->GetVertexBuffer()->m_uiVertexCount));
        return;
    }
    pMesh->Render();
}

void PLXAxisPlaneLineRenderer::Render() {
    if (!m_bDraw) return;
    if (m_bNeedsUpdate) {
        Update(0.0f);
        m_bNeedsUpdate = false;
    }
    const PLXAxisDescriptor* P = m_pFirstAxisDesc;
    const PLXAxisDescriptor* Q = m_pSecondAxisDesc;
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    // This return and the one on a failed push below come before any render state is pushed, so
    // there is nothing to restore.
    if (!P || !Q || !pDevice || !pGlobals) return;
    const float w = m_fWidth;
    const float h = m_fHeight;

    // Takes the ticks to one of two opposite edges. A first-axis tick from 0 to 5 is mirrored to 0
    // to -5, beyond the y = 0 edge, if the edge flag is set; otherwise a height of 10 shifts it to
    // 10 to 15, beyond the other. The second axis does the same in x with the width.
    m_FirstTickMatrix = MVRMatrix4::Identity;
    if (m_bFirstAxisEdge) m_FirstTickMatrix.Scale(1.0f, -1.0f, 1.0f);
    else m_FirstTickMatrix.m[3][1] = h;
    m_SecondTickMatrix = MVRMatrix4::Identity;
    if (m_bSecondAxisEdge) m_SecondTickMatrix.Scale(-1.0f, 1.0f, 1.0f);
    else m_SecondTickMatrix.m[3][0] = w;

    if (!PushWorld(m_WallMatrix)) return;
    // With the white texture bound, the textured effects multiply by exactly
    // 1: the same effects without the texture give the same pixels.
    MVRTexture* pWhite = MVRTextureManager::ms_Singleton ? MVRTextureManager::ms_Singleton->GetWhite() : nullptr;
    if (MVRTextureManager::ms_Singleton) pGlobals->m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(pWhite);
    const bool bWhite = pWhite != nullptr;

    const float tP = P->m_fBorderThickness;
    const float tQ = Q->m_fBorderThickness;
    // No return may be added from here to the end, because the pushes are matched by the pops at
    // the bottom.
    PLXImmediateDraw::PushDepthStencilState(pDevice->m_DepthStencilStates[4]);
    // The border strips of the walls whose signs differ are wound the other
    // way round. The device itself turns the front winding over under a
    // mirrored world-view matrix (the wall's own mirror and the right-handed
    // world's), so the choice depends on the wall alone: front faces are
    // culled where exactly one of the two turns the strips over.
    MVRMatrix3 linear;
    m_WallMatrix.Get3x3SubMatrix(linear, 3, 3);
    const bool bCullFront = m_fSignA * m_fSignB <= 0.0f && (tP > 0.0f || tQ > 0.0f);
    // With a border, the XY wall at z = +sz/2 has a sign product of -1 and a positive determinant,
    // which gives index 1. The ZY wall at x = -sx/2 also has -1, but its matrix mirrors, so the
    // two cancel out to index 0.
    MVRRasterizerState* pRaster = &pDevice->m_RasterizerStates[bCullFront != (linear.Determinant() < 0.0f) ? 1 : 0];
    PLXImmediateDraw::PushRasterizerState(*pRaster);

    MVRShaderEffect* pLit = ShaderFor(bWhite, PLXImmediateDraw::GetModelsTexturedLitColorShader(),
                                      PLXImmediateDraw::GetModelsLitColorShader());
    if (tP > 0.0f && m_apMeshes[SLOT_BORDER_FIRST]) {
        ApplyMaterial(m_FirstBorderMaterial);
        ActivateAndRender(pLit, m_apMeshes[SLOT_BORDER_FIRST].get());
    }
    if (tQ > 0.0f && m_apMeshes[SLOT_BORDER_SECOND]) {
        ApplyMaterial(m_SecondBorderMaterial);
        ActivateAndRender(pLit, m_apMeshes[SLOT_BORDER_SECOND].get());
    }

    // Set directly rather than pushed, so the single PopRasterizerState at the end still balances
    // the push above.
    pDevice->SetRasterizerState(pDevice->m_RasterizerStates[2]);
    // Moves the origin from the wall's centre to its corner: with w = 10, a mesh x of 0 lands at
    // -5 and 10 at 5. The stack top changed here is the copy pushed for this wall, so the last
    // PopWorld removes the shift too. Refresh follows because the top is written directly.
    MVRMatrix4 corner = MVRMatrix4::Identity;
    corner.m[3][0] = -w * 0.5f;
    corner.m[3][1] = -h * 0.5f;
    MVRMatrixStack& stack = pGlobals->m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    stack.Top() = corner * stack.Top();
    Refresh();

    PLXImmediateDraw::PushDepthStencilState(pDevice->m_DepthStencilStates[6]);
    // Backgrounds and bands go under the wall blend, except those whose
    // colour is opaque: with a source alpha of exactly 1 that blend writes
    // the source colour and an alpha of 1, which is what drawing without
    // blending writes, so those are drawn without it. One blend state is
    // pushed at a time and changed only when the next draw needs the other.
    MVRBlendState* pWallBlend = PLXImmediateDraw::GetWallBlendState();
    MVRBlendState* pPushed = nullptr;
    // Without a wall blend state nothing is pushed. The first call only pushes and a change of
    // state pops first, so at most one is open; pPushed tells the end of Render whether to pop it.
    auto useBlend = [&](MVRBlendState* pBlend) {
        if (!pWallBlend || pBlend == pPushed) return;
        if (pPushed) PLXImmediateDraw::PopBlendState();
        PLXImmediateDraw::PushBlendState(*pBlend);
        pPushed = pBlend;
    };
    auto drawFlat = [&](MVRMaterial& material, const MVRColor4& colour, MVRMesh* pMesh) {
        // Both axes share one material, so the colour has to be written before each draw.
        material.m_vDiffuseColor = ToVector(colour);
        useBlend(colour.a == 1.0f ? &pDevice->m_BlendStates[0] : pWallBlend);
        ApplyMaterial(material);
        ActivateAndRender(ShaderFor(bWhite, PLXImmediateDraw::GetModelsTexturedColorShader(),
                                    PLXImmediateDraw::GetModelsColorShader()),
                          pMesh);
    };

    const PLXAxisDescriptor* axes[2] = {P, Q};
    for (int i = 0; i < 2; ++i) {
        MVRMesh* pMesh = m_apMeshes[SLOT_BACKGROUND_FIRST + i].get();
        if (!axes[i]->m_bBackgroundEnabled || !pMesh) continue;
        drawFlat(m_BackgroundMaterial, axes[i]->m_vBackgroundColor, pMesh);
    }
    for (int i = 0; i < 2; ++i) {
        MVRMesh* pMesh = m_apMeshes[SLOT_BANDS_FIRST + i].get();
        if (!pMesh) continue;
        drawFlat(m_BandMaterial, axes[i]->m_vBandColor, pMesh);
    }
    // Gridlines and ticks are anti-aliased: always blended.
    useBlend(pWallBlend);

    ApplyMaterial(m_LinesMaterial);
    // Both slot loops rely on the line slots having consecutive numbers. The cast holds because
    // BuildMeshes fills these slots from BuildLines, which returns an indexed mesh.
    for (int slot = SLOT_MAJOR_LINES_FIRST; slot <= SLOT_MINOR_LINES_SECOND; ++slot)
        if (m_apMeshes[slot]) DrawLinesMesh(static_cast<MVRIndexedMesh*>(m_apMeshes[slot].get()));
    for (int slot = SLOT_MAJOR_TICKS_FIRST; slot <= SLOT_MINOR_TICKS_SECOND; ++slot) {
        if (!m_apMeshes[slot]) continue;
        // First and second axis alternate in the tick slots, so an even offset means the first
        // axis.
        const bool bFirst = (slot - SLOT_MAJOR_TICKS_FIRST) % 2 == 0;
        if (!PushWorld(bFirst ? m_FirstTickMatrix : m_SecondTickMatrix)) continue;
        DrawLinesMesh(static_cast<MVRIndexedMesh*>(m_apMeshes[slot].get()));
        PopWorld();
    }

    PopWorld();
    PLXImmediateDraw::PopDepthStencilState();
    if (pPushed) PLXImmediateDraw::PopBlendState();
    PLXImmediateDraw::PopRasterizerState();
    PLXImmediateDraw::PopDepthStencilState();
}
