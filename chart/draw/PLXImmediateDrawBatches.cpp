// The toolkit's immediate drawing: the plain, lit, points, lines and
// instances batches, quads and billboards. Every function finds its builder
// through the toolkit's members and does nothing (or answers null) while
// they are null, before Init and after Shutdown.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXMesh.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderEffect.h"

namespace {

// One component times 255 truncated toward zero; values an int cannot hold
// (NaN, infinities) give 0 rather than undefined bits.
uint32_t ComponentBits(float f) {
    const float fScaled = f * 255.0f;
    // Written as a negated range test because comparisons with NaN are false, so NaN takes the
    // early return along with the infinities. The range has to be checked before the cast, since
    // converting a float that an int cannot hold is undefined.
    if (!(fScaled > -2147483648.0f && fScaled < 2147483648.0f)) return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(fScaled));
}

}  // namespace

// Red lands in the low byte and alpha in the high byte. For example (1, 0.5, 0, 1) gives bytes
// 255, 127, 0 and 255, packed as 0xFF007FFF. Components are expected in 0 to 1, because the bytes
// are combined without clamping or masking.
uint32_t PLXPackColor(float r, float g, float b, float a) {
    return ComponentBits(r) | ComponentBits(g) << 8 | ComponentBits(b) << 16 | ComponentBits(a) << 24;
}

// --- Plain batch ----------------------------------------------------------------

void PLXImmediateDraw::Begin(eMVRRenderMode mode) {
    // The plain, points and line batches and the quad helpers all build in g_pDrawMesh, so one
    // batch has to be ended before another of them begins.
    if (g_pDrawMesh) g_pDrawMesh->Begin(mode);
}
void PLXImmediateDraw::Vertex4f(float x, float y, float z, float w) {
    if (g_pDrawMesh) g_pDrawMesh->Vertex4f(x, y, z, w);
}
void PLXImmediateDraw::Vertex4fv(const float* v) {
    if (g_pDrawMesh) g_pDrawMesh->Vertex4fv(v);
}
void PLXImmediateDraw::Vertex3f(float x, float y, float z) {
    if (g_pDrawMesh) g_pDrawMesh->Vertex3f(x, y, z);
}
void PLXImmediateDraw::Vertex3fv(const float* v) {
    if (g_pDrawMesh) g_pDrawMesh->Vertex3fv(v);
}
void PLXImmediateDraw::Vertex2f(float x, float y) {
    if (g_pDrawMesh) g_pDrawMesh->Vertex2f(x, y);
}
void PLXImmediateDraw::Vertex2fv(const float* v) {
    if (g_pDrawMesh) g_pDrawMesh->Vertex2fv(v);
}
void PLXImmediateDraw::TexCoord2f(float u, float v) {
    if (g_pDrawMesh) g_pDrawMesh->TexCoord2f(u, v);
}
void PLXImmediateDraw::TexCoord2fv(const float* v) {
    if (g_pDrawMesh) g_pDrawMesh->TexCoord2fv(v);
}
void PLXImmediateDraw::Color3f(float r, float g, float b) {
    if (g_pDrawMesh) g_pDrawMesh->Color3f(r, g, b);
}
void PLXImmediateDraw::Color3fv(const float* v) {
    if (g_pDrawMesh) g_pDrawMesh->Color3fv(v);
}
void PLXImmediateDraw::Color4f(float r, float g, float b, float a) {
    if (g_pDrawMesh) g_pDrawMesh->Color4f(r, g, b, a);
}
void PLXImmediateDraw::Color4fv(const float* v) {
    if (g_pDrawMesh) g_pDrawMesh->Color4fv(v);
}
void PLXImmediateDraw::ColorARGB(int iArgb) {
    if (g_pDrawMesh) g_pDrawMesh->Color(PLXPackColorARGB(iArgb));
}
void PLXImmediateDraw::End() {
    if (g_pDrawMesh) g_pDrawMesh->End(m_pModelsTexturedColorShader);
}
void PLXImmediateDraw::End(MVRShaderEffect* pEffect) {
    // A null effect selects the default textured colour shader, so the quad helpers below can hand
    // their own effect argument on unchecked.
    if (g_pDrawMesh) g_pDrawMesh->End(pEffect ? pEffect : m_pModelsTexturedColorShader);
}
MVRMesh* PLXImmediateDraw::CreateMesh() { return g_pDrawMesh ? g_pDrawMesh->CreateMesh() : nullptr; }
PLXSolidMesh* PLXImmediateDraw::CreateSolidMesh() {
    // The wrapper is allocated here and no pointer to it is kept, so releasing it falls to the
    // caller.
    return g_pDrawMesh ? new PLXSolidMesh(g_pDrawMesh->CreateMesh()) : nullptr;
}

// --- Lit batch ------------------------------------------------------------------

void PLXImmediateDraw::BeginLit(eMVRRenderMode mode) {
    if (g_pDrawLitMesh) g_pDrawLitMesh->Begin(mode);
}
void PLXImmediateDraw::LitVertex4f(float x, float y, float z, float w) {
    if (g_pDrawLitMesh) g_pDrawLitMesh->Vertex4f(x, y, z, w);
}
// The array is read before LitVertex4f tests the builder, so v must point to four floats even
// while the builder is null. The other Lit calls that take an array and unpack it here have the
// same need.
void PLXImmediateDraw::LitVertex4fv(const float* v) { LitVertex4f(v[0], v[1], v[2], v[3]); }
void PLXImmediateDraw::LitVertex3f(float x, float y, float z) { LitVertex4f(x, y, z, 1.0f); }
void PLXImmediateDraw::LitVertex3fv(const float* v) { LitVertex4f(v[0], v[1], v[2], 1.0f); }
// The shorter vertex forms all funnel into LitVertex4f, with a missing z filled as 0 and a missing
// w as 1.
void PLXImmediateDraw::LitVertex2f(float x, float y) { LitVertex4f(x, y, 0.0f, 1.0f); }
void PLXImmediateDraw::LitVertex2fv(const float* v) { LitVertex4f(v[0], v[1], 0.0f, 1.0f); }
void PLXImmediateDraw::LitNormal3f(float x, float y, float z) {
    if (!g_pDrawLitMesh) return;
    // Written straight into the builder's current vertex. No vertex is added here, so the normal
    // has to be set before the LitVertex call it is meant for.
    g_pDrawLitMesh->m_Current.m_Normal[0] = x;
    g_pDrawLitMesh->m_Current.m_Normal[1] = y;
    g_pDrawLitMesh->m_Current.m_Normal[2] = z;
}
void PLXImmediateDraw::LitNormal3fv(const float* v) { LitNormal3f(v[0], v[1], v[2]); }
void PLXImmediateDraw::LitTexCoord2f(float u, float v) {
    if (!g_pDrawLitMesh) return;
    g_pDrawLitMesh->m_Current.m_TexCoord[0] = u;
    g_pDrawLitMesh->m_Current.m_TexCoord[1] = v;
}
void PLXImmediateDraw::LitTexCoord2fv(const float* v) { LitTexCoord2f(v[0], v[1]); }
void PLXImmediateDraw::LitColor3f(float r, float g, float b) { LitColor4f(r, g, b, 1.0f); }
void PLXImmediateDraw::LitColor3fv(const float* v) { LitColor4f(v[0], v[1], v[2], 1.0f); }
void PLXImmediateDraw::LitColor4f(float r, float g, float b, float a) {
    if (g_pDrawLitMesh) g_pDrawLitMesh->Color4f(r, g, b, a);
}
void PLXImmediateDraw::LitColor4fv(const float* v) { LitColor4f(v[0], v[1], v[2], v[3]); }
void PLXImmediateDraw::LitColorARGB(int iArgb) {
    // Stores the packed value directly in the current vertex, while LitColor4f hands four floats
    // to the builder.
    if (g_pDrawLitMesh) g_pDrawLitMesh->m_Current.m_uiColor = PLXPackColorARGB(iArgb);
}
void PLXImmediateDraw::EndLit() {
    if (g_pDrawLitMesh) g_pDrawLitMesh->End(m_pModelsTexturedLitColorShader);
}
void PLXImmediateDraw::EndLit(MVRShaderEffect* pEffect) {
    if (g_pDrawLitMesh) g_pDrawLitMesh->End(pEffect ? pEffect : m_pModelsTexturedLitColorShader);
}
MVRMesh* PLXImmediateDraw::CreateLitMesh() { return g_pDrawLitMesh ? g_pDrawLitMesh->CreateMesh() : nullptr; }
PLXSolidMesh* PLXImmediateDraw::CreateSolidLitMesh() {
    return g_pDrawLitMesh ? new PLXSolidMesh(g_pDrawLitMesh->CreateMesh()) : nullptr;
}

// --- Points batch ---------------------------------------------------------------

void PLXImmediateDraw::BeginPoints(float fSize) {
    // Kept in a global because PointVertex3fv writes the size into every point it adds; it
    // therefore has to be set before the first point.
    g_fPointsSize = fSize;
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    const bool bSprites = pDevice != nullptr && pDevice->m_bPointSpritesSupported;
    // Point sprites need one vertex per point, hence the point list. Without sprites a positive
    // size selects a triangle list, which matches the six records PointVertex3fv then writes for
    // each point.
    if (g_pDrawMesh)
        g_pDrawMesh->Begin(bSprites || fSize <= 0.0f ? MVR_RENDER_MODE_POINT_LIST : MVR_RENDER_MODE_TRIANGLE_LIST);
}

void PLXImmediateDraw::PointVertex3fv(const float* p) {
    if (!g_pDrawMesh) return;
    sIMVertex& v = g_pDrawMesh->m_Current;
    // The texture coordinate carries no image position here: the first value is a corner number
    // and the second is the point size. With sprites the corner stays 0, and the single vertex is
    // added as it is.
    v.m_TexCoord[0] = 0.0f;
    v.m_TexCoord[1] = g_fPointsSize;
    v.m_Position[0] = p[0];
    v.m_Position[1] = p[1];
    v.m_Position[2] = p[2];
    v.m_Position[3] = 1.0f;
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // The same device flag that BeginPoints used to choose the primitive type, so it must not
    // change in the middle of a batch.
    if (pDevice != nullptr && pDevice->m_bPointSpritesSupported) {
        g_pDrawMesh->AddCurrentVertex();
        return;
    }
    // The triangles (0, 2, 1) and (0, 3, 2) of the corners.
    static const float kCorners[6] = {0.0f, 2.0f, 1.0f, 0.0f, 3.0f, 2.0f};
    MVRCPUMesh& cpu = *g_pDrawMesh->m_pCPUMesh;
    // The direct copy needs records of exactly sIMVertex size and room for six. The second count
    // test matters because the subtraction is unsigned: a count above the capacity would wrap to a
    // huge number and pass. With capacity 100, a count of 94 still fits and 95 goes to the loop
    // below.
    if (cpu.m_uiStride == sizeof(sIMVertex) && cpu.m_uiCapacity - cpu.m_uiVertexCount >= 6 &&
        cpu.m_uiVertexCount <= cpu.m_uiCapacity) {
        // The six records at once when they fit.
        sIMVertex corners[6];
        for (int i = 0; i < 6; ++i) {
            // All six records share position, colour and size; they differ just in the corner
            // number.
            corners[i] = v;
            corners[i].m_TexCoord[0] = kCorners[i];
        }
        std::memcpy(cpu.m_pVertexData + static_cast<size_t>(cpu.m_uiVertexCount) * sizeof(sIMVertex), corners,
                    sizeof corners);
        // The copy bypasses AddCurrentVertex, so the vertex count has to be advanced by hand.
        cpu.m_uiVertexCount += 6;
        // Leaves the current vertex with the last corner number, 2, exactly as the loop below
        // would, so both paths end in the same state.
        v.m_TexCoord[0] = kCorners[5];
        return;
    }
    // Fallback for another stride or fewer than six free records: each corner goes through the
    // builder's own AddCurrentVertex.
    for (float fCorner : kCorners) {
        v.m_TexCoord[0] = fCorner;
        g_pDrawMesh->AddCurrentVertex();
    }
}

void PLXImmediateDraw::PointVertices(const sIMVertex* pVertices, int iCount) {
    if (g_pDrawMesh) g_pDrawMesh->SetVertices(pVertices, iCount);
}

void PLXImmediateDraw::EndPoints() {
    // The fallback is the textured colour shader, used when no points shader is set.
    if (g_pDrawMesh) g_pDrawMesh->End(m_pPointsShader ? m_pPointsShader : m_pModelsTexturedColorShader);
}

// --- Lines batch ----------------------------------------------------------------

namespace {

// Starts two builders side by side: the lines mesh for wide or anti-aliased lines, and the plain
// mesh with real line primitives. Colours and vertices are fed to both, and EndLines decides which
// one is drawn.
void BeginLineBatch(float fThickness, bool bAntiAliased, bool bStrip) {
    PLXImmediateLinesMesh* pLines = PLXImmediateDraw::g_pLinesMesh;
    if (pLines) {
        pLines->m_bAntiAliased = bAntiAliased ? 1 : 0;
        pLines->m_bStrip = bStrip ? 1 : 0;
        // Marks that the next vertex has no predecessor, so it is just remembered and no segment
        // is made from it.
        pLines->m_bStart = 1;
        pLines->m_uiPreviousColor = pLines->m_uiCurrentColor = 0;
        pLines->m_uiPreviousSelectionColorA = pLines->m_uiCurrentSelectionColorA = 0;
        pLines->m_uiPreviousSelectionColorB = pLines->m_uiCurrentSelectionColorB = 0;
        pLines->m_pCPUMesh->Clear();
        // Anti-aliased lines are stored 2 wider than asked, so a thickness of 1 becomes 3.
        // EndLines subtracts the same 2, and the two places must stay in step.
        pLines->m_fWidth = bAntiAliased ? fThickness + 2.0f : fThickness;
    }
    if (PLXImmediateDraw::g_pDrawMesh)
        PLXImmediateDraw::g_pDrawMesh->Begin(bStrip ? MVR_RENDER_MODE_LINE_STRIP : MVR_RENDER_MODE_LINE_LIST);
}

// Keeps both builders on the same colour, since which of them gets drawn is not settled until
// EndLines. The lines mesh holds it both as floats and packed.
void LineColor(float r, float g, float b, float a) {
    if (PLXImmediateLinesMesh* pLines = PLXImmediateDraw::g_pLinesMesh) {
        pLines->m_afColor[0] = r;
        pLines->m_afColor[1] = g;
        pLines->m_afColor[2] = b;
        pLines->m_afColor[3] = a;
        pLines->m_uiCurrentColor = PLXPackColor(r, g, b, a);
    }
    if (PLXImmediateDraw::g_pDrawMesh) PLXImmediateDraw::g_pDrawMesh->Color4f(r, g, b, a);
}

}  // namespace

void PLXImmediateDraw::BeginLines(float fThickness, bool bAntiAliased) { BeginLineBatch(fThickness, bAntiAliased, false); }

void PLXImmediateDraw::BeginLineStrips(float fThickness, bool bAntiAliased) {
    BeginLineBatch(fThickness, bAntiAliased, true);
}

void PLXImmediateDraw::LineVertex3f(float x, float y, float z) {
    PLXImmediateLinesMesh* pLines = g_pLinesMesh;
    if (pLines) {
        // In a strip every vertex after the first adds a segment; in a list every second one does.
        // Points A, B, C, D give AB, BC, CD as a strip, but AB and CD as a list.
        if (pLines->m_bStart) {
            pLines->m_bStart = 0;
        } else {
            const MVRVector3 from(pLines->m_afPreviousPoint[0], pLines->m_afPreviousPoint[1],
                                  pLines->m_afPreviousPoint[2]);
            pLines->AddLine(from, MVRVector3(x, y, z));
            // The pair is complete, so a list starts afresh and the next vertex opens a new
            // segment.
            if (!pLines->m_bStrip) pLines->m_bStart = 1;
        }
        // These copies must follow AddLine. While it runs, the previous fields still describe the
        // segment's start and the current ones its end, which lets the two ends have different
        // colours.
        pLines->m_uiPreviousColor = pLines->m_uiCurrentColor;
        pLines->m_uiPreviousSelectionColorA = pLines->m_uiCurrentSelectionColorA;
        pLines->m_uiPreviousSelectionColorB = pLines->m_uiCurrentSelectionColorB;
        pLines->m_afPreviousPoint[0] = x;
        pLines->m_afPreviousPoint[1] = y;
        pLines->m_afPreviousPoint[2] = z;
    }
    // The plain mesh gets each vertex unconditionally, as its line list or strip primitive does
    // the joining.
    if (g_pDrawMesh) g_pDrawMesh->Vertex4f(x, y, z, 1.0f);
}

void PLXImmediateDraw::LineVertex3fv(const float* v) { LineVertex3f(v[0], v[1], v[2]); }
void PLXImmediateDraw::LineColor3f(float r, float g, float b) { LineColor(r, g, b, 1.0f); }
void PLXImmediateDraw::LineColor3fv(const float* v) { LineColor(v[0], v[1], v[2], 1.0f); }
void PLXImmediateDraw::LineColor4f(float r, float g, float b, float a) { LineColor(r, g, b, a); }
void PLXImmediateDraw::LineColor4fv(const float* v) { LineColor(v[0], v[1], v[2], v[3]); }

void PLXImmediateDraw::LineColorARGB(int iArgb) {
    const uint32_t uiColor = PLXPackColorARGB(iArgb);
    if (g_pLinesMesh) g_pLinesMesh->m_uiCurrentColor = uiColor;
    if (g_pDrawMesh) g_pDrawMesh->Color(uiColor);
}

void PLXImmediateDraw::EndLines() {
    PLXImmediateLinesMesh* pLines = g_pLinesMesh;
    if (!pLines) return;
    // Recovers the thickness passed at the start by undoing the widening for anti-aliased lines.
    const float w = pLines->m_bAntiAliased ? pLines->m_fWidth - 2.0f : pLines->m_fWidth;
    // Lines of exactly width 1 without anti-aliasing are drawn from the plain mesh with the
    // default shader. Everything else, such as width 1 with anti-aliasing, is drawn from the lines
    // mesh. One of the two builders gets its End call, not both.
    if (w == 1.0f && !pLines->m_bAntiAliased) {
        End();
        return;
    }
    pLines->End();
}

MVRIndexedMesh* PLXImmediateDraw::CreateLinesMesh() { return g_pLinesMesh ? g_pLinesMesh->CreateMesh() : nullptr; }

// --- Instances batch ------------------------------------------------------------

void PLXImmediateDraw::BeginInstances() {
    if (m_pInstancesMesh) m_pInstancesMesh->BeginInstances();
}

// Adds nothing by itself. The colour stays in m_currInstance and applies to each instance added
// afterwards until it is changed, so set it before the position call.
void PLXImmediateDraw::InstanceColorARGB(int iArgb) { m_currInstance.m_uiColor = PLXPackColorARGB(iArgb); }

// This call is what appends the instance, using the colour set earlier and the same size in all
// four scale components.
void PLXImmediateDraw::InstancePositionSize(const MVRVector3& position, float fSize) {
    m_currInstance.m_Position = position;
    m_currInstance.m_vScale = MVRVector4(fSize, fSize, fSize, fSize);
    if (m_pInstancesMesh) m_pInstancesMesh->AddInstance(m_currInstance);
}

void PLXImmediateDraw::InstancePositionSizes(const MVRVector3& position, float fScaleX, float fScaleZ) {
    m_currInstance.m_Position = position;
    // Scales x and z separately and leaves y and w at 1.
    m_currInstance.m_vScale = MVRVector4(fScaleX, 1.0f, fScaleZ, 1.0f);
    if (m_pInstancesMesh) m_pInstancesMesh->AddInstance(m_currInstance);
}

void PLXImmediateDraw::InstanceVertices(sIMVertex* /*pVertices*/, int /*iCount*/) {}

void PLXImmediateDraw::EndInstances(MVRIndexedMesh* /*pTemplate*/, MVRShaderEffect* pEffect, bool bPerInstance) {
    if (!m_pInstancesMesh) return;
    // The batch is closed before Render draws from it.
    m_pInstancesMesh->EndInstances();
    m_pInstancesMesh->Render(m_apTemplateMeshes[0], pEffect, bPerInstance);
}

// Builds a separate mesh from the instances gathered in the shared batch, so call it once they
// have been added. The new object is returned without a pointer being kept here.
PLXInstancesMesh* PLXImmediateDraw::CreateInstancesMesh(MVRIndexedMesh* pTemplate) {
    if (!m_pInstancesMesh) return nullptr;
    PLXInstancesMesh* pMesh = new PLXInstancesMesh(pTemplate);
    pMesh->FillInstancesMesh(m_pInstancesMesh->GetCpuInstancesMesh());
    return pMesh;
}

// --- Quads and billboards -------------------------------------------------------

namespace {

// Does not test the builder itself; callers must have checked g_pDrawMesh first. The same holds
// for QuadVertex.
void RestartWhiteStrip() {
    PLXImmediateMesh* p = PLXImmediateDraw::g_pDrawMesh;
    p->Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
    p->Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    p->m_Current.m_uiColor = 0xFFFFFFFFu;
}

void QuadVertex(float x, float y, float u, float v) {
    // The texture coordinate goes first so that the vertex added next carries it.
    PLXImmediateDraw::g_pDrawMesh->TexCoord2f(u, v);
    PLXImmediateDraw::g_pDrawMesh->Vertex4f(x, y, 0.0f, 1.0f);
}

}  // namespace

void PLXImmediateDraw::RenderFullScreenQuad(MVRShaderEffect* pEffect) {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // All checks come before Begin2DMode, so an early return never leaves the device in 2D mode.
    // The prepared quad mesh is used, which leaves any batch open in g_pDrawMesh alone.
    if (pEffect == nullptr || pDevice == nullptr || g_ImmediateDrawFullScreenQuadMesh == nullptr) return;
    pEffect->Activate();
    pDevice->Begin2DMode();
    g_ImmediateDrawFullScreenQuadMesh->Render();
    pDevice->End2DMode();
}

// The rect holds texture coordinates: x and y are one corner, z and w the opposite one. Positions
// are in target pixels, and 2D mode is left to the caller, as RenderBackgroundTexture shows.
void PLXImmediateDraw::RenderFullScreenTexturedQuad(MVRShaderEffect* pEffect, const MVRVector4& rect) {
    if (!g_pDrawMesh) return;
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    const MVRPrimaryTarget* pTarget = pDevice ? pDevice->GetPrimaryTarget() : nullptr;
    // Without a device or a primary target the quad falls back to 800 by 600.
    const float W = pTarget ? static_cast<float>(pTarget->m_iWidth) : 800.0f;
    const float H = pTarget ? static_cast<float>(pTarget->m_iHeight) : 600.0f;
    RestartWhiteStrip();
    // Strip order, so the four vertices form two triangles sharing the middle pair. The v
    // coordinate runs against y: with rect (0, 0, 1, 1) on an 800 by 600 target, (800, 0) gets (1,
    // 1) and (0, 600) gets (0, 0).
    QuadVertex(W, 0.0f, rect.z, rect.w);
    QuadVertex(0.0f, 0.0f, rect.x, rect.w);
    QuadVertex(W, H, rect.z, rect.y);
    QuadVertex(0.0f, H, rect.x, rect.y);
    End(pEffect);
}

void PLXImmediateDraw::RenderBackgroundTexture(MVRTexture* pTexture) {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRBlendState* pBlend = GetBlendState();
    MVRRasterizerState* pRasterizer = GetRasterizerState();
    // Everything needed is tested before the first push, so each push below is matched by its pop.
    if (pDevice == nullptr || !g_pDrawMesh || pBlend == nullptr || pRasterizer == nullptr) return;
    // Pushes the blend state already in force, as is done for the rasterizer state; only the
    // depth-stencil state is replaced by a different entry.
    PushBlendState(*pBlend);
    PushDepthStencilState(pDevice->m_DepthStencilStates[6]);
    PushRasterizerState(*pRasterizer);
    // The texture has to be in the shared constants before the quad is drawn. It is not put back
    // afterwards, so it remains the diffuse texture on return.
    if (MVRGlobalShaderConstants* pConstants = MVRGlobalShaderConstants::ms_Singleton)
        pConstants->m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(pTexture);
    pDevice->Begin2DMode();
    RenderFullScreenTexturedQuad(pDevice->m_pVertexColorTexturedEffect, MVRVector4(0.0f, 0.0f, 1.0f, 1.0f));
    pDevice->End2DMode();
    PopBlendState();
    PopDepthStencilState();
    PopRasterizerState();
}

// Spans -1 to 1 on both axes, in the same strip order and with v again opposite to y. No 2D mode
// or render state is set, so the effect and the caller decide where it lands.
void PLXImmediateDraw::RenderUnitQuad(MVRShaderEffect* pEffect) {
    if (!g_pDrawMesh) return;
    RestartWhiteStrip();
    QuadVertex(1.0f, -1.0f, 1.0f, 1.0f);
    QuadVertex(-1.0f, -1.0f, 0.0f, 1.0f);
    QuadVertex(1.0f, 1.0f, 1.0f, 0.0f);
    QuadVertex(-1.0f, 1.0f, 0.0f, 0.0f);
    End(pEffect);
}

void PLXImmediateDraw::BillBoardCornerVertex(const MVRVector3& right, const MVRVector3& up, float s,
                                             const MVRVector3& centre, unsigned uiCorner, MVRColor3& colour) {
    if (!g_pDrawMesh) return;
    // Each row holds the signs along right and up, then u and v. Here v is 1 on the up side, the
    // reverse of RenderUnitQuad.
    static const float kCorners[4][4] = {{-1, 1, 0, 1}, {1, 1, 1, 1}, {1, -1, 1, 0}, {-1, -1, 0, 0}};
    // The mask keeps the index within the table, so corner 4 wraps to corner 0.
    const float* c = kCorners[uiCorner & 3];
    g_pDrawMesh->Color3f(colour.r, colour.g, colour.b);
    g_pDrawMesh->TexCoord2f(c[2], c[3]);
    // The value s is half the side when right and up are unit vectors. With right (1, 0, 0), up
    // (0, 1, 0), s 2 and the centre at the origin, corner 0 lands at (-2, 2, 0) and the quad is 4
    // wide.
    g_pDrawMesh->Vertex4f(right.x * (c[0] * s) + up.x * (c[1] * s) + centre.x,
                          right.y * (c[0] * s) + up.y * (c[1] * s) + centre.y,
                          right.z * (c[0] * s) + up.z * (c[1] * s) + centre.z, 1.0f);
}

void PLXImmediateDraw::BillBoardQuad(const MVRVector3& right, const MVRVector3& up, float s, const MVRVector3& centre,
                                     MVRColor3& colour) {
    // Two triangles, (0, 1, 2) and (0, 2, 3), as six separate vertices. There is no Begin or End
    // here, so the caller must have opened a plain triangle list batch, and many billboards can
    // share it.
    for (unsigned uiCorner : {0u, 1u, 2u, 0u, 2u, 3u}) BillBoardCornerVertex(right, up, s, centre, uiCorner, colour);
}
